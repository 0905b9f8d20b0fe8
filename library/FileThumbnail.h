#pragma once

#include <QImage>
#include <QString>

// The thumbnail of a library file for the thumbnail caches: a width x height
// picture of the format, white, with the file's picture fitted into it
// keeping its proportions. A combined picture (".blk") is rendered; a
// picture template (kind 9) shows its framed, masked template over grey
// (kPictureTemplateGrey); any other file is decoded as a picture. A file that
// gives no picture leaves it white. kind is the resource kind of the
// library list (ResourceKind).
QImage MakeFileThumbnail(const QString& path, int width, int height, QImage::Format format, int kind);

inline constexpr QRgb kPictureTemplateGrey = 0xFF969696;
