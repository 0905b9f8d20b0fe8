#pragma once

#include <QImage>

#include <functional>

class QIODevice;

// Writes a picture as a baseline JPEG with exactly the bytes Qt's "jpg"
// writer produces for it (same tables, sampling, density marker, quality;
// -1 stands for Qt's default), but hands the 32-bit rows to the encoder as
// they are instead of repacking each one to RGB first. Pictures this does
// not handle (other formats, text keys, a colour space) go through Qt.
// Pictures of 4 megapixels and more (page output) are encoded in bands of
// 256 rows on several threads and joined by restart markers: the file the
// library writes with that restart interval, whose pixels decode exactly as
// those of Qt's file. False when nothing or not all could be written.
[[nodiscard]] bool WriteJpeg(const QImage& image, QIODevice& device, int quality = -1);

// Rows per band of the banded writing.
constexpr int kJpegBandRows = 256;

// Whether WriteJpeg writes a picture of that size in bands.
[[nodiscard]] bool JpegWritesInBands(QSize size);

// The bytes WriteJpeg writes for a picture of that size and resolution
// (dots per metre), without the whole picture: band(first, count) makes its
// rows [first, first + count), kJpegBandRows of them but the last, as a
// picture of count rows (RGB32, ARGB32 or ARGB32_Premultiplied, no text or
// colour space). It is called once a band, on several threads at once, and
// what it returns goes once that band is encoded. False, when the size is
// not one JpegWritesInBands takes or a band is null or could not be
// written.
[[nodiscard]] bool WriteJpegInBands(QSize size, int dotsPerMeterX, int dotsPerMeterY, QIODevice& device, int quality,
                                    const std::function<QImage(int first, int count)>& band);
