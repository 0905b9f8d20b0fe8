#pragma once

#include <QImage>
#include <QString>

// The picture of a page template for icons and thumbnails: width x height,
// 32-bit with alpha, white, the template's page fitted into it keeping its
// proportions and framed with a 3-pixel grey line that stays 2 pixels inside
// the picture's edges. A null image when the file is missing, unreadable or
// damaged (quietly: thumbnails are made for whole folders on workers).
// Embedded pictures are read into a scratch storage of the call, so a
// thumbnail leaves nothing in the album's storage.
QImage RenderTemplateThumbnail(const QString& path, int width, int height);

// The frame colour of template thumbnails.
inline constexpr QRgb kTemplateFrameColour = 0xFF646464;
