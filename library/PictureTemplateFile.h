#pragma once

#include <QImage>
#include <QString>

class CRendImage;

// A picture-template file (".pmf") gives a photo a mask, a frame and a
// transparency:
//   float32 0.0 (not read), int32 transparency percent, int32 2 when the
//   embedded picture list follows, mask reference, frame reference (records
//   without class tags), the embedded picture list when the third field is 2.

// The element takes the template's mask, frame and transparency; embedded
// pictures go into the document's working storage. false, with the element
// unchanged, when the file is missing or damaged (a damaged file says so:
// "文件格式错误!" when it ends too early, else "模板文件出错！").
[[nodiscard]] bool LoadPictureTemplate(CRendImage& element, const QString& path);

// Draws the template onto the bitmap: its frame stretched over the whole
// bitmap, the bitmap's alpha lowered to the mask's grey levels, then faded by
// the transparency. Quiet; embedded pictures are read into a scratch storage.
// false when the file could not be read (the bitmap is then unchanged).
[[nodiscard]] bool LoadPictureTemplateImages(QImage* bitmap, const QString& path);
