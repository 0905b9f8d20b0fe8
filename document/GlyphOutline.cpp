/*
 * Reads, converts and builds glyph outline buffers. The template walk() does the bounds checking
 * and reports polygons and curves by byte offset; WalkPoints and ToPath are two sets of callbacks
 * on top of it, one handing out point offsets, the other drawing a QPainterPath. Builder goes the
 * other way and appends little-endian fields, filling in a polygon's size once its curves are
 * known.
 */
#include "document/GlyphOutline.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace glyph {

namespace {

uint32_t readU32(const uint8_t* p)
{
    // Copied bytewise because an offset in the buffer need not be aligned for a 32-bit read.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

uint16_t readU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return qFromLittleEndian(v);
}

void writeU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    v = qToLittleEndian(v);
    std::memcpy(out.data() + at, &v, 4);
}

void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    writeU32(out, out.size() - 4, v);
}

void appendU16(std::vector<uint8_t>& out, uint16_t v)
{
    v = qToLittleEndian(v);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 2);
}

// Calls onPolygon(start offset) and onCurve(type, first point offset, count)
// for every well-formed part of the buffer.
template <class Polygon, class Curve> void walk(const uint8_t* data, size_t size, Polygon onPolygon, Curve onCurve)
{
    size_t pos = 0;
    // pos stays at or below size, so the unsigned difference can't wrap around.
    while (size - pos >= size_t(kPolygonHeaderSize)) {
        const uint32_t polygonSize = readU32(data + pos);
        // A polygon smaller than its header or larger than what is left is
        // damage: stop rather than loop or read past the buffer.
        if (polygonSize < uint32_t(kPolygonHeaderSize) || polygonSize > size - pos)
            return;
        const size_t end = pos + polygonSize;
        // The start point lies behind the two 4-byte fields for size and type.
        if (!onPolygon(pos + 8))
            return;
        size_t c = pos + kPolygonHeaderSize;
        while (end - c >= size_t(kCurveHeaderSize)) {
            const uint16_t type = readU16(data + c);
            const uint16_t count = readU16(data + c + 2);
            const size_t points = c + kCurveHeaderSize;
            // Compared with the bytes left in the polygon, not in the buffer, so a curve can't run
            // into the next polygon. A line curve of 3 points takes 4 + 24 = 28 bytes and just
            // fits a polygon of size 44.
            if (size_t(count) * kPointSize > end - points)
                return;
            if (!onCurve(type, points, count))
                return;
            c = points + size_t(count) * kPointSize;
        }
        // Continues at the stated size, so one to three leftover bytes after the last curve are
        // skipped.
        pos = end;
    }
}

} // namespace

int32_t NumberToFixed(double v)
{
    // 1.5 becomes 98304. NaN and values beyond the range are dealt with before the cast, which
    // would be undefined for them.
    const double f = std::trunc(v * 65536.0);
    if (std::isnan(f))
        return 0;
    if (f >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (f <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(f);
}

FixedPoint ReadPoint(const uint8_t* data, size_t offset)
{
    return {int32_t(readU32(data + offset)), int32_t(readU32(data + offset + 4))};
}

void WritePoint(uint8_t* data, size_t offset, FixedPoint p)
{
    const uint32_t x = qToLittleEndian(uint32_t(p.x));
    const uint32_t y = qToLittleEndian(uint32_t(p.y));
    std::memcpy(data + offset, &x, 4);
    std::memcpy(data + offset + 4, &y, 4);
}

void WalkPoints(const uint8_t* data, size_t size, const std::function<bool(size_t)>& visit)
{
    if (!data)
        return;
    walk(
        data, size, [&](size_t start) { return visit(start); },
        [&](uint16_t type, size_t first, uint16_t count) {
            // Returning true here passes over the unknown curve but keeps the walk going.
            if (type != kLine && type != kQuadraticSpline && type != kCubicSpline)
                return true;
            for (size_t i = 0; i < count; ++i)
                if (!visit(first + i * kPointSize))
                    return false;
            return true;
        });
}

QPainterPath ToPath(const std::vector<uint8_t>& buffer, const std::function<QPointF(FixedPoint)>& map)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const uint8_t* data = buffer.data();
    bool open = false;
    walk(
        data, buffer.size(),
        [&](size_t start) {
            // A polygon is closed when the next one starts; the last one is closed after the walk,
            // even when damage ended it early.
            if (open)
                path.closeSubpath();
            path.moveTo(map(ReadPoint(data, start)));
            open = true;
            return true;
        },
        [&](uint16_t type, size_t first, uint16_t count) {
            auto at = [&](size_t i) { return map(ReadPoint(data, first + i * kPointSize)); };
            switch (type) {
            case kLine:
                for (size_t i = 0; i < count; ++i)
                    path.lineTo(at(i));
                break;
            case kQuadraticSpline:
                // Control points p0..pn-2, the last point on the curve; between
                // two control points the curve passes through their midpoint.
                for (size_t i = 0; i + 1 < count; ++i) {
                    const QPointF control = at(i);
                    const QPointF end = i + 2 == count ? at(i + 1) : (control + at(i + 1)) / 2.0;
                    path.quadTo(control, end);
                }
                // A single point leaves no control point and the loop above doesn't run, so it is
                // joined by a straight line.
                if (count == 1)
                    path.lineTo(at(0));
                break;
            case kCubicSpline:
                // Takes points in threes, two controls and an end; one or two left over are
                // ignored.
                for (size_t i = 0; i + 2 < count; i += 3)
                    path.cubicTo(at(i), at(i + 1), at(i + 2));
                break;
            default:
                break;
            }
            return true;
        });
    if (open)
        path.closeSubpath();
    return path;
}

void Builder::BeginPolygon(FixedPoint start, uint32_t type)
{
    finishPolygon();
    m_polygonStart = m_bytes.size();
    // Placeholder for the size, which finishPolygon overwrites.
    appendU32(m_bytes, 0);
    appendU32(m_bytes, type);
    appendU32(m_bytes, uint32_t(start.x));
    appendU32(m_bytes, uint32_t(start.y));
}

void Builder::AddCurve(uint16_t type, const std::vector<FixedPoint>& points)
{
    appendU16(m_bytes, type);
    appendU16(m_bytes, uint16_t(points.size()));
    for (const FixedPoint& p : points) {
        appendU32(m_bytes, uint32_t(p.x));
        appendU32(m_bytes, uint32_t(p.y));
    }
}

const std::vector<uint8_t>& Builder::Bytes()
{
    // Ends the open polygon, so further curves need a new BeginPolygon first; otherwise they would
    // lie outside the polygon's size.
    finishPolygon();
    return m_bytes;
}

void Builder::finishPolygon()
{
    // SIZE_MAX means no polygon is open, which makes repeated calls harmless.
    if (m_polygonStart == SIZE_MAX)
        return;
    writeU32(m_bytes, m_polygonStart, uint32_t(m_bytes.size() - m_polygonStart));
    m_polygonStart = SIZE_MAX;
}

} // namespace glyph
