/*
 * Finds the list of missing resources that a read's context keeps, if any.
 */
#include "document/AlbumReadContext.h"

#include "platform/Archive.h"

std::vector<tagRESPARAM>* MissingResourcesOf(platform::ArchiveReader& ar)
{
    auto* context = dynamic_cast<AlbumReadContext*>(&ar.Context());
    return context ? &context->missingResources : nullptr;
}
