/*
 * Converts between zoom indexes and slider positions in steps of ten: index 3 gives 20, and 20 to
 * 29 give 3.
 */
#include "app/ZoomSliderMapping.h"

#include <algorithm>

int ZoomSliderMapping::PositionForZoom(int zoomIndex, float customFactor)
{
    if (zoomIndex >= 1 && zoomIndex <= 5)
        return zoomIndex * 10 - 10;
    if (zoomIndex == 6)
        return int(customFactor * 10.0f);
    return -1;
}

// Clamping keeps the result within 1 to 6: position 75 counts as 50 and gives 6.
int ZoomSliderMapping::ZoomForPosition(int position)
{
    return std::clamp(position, 0, kMaximum) / 10 + 1;
}

QString ZoomSliderMapping::Label(float factor)
{
    return QString::number(int(factor * 100.0f)) + QLatin1Char('%');
}
