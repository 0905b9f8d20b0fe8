#pragma once

#include <QBrush>
#include <QColor>
#include <QRectF>

#include <optional>

class CFontstyle;

// What a style sample button shows for one attribute of a style: a line, a
// filled rectangle, or its label on white when the attribute is off.
struct ComboSample {
    enum Kind : int {
        LineDash = 1,
        Fill = 2,
        LineColor = 3,
        Shadow = 4,
        FillColor = 5,
        SecondFillColor = 6,
        HatchForeground = 7,
        HatchBackground = 8,
    };

    bool line = false;          // a 3-pixel line across the sample
    QColor lineColour;          // its colour
    int lineDash = 0;           // and dash
    std::optional<QBrush> fill; // a filled rectangle, outlined black
    bool showLabel = false;     // white with the label instead

    // rect: the sample rectangle (texture and gradient brushes are laid
    // over it); focused: the button has the focus.
    static ComboSample For(int kind, const CFontstyle& style, const QRectF& rect, bool focused);
};
