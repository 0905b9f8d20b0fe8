#pragma once

#include "imaging/PictureDecoding.h"

#include <QImage>
#include <QString>

#include <string>

class CResImage;

namespace platform {
class NamedStorage;
}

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
