#pragma once

#include "document/tagRESPARAM.h"
#include "platform/ReadContext.h"

#include <vector>

namespace platform {
class ArchiveReader;
}

// The context of a read that brings pages in: also what the pages name and
// this computer lacks, for the one who started the read to offer.
class AlbumReadContext : public platform::ReadContext {
public:
    using ReadContext::ReadContext;

    // Library pictures and old backgrounds that are not installed, each once.
    std::vector<tagRESPARAM> missingResources;
};

// The missing-resource list of the read behind ar; nullptr when that read
// keeps none (nothing is offered for it).
std::vector<tagRESPARAM>* MissingResourcesOf(platform::ArchiveReader& ar);
