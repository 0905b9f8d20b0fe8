#pragma once

#include <QImage>

#include <functional>

class QPainter;

// Effects on element pictures. Element pictures are 32-bit ARGB, not
// premultiplied (QImage::Format_ARGB32), cleared to transparent white. Each
// function changes the picture in place; a null pointer, a null picture or a
// picture of zero size is left alone. Pictures in any other format are
// converted to ARGB32 first.

// Fades the alpha of the opaque area towards its transparent border over a
// radius of percent of the smaller side.
void FeatherBitmapEdges(QImage* bitmap, int percent);

// Lowers each pixel's alpha to the grey level of the mask stretched over the
// picture; transparent mask areas act as black.
void MaskBitmapByLuminance(QImage* bitmap, const QImage* mask);

// Draws the picture stretched over the whole bitmap (frame pictures).
void DrawBitmapOnto(QImage* bitmap, const QImage* picture);

// Alpha × (100 - percent) / 100 and offset added to red, green and blue
// (1.0 adds the full channel).
void FadeAndShiftBitmap(QImage* bitmap, float offset, int percent);

// Contrast about mid-grey: -255 makes every colour mid-grey, 0 changes
// nothing, 20 doubles the contrast.
void AdjustBitmapContrast(QImage* bitmap, int value);

// grey = 0.299 R + 0.587 G + 0.114 B; alpha unchanged.
void GrayscaleBitmap(QImage* bitmap);

// Lowers each pixel's alpha to the source's alpha at the pixel moved by
// (dx, dy) (truncated); pixels whose moved position is outside the source
// keep their alpha.
void CopyAlphaFromBitmap(QImage* bitmap, const QImage* source, float dx, float dy);

// Alpha × (100 - percent) / 100.
void FadeBitmap(QImage* bitmap, int percent);

// index = orientation code - 1 (0 to 14): the quarter turns and mirrors of
// the photo orientation codes. Indexes outside 0..14 change nothing.
void RotateFlipBitmap(int index, QImage* bitmap);

// The rotate-flip type of an index (0 none, 1..3 clockwise turns of 90, 180
// and 270 degrees, 4 mirror left-right, 5..7 the three turns followed by that
// mirror), or -1 outside 0..14.
int RotateFlipTypeForIndex(int index);

namespace effects {

// Makes sure the picture is non-premultiplied ARGB32; false when there is
// nothing to work on.
[[nodiscard]] bool PrepareArgb(QImage* bitmap);

// Paints on a non-premultiplied ARGB picture, converting it to the
// premultiplied form QPainter works in and back in place. Pixels that end
// fully transparent become transparent white, the colour element pictures
// are cleared to, never transparent black.
void PaintOnArgb(QImage* bitmap, const std::function<void(QPainter&)>& paint);

// The second half of PaintOnArgb, for a picture already premultiplied (one
// just cleared to zero needs no conversion): paints, then leaves the same
// plain ARGB pixels PaintOnArgb would.
void PaintPremultipliedToArgb(QImage* bitmap, const std::function<void(QPainter&)>& paint);

// The end of PaintPremultipliedToArgb, for a premultiplied picture whose
// pixels were written by other means than a painter.
void PremultipliedToArgb(QImage* bitmap);

} // namespace effects
