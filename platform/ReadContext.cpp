#include "platform/ReadContext.h"

#include "platform/ProgressState.h"

#include <algorithm>

namespace platform {

void ReadContext::SetPosition(int position) const
{
    if (m_progress)
        m_progress->SetPosition(position);
}

void ReadContext::AddImageRename(const std::string& streamName, const std::string& oldName)
{
    const auto it = std::find_if(m_renames.begin(), m_renames.end(),
                                 [&](const auto& entry) { return entry.first == streamName; });
    if (it != m_renames.end())
        it->second = oldName;
    else
        m_renames.emplace_back(streamName, oldName);
}

std::string ReadContext::FindImageRename(const std::string& oldName) const
{
    if (oldName.empty())
        return {};
    const auto it =
        std::find_if(m_renames.begin(), m_renames.end(), [&](const auto& entry) { return entry.second == oldName; });
    return it != m_renames.end() ? it->first : std::string();
}

} // namespace platform
