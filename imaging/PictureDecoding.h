#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>

class QIODevice;

namespace platform {
class NamedStorage;
}

// Decoding of the pictures that references and photos name. Pictures are
// decoded as stored (no EXIF turn: the element's orientation code does that).
// A null image stands for "no picture": nothing opened or nothing decoded.
// A file that states no resolution gives a picture of 96 dpi (the
// resolution the program assumes for screens), whatever the display is.

constexpr int kUnstatedPictureDotsPerMeter = 3780;

QImage DecodePicture(QIODevice& device, QByteArray* format = nullptr);
QImage DecodePictureFile(const QString& path, QByteArray* format = nullptr);
// A stream of the storage, read once and released.
QImage DecodePictureStream(const platform::NamedStorage* storage, const std::string& streamName,
                           QByteArray* format = nullptr);

// How to decode: reduction 2, 4 or 8 lets a JPEG decode at that fraction of
// its size (the decoder's own scaling, far cheaper than decoding it whole);
// fullSize receives the picture's size before any reduction.
struct DecodeOptions {
    int reduction = 1;
    QByteArray* format = nullptr;
    QSize* fullSize = nullptr;
};
QImage DecodePicture(QIODevice& device, const DecodeOptions& options);
