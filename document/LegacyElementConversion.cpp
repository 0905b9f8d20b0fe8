/*
 * Swaps each simple text in a page's element list for what the installed converter makes of it;
 * until a converter is set, the list stays as it is.
 */
#include "document/LegacyElementConversion.h"

#include "document/CRendImage.h"

#include <atomic>

namespace {
std::atomic<LegacyElementConverter> g_converter{nullptr};
}

void SetLegacyElementConverter(LegacyElementConverter converter)
{
    g_converter = converter;
}

void ConvertLegacyElements(std::vector<std::unique_ptr<CRendImage>>& elements)
{
    const LegacyElementConverter convert = g_converter;
    if (!convert)
        return;
    for (auto& element : elements) {
        if (!element || element->m_kind != kElementSimpleText)
            continue;
        // Without a successor the old element stays, so indices into the list remain valid.
        if (std::unique_ptr<CRendImage> successor = convert(*element))
            element = std::move(successor);
    }
}
