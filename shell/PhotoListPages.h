#pragma once

#include "document/tagPAGETEMPLATE.h"

#include <vector>

class CAlbumData;

namespace platform {
class NamedStorage;
}

// The pages of an album opened from a photo list: line i's left template
// goes onto slot i's page (side 1), its right one onto the right half
// (side 2), each page placed as the canvas places it and stored back into
// its slot. A template that can't be read leaves its half empty; the first
// such failure is told once. Returns how many templates were applied.
int FillPagesFromTemplatePairs(CAlbumData& album, const std::vector<tagPAGETEMPLATE>& pairs,
                               platform::NamedStorage* storage);
