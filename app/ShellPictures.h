#pragma once

#include <QColor>
#include <QImage>

#include <utility>

// The main view's button pictures, drawn by the program: each on its
// transparent colour (pure blue unless the button says black or white).
class ShellPictures {
public:
    // As drawn at an earlier start when the fonts are the same (see
    // DrawnPictureCache), else drawn now.
    static QImage Bitmap(int resourceId);
    static QImage Draw(int resourceId);
    static QColor TransparentColour(int resourceId);
    // Both, as the windows below the shell take their pictures.
    static std::pair<QImage, QColor> ButtonPicture(int resourceId) { return {Bitmap(resourceId), TransparentColour(resourceId)}; }
};
