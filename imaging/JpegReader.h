#pragma once

#include <QImage>
#include <QSize>

class QIODevice;

// The common photo, a colour JPEG without text, colour profile or damage,
// reduced by 1, 2, 4 or 8 where that divides its sides, decoded straight
// into the rows of a pooled 32-bit picture: the picture Qt's reader gives
// (same decoder settings, pixels, resolution), without Qt's copy of every
// row from three bytes a pixel to four. Anything else returns false with
// the device back where it was, for Qt's reader to do.
[[nodiscard]] bool ReadJpegDirect(QIODevice& device, int reduction, QImage* image, QSize* fullSize);
