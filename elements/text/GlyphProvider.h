#pragma once

#include "document/CFontstyle.h"

#include <QFont>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Fonts, metrics and glyph outlines for art fonts, on Qt's font machinery in
// place of the old platform's glyph outline calls. Results come in the old
// platform's units and forms: whole pixels for metrics, the native outline
// buffer (16.16 points) for outlines. Glyphs of characters the face lacks
// come from the face Qt falls back to (Chinese text in a Latin face), which
// is why glyphs are taken from a text layout's glyph runs and not from the
// face alone.
//
// Results are cached per font and character; every function may be called
// from any thread.
namespace artfont {

// One character's glyph, measured in both transforms the layout uses.
struct GlyphData {
    bool ok = false; // false: no glyph (the character takes no room)
    // Metrics under the identity transform (y grows upwards): measuring.
    CFontstyle::GlyphMetrics upright;
    // Metrics and outline under the transform that turns y upside down, so
    // that outlines come out with y growing downwards: drawing.
    CFontstyle::GlyphMetrics flipped;
    std::vector<uint8_t> outline;
};

class GlyphProvider {
public:
    // Whether a face of that name (GBK) can be used: an installed family or
    // one of the aliases of the program's font configuration.
    [[nodiscard]] static bool IsFaceInstalled(const std::string& faceGbk);

    // The em size in pixels of a stored font height: a negative height is
    // the character height, a positive one the cell height (ascent plus
    // descent of the face), 0 the cell height of a new style (20).
    static double PixelSizeFromLogFont(const CFontstyle::LogFont& font, const std::string& faceGbk);

    // The Qt font of a stored font, using faceGbk as its face.
    static QFont FontFromLogFont(const CFontstyle::LogFont& font, const std::string& faceGbk);

    static CFontstyle::TextMetric TextMetrics(const CFontstyle::LogFont& font, const std::string& faceGbk);

    // The glyph of a character (a Unicode code point) in the font.
    static std::shared_ptr<const GlyphData> Glyph(const CFontstyle::LogFont& font, const std::string& faceGbk,
                                                  char32_t code);

    // The code point of a GBK character: one byte below 0x80, else lead and
    // trail byte; 0 when the bytes are not a GBK character.
    static char32_t CodePoint(unsigned char lead, unsigned char trail);

    // Drops every cached result (tests; a changed font configuration).
    static void ClearCache();
};

} // namespace artfont
