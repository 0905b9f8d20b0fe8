#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The ribbon's pictures, drawn by the program: a rounded tile in the colour
// of the command's area with the first character of its label.
class CommandIcons {
public:
    static QIcon Icon(int id);
    // One tile of the given edge length (16 small, 32 large).
    static QImage Tile(const QString& text, QColor colour, int size);
    // The same, as drawn at an earlier start when the fonts are the same (see
    // DrawnPictureCache).
    static QImage KeptTile(const QString& text, QColor colour, int size);
    // A gallery tile of a basic shape or balloon body: its outline drawn in
    // the colour (filled when it is a closed figure); a numbered tile for an
    // id without an outline.
    static QImage ShapeTile(int shapeId, QColor colour, int size);
    // A gallery tile of a 3-D effect preset: a small landscape picture turned
    // as the preset turns an element.
    static QImage ThreeDTile(int preset, int size);
    // The colour of a command's area: file, edit, page, view, photo, text,
    // calendar, shape.
    static QColor AreaColour(int id);
};
