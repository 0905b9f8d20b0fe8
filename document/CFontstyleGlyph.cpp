// The cached glyph outline of a style: placement on the page, editing of
// its points and scaling.
#include "document/CFontstyle.h"

#include <cmath>
#include <limits>

namespace {

// Converts a double to T without leaving T's range: NaN becomes 0, and a value at or past either
// limit becomes that limit. The tests come before the cast because casting an out-of-range double
// to an integer is undefined behaviour.
template <class T> T saturate(double v)
{
    if (std::isnan(v))
        return T(0);
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    return T(v);
}

template <class T> T scaledMetric(T value, float f)
{
    // Adds a half and cuts off the fraction: 10 scaled by 1.25 is 12.5, then 13.0, and gives 13,
    // while -10 is -12.5, then -12.0, and gives -12.
    return saturate<T>(std::trunc(double(value) * f + 0.5));
}

} // namespace

QPointF CFontstyle::GlyphToPage(int32_t gx, int32_t gy) const
{
    const double x = glyph::FixedToNumber(gx);
    const double y = glyph::FixedToNumber(gy);
    // A vertical glyph swaps its axes: glyph y runs along page x and glyph x along page y.
    // PageToGlyph swaps them back, so the two must change together.
    if (m_verticalGlyph)
        return QPointF(float(m_glyphOriginX + y * m_glyphScaleX), float(m_glyphOriginY + x * m_glyphScaleY));
    return QPointF(float(m_glyphOriginX + x * m_glyphScaleX), float(m_glyphOriginY + y * m_glyphScaleY));
}

glyph::FixedPoint CFontstyle::PageToGlyph(float x, float y) const
{
    // With a scale near zero the divisions below would blow up, so the page position is converted
    // as it is, without origin or scale.
    if (std::fabs(m_glyphScaleX) < 1e-8f || std::fabs(m_glyphScaleY) < 1e-8f)
        return {glyph::NumberToFixed(x), glyph::NumberToFixed(y)};
    const double u = (double(x) - m_glyphOriginX) / m_glyphScaleX;
    const double v = (double(y) - m_glyphOriginY) / m_glyphScaleY;
    if (m_verticalGlyph)
        return {glyph::NumberToFixed(v), glyph::NumberToFixed(u)};
    return {glyph::NumberToFixed(u), glyph::NumberToFixed(v)};
}

void CFontstyle::GetGlyphOutlinePoints(std::vector<QPointF>& points) const
{
    const uint8_t* data = m_glyphOutline.data();
    glyph::WalkPoints(data, m_glyphOutline.size(), [&](size_t offset) {
        const glyph::FixedPoint p = glyph::ReadPoint(data, offset);
        points.push_back(GlyphToPage(p.x, p.y));
        return true;
    });
}

void CFontstyle::MoveGlyphOutline(bool all, float x, float y)
{
    if (m_glyphOutline.empty())
        return;
    // In single-point mode x and y are the point's new page position; with all set they are a page
    // offset added to each point.
    const glyph::FixedPoint target = PageToGlyph(x, y);
    uint8_t* data = m_glyphOutline.data();
    int count = 0;
    glyph::WalkPoints(data, m_glyphOutline.size(), [&](size_t offset) {
        if (all) {
            const glyph::FixedPoint p = glyph::ReadPoint(data, offset);
            const QPointF page = GlyphToPage(p.x, p.y) + QPointF(x, y);
            glyph::WritePoint(data, offset, PageToGlyph(float(page.x()), float(page.y())));
            return true;
        }
        // count numbers the points in walk order from 0, so an index outside the outline matches
        // nothing and leaves the outline as it was.
        if (count++ == m_selectedOutlinePoint) {
            glyph::WritePoint(data, offset, target);
            return false;
        }
        return true;
    });
}

bool CFontstyle::ScaleGlyph(float f)
{
    // Refuses before anything changes, so metrics and outline are scaled together or not at all.
    if (m_glyphOutline.empty() || !std::isfinite(f))
        return false;
    m_glyphMetrics.gmBlackBoxX = scaledMetric(m_glyphMetrics.gmBlackBoxX, f);
    m_glyphMetrics.gmBlackBoxY = scaledMetric(m_glyphMetrics.gmBlackBoxY, f);
    m_glyphMetrics.gmGlyphOriginX = scaledMetric(m_glyphMetrics.gmGlyphOriginX, f);
    m_glyphMetrics.gmGlyphOriginY = scaledMetric(m_glyphMetrics.gmGlyphOriginY, f);
    m_glyphMetrics.gmCellIncX = scaledMetric(m_glyphMetrics.gmCellIncX, f);
    m_glyphMetrics.gmCellIncY = scaledMetric(m_glyphMetrics.gmCellIncY, f);
    m_textMetric.tmHeight = scaledMetric(m_textMetric.tmHeight, f);
    m_textMetric.tmDescent = scaledMetric(m_textMetric.tmDescent, f);

    uint8_t* data = m_glyphOutline.data();
    glyph::WalkPoints(data, m_glyphOutline.size(), [&](size_t offset) {
        const glyph::FixedPoint p = glyph::ReadPoint(data, offset);
        const float x = float(f * glyph::FixedToNumber(p.x));
        const float y = float(f * glyph::FixedToNumber(p.y));
        glyph::WritePoint(data, offset, {glyph::NumberToFixed(x), glyph::NumberToFixed(y)});
        return true;
    });
    return true;
}

bool CFontstyle::ScaleGlyph(int newHeight, int oldHeight)
{
    // A character whose old size is unknown cannot be rescaled.
    if (oldHeight == 0)
        return false;
    // The casts come before the division, so going from 20 to 30 gives 1.5 rather than the integer
    // 1.
    return ScaleGlyph(float(newHeight) / float(oldHeight));
}

QPainterPath CFontstyle::GlyphOutlinePath() const
{
    return glyph::ToPath(m_glyphOutline, [this](glyph::FixedPoint p) { return GlyphToPage(p.x, p.y); });
}
