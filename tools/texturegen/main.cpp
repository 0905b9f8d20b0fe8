// Draws the built-in textures and writes them as "texture.pak": int32 count,
// then per texture its number as decimal text and a JPEG blob. Every texture
// is drawn from periodic noise, so it tiles without seams.
//
//   velmora_texturegen <output texture.pak>
#include "platform/Archive.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Tile side in pixels. The ruled lines and the mesh step by 16, which divides it evenly, so their
// spacing carries on into the next tile.
constexpr int kSize = 128;
constexpr double kPi = 3.14159265358979;

// Value noise on a lattice that wraps every `period` cells.
class PeriodicNoise {
public:
    explicit PeriodicNoise(unsigned seed) : m_seed(seed) {}

    // Blends the four surrounding lattice values, so the result stays within 0..1. The smoothstep
    // weights have zero slope at the cell borders, which avoids visible creases there.
    double at(double x, double y, int period) const
    {
        const int xi = int(std::floor(x)), yi = int(std::floor(y));
        const double fx = x - xi, fy = y - yi;
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        // The remainder of a negative number is negative in C++: with period 64, -1 gives -1, and
        // adding 64 before the second remainder turns it into 63.
        auto v = [&](int a, int b) { return lattice(((a % period) + period) % period, ((b % period) + period) % period); };
        const double top = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
        const double bottom = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
        return top + (bottom - top) * sy;
    }

    // Fractal sum over octaves, 0..1; u and v run over 0..1 for one tile.
    double fbm(double u, double v, int basePeriod, int octaves) const
    {
        // Coordinates and period double together, so each octave still wraps exactly at the tile
        // edge. Dividing by norm restores the range: three octaves weigh 0.5 + 0.25 + 0.125 =
        // 0.875. At least one octave is needed, or this divides zero by zero.
        double sum = 0, amp = 0.5, norm = 0;
        int period = basePeriod;
        for (int o = 0; o < octaves; ++o) {
            sum += amp * at(u * period, v * period, period);
            norm += amp;
            amp *= 0.5;
            period *= 2;
        }
        return sum / norm;
    }

private:
    // Hashes seed and cell into a repeatable value, so no table has to be stored. Unsigned
    // overflow wraps by definition, and the low 24 bits are scaled to 0..1 with both ends
    // included.
    double lattice(int x, int y) const
    {
        unsigned h = m_seed * 374761393u + unsigned(x) * 668265263u + unsigned(y) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (h & 0xFFFFFF) / double(0xFFFFFF);
    }
    unsigned m_seed;
};

// Moves each channel linearly from a at t = 0 to b at t = 1. The clamp keeps channels between the
// two colours when a shader's sum leaves that range.
QRgb mix(QColor a, QColor b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                int(a.blue() + (b.blue() - a.blue()) * t));
}

using Shader = std::function<QRgb(double u, double v)>;

// Samples at pixel centres, from 0.5/128 to 127.5/128, so the step across the border to the next
// tile is the same as between neighbouring pixels.
QImage shade(const Shader& f)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.setPixel(x, y, f((x + 0.5) / kSize, (y + 0.5) / kSize));
    return image;
}

Shader paper(QColor base, QColor dark, unsigned seed, double grain)
{
    // The colours and numbers are captured by value because the shader outlives this call.
    // Building the noise for each pixel is cheap, as it holds just a seed.
    return [=](double u, double v) {
        PeriodicNoise n(seed);
        // With grain 0.3, t reaches at most 0.9, so no more than 54 percent of the dark colour is
        // mixed in.
        const double t = 0.6 * n.fbm(u, v, 4, 5) + grain * n.at(u * 64, v * 64, 64);
        return mix(base, dark, t * 0.6);
    };
}

Shader marble(QColor light, QColor vein, unsigned seed)
{
    return [=](double u, double v) {
        PeriodicNoise n(seed);
        const double turbulence = n.fbm(u, v, 4, 5);
        // 2 * u + v grows by a whole number across the tile in either direction, so the bands meet
        // at the edges; the turbulence bends them.
        const double s = 0.5 + 0.5 * std::sin(2 * kPi * (2 * u + v) + 9 * turbulence);
        // The fourth power narrows the veins: s = 0.5 leaves only 0.0625 of the vein colour.
        return mix(light, vein, std::pow(1 - s, 4.0));
    };
}

Shader wood(QColor light, QColor dark, unsigned seed, double rings)
{
    return [=](double u, double v) {
        PeriodicNoise n(seed);
        const double grain = n.fbm(u, v, 2, 4);
        // rings has to be a whole number for this wave to meet itself at the left and right edges;
        // the callers pass 6, 9 and 7. The grain term shifts the rings sideways.
        const double s = 0.5 + 0.5 * std::sin(2 * kPi * (rings * u + 3 * grain) + 2 * std::sin(2 * kPi * v));
        return mix(light, dark, 0.2 + 0.7 * s * s + 0.1 * n.at(u * 128, v * 8, 128));
    };
}

Shader speckled(QColor base, QColor speck, unsigned seed, double density)
{
    return [=](double u, double v) {
        PeriodicNoise n(seed);
        const double fine = n.at(u * 64, v * 64, 64);
        const double body = n.fbm(u, v, 4, 3);
        // A density of 0.18 marks points whose fine noise exceeds 0.82. The noise is interpolated,
        // so density sets a threshold and not the exact share of area covered.
        return fine > 1 - density ? mix(base, speck, 0.9) : mix(base, speck, 0.25 * body);
    };
}

Shader weave(QColor warp, QColor weft, int threads, bool twill)
{
    return [=](double u, double v) {
        const int i = int(u * threads), j = int(v * threads);
        // Plain weave alternates at every crossing. Twill goes two over and two under, shifted by
        // one on each row, which forms diagonals. The pattern repeats across tiles if threads is a
        // multiple of 4 for twill or of 2 for plain.
        const bool over = twill ? ((i + j) % 4) < 2 : ((i + j) % 2) == 0;
        // Measures the position across the visible thread: 1 along its middle and 0 at its edges,
        // where the colour is darkened by 35 percent to look round.
        const double across = over ? std::sin(kPi * (v * threads - j)) : std::sin(kPi * (u * threads - i));
        return mix(over ? warp : weft, QColor(0, 0, 0), 0.35 * (1 - across));
    };
}

QImage stationery()
{
    QImage image = shade(paper(QColor(252, 252, 246), QColor(220, 220, 210), 11, 0.1));
    QPainter p(&image);
    p.setPen(QPen(QColor(150, 180, 220), 1));
    // Rules fall at 15, 31 and so on to 127, so the next tile's first rule follows at the same
    // distance of 16.
    for (int y = 15; y < kSize; y += 16)
        p.drawLine(0, y, kSize, y);
    p.setPen(QPen(QColor(220, 120, 120), 1));
    p.drawLine(20, 0, 20, kSize);
    return image;
}

QImage mesh()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(236, 226, 244));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 60, 150), 2));
    // Includes both 0 and 128: a pen two pixels wide centred on the border has half its width
    // outside, and the opposite edges together make one full line.
    for (int i = 0; i <= kSize; i += 16) {
        p.drawLine(i, 0, i, kSize);
        p.drawLine(0, i, kSize, i);
    }
    return image;
}

QImage bouquet()
{
    QImage image = shade(paper(QColor(250, 244, 236), QColor(230, 214, 200), 21, 0.05));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centres[] = {{32, 32}, {96, 96}, {96, 32}, {32, 96}};
    const QColor petals[] = {QColor(220, 90, 120), QColor(240, 170, 60), QColor(160, 110, 200), QColor(230, 120, 90)};
    // Drawing order matters: the leaf lies under the petals, and the yellow centre covers the
    // place where they meet. Petals reach 9 + 7 = 16 pixels from the centre, well inside the 32 to
    // the nearest edge.
    for (int f = 0; f < 4; ++f) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 150, 80));
        p.drawEllipse(centres[f] + QPointF(10, 12), 8, 3);
        p.setBrush(petals[f]);
        for (int k = 0; k < 6; ++k) {
            const double a = k * kPi / 3;
            p.drawEllipse(centres[f] + QPointF(9 * std::cos(a), 9 * std::sin(a)), 7, 7);
        }
        p.setBrush(QColor(250, 220, 90));
        p.drawEllipse(centres[f], 5, 5);
    }
    return image;
}

QImage droplets()
{
    QImage image = shade(paper(QColor(150, 200, 235), QColor(60, 120, 190), 31, 0.05));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PeriodicNoise n(33);
    for (int k = 0; k < 18; ++k) {
        // Positions come from fixed noise coordinates, so the drops land in the same places on
        // each run; the noise is stretched to 8..120.
        const double x = 8 + 112 * n.at(k * 1.7, 0.3, 97), y = 8 + 112 * n.at(0.3, k * 2.3, 97);
        const double r = 3 + 6 * n.at(k * 0.9, k * 0.4, 97);
        // Shifting the gradient up and left by a third of the radius places the highlight off
        // centre. Both colours are translucent, so the paper shows through.
        QRadialGradient g(QPointF(x - r / 3, y - r / 3), r);
        g.setColorAt(0, QColor(255, 255, 255, 230));
        g.setColorAt(1, QColor(40, 90, 160, 120));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r * 1.1);
    }
    return image;
}

QImage fossil()
{
    QImage image = shade(speckled(QColor(196, 184, 160), QColor(120, 108, 90), 41, 0.04));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 96, 78), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(64, 64), 36, 14);
    // The tail starts at x = 100, the right end of the body ellipse at 64 + 36.
    p.drawLine(QPointF(100, 64), QPointF(116, 52));
    p.drawLine(QPointF(100, 64), QPointF(116, 76));
    // Seven ribs, at x = 40 to 88 in steps of 8.
    for (int k = -3; k <= 3; ++k)
        p.drawLine(QPointF(64 + 8 * k, 52), QPointF(64 + 8 * k, 76));
    p.drawEllipse(QPointF(38, 60), 3, 3);
    return image;
}

QImage papyrus()
{
    PeriodicNoise n(51);
    // Capturing n by reference works here because shade finishes before n goes out of scope,
    // unlike the shaders that are returned from functions above.
    return shade([&](double u, double v) {
        // Each noise is stretched along one axis: h changes quickly down the tile and gives
        // horizontal fibres, w gives vertical ones.
        const double h = n.at(u * 4, v * 96, 96), w = n.at(u * 96, v * 4, 96);
        return mix(QColor(232, 214, 160), QColor(170, 140, 80), 0.5 * h + 0.4 * w);
    });
}

// Encodes into memory because the archive stores the blob's length ahead of its bytes.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 88);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <texture.pak>\n", argv[0]);
        return 2;
    }
    // In the order of the texture dialog: newsprint, recycled paper, parchment,
    // stationery, green, white and brown marble, granite, blue and pink tissue,
    // purple mesh, bouquet, papyrus, canvas, denim, woven, water droplets,
    // paper bag, fish fossil, sand, cork, walnut, oak, dark wood.
    const QImage textures[] = {
        shade(paper(QColor(226, 224, 216), QColor(150, 148, 140), 1, 0.3)),
        shade(speckled(QColor(226, 216, 196), QColor(110, 100, 84), 2, 0.06)),
        shade(paper(QColor(240, 222, 176), QColor(170, 130, 70), 3, 0.1)),
        stationery(),
        shade(marble(QColor(90, 150, 110), QColor(20, 60, 36), 5)),
        shade(marble(QColor(244, 242, 238), QColor(120, 120, 130), 6)),
        shade(marble(QColor(180, 130, 90), QColor(70, 40, 20), 7)),
        shade(speckled(QColor(170, 160, 160), QColor(40, 36, 40), 8, 0.18)),
        shade(paper(QColor(190, 215, 245), QColor(110, 150, 210), 9, 0.15)),
        shade(paper(QColor(250, 210, 224), QColor(220, 140, 170), 10, 0.15)),
        mesh(),
        bouquet(),
        papyrus(),
        shade(weave(QColor(232, 224, 204), QColor(214, 204, 182), 32, false)),
        shade(weave(QColor(70, 100, 160), QColor(40, 60, 110), 32, true)),
        shade(weave(QColor(200, 160, 100), QColor(160, 120, 70), 8, false)),
        droplets(),
        shade(paper(QColor(196, 156, 104), QColor(130, 96, 56), 17, 0.25)),
        fossil(),
        shade(speckled(QColor(230, 206, 160), QColor(150, 120, 80), 19, 0.12)),
        shade(speckled(QColor(190, 140, 90), QColor(90, 56, 30), 20, 0.2)),
        shade(wood(QColor(150, 100, 60), QColor(80, 48, 26), 21, 6)),
        shade(wood(QColor(210, 170, 110), QColor(150, 108, 60), 22, 9)),
        shade(wood(QColor(100, 62, 36), QColor(46, 26, 14), 23, 7)),
    };

    // QSaveFile writes to a temporary file and replaces the target only on commit, so returning
    // early leaves an existing archive as it was.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    try {
        platform::ArchiveWriter ar(file);
        const int count = int(std::size(textures));
        ar.WriteI32(count);
        for (int i = 0; i < count; ++i) {
            // A texture's number is its index in the array, 0 to 23, so inserting one in the
            // middle renumbers those after it.
            ar.WriteString(std::to_string(i));
            const QByteArray bytes = jpeg(textures[i]);
            ar.WriteI32(int32_t(bytes.size()));
            ar.WriteRaw(bytes.constData(), bytes.size());
        }
    } catch (const platform::ArchiveError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return file.commit() ? 0 : 1;
}
