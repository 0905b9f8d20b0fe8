// Draws the viewer's three background pictures, each a tile that repeats
// without seams: "back194.jpg" a warm paper, "back195.jpg" a woven linen,
// "back196.jpg" a dark felt. Nothing random: the same bytes every run.
//
//   viewerbackgrounds <output folder>
#include <QColor>
#include <QDir>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 256;
constexpr double kPi = 3.14159265358979;

// Value noise on a lattice that wraps every period cells.
double lattice(unsigned seed, int x, int y)
{
    // The value depends only on seed and cell, which makes the pictures repeatable. Overflow in
    // unsigned arithmetic is defined to wrap, and the low 24 bits become 0..1.
    unsigned h = seed * 374761393u + unsigned(x) * 668265263u + unsigned(y) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Scales u and v to period cells across the tile, so u = 1 reads the same lattice column as u = 0
// and the edges match.
double noise(unsigned seed, double u, double v, int period)
{
    const double x = u * period, y = v * period;
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int a, int b) { return lattice(seed, ((a % period) + period) % period, ((b % period) + period) % period); };
    const double top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    const double bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

double fbm(unsigned seed, double u, double v, int period, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o, amp *= 0.5, period *= 2) {
        // Each octave takes its own seed; with a shared one, cell (0, 0) would hash to the same
        // value at every period and the octaves would add up there.
        sum += amp * noise(seed + unsigned(o), u, v, period);
        norm += amp;
    }
    return sum / norm;
}

QColor mix(QColor a, QColor b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

// Sampling starts at 0 and stops at 255/256, so the last column does not duplicate the first one
// of the next tile.
template <class F> QImage draw(F&& colour)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            image.setPixelColor(x, y, colour(double(x) / kSize, double(y) / kSize));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewerbackgrounds <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QImage paper = draw([](double u, double v) {
        const double n = fbm(11, u, v, 4, 5);
        // Sixteen whole waves fit the tile, and the periodic noise shifts them by up to three
        // waves, so the fibres wander yet still join at the edges.
        const double fibre = 0.5 + 0.5 * std::sin(2 * kPi * (u * 16 + fbm(12, u, v, 8, 3) * 3));
        return mix(QColor(222, 206, 176), QColor(246, 236, 214), n * 0.85 + fibre * 0.15);
    });
    const QImage linen = draw([](double u, double v) {
        // 64 waves over 256 pixels give four pixels per thread, with the values 0.5, 1, 0.5 and 0.
        const double warp = 0.5 + 0.5 * std::sin(2 * kPi * u * 64);
        const double weft = 0.5 + 0.5 * std::sin(2 * kPi * v * 64);
        const double n = fbm(21, u, v, 8, 4);
        return mix(QColor(150, 156, 160), QColor(204, 208, 206), 0.35 * warp + 0.35 * weft + 0.3 * n);
    });
    const QImage felt = draw([](double u, double v) {
        const double n = fbm(31, u, v, 16, 5);
        // The noise alone picks the shade, and its coarsest cells are 256 / 16 = 16 pixels wide.
        return mix(QColor(32, 40, 52), QColor(64, 76, 92), n);
    });
    const struct {
        const char* name;
        // Refers to the images above, which must outlive this array.
        const QImage& image;
    } pictures[] = {{"back194.jpg", paper}, {"back195.jpg", linen}, {"back196.jpg", felt}};
    for (const auto& p : pictures) {
        // The folder is not created here, so a missing one fails at the first picture. Pictures
        // saved before a failure remain.
        if (!p.image.save(out.filePath(QString::fromLatin1(p.name)), "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", p.name);
            return 1;
        }
    }
    return 0;
}
