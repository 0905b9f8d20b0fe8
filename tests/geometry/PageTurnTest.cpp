/*
 * Checks the geometry of single page-turn frames and then the canvas that plays them.
 * PageTurnFrame::At takes the direction (2 forward, 1 back), the progress in pixels, the page size
 * and the spread's corner, and its polygons, pivot and rotation are compared with worked numbers.
 * The canvas test sets a new and an old picture, starts the turn, ticks a test clock by hand and
 * samples pixels on the way.
 */
#include "tests/canvas/CanvasFixtures.h"

#include "document/CEnvParam.h"
#include "geometry/PageTurn.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace canvastest;

namespace {

QPolygon Mirrored(const QPolygon& p, int axis)
{
    QPolygon out;
    for (const QPoint& q : p)
        out << QPoint(2 * axis - q.x(), q.y());
    return out;
}

std::vector<std::pair<int, int>> Sorted(const QPolygon& p)
{
    std::vector<std::pair<int, int>> out;
    for (const QPoint& q : p)
        out.emplace_back(q.x(), q.y());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PageTurn, TheFirstTickLiftsASmallTriangle)
{
    // A spread of 2 x 400 by 300 at (10, 20), ten pixels a tick.
    const PageTurnFrame f = PageTurnFrame::At(2, 10, 400, 300, 10, 20);
    EXPECT_FALSE(f.last);
    // 45 + 45 * 10 / 400 is 46.125; the flap then turns by 180 - 92.25 = 87.75 degrees.
    EXPECT_NEAR(f.foldAngle, 46.125, 1e-9);
    EXPECT_EQ(f.foldHeight, int(std::tan(46.125 * M_PI / 180) * 10));
    const int R = 810, B = 320;
    EXPECT_EQ(f.revealed, QPolygon({QPoint(R - 10, B), QPoint(R, B - f.foldHeight), QPoint(R, B)}));
    EXPECT_EQ(f.pivot, QPoint(R - 10, B));
    EXPECT_NEAR(f.rotation, 180 - 2 * 46.125, 1e-9);
    // Flap points are relative to the pivot, unlike the revealed part, which includes the spread's
    // origin (10, 20).
    EXPECT_EQ(f.flap, QPolygon({QPoint(-10, 0), QPoint(-10, -f.foldHeight), QPoint(0, 0)}));
    EXPECT_EQ(f.revealedSource, QRect(400, 0, 400, 300)) << "the new right page";
    EXPECT_EQ(f.flapSource, QRect(0, 0, 400, 300)) << "the new left page on the leaf's back";

    // Further on the fold crosses the top edge: a four-sided part.
    const PageTurnFrame g = PageTurnFrame::At(2, 300, 400, 300, 10, 20);
    // Even at 45 degrees a fold 300 pixels in would rise the full 300 pixels; the steeper angle
    // here takes it past the top edge at y = 20.
    EXPECT_EQ(g.revealed.size(), 4);
    EXPECT_EQ(g.revealed[1].y(), 20);
}

TEST(PageTurn, TheLastFrameShowsTheWholeNewSpread)
{
    EXPECT_EQ(PageTurnFrame::Advance(0, 500, 400), 400) << "a speed beyond the half width ends in one tick";
    const PageTurnFrame f = PageTurnFrame::At(2, 400, 400, 300, 0, 0);
    EXPECT_TRUE(f.last);
    EXPECT_EQ(f.foldHeight, 300);
    EXPECT_EQ(f.rotation, 0) << "the leaf lies flat";
    // QPolygon counts both extreme points in its integer bounds, so corners at 400 and 800 give a
    // width of 401.
    EXPECT_EQ(f.revealed.boundingRect(), QRect(400, 0, 401, 301));
    // The leaf over the left half, drawn from the new left page.
    EXPECT_EQ(f.flapTarget.translated(f.pivot), QRect(0, 0, 400, 300));
}

TEST(PageTurn, TurningBackMirrorsTurningForward)
{
    const int d = 400, h = 300, L = 10, T = 20, spine = L + d;
    for (int e : {1, 10, 150, 299, 399, 400}) {
        const PageTurnFrame forward = PageTurnFrame::At(2, e, d, h, L, T);
        const PageTurnFrame back = PageTurnFrame::At(1, e, d, h, L, T);
        EXPECT_EQ(Sorted(Mirrored(back.revealed, spine)), Sorted(forward.revealed)) << e;
        // The flap is mirrored about 0 and not about the spine because its points start from the
        // pivot.
        EXPECT_EQ(Sorted(Mirrored(back.flap, 0)), Sorted(forward.flap)) << e;
        EXPECT_EQ(2 * spine - back.pivot.x(), forward.pivot.x()) << e;
        EXPECT_DOUBLE_EQ(back.rotation, -forward.rotation) << e;
    }
}

TEST(PageTurn, TheCanvasTurnsOnItsTimerAndThenPaintsThePage)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    Env().m_pageTurnSpeed = 30;
    c.SetPageBitmap(QImage());
    c.StartPageTurn(2);
    EXPECT_FALSE(c.Turning()) << "no page: no turn";

    // A page has to exist before a turn can start; this rendered one also supplies the size for
    // the red picture.
    c.RenderPage(0, 0, 0, 0);
    QImage spread = c.PageBitmap();
    spread.fill(Qt::red); // the new spread
    c.SetPageBitmap(spread);
    QImage old(804, 427, QImage::Format_ARGB32_Premultiplied);
    old.fill(Qt::blue);
    c.SetShownPicture(old);
    c.OnSize(804, 427);
    c.StartPageTurn(2);
    EXPECT_TRUE(c.Turning());
    EXPECT_EQ(f.clock.running.at(CanvasController::kTimerPageTurn), 5);

    const IntRect& page = c.AlbumParam().m_spreadRect;
    for (int k = 0; k < 3; ++k)
        f.clock.Tick(CanvasController::kTimerPageTurn);
    QImage shown(804, 427, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter g(&shown);
        c.PaintPageTurn(g);
    }
    EXPECT_EQ(QColor(shown.pixel(page.right - 20, page.bottom - 20)), QColor(Qt::red))
        << "the corner shows the new page";
    EXPECT_EQ(QColor(shown.pixel(page.left + 100, page.top + 100)), QColor(Qt::blue)) << "the rest the old one";

    int ticks = 3;
    // The cap lets a turn that never ends fail the checks below instead of hanging the test.
    while (c.Turning() && ticks < 100) {
        f.clock.Tick(CanvasController::kTimerPageTurn);
        ++ticks;
    }
    // With a half width of 400, thirteen ticks of 30 pixels reach 390 and a fourteenth finishes:
    // 400 / 30 + 1 = 14.
    EXPECT_EQ(ticks, (page.right - page.left) / 2 / 30 + 1);
    EXPECT_FALSE(c.Turning());
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerPageTurn));
    EXPECT_TRUE(c.TurnBitmap().isNull());
}

} // namespace
