#pragma once

#include <QRectF>

class CCanvasUndo;
class QPainter;

// Draws a page record (its base picture, backgrounds, then the enabled
// elements in drawing order) through the elements' own drawing, on any paint device and any
// thread: the album file's thumbnail is made with it.
class PageRenderer {
public:
    // The page fitted into target keeping its proportions, on white.
    static void DrawFitted(const CCanvasUndo& page, QPainter& painter, const QRectF& target);
};
