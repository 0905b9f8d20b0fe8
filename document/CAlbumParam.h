#pragma once

#include "geometry/GeometryHelpers.h"

#include <cstdint>

class CAlbumData;

// The canvas's page geometry of its current slot. The canvas fills it when it
// lays a slot out; these operations only read it.
class CAlbumParam {
public:
    static constexpr int32_t kLastSpreadSlot = 1000;

    // The part of the spread rectangle that is edited: the whole spread, or
    // for the first inner spread (kind 3) and the last spread (kind 2) of a
    // bound double-page album only the page it holds, unless the fly pages
    // are edited whole (the setting, as the caller took it). binding is the
    // album's.
    IntRect GetPageRect(int32_t binding, bool flyPageEdit) const;
    // With the setting as it is now: the user-interface thread only.
    IntRect GetPageRect(const CAlbumData& album) const;
    float GetMmPerPixel() const;
    // Lays the slot of the album out as the canvas does, without its window:
    // slot number, spread size, allowance, page kind, and for the cover the
    // spine and the reserved area. The pixel rectangles stay as they are.
    void PlaceSlot(const CAlbumData& album, int slot, bool flyPageEdit);

    int32_t m_pageKind = 1;     // 1 whole spread, 2 left page only, 3 right page only
    IntRect m_reservedArea;     // millimetres
    float m_spreadWidth = 0.0f; // millimetres
    float m_spreadHeight = 0.0f;
    IntRect m_spreadRect;     // pixels
    IntRect m_windowRect;     // where the canvas window sits in the main view (whole view)
    int32_t m_allowance = 5;  // millimetres
    int32_t m_spineWidth = 0; // millimetres
    int32_t m_slotNumber = 0; // 0 the cover, 1 the first inner spread, 1000 the last spread
};
