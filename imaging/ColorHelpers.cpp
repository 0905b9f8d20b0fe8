/*
 * Converts colours between RGB bytes and hue, saturation and lightness, in both directions.
 * RgbToHsl marks greys with hue -1, and HslToRgb reads that mark back. HslToRgb evaluates one
 * curve, HueToComponent, at hue +120, 0 and -120 for red, green and blue.
 */
#include "imaging/ColorHelpers.h"

#include <algorithm>

void RgbToHsl(COLORREF color, double& hue, double& saturation, double& lightness)
{
    const double r = RedOf(color) / 255.0;
    const double g = GreenOf(color) / 255.0;
    const double b = BlueOf(color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    lightness = (max + min) / 2;
    // Greys leave here, before the zero delta could be used as a divisor.
    if (max == min) {
        hue = -1;
        saturation = 0;
        return;
    }
    const double delta = max - min;
    saturation = lightness < 0.5 ? delta / (max + min) : delta / (2 - max - min);
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = 2 + (b - r) / delta;
    else
        hue = 4 + (r - g) / delta;
    hue *= 60;
    if (hue < 0)
        hue += 360;
    if (hue > 360)
        hue -= 360;
}

double HueToComponent(double m1, double m2, double hue)
{
    // One turn is added or taken off at most, enough for hues of 0 to 360 shifted by 120.
    if (hue > 360)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    if (hue < 60)
        return m1 + (m2 - m1) * hue / 60;
    if (hue < 180)
        return m2;
    if (hue < 240)
        return m1 + (m2 - m1) * (240 - hue) / 60;
    return m1;
}

COLORREF HslToRgb(double hue, double saturation, double lightness)
{
    const double m2 = lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    double r, g, b;
    if (saturation != 0) {
        r = HueToComponent(m1, m2, hue + 120);
        g = HueToComponent(m1, m2, hue);
        b = HueToComponent(m1, m2, hue - 120);
    } else {
        // With zero saturation, a hue other than -1 gives black, whatever the lightness.
        r = g = b = hue == -1 ? lightness : 0.0;
    }
    auto byte = [](double v) {
        const double scaled = v * 255;
        // Truncated, then limited; also keeps a NaN from reaching the cast.
        if (!(scaled > 0))
            return uint8_t(0);
        return uint8_t(std::min(scaled, 255.0));
    };
    return MakeColorRef(byte(r), byte(g), byte(b));
}
