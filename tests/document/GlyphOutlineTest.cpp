/*
 * Checks glyph outlines stored as a flat byte buffer: polygons with a header and start point, each
 * followed by line or spline curves in 16.16 fixed point. A small sample polygon is built once in
 * code, given an origin and scale, and then read back as page points after being moved, scaled or
 * turned into a painter path. Expected values follow from page = origin + scale * point. The last
 * part damages single fields of the same buffer and checks how many points are still walked, so
 * its byte offsets depend on the sample polygon keeping its exact layout.
 */
#include "document/GlyphOutline.h"
#include "document/CFontstyle.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Converts to 16.16 fixed point, where 65536 stands for 1.0: fx(1.5) is 98304. The cast truncates,
// but the halves and quarters used here are exact, so results can be compared with ==.
constexpr int32_t fx(double v)
{
    return int32_t(v * 65536.0);
}

// One polygon: start (1, 2), a line to (3, 2) and (3, 5), a quadratic spline
// through the control point (2, 6) to (1, 5).
std::vector<uint8_t> onePolygon()
{
    glyph::Builder b;
    b.BeginPolygon({fx(1), fx(2)});
    b.AddCurve(glyph::kLine, {{fx(3), fx(2)}, {fx(3), fx(5)}});
    b.AddCurve(glyph::kQuadraticSpline, {{fx(2), fx(6)}, {fx(1), fx(5)}});
    return b.Bytes();
}

// Places the sample polygon so that its start (1, 2) lands at (10 + 2 * 1, 20 - 1 * 2) = (12, 18).
// The negative y scale turns the outline's upward y axis into the page's downward one.
std::unique_ptr<CFontstyle> placed()
{
    auto style = std::make_unique<CFontstyle>();
    CFontstyle& s = *style;
    s.m_glyphOutline = onePolygon();
    s.m_glyphOriginX = 10.0f;
    s.m_glyphOriginY = 20.0f;
    s.m_glyphScaleX = 2.0f;
    s.m_glyphScaleY = -1.0f;
    return style;
}

// Returns the points in stored order, starting with the polygon's start point. Spline control
// points are included, so the sample gives five.
std::vector<QPointF> pointsOf(const CFontstyle& s)
{
    std::vector<QPointF> points;
    s.GetGlyphOutlinePoints(points);
    return points;
}

} // namespace

TEST(GlyphOutline, PointsArePlacedOnThePage)
{
    const auto ps = placed();
    const CFontstyle& s = *ps;
    const std::vector<QPointF> expected = {{12, 18}, {16, 18}, {16, 15}, {14, 14}, {12, 15}};
    EXPECT_EQ(pointsOf(s), expected);

    const auto pv = placed();
    CFontstyle& v = *pv;
    v.m_verticalGlyph = 1;
    // A vertical glyph swaps the axes before placing: page x is 10 + 2 * 2 = 14 from the glyph's
    // y, and page y is 20 - 1 * 1 = 19 from its x. PageToGlyph has to undo the same swap.
    EXPECT_EQ(v.GlyphToPage(fx(1), fx(2)), QPointF(14, 19));
    const glyph::FixedPoint back = v.PageToGlyph(14, 19);
    EXPECT_EQ(back.x, fx(1));
    EXPECT_EQ(back.y, fx(2));
}

TEST(GlyphOutline, PageToGlyphWithoutScaleConvertsDirectly)
{
    CFontstyle s;
    s.m_glyphScaleX = 0.0f;
    s.m_glyphOriginX = 50.0f;
    // With a zero x scale there is nothing to divide by, so the input is only converted to fixed
    // point. The origin of 50 is ignored as well.
    const glyph::FixedPoint p = s.PageToGlyph(1.5f, -2.25f);
    EXPECT_EQ(p.x, fx(1.5));
    EXPECT_EQ(p.y, fx(-2.25));
}

TEST(GlyphOutline, MoveAllPointsShiftsTheWholeOutline)
{
    const auto ps = placed();
    CFontstyle& s = *ps;
    // With true, the two numbers are an offset in page units: (12, 18) becomes (16, 16).
    s.MoveGlyphOutline(true, 4.0f, -2.0f);
    const std::vector<QPointF> expected = {{16, 16}, {20, 16}, {20, 13}, {18, 12}, {16, 13}};
    EXPECT_EQ(pointsOf(s), expected);
}

TEST(GlyphOutline, MoveSelectedPointMovesOnlyThatPoint)
{
    const auto ps = placed();
    CFontstyle& s = *ps;
    s.m_selectedOutlinePoint = 3; // the spline's control point
    // With false, the numbers are the new page position of the selected point, not an offset, so
    // it ends exactly at (30, 10). The index runs over all points from the polygon's start at 0.
    s.MoveGlyphOutline(false, 30.0f, 10.0f);
    const std::vector<QPointF> expected = {{12, 18}, {16, 18}, {16, 15}, {30, 10}, {12, 15}};
    EXPECT_EQ(pointsOf(s), expected);
}

TEST(GlyphOutline, ScaleScalesPointsAndRoundsMetrics)
{
    const auto ps = placed();
    CFontstyle& s = *ps;
    s.m_glyphMetrics = {10, 21, -3, 7, 11, 0};
    s.m_textMetric.tmHeight = 25;
    s.m_textMetric.tmDescent = 5;
    ASSERT_TRUE(s.ScaleGlyph(1.5f));
    // Halves round upwards, also below zero: 31.5 gives 32 and -4.5 gives -4. The text metrics
    // follow the same rule, 37.5 giving 38.
    EXPECT_EQ(s.m_glyphMetrics, (CFontstyle::GlyphMetrics{15, 32, -4, 11, 17, 0}));
    EXPECT_EQ(s.m_textMetric.tmHeight, 38);
    EXPECT_EQ(s.m_textMetric.tmDescent, 8);
    // The points scale about the glyph's own origin while the placement stays: (1, 2) becomes
    // (1.5, 3), which lands at (13, 17). They keep their fractions, unlike the metrics.
    const std::vector<QPointF> expected = {{13, 17}, {19, 17}, {19, 12.5}, {16, 11}, {13, 12.5}};
    EXPECT_EQ(pointsOf(s), expected);
}

TEST(GlyphOutline, ZeroOldHeightIsRefused)
{
    const auto ps = placed();
    CFontstyle& s = *ps;
    const std::vector<uint8_t> before = s.m_glyphOutline;
    // The arguments are the new and the old height, and their quotient is the factor. An old
    // height of 0 would divide by zero, so the call refuses and leaves the buffer untouched.
    EXPECT_FALSE(s.ScaleGlyph(40, 0));
    EXPECT_EQ(s.m_glyphOutline, before);
    EXPECT_TRUE(s.ScaleGlyph(40, 20));
    // 40 / 20 doubles the outline: (1, 2) becomes (2, 4), which lands at (14, 16).
    EXPECT_EQ(pointsOf(s).front(), QPointF(14, 16));
}

TEST(GlyphOutline, NoOutlineMeansNothingChanges)
{
    CFontstyle s;
    s.m_glyphMetrics.gmBlackBoxX = 9;
    EXPECT_FALSE(s.ScaleGlyph(2.0f));
    s.MoveGlyphOutline(true, 1, 1);
    // The metrics must not change when scaling is refused, or they would no longer fit the
    // outline.
    EXPECT_EQ(s.m_glyphMetrics.gmBlackBoxX, 9u);
    EXPECT_TRUE(s.m_glyphOutline.empty());
    EXPECT_TRUE(s.GlyphOutlinePath().isEmpty());
}

TEST(GlyphOutline, PathFollowsLinesAndSplines)
{
    const auto ps = placed();
    const CFontstyle& s = *ps;
    const QPainterPath path = s.GlyphOutlinePath();
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(path.contains(QPointF(15, 16)));
    EXPECT_FALSE(path.contains(QPointF(11, 16)));
    // The spline ends on its last point and the polygon closes at the start.
    EXPECT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(12, 18));
    const QRectF bounds = path.boundingRect();
    // The spline runs from y 15 through control y 14 back to 15, so its middle is 15/4 + 14/2 +
    // 15/4 = 14.5. A tolerance is needed because Qt stores the quadratic as a cubic with rounded
    // control points.
    EXPECT_NEAR(bounds.top(), 14.5, 1e-6); // the spline's peak, half way to its control point
    EXPECT_EQ(path.currentPosition(), QPointF(12, 18));
}

TEST(GlyphOutline, SplineWithSeveralControlPointsPassesThroughMidpoints)
{
    glyph::Builder b;
    b.BeginPolygon({0, 0});
    // The last point ends the spline and those before it are control points. Between two
    // neighbouring controls lies an implied point on the curve, here halfway between (2, 2) and
    // (4, 2).
    b.AddCurve(glyph::kQuadraticSpline, {{fx(2), fx(2)}, {fx(4), fx(2)}, {fx(6), 0}});
    b.AddCurve(glyph::kCubicSpline, {{fx(6), fx(-2)}, {fx(0), fx(-2)}, {0, 0}});
    const QPainterPath path = glyph::ToPath(
        b.Bytes(), [](glyph::FixedPoint p) { return QPointF(glyph::FixedToNumber(p.x), glyph::FixedToNumber(p.y)); });
    // move, then two quadratic and one cubic segment (three elements each)
    ASSERT_EQ(path.elementCount(), 10);
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(3, 2)); // implied on-curve midpoint
    EXPECT_EQ(QPointF(path.elementAt(6)), QPointF(6, 0));
    EXPECT_EQ(path.elementAt(7).type, QPainterPath::CurveToElement);
}

namespace {

// Overwrites four bytes in the buffer's little-endian order; memcpy avoids an unaligned write.
// There is no bounds check, so the offset plus 4 must lie within the buffer.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    v = qToLittleEndian(v);
    std::memcpy(b.data() + at, &v, 4);
}

void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    v = qToLittleEndian(v);
    std::memcpy(b.data() + at, &v, 2);
}

// One way of damaging the sample buffer. The function changes the bytes in place and may also
// shorten them.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t points; // points still walked
};

class GlyphDamage : public testing::TestWithParam<DamageCase> {};

} // namespace

// Runs once per damaged buffer. A polygon whose declared size is below 16 or beyond the buffer
// gives no points. A curve that does not fit ends the walk but keeps the earlier points: a spline
// count of 3 needs 4 + 24 bytes from offset 36, reaching 64 of 56, so 3 points remain. An unknown
// curve type is stepped over by its length, leaving the start and the two spline points.
TEST_P(GlyphDamage, WalkEndsCleanly)
{
    std::vector<uint8_t> bytes = onePolygon();
    GetParam().damage(bytes);
    CFontstyle s;
    s.m_glyphOutline = bytes;
    EXPECT_EQ(pointsOf(s).size(), GetParam().points);
    // Every operation walks the same bounded way.
    s.m_selectedOutlinePoint = 1000;
    // Index 1000 is beyond every sample outline, so no point matches. These calls have no
    // expectations on their results; they only have to return.
    s.MoveGlyphOutline(false, 1, 1);
    s.MoveGlyphOutline(true, 1, 1);
    (void)s.ScaleGlyph(2.0f); // an outline with nothing to scale refuses: the walk is what counts
    (void)s.GlyphOutlinePath();
}

// The polygon above: header at 0 (16 bytes), line curve at 16 (4 + 16),
// spline curve at 36 (4 + 16), 56 bytes in all.
INSTANTIATE_TEST_SUITE_P(Buffers, GlyphDamage,
                         testing::Values(DamageCase{"intact", [](auto&) {}, 5},
                                         DamageCase{"zeroPolygonSize", [](auto& b) { putU32(b, 0, 0); }, 0},
                                         DamageCase{"polygonSizeBelowHeader", [](auto& b) { putU32(b, 0, 15); }, 0},
                                         DamageCase{"polygonSizePastEnd", [](auto& b) { putU32(b, 0, 57); }, 0},
                                         DamageCase{"hugePolygonSize", [](auto& b) { putU32(b, 0, 0xFFFFFFF0u); }, 0},
                                         DamageCase{"curveCountPastPolygon", [](auto& b) { putU16(b, 38, 3); }, 3},
                                         DamageCase{"hugeCurveCount", [](auto& b) { putU16(b, 18, 0xFFFF); }, 1},
                                         DamageCase{"truncatedBuffer", [](auto& b) { b.resize(50); }, 0},
                                         DamageCase{"headerOnly", [](auto& b) { b.resize(10); }, 0},
                                         DamageCase{"unknownCurveTypeIsSkipped", [](auto& b) { putU16(b, 16, 9); }, 3},
                                         DamageCase{"zeroCountCurves",
                                                    [](auto& b) {
                                                        putU16(b, 18, 0);
                                                        // The declared size and the buffer are both cut to
                                                        // 20, the 16-byte header plus one 4-byte curve head.
                                                        // The size checks therefore pass, and the zero count
                                                        // alone is tested, leaving just the start point.
                                                        putU32(b, 0, 20);
                                                        b.resize(20);
                                                    },
                                                    1}),
                         [](const auto& info) { return std::string(info.param.name); });
