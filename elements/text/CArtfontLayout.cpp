// CArtfont layout: design box and curve mapping, glyph placement, character
// styles, line heights, wrapping and measuring.
#include "elements/text/CArtfont.h"

#include "document/CEnvParam.h"
#include "document/GlyphOutline.h"
#include "document/TextHelpers.h"
#include "geometry/CFontElement.h"
#include "elements/text/GlyphProvider.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Share of the sub-line height between the pen and the baseline.
constexpr float kBaseline = 0.85f;
// Share of the design height that comes to lie on the curve itself.
constexpr float kCurveBand = 1.07f;
// Turns a margin setting into a length on one side: 100 on a height of 200 gives 100 * 200 *
// 0.0005 = 10.
constexpr double kMarginUnit = 0.0005;
// Spacings are parts of the line height; turned characters use the smaller divisor below, so the
// same setting spreads them four times as far.
constexpr int kSpacingUnit = 500;
constexpr int kTurnedSpacingUnit = 125;
const char kMinimumWidthText[] = "AAAAAA";

bool isLeadByte(unsigned char c)
{
    return c >= 0x80;
}

} // namespace

// Holds at least one line, even for an empty text; callers index the result on that ground.
std::vector<std::string> CArtfont::Lines() const
{
    std::vector<std::string> lines;
    SplitTextLines(m_text, 0, lines);
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

int CArtfont::lineCount() const
{
    int count = 1;
    // Breaks are counted as "\r\n" pairs, so an empty text has one line.
    for (size_t pos = m_text.find("\r\n"); pos != std::string::npos; pos = m_text.find("\r\n", pos + 2))
        ++count;
    return count;
}

// A line past the end also gives an empty string, which is why GetLineHeight checks the number
// against lineCount first.
std::string CArtfont::lineText(int line) const
{
    size_t start = 0;
    for (int n = 0; n < line; ++n) {
        const size_t br = m_text.find("\r\n", start);
        if (br == std::string::npos)
            return std::string();
        start = br + 2;
    }
    const size_t end = m_text.find("\r\n", start);
    return m_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// ------------------------------------------------------------------ mapping

QSizeF CArtfont::DesignBox() const
{
    // A fixed design size is independent of the frame, so resizing the frame scales the text.
    // Otherwise the frame's own size is the design, without its sign.
    if (m_fixedDesignSize)
        return QSizeF(m_designWidth, m_designHeight);
    return QSizeF(std::fabs(m_frameWidth), std::fabs(m_frameHeight));
}

// Maps a layout point into the given box inside its margins. Without margins, x 100 in a design
// 200 wide and a box at 50 of width 100 gives 100 / 200 * 100 + 50 = 100.
QPointF CArtfont::MapToElement(float x, float y, float ex, float ey, float ew, float eh) const
{
    const QSizeF box = DesignBox();
    const double W = box.width(), H = box.height();
    if (W == 0 && H == 0)
        return QPointF(x, y);
    // Both margins are taken from the height, so equal settings give equal distances on all sides.
    const double mx = m_marginX * double(eh) * kMarginUnit;
    const double my = m_marginY * double(eh) * kMarginUnit;
    return QPointF((ew - 2 * mx) / W * x + mx + ex, (eh - 2 * my) / H * y + my + ey);
}

// The inverse of MapToElement. When the margins leave no room inside the box, the point comes back
// unchanged.
QPointF CArtfont::MapFromElement(float x, float y, float ex, float ey, float ew, float eh) const
{
    const double mx = m_marginX * double(eh) * kMarginUnit;
    const double my = m_marginY * double(eh) * kMarginUnit;
    const double sw = ew - 2 * mx, sh = eh - 2 * my;
    if (std::fabs(sw) < 1e-7 || std::fabs(sh) < 1e-7)
        return QPointF(x, y);
    const QSizeF box = DesignBox();
    return QPointF((x - ex - mx) * box.width() / sw, (y - ey - my) * box.height() / sh);
}

// Scales by the whole frame and leaves the margins out, unlike MapToElement; MapRectFromElement is
// its inverse.
void CArtfont::MapRectToElement(QRectF& rect) const
{
    const QSizeF box = DesignBox();
    const double W = box.width(), H = box.height();
    if (W == 0 && H == 0)
        return;
    const double sx = m_frameWidth / W, sy = m_frameHeight / H;
    rect = QRectF(rect.x() * sx + m_frameX, rect.y() * sy + m_frameY, rect.width() * sx, rect.height() * sy);
}

void CArtfont::MapRectFromElement(QRectF& rect) const
{
    // A mirrored box (negative extent) maps back as well as it maps in.
    const float ew = m_frameWidth, eh = m_frameHeight;
    if (std::fabs(ew) <= 1.1920929e-7f || std::fabs(eh) <= 1.1920929e-7f)
        return;
    const QSizeF box = DesignBox();
    const double sx = box.width() / ew, sy = box.height() / eh;
    rect = QRectF((rect.x() - m_frameX) * sx, (rect.y() - m_frameY) * sy, rect.width() * sx, rect.height() * sy);
}

// Tells WrapLine whether placeOnCurve would place the text, so the modes and curve counts here
// have to agree with the ones there.
bool CArtfont::laidAlongCurve() const
{
    if (m_outline.empty() || !m_fixedDesignSize)
        return false;
    return (m_outlineMode == 2 && m_outline.size() >= 2) || m_outlineMode == 1 || m_outlineMode == 3;
}

// Places a layout point by the curves and sets placed, or leaves it false for the caller to use
// the box. Mode 2 stretches the text between two curves; modes 1 and 3 set each cell on one curve
// as a rigid piece.
QPointF CArtfont::placeOnCurve(float x, float y, float penX, float cellAdvance, bool* placed)
{
    *placed = false;
    const float W = float(DesignBox().width()), H = float(DesignBox().height());
    const QRectF element(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    if (m_outlineMode == 2 && m_outline.size() >= 2) {
        QPointF p[2];
        for (int k = 0; k < 2; ++k) {
            CFontElement& curve = *m_outline[size_t(k)];
            const float L = curve.GetPathLength();
            QPointF normal;
            // The margin takes an equal share off both ends: with m_marginX 100, x from 0 to W
            // runs from 5% to 95% of the curve's length.
            p[k] = curve.PointAt(L * x * (1 - m_marginX / 1000.0f) / W + L * m_marginX / 2000.0f, normal);
        }
        // The same for the height: t goes from the first curve to the second.
        const float t = (1 - m_marginY / 1000.0f) * y / H + m_marginY / 2000.0f;
        *placed = true;
        return m_outline[0]->MapPoint(p[0] + (p[1] - p[0]) * t, element);
    }
    if ((m_outlineMode == 1 || m_outlineMode == 3) && !m_outline.empty()) {
        CFontElement& curve = *m_outline[0];
        const float s = curve.GetPathLength() / W;
        // The cell's middle picks the place on the curve, so all points of a cell share one place
        // and one normal.
        const float at = (penX + cellAdvance / 2) * s;
        CurvePointMemo& memo = m_curveMemo;
        // Those shared points would repeat the same curve search, so the last result is kept. It
        // is reused for the same curve and exactly the same distance.
        if (!memo.active || memo.curve != &curve || memo.at != at) {
            memo.point = curve.PointAt(at, memo.normal);
            // A result stored while the memo is inactive gets no curve, so it cannot match a later
            // call.
            memo.curve = memo.active ? &curve : nullptr;
            memo.at = at;
        }
        const QPointF p = memo.point, normal = memo.normal;
        // Offsets from the cell's middle along the curve and from the band across it; y at 1.07 *
        // H gives c = 0, right on the curve.
        const double a = (x - penX - cellAdvance / 2) * s;
        const double c = (y - kCurveBand * H) * s;
        const double nx = normal.x(), ny = normal.y();
        *placed = true;
        // (ny, -nx) is the normal turned by a quarter. With the normal (0, 1) the point moves by a
        // in x and by c in y.
        return curve.MapPoint(QPointF(p.x() + a * ny + c * nx, p.y() - a * nx + c * ny), element);
    }
    // Two curves named but only one there, or another mode: the box.
    return QPointF();
}

QPointF CArtfont::MapGlyphPoint(int32_t gx, int32_t gy, float penX, float penY, float subLineHeight, float cellAdvance,
                                float blackBoxHeight, float glyphOriginY, float referenceHeight, bool doubleByte,
                                bool sameHeight)
{
    // Without a design size there is nothing to divide by, so the pen itself is returned.
    if (m_designWidth == 0 && m_designHeight == 0)
        return QPointF(penX, penY);
    const double fx = glyph::FixedToNumber(gx);
    const double fy = glyph::FixedToNumber(gy);
    double x, y;
    // A turned character swaps its axes and is centred in the sub-line: with advance 20 and height
    // 40, fx from 0 to 20 runs from penY + 30 to penY + 10.
    if (turned(doubleByte)) {
        x = penX + fy + blackBoxHeight;
        y = penY - fx + (cellAdvance + subLineHeight) / 2;
    } else {
        x = penX + fx;
        double b = 1, s = 0;
        // Stretches the black box to the reference height's baseline share: reference 100 over a
        // box of 50 gives b = 85 / 50 = 1.7. A glyph without a box is left alone.
        if (sameHeight && blackBoxHeight != 0) {
            b = referenceHeight * kBaseline / blackBoxHeight;
            s = -glyphOriginY * b;
        }
        y = fy * b + penY + kBaseline * subLineHeight + s;
    }
    if (!m_outline.empty() && m_fixedDesignSize) {
        bool placed = false;
        const QPointF p = placeOnCurve(float(x), float(y), penX, cellAdvance, &placed);
        if (placed)
            return p;
    }
    return MapToElement(float(x), float(y), m_frameX, m_frameY, m_frameWidth, m_frameHeight);
}

// Places a point of the layout, such as a caret end or a cell corner, by the same rules as glyph
// points, so that the caret follows the letters.
QPointF CArtfont::MapPointOnPath(float cellAdvance, float x, float y, float penX, float penY)
{
    if (m_outline.empty() || !m_fixedDesignSize)
        return MapToElement(x, y, m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    // Must come before placeOnCurve, which divides by the design size.
    if (m_designWidth == 0 && m_designHeight == 0)
        return QPointF(penX, penY);
    bool placed = false;
    const QPointF p = placeOnCurve(x, y, penX, cellAdvance, &placed);
    return placed ? p : MapToElement(x, y, m_frameX, m_frameY, m_frameWidth, m_frameHeight);
}

void CArtfont::AddGlyphOutline(bool sameHeight, const std::vector<uint8_t>& outline,
                               const CFontstyle::GlyphMetrics& metrics, QPainterPath& path, float referenceHeight,
                               bool doubleByte, float subLineHeight, float penX, float penY)
{
    const QPainterPath glyphPath = glyph::ToPath(outline, [&](glyph::FixedPoint p) {
        return MapGlyphPoint(p.x, p.y, penX, penY, subLineHeight, float(metrics.gmCellIncX), float(metrics.gmBlackBoxY),
                             float(metrics.gmGlyphOriginY), referenceHeight, doubleByte, sameHeight);
    });
    path.addPath(glyphPath);
}

// ------------------------------------------------------------------ styles

int CArtfont::styleIndex(int line, int index) const
{
    int k = 0;
    size_t pos = 0;
    for (int n = 0; n < line; ++n) {
        const size_t br = m_text.find("\r\n", pos);
        if (br == std::string::npos) {
            k += int(m_text.size() - pos);
            pos = m_text.size();
            break;
        }
        k += int(br - pos);
        pos = br + 2;
    }
    return k + index;
}

// Looking up a style can add one, so measuring may lengthen m_styles. The reference outlives that
// growth, because the array holds pointers.
CFontstyle& CArtfont::styleAt(int k)
{
    if (k < 0 || size_t(k) >= m_styles.size()) {
        // Appended at the end, whatever the index: the array may be short.
        auto style = std::make_unique<CFontstyle>();
        style->m_fillColor = 0;
        style->m_lineDash = CFontstyle::kNoLine;
        m_styles.push_back(std::move(style));
        return *m_styles.back();
    }
    return *m_styles[size_t(k)];
}

CFontstyle& CArtfont::GetCharStyle(int line, int index)
{
    return styleAt(styleIndex(line, index));
}

// Inserts or, with insert 0, erases the style of one byte. The position is looked up in m_text,
// which must still describe the place meant.
void CArtfont::InsertCharStyle(int line, int index, int insert)
{
    const int k = styleIndex(line, index);
    if (!insert) {
        if (k >= 0 && size_t(k) < m_styles.size())
            m_styles.erase(m_styles.begin() + k);
        return;
    }
    std::unique_ptr<CFontstyle> style;
    auto cloneIfInstalled = [&](size_t from) {
        // A style whose face is missing is not passed on; the new character then gets the plain
        // style.
        if (from < m_styles.size() && artfont::GlyphProvider::IsFaceInstalled(m_styles[from]->FaceName()))
            style = m_styles[from]->Clone();
    };
    if (k >= 1)
        cloneIfInstalled(size_t(k - 1));
    else if (k == 0 && !m_styles.empty())
        cloneIfInstalled(0);
    if (!style) {
        style = std::make_unique<CFontstyle>();
        style->m_fillColor = 0;
        style->m_lineDash = CFontstyle::kNoLine;
    }
    const size_t at = std::clamp<size_t>(size_t(std::max(k, 0)), 0, m_styles.size());
    m_styles.insert(m_styles.begin() + at, std::move(style));
}

// ------------------------------------------------------------------ fonts

CArtfont::CharFont CArtfont::MeasureChar(CFontstyle& style, unsigned char lead, unsigned char trail, bool drawing)
{
    CharFont f;
    if (lead == '\r' || lead == '\n')
        return f;
    std::string face = style.FaceName();
    bool installed = artfont::GlyphProvider::IsFaceInstalled(face);
    // A missing face is replaced only if the style has no stored outline; with one, the stored
    // metrics below are used.
    if (!installed && style.m_glyphOutline.empty()) {
        // Substituted for this layout only: the stored face stays, so that
        // the album keeps its fonts where they are installed.
        face = Env().m_defaultFaceName;
        installed = true;
    }
    if (installed) {
        f.text = artfont::GlyphProvider::TextMetrics(style.m_font, face);
        // Kept in the style, so that the metrics remain at hand if the face is missing later.
        style.m_textMetric = f.text;
        f.data = artfont::GlyphProvider::Glyph(style.m_font, face, artfont::GlyphProvider::CodePoint(lead, trail));
        // Text metrics without a glyph: GetLineHeight still counts the height, while WrapLine
        // gives the character no room.
        if (!f.data->ok)
            return f;
        // The box of "j" serves WrapLine as the measure for the height of the text's last
        // sub-line.
        const auto j = artfont::GlyphProvider::Glyph(style.m_font, face, U'j');
        f.glyph = drawing ? f.data->flipped : f.data->upright;
        if (j->ok)
            f.letterJ = drawing ? j->flipped : j->upright;
        f.drawable = true;
        return f;
    }
    f.text = style.m_textMetric;
    f.glyph = style.m_glyphMetrics;
    f.letterJ = style.m_glyphMetrics;
    f.drawable = true;
    return f;
}

// The height of the tallest character in the line. An empty line borrows that of the line before
// it; with no such line, or an empty one, the result is 0.
int CArtfont::GetLineHeight(int line)
{
    if (line < 0 || line >= lineCount())
        return 0;
    int measured = line;
    std::string text = lineText(line);
    if (text.empty()) {
        if (line == 0)
            return 0;
        measured = line - 1;
        text = lineText(measured);
        if (text.empty())
            return 0;
    }
    const int base = styleIndex(measured, 0);
    int height = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool dbcs = isLeadByte(lead) && i + 1 < text.size();
        const auto trail = dbcs ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (dbcs)
            ++i;
        CFontstyle& style = styleAt(base + int(i));
        const CharFont f = MeasureChar(style, lead, trail, false);
        height = std::max(height, int(f.text.tmHeight));
    }
    return height;
}

// Lays a text out with the styles of the given line and returns its widest sub-line and total
// height. With continueMode 0 it appends sub-line records; otherwise it reads their number to find
// the last sub-line, which starts at startX.
QSizeF CArtfont::WrapLine(int line, std::vector<tagSUBLINEINFO>* subLines, const std::string& text, int continueMode,
                          const LayoutCellVisitor* visitor, float startX, float startY)
{
    const int h = GetLineHeight(line);
    // In whole numbers: height 40 and spacing 50 give 40 + 4 = 44 from one sub-line to the next.
    const int s = h + h * m_lineSpacing / kSpacingUnit;
    float w = 0, widest = 0, total = 0, e = 0;
    int counter = 1;
    const size_t recorded = subLines ? subLines->size() : 0;
    float penY = startY;
    float penX = continueMode && subLines && recorded == 1 ? startX : 0;
    const float elementWidth = std::fabs(m_frameWidth);
    const int base = styleIndex(line, 0);
    // Along a curve a line is laid over the curve's whole length, whatever
    // the box's width: broken at that width, its parts would lie over each
    // other.
    const bool wrap = m_wrap && !laidAlongCurve();

    for (size_t i = 0; i < text.size(); ++i) {
        const size_t first = i;
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool dbcs = isLeadByte(lead);
        unsigned char trail = 0;
        if (dbcs && i + 1 < text.size())
            trail = static_cast<unsigned char>(text[++i]);
        // i has moved on to the second byte of a double-byte character, the one whose style
        // counts.
        CFontstyle& style = styleAt(base + int(i));
        const CharFont f = MeasureChar(style, lead, trail, false);
        if (!f.drawable)
            continue;
        float g, a;
        if (turned(dbcs)) {
            g = float(style.m_charSpacing * h / kTurnedSpacingUnit);
            a = float(f.glyph.gmBlackBoxY) + g;
            e = std::max(e, float(f.glyph.gmCellIncX));
        } else {
            g = float(style.m_charSpacing * h / kSpacingUnit);
            a = float(f.glyph.gmCellIncX) + g;
            e = std::max(e, float(f.text.tmDescent + int32_t(f.letterJ.gmBlackBoxY)));
        }
        // A sub-line holds at least one character, however narrow the box.
        if (wrap && subLines && w > 0 && elementWidth < w + a - g) {
            // The end is exclusive: it is the first byte of the character that opens the next
            // sub-line.
            if (!continueMode)
                subLines->push_back({line, counter - 1, int32_t(first), w, float(s)});
            ++counter;
            total += float(s);
            widest = std::max(widest, w);
            // The counter has moved on already, so equality means the last sub-line begins here
            // and gets the alignment offset.
            const bool lastRecorded = continueMode && size_t(counter) == recorded;
            penX = lastRecorded ? startX : 0;
            penY += float(s);
            w = 0;
            e = float(s);
        }
        if (visitor)
            (*visitor)(LayoutCell{line, int32_t(first), int32_t(i - first + 1), penX, penY, a, g, float(h)});
        w += a;
        penX += a;
    }
    float last = float(s);
    // The last line of the text ends with the extent of its characters; lines before it take the
    // full step.
    if (line + 1 == lineCount())
        last = e;
    // Written for an empty text too, so a recording pass yields at least one record.
    if (subLines && !continueMode)
        subLines->push_back({line, counter - 1, int32_t(text.size()), w, last});
    total += last;
    widest = std::max(widest, w);
    return QSizeF(widest, total);
}

// Adds up the lines' heights and takes the greatest width. With a caret it also searches each line
// on the way, which needs the sum of the heights above it.
QSizeF CArtfont::MeasureText(tagCARETINFO* caret)
{
    const CurveMemoScope memo(m_curveMemo);
    const std::vector<std::string> lines = Lines();
    // No line is known yet by point; -1 remains if no line is hit.
    if (caret && caret->mode == tagCARETINFO::kByPoint)
        caret->line = -1;
    const float top = caret ? blockOffsetY() : 0;
    double width = 0, height = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const int h = GetLineHeight(int(n));
        const int gap = h * m_lineSpacing / kSpacingUnit;
        std::vector<tagSUBLINEINFO> subLines;
        QSizeF size = WrapLine(int(n), &subLines, lines[n], 0, nullptr, 0, 0);
        // For the last line WrapLine would give an empty text no height, so a blank line is given
        // its full step here.
        if (lines[n].empty())
            size.setHeight(gap + h);
        if (caret)
            searchCaretInLine(*caret, int(n), lines[n], top + float(height));
        width = std::max(width, size.width());
        height += size.height();
    }
    return QSizeF(width, height);
}

// Moves the whole block down in a box that is not fixed, by the first line's alignment: a block of
// 100 in 300 moves by 100 for the middle and 200 for the bottom.
float CArtfont::blockOffsetY() const
{
    if (m_fixedDesignSize || m_alignments.empty())
        return 0;
    const float B = std::max(m_designHeight, std::fabs(m_frameHeight));
    const uint32_t across = m_alignments.front() / 3;
    if (across == 1)
        return (B - m_designHeight) / 2;
    if (across == 2)
        return B - m_designHeight;
    return 0;
}

// Lines without an entry take the last one. With grow set, a single entry is added per call, so
// the list fills up as lines are asked for in order.
uint32_t CArtfont::lineAlignment(int line, bool grow)
{
    if (line >= 0 && size_t(line) < m_alignments.size())
        return m_alignments[size_t(line)];
    if (m_alignments.empty())
        return 0;
    const uint32_t last = m_alignments.back();
    if (grow)
        m_alignments.push_back(last);
    return last;
}

// With B 200 and a width of 120, the centred offset is 40 and the far one 80.
float CArtfont::alignmentOffset(uint32_t alignment, float lastWidth) const
{
    const float B = m_fixedDesignSize ? m_designWidth : std::max(m_designWidth, std::fabs(m_frameWidth));
    if (alignment % 3 == 1)
        return (B - lastWidth) / 2;
    if (alignment % 3 == 2)
        return B - lastWidth;
    return 0;
}

// Measures the text anew and, where the box follows it, scales the frame by the growth. fit turns
// following on and keeps a minimum size; the next eligible update without fit still follows, then
// turns it off.
void CArtfont::UpdateLayout(int fit)
{
    const QSizeF a = WrapLine(0, nullptr, kMinimumWidthText, 0, nullptr, 0, 0);
    QSizeF t = MeasureText();
    if (fit)
        m_boxFollowsText = 1;
    if (m_outline.empty() && m_boxFollowsText && m_fixedDesignSize && (!m_wrap || t.width() < a.width()) &&
        !m_ownerCalendar) {
        if (fit) {
            t.setWidth(std::max(t.width(), a.width()));
            t.setHeight(std::max(t.height(), a.height()));
        } else {
            m_boxFollowsText = 0;
        }
        // With no earlier design size the text's own is used, which makes the ratios 1 and keeps
        // the frame.
        if (m_designWidth == 0 && m_designHeight == 0) {
            m_designWidth = float(t.width());
            m_designHeight = float(t.height());
        }
        // A design extent of no size cannot be followed (an empty text
        // measured without the fit): the box keeps that extent.
        if (m_designWidth != 0)
            m_frameWidth *= float(t.width()) / m_designWidth;
        // The old design size is the divisor, so it may be replaced only after this. A frame of
        // 100 over a design of 200 grows to 150 when the text measures 300.
        if (m_designHeight != 0)
            m_frameHeight *= float(t.height()) / m_designHeight;
    }
    m_designWidth = float(t.width());
    m_designHeight = float(t.height());
}
