#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>

class CResImage;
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
// The element orientation code (quarter turns clockwise + 4 x flip state,
// see CRendImage::OrientationCode) that shows a camera's photo upright as
// its EXIF orientation asks; 0 for a picture without one. Applied once,
// when a photo enters the album, so that albums saved before keep their look.
int PictureOrientationCode(QIODevice& device);
int PictureFileOrientationCode(const QString& path);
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

// A photo by its storage kind: 1 a file path (stored form), 2 a stream.
QImage LoadStoredPicture(const std::string& name, int storageKind, const platform::NamedStorage* storage,
                         const DecodeOptions& options = {});

// The program's bitmap resource of that id (":/bitmaps/<id>.png" or ".bmp").
QImage LoadBitmapResource(int id);

// The picture of a reference, by its source kind. A built-in texture takes its
// stream name and imports the texture pack from programFolder on first use.
// programFolder is a local folder ending with '/'.
QImage LoadResImageBitmap(CResImage& reference, platform::NamedStorage* storage, const QString& programFolder);

// The finishing steps of an element's picture: the frame picture laid over
// it, the mask hiding it where the mask is dark, then the fade by the
// transparency percentage. Pictures come from the current working storage
// and the program folder; a reference without a picture is skipped.
void ApplyFrameMaskAndFade(QImage* picture, CResImage& frame, CResImage& mask, int transparency);

// Makes style texture fills load their pictures through LoadResImageBitmap
// with the current working storage and the program folder. Done when a
// working storage becomes current; calling it again changes nothing.
void InstallTextureLoader();
