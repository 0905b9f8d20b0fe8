/*
 * Checks how PathBuilder turns lines, arcs, ellipses, polygons and whole paths into one
 * QPainterPath. The shared state is the open figure: lines and arcs continue it with a joining
 * line, while after StartFigure, a polygon or an ellipse the next line begins with a move.
 * Counting moves therefore tells joined pieces from separate ones.
 */
#include "OutlineTestUtil.h"

#include "geometry/PathBuilder.h"

#include <QTransform>

using namespace outline_test;

TEST(PathBuilder, LinesContinueTheOpenFigureUntilANewOneStarts)
{
    PathBuilder b;
    b.AddLine({0, 0}, {10, 0});
    b.AddLine({20, 0}, {20, 10}); // joined by a line from (10, 0)
    EXPECT_EQ(MoveCount(b.Path()), 1);
    // One move and three line ends: (0, 0), (10, 0), (20, 0), (20, 10).
    EXPECT_EQ(b.Path().elementCount(), 4);
    ExpectNear(b.Path().elementAt(2), {20, 0});

    b.StartFigure();
    b.AddLine({50, 50}, {60, 60});
    EXPECT_EQ(MoveCount(b.Path()), 2);
}

TEST(PathBuilder, ArcsRunClockwiseOnTheScreenAndConnect)
{
    PathBuilder b;
    b.AddLine({0, 0}, {100, 0});
    // Angle 0 is the right end of the circle and 90 the bottom; QPainterPath's own arcs count the
    // other way round.
    b.AddArc(QRectF(0, 0, 100, 100), 0, 90);
    const QPainterPath& p = b.Path();
    EXPECT_EQ(MoveCount(p), 1);
    // Joined from (100, 0) to the arc start at 0 degrees, ending straight below the centre.
    ExpectNear(p.elementAt(2), {100, 50});
    ExpectNear(p.currentPosition(), {50, 100});
}

TEST(PathBuilder, EllipticArcAnglesAreTrueDirections)
{
    PathBuilder b;
    b.AddArc(QRectF(0, 0, 200, 100), 45, 45);
    // On the true 45 degree line both offsets from the centre are equal, and the ellipse with
    // radii 100 and 50 gives about 44.7 for each. A parametric angle would start the arc near
    // (170.7, 85.4) instead.
    const double d = 1.0 / std::sqrt(1.0 / 10000 + 1.0 / 2500);
    // QPainterPath places arc ends on its own Bézier approximation of the ellipse.
    ExpectNear(b.Path().elementAt(0), {100 + d, 50 + d}, 0.05);
    ExpectNear(b.Path().currentPosition(), {100, 100}, 0.05);
}

TEST(PathBuilder, EmptyArcAddsNothing)
{
    PathBuilder b;
    b.AddArc(QRectF(10, 10, 0, 0), 0, 90);
    b.AddArc(QRectF(10, 10, -5, 5), 0, 90);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(PathBuilder, PolygonsCloseTheirOwnFigure)
{
    PathBuilder b;
    b.AddLine({0, 0}, {5, 5});
    b.AddPolygon({{10, 10}, {20, 10}, {20, 20}});
    EXPECT_FALSE(b.FigureOpen());
    b.AddLine({30, 30}, {40, 40});
    EXPECT_EQ(MoveCount(b.Path()), 3);
    EXPECT_TRUE(b.Path().contains(QPointF(18, 12)));
}

TEST(PathBuilder, AddedPathsStayApartUnlessConnected)
{
    PathBuilder inner;
    inner.AddLine({100, 0}, {100, 10});
    PathBuilder apart, joined;
    apart.AddLine({0, 0}, {10, 0});
    joined.AddLine({0, 0}, {10, 0});
    apart.AddPath(inner, false);
    joined.AddPath(inner, true);
    EXPECT_EQ(MoveCount(apart.Path()), 2);
    EXPECT_EQ(MoveCount(joined.Path()), 1);
    // The added path's open figure is the one that the next line continues.
    apart.AddLine({100, 20}, {100, 30});
    EXPECT_EQ(MoveCount(apart.Path()), 2);
    // The second-last element is where the added line starts: (100, 10) was joined to (100, 20),
    // then came (100, 30).
    ExpectNear(apart.Path().elementAt(apart.Path().elementCount() - 2), {100, 20});
}

TEST(PathBuilder, EllipsesCloseTheirOwnFigure)
{
    PathBuilder b;
    b.AddLine({0, 0}, {5, 5});
    b.AddEllipse(QRectF(10, 10, 20, 20));
    EXPECT_FALSE(b.FigureOpen());
    const int moves = MoveCount(b.Path());
    b.AddLine({40, 40}, {50, 50});
    EXPECT_EQ(MoveCount(b.Path()), moves + 1);
}

TEST(PathBuilder, FillRuleAlternateByDefault)
{
    PathBuilder b;
    EXPECT_EQ(b.Path().fillRule(), Qt::OddEvenFill);
    b.SetWindingFill(true);
    EXPECT_EQ(b.Path().fillRule(), Qt::WindingFill);
}
