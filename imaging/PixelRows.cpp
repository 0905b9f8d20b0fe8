/*
 * Row loops in which each pixel depends on its own column alone; both source-over loops scale two
 * channels per multiplication, and one also premultiplies the row and reports opacity.
 */
#include "imaging/PixelRows.h"

#include "imaging/Vectorise.h"

#include <QRgb>

#include <algorithm>

VELMORA_VECTORISE void CapAlphaByGreyRow(uint32_t* line, const uint32_t* grey, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint32_t m = grey[x];
        const uint32_t level = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
        // A mask pixel of 255, 0, 0 gives level 85: alpha 200 drops to 85, alpha 40 stays.
        const uint32_t a = std::min(line[x] >> 24, level);
        line[x] = (line[x] & 0x00FFFFFFu) | (a << 24);
    }
}

VELMORA_VECTORISE void PremultiplyRow(const uint32_t* from, uint32_t* to, int count)
{
    for (int x = 0; x < count; ++x)
        to[x] = qPremultiply(from[x]);
}

VELMORA_VECTORISE bool PremultiplyAndDrawOverRow(uint32_t* line, const uint32_t* over, int count)
{
    // One result alpha below 255 clears a bit for good; an empty row counts as opaque.
    uint32_t opaque = 0xFF;
    for (int x = 0; x < count; ++x) {
        const uint32_t d = qPremultiply(line[x]);
        const uint32_t s = over[x];
        const uint32_t ia = 255 - (s >> 24);
        uint32_t rb = (d & 0x00ff00ff) * ia;
        uint32_t ag = ((d >> 8) & 0x00ff00ff) * ia;
        // Rounded division by 255 in both halves: 200 × 127 = 25400 gives (25400 + 99 + 128) >> 8
        // = 100.
        rb = ((rb + ((rb >> 8) & 0x00ff00ff) + 0x00800080) >> 8) & 0x00ff00ff;
        ag = (ag + ((ag >> 8) & 0x00ff00ff) + 0x00800080) & 0xff00ff00;
        const uint32_t out = s + (rb | ag);
        opaque &= out >> 24;
        line[x] = out;
    }
    return opaque == 0xFF;
}

VELMORA_VECTORISE void SourceOverRow(uint32_t* line, const uint32_t* over, int count)
{
    for (int x = 0; x < count; ++x) {
        // s + d × (255 - alpha of s) / 255: s where s is opaque, d where s is clear.
        const uint32_t s = over[x], d = line[x];
        const uint32_t ia = 255 - (s >> 24);
        uint32_t rb = (d & 0x00ff00ff) * ia;
        uint32_t ag = ((d >> 8) & 0x00ff00ff) * ia;
        rb = ((rb + ((rb >> 8) & 0x00ff00ff) + 0x00800080) >> 8) & 0x00ff00ff;
        ag = (ag + ((ag >> 8) & 0x00ff00ff) + 0x00800080) & 0xff00ff00;
        // No channel carries into its neighbour as long as both pixels are premultiplied: s adds
        // at most its alpha, the scaled d at most ia.
        line[x] = s + (rb | ag);
    }
}
