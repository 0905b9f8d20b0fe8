#pragma once

#include <QColor>
#include <QImage>

// The main view's button pictures, drawn by the program: each on its
// transparent colour (pure blue unless the button says black or white).
class ShellPictures {
public:
    static QImage Bitmap(int resourceId);
    static QColor TransparentColour(int resourceId);
};
