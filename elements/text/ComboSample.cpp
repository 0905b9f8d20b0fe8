/*
 * Turns one attribute of a style into what a sample button paints: a line, a filled rectangle or
 * its label. Each call starts from an empty sample and a single switch case fills it in; the style
 * is only read. An unknown kind returns the sample empty, without line, fill or label.
 */
#include "elements/text/ComboSample.h"

#include "document/CFontstyle.h"

ComboSample ComboSample::For(int kind, const CFontstyle& style, const QRectF& rect, bool focused)
{
    ComboSample s;
    auto opaque = [](COLORREF c) { return QBrush(CFontstyle::ColorFromRef(c, 255)); };
    switch (kind) {
    case LineDash:
        s.line = true;
        if (style.m_lineDash == CFontstyle::kNoLine) {
            // "No line" is shown as a light grey solid line.
            s.lineColour = QColor(192, 192, 192);
            s.lineDash = CFontstyle::kSolidLine;
        } else {
            s.lineColour = focused ? QColor(Qt::white) : QColor(Qt::black);
            s.lineDash = style.m_lineDash;
        }
        break;
    case Fill:
        s.fill =
            style.CreateBrush(true, 1.0f, float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()));
        s.showLabel = !s.fill;
        break;
    case LineColor:
        // The dash decides, not the colour: a line colour stored in the style stays hidden while
        // the line is off.
        if (style.m_lineDash == CFontstyle::kNoLine)
            s.showLabel = true;
        else
            s.fill = opaque(style.m_lineColor);
        break;
    case Shadow:
        // Transparency is turned round into alpha: 0 gives 255, opaque, and 255 gives 0.
        if (style.m_shadowOn)
            s.fill = QBrush(CFontstyle::ColorFromRef(style.m_shadowColor, 255 - style.m_shadowTransparency));
        else
            s.showLabel = true;
        break;
    case FillColor:
        s.fill = opaque(style.m_fillColor);
        break;
    case SecondFillColor:
        s.fill = opaque(style.m_fillColor2);
        break;
    case HatchForeground:
        s.fill = opaque(style.m_hatchColor);
        break;
    case HatchBackground:
        s.fill = opaque(style.m_hatchBackColor);
        break;
    default:
        break;
    }
    return s;
}
