#pragma once

#include <QImage>
#include <QString>

#include <memory>

class CBlockImage;

// A combined-picture file (".blk"): a saved picture group with its pictures:
//   string format id kCombinedPictureFormatId, string version ("Ver1"; not
//   tested), the group's record (without class tag), the embedded picture
//   list.
inline constexpr char kCombinedPictureFormatId[] = "110000AA-FF00-FF00-F000-100000006677";

// The group of the file, its pictures in the document's working storage and
// its names set to the file's path; null for a missing file or one of
// another format (quietly), or a damaged one ("组合图打开失败!").
std::unique_ptr<CBlockImage> LoadCombinedPicture(const QString& path);

// The group drawn fitted into (x, y, width, height) of a width x height
// picture (24-bit, white); pictures go into a scratch storage; quiet. A null
// image when the file could not be read.
QImage RenderCombinedPicture(const QString& path, int x, int y, int width, int height);
