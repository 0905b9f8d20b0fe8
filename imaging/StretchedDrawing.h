#pragma once

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QPainter;

// Smooth drawings that Qt makes through its gathering fetch (slow on
// processors whose vector gathers are microcode-assisted), made instead
// with SmoothStretch in bands of rows on free cores: the same pixels.

// The part of the picture drawn over the target of cleared, a premultiplied
// picture cleared to zero, as QPainter::drawImage(target, picture, part) with
// smooth scaling draws it. SmoothStretch::HandlesDraw(picture, target, part)
// must hold.
void StretchPartOnto(QImage* cleared, const QImage& picture, const QRectF& target, const QRectF& part);
// The same drawing on the top-left device of that size within cleared (no
// larger than it): the pixels a picture of that size would get, in place.
void StretchPartOnto(QImage* cleared, QSize device, const QImage& picture, const QRectF& target, const QRectF& part);

// The same drawing from a picture of that size whose rows come from rows,
// each asked for once from the top down, on the calling thread (a photo
// decoded as it is stretched). picture is ARGB32_Premultiplied or RGB32 and
// SmoothStretch::HandlesDraw holds for it.
void StretchRowsOnto(QImage* cleared, QSize device, QSize picture, const std::function<const uint32_t*(int)>& rows,
                     const QRectF& target, const QRectF& part);

// While it lives, the painters of this thread clip to the rows [first, last)
// of their device and within them only to whole columns (a page composed
// band by band): DrawStretched then draws those rows alone, and takes the
// painter's clip for no more than that.
class DrawnRows {
public:
    DrawnRows(int first, int last);
    ~DrawnRows();
    DrawnRows(const DrawnRows&) = delete;
    DrawnRows& operator=(const DrawnRows&) = delete;

private:
    std::optional<std::pair<int, int>> m_outer;
};

// The picture drawn at the painter's origin through its scaling transform,
// as painter.drawImage(QPointF(0, 0), picture) with smooth scaling draws it
// on an image. False, having drawn nothing, where Qt would take another path
// or the painter asks for more: a turn or mirror, a clip cutting into the
// drawing, opacity, another composition mode, antialiasing.
[[nodiscard]] bool DrawStretched(QPainter& painter, const QImage& picture);

// painter.fillRect(rect, QBrush(tile)), where tile is the part of the picture
// stretched over a cleared tile of tileSize (StretchPartOnto) and repeated
// from the painter's origin: the same pixels, made without the tile. Bands of
// the filled rows are stretched on free cores and laid over the device by
// the painter, which clips them as it clips the fill. False, having drawn
// nothing, where the painter takes another path or asks for more: a device
// other than a premultiplied or opaque image, a transform other than a move
// by whole pixels, a brush origin, opacity, another composition mode,
// antialiasing of edges off the pixel grid. The picture is
// ARGB32_Premultiplied or RGB32.
[[nodiscard]] bool FillRectWithStretchedTile(QPainter& painter, const QRectF& rect, const QImage& picture, const QRectF& part,
                               QSize tileSize);
