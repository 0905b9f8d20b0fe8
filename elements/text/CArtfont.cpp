// CArtfont: members, construction (new and from a legacy simple text), the
// record with its older layouts, clone, render policy, drawing margins and
// the exchange with the environment's current format.
#include "elements/text/CArtfont.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/OutputRenderingScope.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/LegacyElementConversion.h"
#include "document/ShadowUnit.h"
#include "document/TextHelpers.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontElement.h"
#include "geometry/CPolyShape.h"
#include "elements/text/CTextImage.h"
#include "elements/text/GlyphProvider.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CArtfont, CArtfont::kSchema, true)

namespace {

constexpr int kNoLine = CFontstyle::kNoLine;
// An alignment is across * 3 + along, so the middle on both axes is 1 * 3 + 1 = 4.
constexpr uint32_t kCentredBothWays = 4;
// One style for each GBK byte of the placeholder title: eight double-byte characters make 16. A
// longer title needs a larger number here.
constexpr int kPlaceholderStyles = 16;
constexpr int kPlaceholderHeight = 20;

// Builds a new art-font element and leaves the source as it is; an element of another class gives
// null.
std::unique_ptr<CRendImage> convertLegacyText(const CRendImage& element)
{
    if (const auto* text = dynamic_cast<const CTextImage*>(&element))
        return std::make_unique<CArtfont>(*text);
    return nullptr;
}

// The height of "A" in the default art-font style.
float measureShadowUnit()
{
    // A fresh element is measured, so the unit does not depend on the styles or box of an element
    // in the document.
    CArtfont probe;
    return float(probe.WrapLine(0, nullptr, "A", 0, nullptr, 0, 0).height());
}

// The initialiser of this constant registers both hooks during static initialisation, so no
// start-up code has to call it. The value itself is not read.
[[maybe_unused]] const bool g_hooksInstalled = [] {
    SetLegacyElementConverter(&convertLegacyText);
    SetShadowUnitMeasure(&measureShadowUnit);
    return true;
}();

} // namespace

const std::string& CArtfont::UserFontFace()
{
    // Converted once and kept until the program ends, so the returned reference stays valid.
    // ApplyCurrentStyle compares face names with these GBK bytes.
    static const std::string face = platform::Gbk("QXLirvane用户字体");
    return face;
}

CArtfont::CArtfont()
{
    initMembers();
}

// Shared by both constructors, so a converted element starts from the same defaults as a new one
// before the legacy values go over them.
void CArtfont::initMembers()
{
    m_kind = kElementArtFont;
    m_shapeId = 500;
    m_defaultStyle.m_fillMode = CFontstyle::kNoFill;
    m_defaultStyle.m_lineDash = kNoLine;
    m_defaultStyle.m_lineWidth = 5.0f;
    m_defaultStyle.m_shadowOn = 0;
    m_defaultStyle.m_shadowOffsetX = 20.0f;
    m_defaultStyle.m_shadowOffsetY = 20.0f;
}

CArtfont::CArtfont(const CTextImage& legacy)
{
    initMembers();
    m_text = legacy.m_text;
    m_direction = legacy.m_direction;
    m_alignments.push_back(uint32_t(legacy.m_alignment));
    // Styles are stored per byte with line breaks left out: "AB", CR LF, "C" gets three styles.
    // The text must therefore be set before this loop.
    for (const std::string& line : Lines()) {
        for (size_t i = 0; i < line.size(); ++i) {
            auto style = std::make_unique<CFontstyle>();
            style->m_lineDash = kNoLine;
            style->m_shadowOn = 0;
            style->m_font = legacy.m_font;
            style->m_fillColor = legacy.m_color;
            style->m_transparency = legacy.m_transparency;
            m_styles.push_back(std::move(style));
        }
    }
    m_matrix.reset();
    m_selStartLine = m_selEndLine = m_selStartChar = m_selEndChar = 0;
    m_outline.clear();

    m_frameX = legacy.m_frameX;
    m_frameY = legacy.m_frameY;
    m_frameWidth = legacy.m_frameWidth;
    m_frameHeight = legacy.m_frameHeight;
    m_cropX = legacy.m_cropX;
    m_cropY = legacy.m_cropY;
    m_cropWidth = legacy.m_cropWidth;
    m_cropHeight = legacy.m_cropHeight;
    m_fitX = legacy.m_fitX;
    m_fitY = legacy.m_fitY;
    m_fitWidth = legacy.m_fitWidth;
    m_fitHeight = legacy.m_fitHeight;
    m_rotation = legacy.m_rotation;
    m_angleX = legacy.m_angleX;
    m_angleY = legacy.m_angleY;
    m_angleZ = legacy.m_angleZ;
    m_angle4 = legacy.m_angle4;
    // Measured once the box is known: a measurement in a box of no width
    // would break the text after every character.
    const QSizeF size = MeasureText();
    m_designWidth = float(size.width());
    m_designHeight = float(size.height());
    // The turn comes after the measurement and is added to the rotation taken over from the legacy
    // element.
    if (m_alignments.front() == 2)
        m_rotation -= 90.0;
}

CArtfont::~CArtfont() = default;

// ------------------------------------------------------------------ record

void CArtfont::WriteRecord(platform::ArchiveWriter& ar) const
{
    CRendImage::WriteRecord(ar);
    ar.WriteString(m_text);
    ar.WriteFloat(m_designWidth);
    ar.WriteFloat(m_designHeight);
    ar.WriteI32(m_outlineMode);
    ar.WriteI32(m_rotateAll);
    ar.WriteI32(m_direction);
    ar.WriteI32(m_lineSpacing);
    ar.WriteI32(m_fixedDesignSize);
    ar.WriteI32(m_marginX);
    ar.WriteI32(m_marginY);
    ar.WriteI32(m_cellKind);
    ar.WriteI32(m_wrap);
    ar.WriteU32(uint32_t(m_alignments.size()));
    for (uint32_t value : m_alignments)
        ar.WriteU32(value);
    m_defaultStyle.WriteRecord(ar);
}

void CArtfont::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    CRendImage::ReadRecord(ar, schema);
    readRecord(ar, schema);
}

// The layout is chosen by m_recordVersion, not by the schema argument, so the base part has to be
// read first. Fields missing from an old layout keep the value they had: a version 20 record
// leaves m_rotateAll and m_wrap alone, which on a new element means 0 and 1.
void CArtfont::readRecord(platform::ArchiveReader& ar, int /*schema*/)
{
    const int32_t version = m_recordVersion;
    int32_t singleAlignment = 0;
    bool hasSingle = false;

    if (version <= 8) {
        m_styles = ar.ReadOwnedArray<CFontstyle>();
        // Null entries are dropped at once, so later code can dereference what is left in either
        // array.
        std::erase(m_styles, nullptr);
        m_outline = CFontElement::ReadArray(ar);
        std::erase(m_outline, nullptr);
        m_shapeId = ar.ReadI32();
    }
    m_text = ar.ReadString();
    m_designWidth = ar.ReadFloat();
    m_designHeight = ar.ReadFloat();
    m_outlineMode = ar.ReadI32();
    // Up to version 16 there is one alignment for the whole text, and it stands before the
    // direction. The default style follows only from version 15 on; a version 12 record ends its
    // own part at the line spacing.
    if (version <= 16) {
        singleAlignment = ar.ReadI32();
        hasSingle = true;
        m_direction = ar.ReadI32();
        m_lineSpacing = ar.ReadI32();
        if (version >= 15)
            m_defaultStyle.ReadRecordChecked(ar, CFontstyle::kSchema);
    } else {
        if (version >= 21)
            m_rotateAll = ar.ReadI32();
        m_direction = ar.ReadI32();
        m_lineSpacing = ar.ReadI32();
        m_fixedDesignSize = ar.ReadI32();
        m_marginX = ar.ReadI32();
        m_marginY = ar.ReadI32();
        m_cellKind = ar.ReadI32();
        if (version >= 22)
            m_wrap = ar.ReadI32();
        // The byte count for the check is taken in 64 bits: 0x40000000 entries would wrap to 0 in
        // 32 bits and pass it.
        const uint32_t count = ar.ReadU32();
        // Bounded by what is left before anything is reserved.
        ar.Require(int64_t(count) * 4);
        m_alignments.clear();
        m_alignments.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            m_alignments.push_back(ar.ReadU32());
        m_defaultStyle.ReadRecordChecked(ar, CFontstyle::kSchema);
    }
    // The list must not stay empty, as other code takes its front. An old record's single value
    // becomes the first entry, which also serves the lines beyond the list; a new record with no
    // entries gets 0.
    if (m_alignments.empty())
        m_alignments.push_back(hasSingle ? uint32_t(singleAlignment) : 0u);
}

// ------------------------------------------------------------------ copies

std::unique_ptr<CRendImage> CArtfont::Clone() const
{
    auto copy = std::make_unique<CArtfont>();
    CopyTo(*copy);
    copy->m_defaultStyle.CopyFrom(m_defaultStyle);
    copy->m_outlineMode = m_outlineMode;
    copy->m_text = m_text;
    copy->m_designWidth = m_designWidth;
    copy->m_designHeight = m_designHeight;
    copy->m_marginX = m_marginX;
    copy->m_marginY = m_marginY;
    copy->m_fixedDesignSize = m_fixedDesignSize;
    copy->m_cellKind = m_cellKind;
    copy->m_boxFollowsText = m_boxFollowsText;
    copy->m_wrap = m_wrap;
    copy->m_alignments = m_alignments;
    copy->m_direction = m_direction;
    copy->m_rotateAll = m_rotateAll;
    copy->m_lineSpacing = m_lineSpacing;
    copy->m_selStartLine = m_selStartLine;
    copy->m_selEndLine = m_selEndLine;
    copy->m_selStartChar = m_selStartChar;
    copy->m_selEndChar = m_selEndChar;
    return copy;
}

// ------------------------------------------------------------------ render

const QImage* CArtfont::Render(int, int, int, int, float zoom, const QImage*, int editing)
{
    m_busy = 1;
    // The zoom is compared with that of the previous call before it is overwritten. A step from
    // 1.0 to 1.005 keeps the cached picture, one to 1.02 rebuilds it.
    const float scaleChange = std::fabs(m_renderScale - zoom);
    m_renderScale = zoom;
    bool rebuilt = false;
    // The placeholder is for an empty title box outside editing and output. It is drawn anew on
    // each such call, whatever the cache holds.
    if (m_text.empty() && !editing && m_cellKind == kTitleBoxCell && !OutputRenderingScope::Active()) {
        renderTitlePlaceholder();
        rebuilt = true;
    } else if (m_cachedPicture.isNull() || m_reRender || scaleChange > 0.01f) {
        RenderBitmap(editing);
        rebuilt = true;
    }
    // Frame, mask and fade go onto a fresh picture only: applied on every
    // render they would fade a kept picture further each time.
    if (rebuilt)
        applyFramePictures();
    m_reRender = 0;
    m_busy = 0;
    return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
}

void CArtfont::renderTitlePlaceholder()
{
    // The element's own styles and alignments are set aside, not lost: a
    // title box keeps the style it will be typed in.
    std::vector<std::unique_ptr<CFontstyle>> ownStyles = std::move(m_styles);
    std::vector<uint32_t> ownAlignments = std::move(m_alignments);
    // A moved-from vector has no specified contents, so it is emptied before the placeholder
    // styles are added.
    m_styles.clear();
    m_text = platform::Gbk("在此键入图片标题");
    m_alignments = {kCentredBothWays};
    for (int i = 0; i < kPlaceholderStyles; ++i) {
        auto style = std::make_unique<CFontstyle>();
        style->m_lineDash = kNoLine;
        style->m_fillColor = MakeColorRef(192, 192, 192);
        style->m_font.lfHeight = kPlaceholderHeight;
        m_styles.push_back(std::move(style));
    }
    RenderBitmap(0);
    // Clearing is enough to restore the text, since Render comes here only when it was empty.
    // Styles and alignments must go back after RenderBitmap, which reads the temporary ones.
    m_text.clear();
    m_styles = std::move(ownStyles);
    m_alignments = std::move(ownAlignments);
}

void CArtfont::applyFramePictures()
{
    ApplyFrameMaskAndFade(&m_cachedPicture, m_frame, m_mask, m_transparency);
}

// ------------------------------------------------------------------ bounds

ElementMargins CArtfont::GetBounds(ElementMargins margins) const
{
    // Measuring refreshes the characters' cached font metrics.
    auto& self = const_cast<CArtfont&>(*this);
    const float unit = ShadowUnitHeight();
    // The frame height is negative when the element is mirrored, but the shadow scale needs its
    // size.
    const float height = std::fabs(m_frameHeight);
    auto shadowOffsets = [&](const CFontstyle& s, float& dx, float& dy) {
        dx = dy = 0;
        if (s.m_shadowOn && unit > 0) {
            // Offsets are in tenths of the shadow unit's scale: offset 20 in a box 300 high with a
            // unit of 100 gives 20 * 300 / 100 / 10 = 6. A unit of 0 would divide by zero, so it
            // gives no shadow.
            dx = s.m_shadowOffsetX * height / unit / 10;
            dy = s.m_shadowOffsetY * height / unit / 10;
        }
    };

    const std::vector<std::string> lines = Lines();
    float widest = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const float w = float(self.WrapLine(int(n), nullptr, line, 0, nullptr, 0, 0).width());
        for (size_t i = 0; i < line.size(); ++i) {
            const CFontstyle& s = self.GetCharStyle(int(n), int(i));
            float dx, dy;
            shadowOffsets(s, dx, dy);
            const float p = s.m_lineDash != kNoLine ? 5 * s.m_lineWidth : 0.0f;
            // Only the edge characters count: the first line for the top, the last for the bottom,
            // and each line's first and last byte for the sides. Left and top grow downwards from
            // 0, hence min.
            if (n == 0)
                margins.top = std::min(margins.top, std::min(dy, -p));
            if (n + 1 == lines.size())
                margins.bottom = std::max(margins.bottom, p + dy);
            if (i == 0)
                margins.left = std::min(margins.left, std::min(dx, -p));
            if (i + 1 == line.size()) {
                const float b = p + dx + w;
                // The right margin is counted from the widest line so far, not from this one. With
                // widest 100 and margin 10, a line of width 90 whose outline and shadow add 31
                // reaches 121, so the margin becomes 21.
                if (margins.right + widest < b) {
                    widest = std::max(widest, w);
                    if (b - widest > 0)
                        margins.right = b - widest;
                }
            }
        }
    }
    float dx, dy;
    // The default style's shadow is added to what the characters need, on the side its sign points
    // to: dx = -6 widens the left, dx = 6 the right.
    shadowOffsets(m_defaultStyle, dx, dy);
    (dx < 0 ? margins.left : margins.right) += dx;
    (dy < 0 ? margins.top : margins.bottom) += dy;
    return margins;
}

// ------------------------------------------------------------------ current format

void CArtfont::CopyStyleToCurrent()
{
    CEnvParam& env = Env();
    if (env.m_formatCharacters == 1)
        GetSelectionStyle(*env.m_pCurrentStyle);
    env.m_artShapeId = m_shapeId;
    env.m_lineAlignments = m_alignments;
    env.m_textDirection = m_direction;
    env.m_rotateAll = m_rotateAll;
    env.m_lineSpacing = m_lineSpacing;
    env.m_textMarginX = m_marginX;
    env.m_textMarginY = m_marginY;
    env.m_fixedDesignSize = m_fixedDesignSize;
    env.m_wrap = m_wrap;
}

void CArtfont::ApplyCurrentStyle(int relayout)
{
    CEnvParam& env = Env();
    const CFontstyle& c = *env.m_pCurrentStyle;
    auto& flags = env.m_changeFlags;

    // Must run before m_direction is replaced below. Going vertical adds 90 degrees and going back
    // takes them off, so a round trip leaves the rotation as it was.
    if (env.m_textDirection != m_direction)
        m_rotation += m_direction == kHorizontal ? 90.0 : -90.0;

    const bool userFace = c.FaceName() == UserFontFace();
    const std::vector<std::string> lines = Lines();
    for (size_t n = 0; n < lines.size(); ++n) {
        for (size_t i = 0; i < lines[n].size(); ++i) {
            // Only -1 is skipped: IsInSelection gives 0 when nothing is selected, and then every
            // byte is formatted.
            if (IsInSelection(int(n), int(i)) < 0)
                continue;
            CFontstyle& s = GetCharStyle(int(n), int(i));
            if (flags[ChangeCharSpacing])
                s.m_charSpacing = c.m_charSpacing;
            if (flags[ChangeBold])
                s.m_font.lfWeight = c.m_font.lfWeight;
            if (flags[ChangeItalic])
                s.m_font.lfItalic = c.m_font.lfItalic;
            // Spaces keep their own face when the user face is applied. Testing a single byte is
            // enough, as a GBK trail byte is never 0x20.
            if (flags[ChangeFontFace] && !(userFace && lines[n][i] == ' '))
                s.SetFaceName(c.FaceName());
            if (flags[ChangeFontSize]) {
                const int newHeight = c.m_font.lfHeight;
                // Without the installed face the cached outline stands in for the font, so it has
                // to be scaled itself. This needs the old height and so comes before the
                // assignment; the face tested is the one just set above.
                if (!artfont::GlyphProvider::IsFaceInstalled(s.FaceName()) && newHeight > 0)
                    (void)s.ScaleGlyph(newHeight, s.m_font.lfHeight); // a zero height stays as it is
                s.m_font.lfHeight = newHeight;
            }
            if (flags[ChangeSameHeight])
                s.m_sameHeight = c.m_sameHeight;
            if (env.m_formatCharacters == 1)
                s.ApplyBoxAttributes(c, flags);
        }
    }
    if (env.m_formatCharacters == 0)
        m_defaultStyle.ApplyBoxAttributes(c, flags);

    // The flags are shared through the environment and used up here, after their last reader. The
    // layout values below are copied whatever the flags said, so the environment must already hold
    // values meant for this element.
    flags.fill(0);
    m_shapeId = env.m_artShapeId;
    m_alignments = env.m_lineAlignments;
    m_direction = env.m_textDirection;
    m_rotateAll = env.m_rotateAll;
    m_lineSpacing = env.m_lineSpacing;
    m_marginX = env.m_textMarginX;
    m_marginY = env.m_textMarginY;
    m_fixedDesignSize = env.m_fixedDesignSize;
    m_wrap = env.m_wrap;
    m_reRender = 1;

    if (relayout) {
        // Without a painter DrawText only lays out, renewing the text matrix and extent. It needs
        // the new values above in place and runs before the shape is set.
        DrawText(QRectF(), nullptr, 0);
        SetArtShape(m_shapeId);
    }
}

// ------------------------------------------------------------------ outline editing

void CArtfont::FinishNewPath(int left, int top, int right, int bottom, float unused, int closedFlag)
{
    CRendImage::FinishNewPath(left, top, right, bottom, unused, closedFlag);
    // An earlier turn is dropped, so the text is laid out along the new path unturned.
    m_rotation = 0;
    m_fitBoxToText = 1;
    DrawText(QRectF(), nullptr, 0);
}

void CArtfont::ApplyHandleDrag()
{
    if (m_enteredPoints.empty()) {
        CRendImage::ApplyHandleDrag();
        return;
    }
    // The text is stretched into the box by the text matrix: with a fixed
    // design size the dragged point (the first entered one, which the base
    // drags with) goes back through it.
    if (m_fixedDesignSize && m_matrix) {
        bool invertible = false;
        const QTransform inverse = m_matrix->inverted(&invertible);
        if (!invertible)
            return;
        // With a matrix that doubles sizes, a point dragged to (50, 20) becomes (25, 10) before
        // the base uses it. A matrix without an inverse ends the drag above with nothing moved.
        m_enteredPoints.front() = inverse.map(m_enteredPoints.front());
    }
    const CFontElement* active = m_activeOutline >= 0 && size_t(m_activeOutline) < m_outline.size()
                                     ? m_outline[size_t(m_activeOutline)].get()
                                     : nullptr;
    // Decided before the base call, so the outline pointer is not used after it. With no active
    // outline the casts give null and the text is not laid out again.
    const bool nodeMove = dynamic_cast<const CBSpline*>(active) || dynamic_cast<const CPolyShape*>(active);
    CRendImage::ApplyHandleDrag();
    if (nodeMove) {
        m_fitBoxToText = 1;
        DrawText(QRectF(), nullptr, 0);
    }
    UpdateHandle();
}
