/*
 * Checks PathGradient::Render against a slow renderer that follows the definition one pixel at a
 * time. Each round draws a random gradient, renders the expected picture once and compares it with
 * Render on both instruction paths. The comparison is exact, so the tolerances, the 1,024 steps
 * and the rounding in the reference are part of what Render has to reproduce: changing one side
 * alone fails the test.
 */
#include "imaging/PathGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The gradient worked out pixel by pixel from its definition: the first
// triangle (centre, corner i, corner i + 1) holding the pixel's centre, the
// position t from the centre (0) to the side (1) in 1,024 steps, the colour
// along the side and towards the centre.
QImage referenceRender(const PathGradient& g, const QRectF& rect, QSize size)
{
    constexpr int kSteps = 1024;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double sx = rect.width() / size.width();
    const double sy = rect.height() / size.height();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double dx = rect.x() + (x + 0.5) * sx - g.centre.x();
            const double dy = rect.y() + (y + 0.5) * sy - g.centre.y();
            // Clear white stays for pixels outside all four triangles or with a mixed alpha of 0;
            // premultiplying turns it into 0.
            QRgb pixel = 0x00FFFFFFu;
            for (size_t i = 0; i < 4; ++i) {
                const QPointF u = g.corners[i] - g.centre;
                const QPointF v = g.corners[(i + 1) % 4] - g.centre;
                const double det = u.x() * v.y() - u.y() * v.x();
                // det is twice the triangle's signed area. A flat triangle, such as one whose
                // corner is the centre, can't be solved for and is skipped; the negated test also
                // catches NaN.
                if (!(std::fabs(det) >= 1e-9))
                    continue;
                // Solves d = a * u + b * v. With u = (10, 0), v = (0, 10) and d = (2, 3), det is
                // 100, a = 0.2 and b = 0.3, so t = 0.5, k = 512, p = 0.5 and, further down, s =
                // 0.6.
                const double a = dx * (v.y() / det) + dy * (-v.x() / det);
                const double b = dx * (-u.y() / det) + dy * (u.x() / det);
                // The small tolerance keeps a pixel on an edge shared by two triangles from
                // falling between them; the first one takes it.
                if (a < -1e-7 || b < -1e-7 || a + b > 1.0 + 1e-7)
                    continue;
                const double t = a + b;
                // p runs against t: 1 at the centre, 0 at the side.
                const int k = int(std::clamp(1.0 - t, 0.0, 1.0) * kSteps + 0.5);
                const double p = double(k) / kSteps;
                // Preset stops replace the corner and centre colours altogether, and the blend is
                // not applied to them.
                if (!g.presetStops.isEmpty()) {
                    pixel = ColorOfStops(g.presetStops, p).rgba();
                    break;
                }
                const double share = g.blend ? g.blend(p) : p;
                // At the centre itself b / t is undefined. Any s would do there, since p is 1 and
                // the centre colour takes over.
                const double s = t > 1e-9 ? std::clamp(b / t, 0.0, 1.0) : 0.0;
                const QColor from = g.cornerColors[i], to = g.cornerColors[(i + 1) % 4];
                // Mixes along the side first, then towards the centre: f = 0, e = 200 and s = 0.6
                // give 120, and c = 20 with a share of 0.5 brings it to 70. Channels are mixed
                // before premultiplying.
                const auto channel = [&](int f, int e, int c) {
                    const double edge = f + (e - f) * s;
                    return edge + (c - edge) * share;
                };
                const int alpha = int(channel(from.alpha(), to.alpha(), g.centreColor.alpha()) + 0.5);
                if (alpha > 0)
                    pixel = qRgba(int(channel(from.red(), to.red(), g.centreColor.red()) + 0.5),
                                  int(channel(from.green(), to.green(), g.centreColor.green()) + 0.5),
                                  int(channel(from.blue(), to.blue(), g.centreColor.blue()) + 0.5), alpha);
                break;
            }
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qPremultiply(pixel);
        }
    }
    return image;
}

} // namespace

// Random areas (rectangles as styles make them, and any four corners),
// centres (the middle, a corner, anywhere), colours (one surround colour,
// one corner apart, all different), blends and presets, pictures of random
// size over the area and a margin: every pixel is the definition's, on
// either instruction path.
TEST(PathGradient, RenderEqualsTheDefinitionOnRandomGradients)
{
    // The fixed seed repeats the same rounds on every run. An added or removed draw shifts all the
    // values after it.
    std::mt19937 rng(4);
    const auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto colour = [&] {
        return QColor(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 3) == 0 ? 255 : pick(0, 255));
    };
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        PathGradient g;
        const QRectF area(real(-50, 50), real(-50, 50), real(0.5, 300), real(0.5, 300));
        // Every third round takes four unrelated points, whose triangles may overlap, so the order
        // in which triangles are tried counts.
        if (round % 3 == 2) {
            for (QPointF& p : g.corners)
                p = QPointF(real(-60, 60), real(-60, 60));
        } else {
            // The corners go round the rectangle, because each one and the next are taken as a
            // side.
            g.corners = {area.topLeft(), area.bottomLeft(), area.bottomRight(), area.topRight()};
        }
        const int centre = pick(0, 2);
        // A centre on a corner flattens the two triangles that meet there.
        g.centre = centre == 0   ? area.center()
                   : centre == 1 ? g.corners[size_t(pick(0, 3))]
                                 : QPointF(real(-60, 60), real(-60, 60));
        g.centreColor = colour();
        const int surround = pick(0, 2);
        g.cornerColors.fill(colour());
        if (surround == 1)
            g.cornerColors[size_t(pick(0, 3))] = colour();
        for (size_t i = 0; surround == 2 && i < 4; ++i)
            g.cornerColors[i] = colour();
        if (pick(0, 2) == 0)
            g.blend = [](double p) { return p * p; };
        if (pick(0, 3) == 0) {
            g.presetStops = {{0.0, colour()}, {real(0.0, 1.0), colour()}, {1.0, colour()}};
            std::sort(g.presetStops.begin(), g.presetStops.end(),
                      [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
        }
        // A quarter more on each side brings in pixels beyond the rectangle. In the rounds with
        // free corners this area is unrelated to them and may hold only part of the gradient.
        const QRectF covered =
            area.adjusted(-area.width() / 4, -area.height() / 4, area.width() / 4, area.height() / 4);
        // Width and height are drawn apart from the area's shape, so the horizontal and vertical
        // scales differ.
        const QSize size(pick(1, 160), pick(1, 160));
        const QImage expected = referenceRender(g, covered, size);
        for (const auto instructions : {Instructions::Fastest, Instructions::Portable})
            ASSERT_EQ(g.Render(covered, size, instructions), expected) << int(instructions);
    }
}
