#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class CFontstyle;

// What the format category's font controls show for a text: the current
// style's face and size, and the pictures of the bold, italic, same-height
// and alignment buttons (small picture indices of the button strip).
struct FontControlState {
    QString face;
    bool selectFace = false; // the face is known: select its item
    QString size;
    bool selectSize = false;
    int italicImage = 1;
    int boldImage = 0;
    int sameHeightImage = 6;
    int alignImage = 16;
    int verticalImage = 13;

    // caretLine: the caret's line while a text is edited, else -1.
    static FontControlState From(const CFontstyle& style, bool faceKnown, bool sizeKnown,
                                 const std::vector<uint32_t>& lineAlignments, int caretLine);
    // The picture of a small picture index of the strip.
    static QImage Picture(int index);
};
