#pragma once

#include "document/CResImage.h"
#include "imaging/ColorHelpers.h"
#include "document/GlyphOutline.h"
#include "document/StyleChangeFlags.h"
#include "platform/Serializable.h"

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

class QImage;

// The style record of elements, page records and art-font characters: font,
// fill, line, shadow, transparency and the cached glyph outline of a
// character with its metrics and placement.
class CFontstyle : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CFontstyle)
public:
    static constexpr int kSchema = 3;
    static constexpr int kFaceNameMax = 31; // bytes, the 32nd holds the terminator

    // The font in its stored form; the face name is GBK.
    struct LogFont {
        int32_t lfHeight = 20;
        int32_t lfWidth = 0;
        int32_t lfEscapement = 0;
        int32_t lfOrientation = 0;
        int32_t lfWeight = 400;
        uint8_t lfItalic = 0;
        uint8_t lfUnderline = 0;
        uint8_t lfStrikeOut = 0;
        uint8_t lfCharSet = 1;
        uint8_t lfOutPrecision = 0;
        uint8_t lfClipPrecision = 0;
        uint8_t lfQuality = 0;
        uint8_t lfPitchAndFamily = 0;
        std::string lfFaceName;
        bool operator==(const LogFont&) const = default;
    };

    struct GlyphMetrics {
        uint32_t gmBlackBoxX = 0;
        uint32_t gmBlackBoxY = 0;
        int32_t gmGlyphOriginX = 0;
        int32_t gmGlyphOriginY = 0;
        int16_t gmCellIncX = 0;
        int16_t gmCellIncY = 0;
        bool operator==(const GlyphMetrics&) const = default;
    };

    // Metrics of the font an outline came from; the record keeps only the
    // height and the descent.
    struct TextMetric {
        int32_t tmHeight = 0;
        int32_t tmAscent = 0;
        int32_t tmDescent = 0;
        int32_t tmInternalLeading = 0;
        int32_t tmExternalLeading = 0;
        int32_t tmAveCharWidth = 0;
        int32_t tmMaxCharWidth = 0;
        int32_t tmWeight = 0;
        int32_t tmOverhang = 0;
        int32_t tmDigitizedAspectX = 0;
        int32_t tmDigitizedAspectY = 0;
        bool operator==(const TextMetric&) const = default;
    };

    struct RectF {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        bool operator==(const RectF&) const = default;
    };

    enum FillMode : int32_t { kNoFill = -1, kSolidFill = 1, kGradientFill = 2, kTextureFill = 3, kHatchFill = 4 };
    enum GradientColorKind : int32_t { kOneColor = 1, kTwoColors = 2, kPresetColors = 3 };
    enum ShadingStyle : int32_t {
        kTopToBottom = 1,
        kLeftToRight = 2,
        kDiagonalDown = 3,
        kDiagonalUp = 4,
        kFromCentre = 5,
        kFromCorner = 6,
    };
    enum LineDash : int32_t {
        kSolidLine = 0,
        kDashLine = 1,
        kDotLine = 2,
        kDashDotLine = 3,
        kDashDotDotLine = 4,
        kNoLine = 5
    };

    CFontstyle();
    ~CFontstyle() override = default;

    // Record (current form "v5"); errors are shown and go no further.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    // The same, with errors passed on to a caller that handles a damaged
    // file itself (no message, no load-failed flag).
    void ReadRecordChecked(platform::ArchiveReader& ar, int schema);

    void CopyFrom(const CFontstyle& other);
    std::unique_ptr<CFontstyle> Clone() const;
    void CopyFillFrom(const CFontstyle& other);
    // Copies the box attributes (fill, line, transparency, shadow colour,
    // switch, offsets and transparency) that the flags mark as changed.
    void ApplyBoxAttributes(const CFontstyle& from, const StyleChangeFlags& flags);

    // The face name (GBK), cut to 31 bytes.
    void SetFaceName(const std::string& gbk);
    const std::string& FaceName() const { return m_font.lfFaceName; }

    // --- brushes and pens (StyleBrushes.cpp) -------------------------------

    // The brush that fills the rectangle with the style's fill, or nothing
    // (no fill, a texture that does not load, a shading that gives no brush).
    // The texture picture comes from the texture loader.
    std::optional<QBrush> CreateBrush(bool applyTransparency, float textureScale, float x, float y, float w,
                                      float h) const;
    // The same with the texture picture given (null: it could not be loaded).
    std::optional<QBrush> CreateBrush(bool applyTransparency, float textureScale, float x, float y, float w, float h,
                                      const QImage* texture) const;

    // Fills the rectangle as painter.fillRect(rect, brush) with the brush
    // CreateBrush makes over it; false when there is none. A picture
    // stretched over the whole area goes straight into the painter's
    // picture where the painter allows, without the brush's area-sized tile.
    bool FillRect(QPainter& painter, const QRectF& rect, bool applyTransparency, float textureScale) const;
    bool FillRect(QPainter& painter, const QRectF& rect, bool applyTransparency, float textureScale,
                  const QImage* texture) const;

    // A pen of the opaque line colour (or painted with brush when given),
    // the given width and the style's dash; Qt::NoPen for "no line".
    QPen CreatePen(float width, const QBrush* brush = nullptr, Qt::PenJoinStyle join = Qt::MiterJoin) const;
    // Whether a photo or a slot in this style has a border line: it is
    // painted with the fill, so no fill means no line too.
    [[nodiscard]] bool HasBorderLine() const { return m_fillMode != kNoFill && m_lineDash != kNoLine; }
    static void ApplyLineDash(QPen& pen, int lineDash);

    using TextureLoader = std::function<QImage(const CResImage&)>;
    // Installed by the picture loader; without one, texture fills give no
    // brush. Returns the loader it replaces.
    static TextureLoader SetTextureLoader(TextureLoader loader);

    // Alpha of a transparency in percent: 0 → 255, 50 → 127, 100 → 0.
    static int AlphaFromTransparency(int percent);
    static QColor ColorFromRef(COLORREF c, int alpha);
    // The second colour of a one-colour gradient: lighter or darker by shade.
    static QColor ShadeColor(COLORREF c, int shade, int alpha);
    // Stops of a preset applied as variant 1 (as they are), 2 (reversed),
    // 3 (mirrored) or 4 (reversed mirror); empty for other variants.
    static QGradientStops PresetStops(const QGradientStops& preset, int variant);

    // --- glyph outline (CFontstyleGlyph.cpp) -------------------------------

    QPointF GlyphToPage(int32_t gx, int32_t gy) const;
    glyph::FixedPoint PageToGlyph(float x, float y) const;
    void GetGlyphOutlinePoints(std::vector<QPointF>& points) const;
    void MoveGlyphOutline(bool all, float x, float y);
    // Scales the outline and its metrics; a factor that is not finite is
    // refused (returns false), as is nothing to scale.
    [[nodiscard]] bool ScaleGlyph(float factor);
    // new height / old height; a zero old height is refused.
    [[nodiscard]] bool ScaleGlyph(int newHeight, int oldHeight);
    // The outline placed on the page, for drawing.
    QPainterPath GlyphOutlinePath() const;
    int32_t GlyphOutlineSize() const { return int32_t(m_glyphOutline.size()); }

    // --- members, in stored order of meaning -------------------------------
    LogFont m_font;
    int32_t m_fillMode = kSolidFill;
    COLORREF m_fillColor = MakeColorRef(0xFF, 0xFF, 0xFF);
    COLORREF m_fillColor2 = MakeColorRef(0xBB, 0xE0, 0xE3);
    int32_t m_transparency = 0;
    int32_t m_endTransparency = 0;
    int32_t m_shade = 25;
    int32_t m_gradientColorKind = kOneColor;
    int32_t m_shadingStyle = kTopToBottom;
    int32_t m_variant = 1;
    int32_t m_preset = 0;
    RectF m_fillRect;
    int32_t m_hatchStyle = 6;
    COLORREF m_hatchColor = MakeColorRef(0xBB, 0xE0, 0xE3);
    COLORREF m_hatchBackColor = MakeColorRef(0xFF, 0xFF, 0xFF);
    CResImage m_texture;
    int32_t m_lineDash = kSolidLine;
    float m_lineWidth = 1.0f;
    COLORREF m_lineColor = MakeColorRef(0, 0, 0);
    int32_t m_shadowOn = 0;
    int32_t m_shadowTransparency = 128;
    COLORREF m_shadowColor = MakeColorRef(0x81, 0x81, 0x81);
    float m_shadowOffsetX = 5.0f;
    float m_shadowOffsetY = 5.0f;
    int32_t m_shadowSoftness = 5;
    int32_t m_charSpacing = 20;
    std::vector<uint8_t> m_glyphOutline; // empty: no cached outline
    GlyphMetrics m_glyphMetrics;
    TextMetric m_textMetric;
    int32_t m_sameHeight = 0;
    float m_glyphOriginX = 0.0f;
    float m_glyphOriginY = 0.0f;
    float m_glyphScaleX = 1.0f;
    float m_glyphScaleY = 1.0f;
    int32_t m_selectedOutlinePoint = -1;
    int32_t m_outlinePointFlag = 0;
    int32_t m_verticalGlyph = 0;

private:
    CFontstyle(const CFontstyle&) = default;
    CFontstyle& operator=(const CFontstyle&) = default;

    void readRecord(platform::ArchiveReader& ar, int schema);
    void readGlyph(platform::ArchiveReader& ar, int version);
};
