#pragma once

#include "canvas/CanvasViewSettings.h"
#include "document/tagPAGETEMPLATE.h"

#include <functional>
#include <vector>

class CAlbumData;
class CanvasController;

namespace platform {
class NamedStorage;
}

// The pages of an album opened from a photo list: line i's left template
// goes onto slot i's page (side 1), its right one onto the right half
// (side 2), each page placed as the canvas places it and stored back into
// its slot. A template that can't be read leaves its half empty; the first
// such failure is told once. Returns how many templates were applied.
// afterSlot sees every slot's page placed in the canvas, from the last slot
// to the cover; false from it stops the filling. A worker passes the
// window's settings as they were when it started.
using AfterTemplateSlot = std::function<bool(int slot, CanvasController& canvas)>;
int FillPagesFromTemplatePairs(CAlbumData& album, const std::vector<tagPAGETEMPLATE>& pairs,
                               platform::NamedStorage* storage, const AfterTemplateSlot& afterSlot = {},
                               const CanvasViewSettings& settings = CanvasViewSettings::FromEnv());
