#pragma once

#include "geometry/GeometryHelpers.h"

#include <QRect>

// The main view's layout arithmetic, apart from any window: where the canvas
// and the thumbnail pane go, and where the children sit around them.
// Rectangles are IntRect (left, top, right, bottom) like the environment's
// cells; placements are QRect (x, y, width, height).
class ViewLayout {
public:
    struct Input {
        int width = 0;
        int height = 0;
        bool fullScreen = false;
        bool ribbonStyle = true;
        bool listShown = true;
        int layoutMode = 0;    // 1 the list at the top, otherwise at the side
        float listRate = 2.0f; // IMAGELISTRATE
        int verticalScrollWidth = 16;
        int horizontalArrowWidth = 16;
    };

    struct Areas {
        IntRect canvas;
        IntRect list;
    };

    // The canvas and list areas; `previous` is kept where nothing changes
    // (an empty client, or the list area in full-screen edit).
    static Areas CalcViewLayout(const Input& in, const Areas& previous);

    // Height of the band at the top and bottom: 2 with the ribbon, 54 skinned.
    static int BandHeight(bool ribbonStyle) { return ribbonStyle ? 2 : 54; }

    // The three list tool buttons (33931, 33930, 33932) and the pane, for
    // layout mode 1 (top) and 0 (side); false for other modes (left in place).
    struct ListChildren {
        QRect sizeButton, contentButton, closeButton, pane;
    };
    [[nodiscard]] static bool PlaceListChildren(int layoutMode, const IntRect& list, ListChildren& out);

    // Category tab i (0..7) of the vertical and the horizontal row.
    static QRect VerticalTab(const IntRect& list, int i);
    static QRect HorizontalTab(const IntRect& list, int i);

    // Page navigation buttons 145, 112, 113, 146 in that order, and 147.
    static QRect NavigationButton(const IntRect& canvas, int i);
    static QRect FullScreenReturnButton(const IntRect& canvas);

    // The format toolbar's left reference x0 and its place.
    static int FormatToolbarX0(const IntRect& canvas);
    static QRect FormatToolbar(const IntRect& canvas);
    // The page label of the skinned style, narrowed while the toolbar shows.
    static QRect PageLabel(const IntRect& canvas, bool toolbarVisible);
    // The page label as the selection-kind message sets it.
    static QRect PageLabelForSelection(const IntRect& canvas, bool selection);
    static QRect HtmlPane(bool ribbonStyle, int width, int height);

    // Skinned-style place of a caption, top or bottom tool button by id;
    // an empty rectangle for an id without a fixed place.
    static QRect SkinnedButton(int id, int width, int height);
    static QRect TitleLabel(int width) { return QRect(width / 2 - 120, 8, 240, 33); }
};
