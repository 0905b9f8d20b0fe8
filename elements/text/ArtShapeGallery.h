#pragma once

#include <QRect>
#include <QString>

// The art-shape gallery without its window: the places of its 39 buttons
// (the plain layout 500, the outline presets 501 to 536, the freely
// deformable shape 537 and the follow-a-path mode 538), its scrolling and
// what a choice does.
class ArtShapeGallery {
public:
    static constexpr int kFirstId = 500;
    static constexpr int kFreeShapeId = 537;
    static constexpr int kFollowPathId = 538;
    static constexpr int kMaxScroll = 238;
    static constexpr int kClientWidth = 220; // plus the scroll bar's width
    static constexpr int kHeight = 300;

    // The button's rectangle in unscrolled client pixels (null for an id
    // outside 500 to 538).
    static QRect ButtonRect(int id);
    static QString Tooltip(int id);
    // The caption of the two text buttons; empty for picture buttons.
    static QString Caption(int id);

    enum ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };
    struct Scrolled {
        int position;
        int moveBy; // how far the content moves (positive: down)
    };
    static Scrolled Scroll(ScrollRequest request, int position, int thumb = 0);

    // A button was clicked: the environment's art-shape id and message 1129
    // (follow a path for 538).
    static void Choose(int id);
};
