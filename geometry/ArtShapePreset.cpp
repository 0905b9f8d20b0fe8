/*
 * Turns a preset's compact bytes into outline objects. Parse walks the records with BlobReader,
 * pairs each point with the weight that WeightOfCode decodes, and lets build choose the class for
 * the record's type. Finished outlines gather in a local list and reach the caller only once the
 * whole blob has been read. LoadResource supplies the bytes of a built-in preset but does not
 * parse them.
 */
#include "geometry/ArtShapePreset.h"
#include "geometry/GeometryHelpers.h"

#include "geometry/CBSpline.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CFontArc.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"

#include <QFile>

#include <array>
#include <cstdint>

// Declared outside any namespace, as the resource initialiser is.
static void initArtShapeResources()
{
    Q_INIT_RESOURCE(artshapes);
}

namespace art_shape {

namespace {

// A record is 38 header bytes and then 8 bytes for each point, so one with three points takes 38 +
// 24 = 62 bytes.
constexpr int kRecordHeader = 38;
constexpr int kPointSize = 8;

enum StoredType { kPolyline = 1, kArc = 2, kCurve = 3, k3pCircle = 5, kEllipse = 6, kBSpline = 7 };

// Offsets given to the read methods count from the current position. Those methods check nothing
// themselves, so has must first confirm that the bytes are there.
class BlobReader {
public:
    explicit BlobReader(const QByteArray& blob)
        : m_data(reinterpret_cast<const uint8_t*>(blob.constData())), m_size(blob.size())
    {
    }
    bool has(qsizetype n) const { return n >= 0 && m_pos + n <= m_size; }
    uint8_t u8(qsizetype at) const { return m_data[m_pos + at]; }
    // Low byte first: the bytes 0x2C 0x01 give 300, which point turns into 30.0.
    uint16_t u16(qsizetype at) const { return uint16_t(m_data[m_pos + at] | (m_data[m_pos + at + 1] << 8)); }
    // A header point: x and y in tenths.
    QPointF point(qsizetype at) const { return QPointF(u16(at) / 10.0, u16(at + 2) / 10.0); }
    void skip(qsizetype n) { m_pos += n; }

private:
    const uint8_t* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

struct Node {
    QPointF point;
    QPointF weight;
};

std::array<float, 6> firstSixWeights(const std::vector<Node>& nodes)
{
    // Starts as zeros, so the weights of absent nodes stay zero.
    std::array<float, 6> w{};
    for (size_t i = 0; i < 3 && i < nodes.size(); ++i) {
        w[2 * i] = float(nodes[i].weight.x());
        w[2 * i + 1] = float(nodes[i].weight.y());
    }
    return w;
}

// The outline object of a stored record, or nullptr for a type that is not
// built or a record with too few points for it.
std::unique_ptr<CFontElement> build(int type, const std::vector<Node>& nodes)
{
    std::vector<QPointF> points, weights;
    for (const Node& n : nodes) {
        points.push_back(n.point);
        weights.push_back(n.weight);
    }
    switch (type) {
    case kPolyline:
        return std::make_unique<CFontPolyline>(points, weights);
    case kCurve:
        return std::make_unique<CFontBezier>(points, weights);
    case kBSpline:
        // The weights are not passed on, and with fewer than four points the constructor builds no
        // curve.
        return std::make_unique<CBSpline>(points, CBSpline::kOpen);
    case kArc: {
        if (nodes.size() < 3)
            return nullptr;
        // The second point is not a position here: its x and y are two angles in degrees. Of the
        // third point only x is used.
        auto arc = std::make_unique<CFontArc>(1, float(points[0].x()), float(points[0].y()), points[2].x(),
                                              points[1].x() * kDegToRad, points[1].y() * kDegToRad);
        arc->m_weights = firstSixWeights(nodes);
        return arc;
    }
    case k3pCircle: {
        if (nodes.size() < 4)
            return nullptr;
        auto circle = std::make_unique<CFont3pCircle>(1, points[0], points[1], points[2], points[3].x() * kDegToRad);
        circle->m_weights = firstSixWeights(nodes);
        return circle;
    }
    case kEllipse: {
        if (nodes.size() < 3)
            return nullptr;
        auto ellipse = std::make_unique<CFontEllipse>(float(points[0].x()), float(points[0].y()), points[1].x(),
                                                      points[1].y(), 0, kTwoPi, 1);
        ellipse->m_weights = firstSixWeights(nodes);
        return ellipse;
    }
    default:
        return nullptr;
    }
}

} // namespace

QByteArray LoadResource(int id)
{
    // The static makes the registration run once, before the first lookup.
    static const bool initialised = (initArtShapeResources(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/artshape/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QPointF WeightOfCode(int code, double m, bool* jointOff)
{
    // Written for every code, so a true left from an earlier call is reset.
    if (jointOff)
        *jointOff = code == 5;
    switch (code) {
    case 1:
        return {m, 0};
    case 2:
        return {0, m};
    case 3:
        return {-m, 0};
    case 4:
        return {0, -m};
    default:
        break;
    }
    if (code < 101 || code > 255)
        return {0, 0};
    // The hundreds digit gives the sign of x, the tens digit the sign of y or none, and the units
    // digit multiplies y. Code 223 with m = 0.5 gives x = -0.5 and y = -1 * 3 * 0.5 = -1.5.
    const int hundreds = code / 100, tens = code / 10 % 10, units = code % 10;
    const double a = hundreds == 1 ? 1 : -1;
    const double b = tens == 0 ? 0 : (tens == 1 ? 1 : -1);
    return {a * m, b * units * m};
}

bool Parse(const QByteArray& blob, int ownerKind, int& outlineMode, OutlineArray& outlines)
{
    BlobReader in(blob);
    if (!in.has(2))
        return false;
    const int mode = in.u8(0);
    const int count = in.u8(1);
    in.skip(2);
    OutlineArray parsed;
    for (int r = 0; r < count; ++r) {
        if (!in.has(kRecordHeader))
            return false;
        const int points = in.u8(36);
        // A second check is needed because the point count, and so the record's full length, is
        // only known from the header.
        if (!in.has(kRecordHeader + qsizetype(kPointSize) * points))
            return false;
        const int type = in.u8(0);
        const int anchor = in.u8(1);
        const int side = in.u8(2);
        const QPointF from = in.point(4), to = in.point(12);
        const QPointF corner1 = in.point(20), corner2 = in.point(28);

        std::vector<Node> nodes;
        int joint = 1;
        for (int i = 0; i < points; ++i) {
            const qsizetype at = kRecordHeader + qsizetype(kPointSize) * i;
            bool jointOff = false;
            const QPointF weight = WeightOfCode(in.u8(at + 4), in.u16(at + 6) / 100.0, &jointOff);
            // One point with code 5 switches joint adjusting off for the whole outline.
            if (jointOff)
                joint = 0;
            nodes.push_back({in.point(at), weight});
        }
        if (std::unique_ptr<CFontElement> outline = build(type, nodes)) {
            outline->m_anchor = anchor == 255 ? -1 : anchor;
            outline->m_dragFrom = from;
            outline->m_dragTo = to;
            outline->m_side = side;
            outline->m_designBox =
                QRectF(corner1.x(), corner1.y(), corner2.x() - corner1.x(), corner2.y() - corner1.y());
            outline->m_jointAdjust = joint;
            outline->m_ownerKind = ownerKind;
            parsed.push_back(std::move(outline));
        }
        // Runs for records that gave no outline too, so that the next one is read from its own
        // start.
        in.skip(kRecordHeader + qsizetype(kPointSize) * points);
    }
    outlineMode = mode;
    for (auto& o : parsed)
        outlines.push_back(std::move(o));
    return true;
}

} // namespace art_shape
