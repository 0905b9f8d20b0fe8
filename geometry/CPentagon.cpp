/*
 * Maps five points on the ellipse inscribed in the design box to the target and adds them as one
 * polygon, with no adjustable value of its own.
 */
#include "geometry/CPentagon.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CPentagon, CFontElement::kSchema, true)

CPentagon::CPentagon() : CFontElement(kPentagon)
{
    m_designBox = QRectF(0, 0, 300, 300);
}

std::unique_ptr<CFontElement> CPentagon::Clone() const
{
    auto copy = std::make_unique<CPentagon>();
    CopyBaseTo(*copy);
    copy->m_ownerKind = 10;
    return copy;
}

void CPentagon::AddToPath(PathBuilder& path, const QRectF& target)
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    std::vector<QPointF> v;
    // Steps of 72 degrees with y pointing down: 270 is the top vertex, while 54 and 126 form the
    // base.
    for (double degrees : {-18.0, 54.0, 126.0, 198.0, 270.0}) {
        const double a = degrees * kPi / 180;
        v.push_back(MapPoint({X + W / 2 + std::cos(a) * W / 2, Y + H / 2 + std::sin(a) * H / 2}, target));
    }
    path.AddPolygon(v);
}
