#pragma once

#include <QPoint>
#include <QPolygon>
#include <QRect>

class QImage;
class QPainter;

// One frame of the page-turn animation: a corner of the spread lifts and
// turns over like a leaf, showing the new spread beneath. The frame is pure
// geometry, so that it can be checked without a window; the canvas and the
// viewer paint it (Draw) with the new spread's picture.
struct PageTurnFrame {
    int progress = 0;     // how far the corner has travelled, 0 .. half width
    bool last = false;    // the leaf lies flat: the whole new spread shows
    double foldAngle = 0; // degrees, 45 at the start, 90 at the end
    int foldHeight = 0;   // where the fold meets the spread's outer edge
    // The part of the new spread uncovered (client coordinates), drawn from
    // revealedSource of the picture into revealedTarget.
    QPolygon revealed;
    QRect revealedSource, revealedTarget;
    // The turned leaf: about the pivot by rotation degrees, then drawn from
    // flapSource into flapTarget, both clipped to flap (all relative to the
    // pivot after the rotation).
    QPoint pivot;
    double rotation = 0;
    QPolygon flap;
    QRect flapSource, flapTarget;

    // The frame at progress e of a spread of half width d and height h whose
    // top-left corner lies at (left, top). direction 2 turns forward (the
    // bottom-right corner goes left), 1 back (the bottom-left corner goes
    // right).
    static PageTurnFrame At(int direction, int e, int d, int h, int left, int top);
    // The progress after one tick at the speed (pixels per tick).
    static int Advance(int progress, int speed, int halfWidth);

    // Draws the frame from source, the new spread's picture, with a painter
    // already clipped to the spread.
    void Draw(QPainter& g, const QImage& source) const;
};
