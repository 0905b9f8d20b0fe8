#pragma once

#include <QImage>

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
