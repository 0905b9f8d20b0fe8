// CArtfont glyph nodes: the outline points of selected characters, their
// hit test and drawing, and the drags that move one point or a whole glyph.
#include "elements/text/CArtfont.h"

#include <QPainter>
#include <QPolygon>
#include <QTransform>

namespace {

// Reach on either side of a node for the hit test, in the units of the mapped points.
constexpr float kNodeReach = 2.0f;
// Diameter of a drawn node, in view units.
constexpr float kNodeSize = 6.0f;
constexpr QRgb kNodeSelected = 0xFF0000FF;
constexpr QRgb kNode = 0xFFFFFF00;
constexpr QRgb kNodeRim = 0xFFC8C800;

} // namespace

// Maps the style's outline points to where they are hit and drawn. ApplyGlyphDrag undoes the same
// steps in reverse, so the two must change together.
std::vector<QPointF> CArtfont::GlyphNodePoints(const CFontstyle& style) const
{
    std::vector<QPointF> points;
    style.GetGlyphOutlinePoints(points);
    for (QPointF& p : points) {
        p = MapToElement(float(p.x()), float(p.y()), m_frameX, m_frameY, m_frameWidth, m_frameHeight);
        if (m_fixedDesignSize && m_matrix)
            p = m_matrix->map(p);
    }
    return points;
}

namespace {

// Every character of the text whose last byte (the one carrying its style)
// the selection test does not put outside the selection, in text order.
template <class Visit> void forSelectedCharacters(const CArtfont& a, Visit visit)
{
    const std::vector<std::string> lines = a.Lines();
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        for (size_t i = 0; i < line.size(); ++i) {
            // A double-byte character is visited once, at its second byte; a high byte that ends
            // the line stands alone.
            if (static_cast<unsigned char>(line[i]) >= 0x80 && i + 1 < line.size())
                ++i;
            // The visitor ends the whole walk, not just the line, by returning false.
            if (a.IsInSelection(int(n), int(i)) >= 0 && !visit(int(n), int(i)))
                return;
        }
    }
}

} // namespace

// Returns 1 for a node, 2 for the inside of a glyph and 0 for a miss. Characters are tried in text
// order and the first hit wins, so the inside of an earlier glyph comes before a node of a later
// one.
int CArtfont::HitTestGlyphNodes(int rememberCharacter, int rememberNode, float x, float y)
{
    int result = 0;
    forSelectedCharacters(*this, [&](int n, int i) {
        const size_t k = size_t(styleIndex(n, i));
        if (k >= m_styles.size())
            return true;
        CFontstyle& style = *m_styles[k];
        const std::vector<QPointF> points = GlyphNodePoints(style);
        auto remember = [&] {
            if (rememberCharacter) {
                // The two members hold the line and the byte index of the character;
                // ApplyGlyphDrag finds the style through them again.
                m_activeOutline = n;
                m_activeHandle = i;
            }
        };
        QPolygon polygon;
        for (size_t j = 0; j < points.size(); ++j) {
            const QPointF& p = points[j];
            // The square is half open: a node at 10 takes x from 8 up to but not including 12.
            if (p.x() - kNodeReach <= x && x < p.x() + kNodeReach && p.y() - kNodeReach <= y &&
                y < p.y() + kNodeReach) {
                remember();
                if (rememberNode) {
                    style.m_selectedOutlinePoint = int32_t(j);
                    style.m_outlinePointFlag = 1;
                }
                result = 1;
                return false;
            }
            // Passing over a node clears the flag even when rememberNode is 0, so a character
            // missed altogether ends up with no chosen node.
            style.m_outlinePointFlag = 0;
            polygon << QPoint(int(p.x()), int(p.y()));
        }
        // This is reached after all nodes have missed, when the polygon is complete. Fewer than
        // three points enclose nothing.
        if (polygon.size() >= 3 && polygon.containsPoint(QPoint(int(x), int(y)), Qt::OddEvenFill)) {
            remember();
            result = 2;
            return false;
        }
        return true;
    });
    return result;
}

void CArtfont::DrawGlyphNodes(QPainter& graphics, float viewX, float viewY, float viewW, float viewH)
{
    // The element's box onto the view rectangle. The points are in the
    // element's page units whether or not the design size is fixed, so the
    // view mapping applies to both.
    QTransform view;
    // A frame without extent would divide by zero; the points then go to the view unscaled.
    if (m_frameWidth != 0 && m_frameHeight != 0) {
        const double sx = viewW / m_frameWidth, sy = viewH / m_frameHeight;
        // With a frame at 10 of width 100 and a view at 0 of width 200, sx is 2 and the shift -20,
        // so 10 maps to 0 and 110 to 200.
        view = QTransform(sx, 0, 0, sy, viewX - m_frameX * sx, viewY - m_frameY * sy);
    }
    graphics.save();
    graphics.setRenderHint(QPainter::Antialiasing);
    graphics.setPen(QPen(QColor::fromRgba(kNodeRim), 1.0));
    forSelectedCharacters(*this, [&](int n, int i) {
        const size_t k = size_t(styleIndex(n, i));
        if (k >= m_styles.size())
            return true;
        const CFontstyle& style = *m_styles[k];
        const std::vector<QPointF> points = GlyphNodePoints(style);
        for (size_t j = 0; j < points.size(); ++j) {
            const bool chosen = style.m_outlinePointFlag && int32_t(j) == style.m_selectedOutlinePoint;
            graphics.setBrush(QColor::fromRgba(chosen ? kNodeSelected : kNode));
            // The centre is mapped but the radius is not, so nodes keep their size at any zoom.
            graphics.drawEllipse(view.map(points[j]), kNodeSize / 2, kNodeSize / 2);
        }
        return true;
    });
    graphics.restore();
}

// Takes two entered points back to layout units and hands the move to the style. The glyph goes by
// the first minus the second; a single node gets the first as its position.
void CArtfont::ApplyGlyphDrag(int wholeGlyph)
{
    if (m_enteredPoints.size() < 2)
        return;
    QPointF p0 = m_enteredPoints[0], p1 = m_enteredPoints[1];
    if (m_matrix) {
        bool invertible = false;
        const QTransform inverse = m_matrix->inverted(&invertible);
        if (!invertible)
            return;
        // The matrix comes off before the frame mapping, and for a fixed design size alone,
        // because GlyphNodePoints applied it last and under that condition.
        if (m_fixedDesignSize) {
            p0 = inverse.map(p0);
            p1 = inverse.map(p1);
        }
    }
    p0 = MapFromElement(float(p0.x()), float(p0.y()), m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    p1 = MapFromElement(float(p1.x()), float(p1.y()), m_frameX, m_frameY, m_frameWidth, m_frameHeight);

    const std::vector<std::string> lines = Lines();
    const int n = m_activeOutline, i = m_activeHandle;
    // The remembered character may no longer exist after the text has changed.
    if (n < 0 || size_t(n) >= lines.size() || i < 0 || size_t(i) >= lines[size_t(n)].size())
        return;
    const size_t k = size_t(styleIndex(n, i));
    if (k >= m_styles.size())
        return;
    CFontstyle& style = *m_styles[k];
    if (wholeGlyph) {
        // Both points were mapped first, so the frame's position and margins cancel out in the
        // difference.
        const QPointF d = p0 - p1;
        style.MoveGlyphOutline(true, float(d.x()), float(d.y()));
    } else {
        style.MoveGlyphOutline(false, float(p0.x()), float(p0.y()));
    }
}
