#pragma once

#include <QString>

// The status bar's zoom slider (0 to 50) and label against the canvas zoom
// index (1 whole view, 2 to 5 the fixed factors, 6 the custom factor).
class ZoomSliderMapping {
public:
    static constexpr int kMaximum = 50;
    static constexpr float kMaximumCustomFactor = 5.0f;

    // Slider position for a zoom index; -1 for an index outside 1 to 6.
    static int PositionForZoom(int zoomIndex, float customFactor);
    // Zoom index for a slider position (0 to 9 the whole view, 50 custom).
    static int ZoomForPosition(int position);
    // "100%" style label of a zoom factor.
    static QString Label(float factor);
};
