#pragma once

#include <QPainterPath>
#include <QPointF>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The cached glyph outline of a style, in the native glyph-outline format:
// polygons back to back, each a 16-byte header (uint32 size in bytes with the
// header, uint32 type, start point) followed by curves (uint16 type 1 line,
// 2 quadratic spline, 3 cubic spline; uint16 point count n; n points) until
// the polygon's size is used up. Points are two 16.16 fixed-point numbers.
// Every walk is bounded by the buffer: a damaged size or count ends the walk.
namespace glyph {

constexpr int kPolygonHeaderSize = 16;
constexpr int kCurveHeaderSize = 4;
constexpr int kPointSize = 8;

enum CurveType : uint16_t {
    kLine = 1,
    kQuadraticSpline = 2,
    kCubicSpline = 3,
};

struct FixedPoint {
    int32_t x = 0;
    int32_t y = 0;
};

inline double FixedToNumber(int32_t v)
{
    return double(v) / 65536.0;
}
// Truncates towards zero and saturates at the int32 range.
int32_t NumberToFixed(double v);

// Calls visit(offset) for the byte offset of every point in buffer order:
// each polygon's start point, then the points of its line, quadratic and
// cubic curves (points of other curve types are skipped). visit returns
// false to stop the walk.
void WalkPoints(const uint8_t* data, size_t size, const std::function<bool(size_t offset)>& visit);

FixedPoint ReadPoint(const uint8_t* data, size_t offset);
void WritePoint(uint8_t* data, size_t offset, FixedPoint p);

// The outline as a path (winding fill), each point mapped by map. Every
// polygon is closed; quadratic splines follow the native rule (implied
// on-curve points halfway between consecutive control points).
QPainterPath ToPath(const std::vector<uint8_t>& buffer, const std::function<QPointF(FixedPoint)>& map);

// Helpers to build a buffer by hand (tests, generated outlines).
class Builder {
public:
    void BeginPolygon(FixedPoint start, uint32_t type = 24);
    void AddCurve(uint16_t type, const std::vector<FixedPoint>& points);
    const std::vector<uint8_t>& Bytes();

private:
    void finishPolygon();
    std::vector<uint8_t> m_bytes;
    size_t m_polygonStart = SIZE_MAX;
};

} // namespace glyph
