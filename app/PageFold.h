#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

// The geometry of one frame of the album preview's page turn: the turning
// sheet folds up from a bottom corner of the displayed picture. Rectangles
// are given with exclusive right and bottom edges (QRect's x + width).
struct FoldFrame {
    double theta = 45.0; // degrees
    int X = 0;
    int k = 0;
    // The flap is drawn in its own coordinates, turned by rotation degrees
    // (clockwise on the screen) about the fold point.
    QPointF foldPoint;
    double rotation = 0.0;
    QPolygonF flap;
    // The part of the turn picture the flap shows, and where (flap coordinates).
    QRect flapSource;
    QRectF flapTarget;
    // The region of the window where the target page shows, and the part of
    // the turn picture stretched into the half it lies in.
    QPolygonF revealed;
    QRect revealedSource;
    QRect revealedTarget;
};

namespace PageFold {

// The fold distance after one tick at the speed, at most H.
int Advance(int d, int speed, int H);
// d: fold distance 0..H; H, h: half width and height of the displayed
// picture; left, right: its halves; forward: towards a later slot.
FoldFrame Frame(int d, int H, int h, QRect left, QRect right, bool forward);

} // namespace PageFold
