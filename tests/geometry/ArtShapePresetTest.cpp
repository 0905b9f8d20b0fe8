/*
 * Compares the built-in art shape presets with a table written as text. LoadResource gives the
 * bytes of a preset, Parse turns them into an outline mode and a list of outlines, and describe
 * writes each outline as a string, so that a whole preset is one comparison and a failure shows
 * the differing value. Further tests hold what that text cannot show: the raw bytes of one preset,
 * the meaning of the weight codes and the refusal of damaged blobs. Since the comparison is by
 * text, a change to spacing, rounding or order in the helpers must be matched in the table.
 */
#include "Hex.h"

#include "geometry/ArtShapePreset.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontArc.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using velmora::test::ToHex;

namespace {

// Six significant digits hide the rounding of float fields, so that a weight stored as the float
// nearest to 0.1 prints as 0.1. Values next to zero are printed as a plain 0, because a negative
// zero would otherwise come out as "-0" and fail the text comparison.
std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return text;
}

std::string pt(QPointF p)
{
    return num(p.x()) + "," + num(p.y());
}

// Writes " x,y" for a point and adds ":wx,wy" only when its weight is not zero, so (0, 100) with
// weight (0, 1) becomes " 0,100:0,1". The weights may be fewer than the points or empty, as for
// the B outlines; a missing weight and a zero one look the same in the text.
std::string pointsWithWeights(const std::vector<QPointF>& points, const std::vector<QPointF>& weights)
{
    std::string out;
    for (size_t i = 0; i < points.size(); ++i) {
        out += " " + pt(points[i]);
        if (i < weights.size() && weights[i] != QPointF(0, 0))
            out += ":" + pt(weights[i]);
    }
    return out;
}

// Unlike the weights of points, these are written in full even when they are zero, because the
// position in the list tells which weight it is.
std::string sixWeights(const std::array<float, 6>& w)
{
    std::string out = " w";
    for (size_t i = 0; i < w.size(); ++i)
        out += (i ? "," : "") + num(w[i]);
    return out;
}

// Angles are rounded to whole degrees after this factor, so the table can say 180..540 for pi to
// 3pi. A deviation of less than half a degree does not show.
constexpr double kRadToDeg = 180.0 / kPi;

// One outline object in the preset table's terms.
std::string describe(const CFontElement& o)
{
    std::string head = " a" + std::to_string(o.m_anchor) + " s" + std::to_string(o.m_side) + " (" + pt(o.m_dragFrom) +
                       ")-(" + pt(o.m_dragTo) + ")";
    std::string body;
    // The letter in front comes from the class that the cast finds. An object of none of these
    // classes gets no letter and no body, so its text cannot match any entry of the table.
    if (auto* p = dynamic_cast<const CFontPolyline*>(&o)) {
        head = "P" + head;
        body = pointsWithWeights(p->m_points, p->m_weights);
    } else if (auto* c = dynamic_cast<const CFontBezier*>(&o)) {
        head = "C" + head;
        body = pointsWithWeights(c->m_definingPoints, c->m_weights);
    } else if (auto* b = dynamic_cast<const CBSpline*>(&o)) {
        head = "B" + head;
        body = pointsWithWeights(b->m_nodes, {});
    } else if (auto* a = dynamic_cast<const CFontArc*>(&o)) {
        head = "A" + head;
        body = " c" + pt(QPointF(a->m_cx, a->m_cy)) + " r" + num(a->m_radius) + " " +
               num(std::round(a->m_startAngle * kRadToDeg)) + ".." + num(std::round(a->m_endAngle * kRadToDeg)) +
               sixWeights(a->m_weights);
    } else if (auto* e = dynamic_cast<const CFontEllipse*>(&o)) {
        head = "E" + head;
        body =
            " c" + pt(QPointF(e->m_cx, e->m_cy)) + " r" + num(e->m_rx) + "," + num(e->m_ry) + sixWeights(e->m_weights);
    }
    return head + body + " j" + std::to_string(o.m_jointAdjust);
}

// The presets as the program's table gives them: outline mode, then each
// record's type, anchor, side, drag range, points with their weights (arcs:
// centre, radius, angles in degrees and the six weights; ellipses: centre,
// radii and weights) and the joint-adjust flag.
const std::map<int, std::string> kPresets = {
    {501, "1|A a0 s1 (0,0)-(300,300) c150,150 r150 180..360 w1,0,-1,0,0,0 j1"},
    {502, "1|A a0 s2 (0,0)-(300,300) c150,150 r150 0..180 w1,0,-1,0,0,0 j1"},
    {503, "1|A a0 s1 (0,0)-(300,300) c150,150 r150 180..540 w1,0,-1,0,0,0 j1"},
    {504, "2|P a-1 s1 (75,0)-(225,0) 0,0:-1,0 150,0 300,0:-1,0 j1"
          "|P a1 s1 (75,0)-(225,0) 0,300:1,0 150,300:1,0 300,300:1,0 j1"},
    {505, "2|P a0 s1 (0,50)-(0,150) 0,100:0,1 100,0 200,0 300,100:0,1 j1"
          "|P a-1 s1 (0,50)-(0,150) 0,200:0,-1 100,300 200,300 300,200:0,-1 j1"},
    {506, "2|P a0 s1 (0,0)-(0,300) 0,150:0,1 150,0 300,150:0,1 j1|P a-1 s1 (0,0)-(0,300) 0,300 300,300 j1"},
    {507, "2|P a-1 s1 (0,0)-(0,300) 0,0 300,0 j1|P a0 s1 (0,0)-(0,300) 0,150:0,1 150,300 300,150:0,1 j1"},
    {508, "2|P a0 s1 (0,0)-(0,150) 0,100:0,1 150,0 300,100:0,1 j1"
          "|P a-1 s1 (0,0)-(0,150) 0,300 150,200:0,-1 300,300 j1"},
    {509, "2|P a-1 s1 (0,150)-(0,300) 0,0 150,100:0,-1 300,0 j1"
          "|P a0 s1 (0,150)-(0,300) 0,200:0,1 150,300 300,200:0,1 j1"},
    {510, "2|E a3 s2 (150,150)-(150,300) c150,112.5 r150,112.5 w0,0,0,1,0,0 j1"
          "|E a-1 s2 (150,150)-(150,300) c150,187.5 r150,112.5 w0,0,0,0,0,-1 j1"},
    {511, "2|E a3 s1 (150,150)-(150,300) c150,112.5 r150,112.5 w0,0,0,1,0,0 j1"
          "|E a-1 s1 (150,150)-(150,300) c150,187.5 r150,112.5 w0,0,0,0,0,-1 j1"},
    {512, "2|A a-1 s1 (0,0)-(300,300) c150,150 r150 180..360 w1,0,-1,0,0,0 j1"
          "|A a0 s1 (0,0)-(300,300) c150,150 r75 180..360 w1,0,-1,0,1,0 j1"},
    {513, "2|A a0 s2 (0,0)-(300,300) c150,150 r80 30..150 w1,0,-1,0,1,0 j1"
          "|A a-1 s2 (0,0)-(300,300) c150,150 r150 30..150 w1,0,-1,0,0,0 j1"},
    {514, "2|A a-1 s1 (0,0)-(300,300) c150,150 r150 180..540 w1,0,-1,0,0,0 j1"
          "|A a0 s1 (0,0)-(300,300) c150,150 r75 180..540 w1,0,-1,0,1,0 j1"},
    {515, "2|C a0 s1 (0,0)-(0,170) 0,150:0,1 150,150:0,1 300,0 j1"
          "|C a-1 s1 (0,0)-(0,170) 0,255:0,-0.3 150,300 300,255:0,-0.3 j1"},
    {516, "2|C a2 s1 (300,0)-(300,170) 0,0 150,126:0,0.9 300,140:0,1 j1"
          "|C a-1 s1 (300,0)-(300,170) 0,244:0,-0.4 150,300 300,244:0,-0.4 j1"},
    {517, "2|C a-1 s1 (150,75)-(150,300) 0,75:0,-1 150,0 300,75:0,-1 j1"
          "|C a1 s1 (150,75)-(150,300) 0,300 150,225:0,1 300,300 j1"},
    {518, "2|C a1 s1 (150,0)-(150,225) 0,0 150,75:0,1 300,0 j1"
          "|C a-1 s1 (150,0)-(150,225) 0,255:0,-1 150,300 300,255:0,-1 j1"},
    {519, "2|C a0 s1 (0,0)-(0,120) 0,30:-1,1 75,0:-1,0 150,30:-1,1 225,60:-1,2 300,30:-1,1 j1"
          "|C a2 s1 (112.5,300)-(187.5,300) 0,270:1,-1 75,240:1,-2 150,270:1,-1 225,300:1,0 300,270:1,-1 j1"},
    {520, "2|C a0 s1 (0,0)-(0,120) 0,30:-1,1 75,60:-1,2 150,30:-1,1 225,0:-1,0 300,30:-1,1 j1"
          "|C a2 s1 (112.5,300)-(187.5,300) 0,270:1,-1 75,300:1,0 150,270:1,-1 225,240:1,-2 300,270:1,-1 j1"},
    {521, "2|C a0 s1 (0,0)-(0,120) 0,30:-1,1 37.5,0:-1,0 75,30:-1,1 112.5,60:-1,2 150,30:-1,1 187.5,0:-1,0"
          " 225,30:-1,1 262.5,60:-1,2 300,30:-1,1 j1"
          "|C a4 s1 (112.5,300)-(187.5,300) 0,270:1,-1 37.5,240:1,-2 75,270:1,-1 112.5,300:1,0 150,270:1,-1"
          " 187.5,240:1,-2 225,270:1,-1 262.5,300:1,0 300,270:1,-1 j1"},
    {522, "2|C a0 s1 (0,0)-(0,120) 0,30:-1,1 37.5,60:-1,2 75,30:-1,1 112.5,0:-1,0 150,30:-1,1 187.5,60:-1,2"
          " 225,30:-1,1 262.5,0:-1,0 300,30:-1,1 j1"
          "|C a4 s1 (112.5,300)-(187.5,300) 0,270:1,-1 37.5,300:1,0 75,270:1,-1 112.5,240:1,-2 150,270:1,-1"
          " 187.5,300:1,0 225,270:1,-1 262.5,240:1,-2 300,270:1,-1 j1"},
    {523, "2|C a0 s1 (0,0)-(0,150) 0,75:0,1 150,0 300,75:0,1 j1"
          "|C a-1 s1 (0,0)-(0,150) 0,225:0,-1 150,300 300,225:0,-1 j1"},
    {524, "2|C a1 s1 (0,0)-(0,140) 0,0 150,75:0,1 300,0 j1|C a-1 s1 (0,0)-(0,140) 0,300 150,225:0,-1 300,300 j1"},
    {525, "2|P a-1 s1 (0,150)-(0,300) 0,0 300,0 j1|C a0 s1 (0,150)-(0,300) 0,225:0,1 150,300 300,225:0,1 j1"},
    {526, "2|P a-1 s1 (0,20)-(0,300) 0,0 300,0 j1|C a1 s1 (0,20)-(0,300) 0,300 150,225:0,1 300,300 j1"},
    {527, "2|C a0 s1 (0,0)-(0,280) 0,75:0,1 150,0 300,75:0,1 j1|P a-1 s1 (0,0)-(0,280) 0,300 300,300 j1"},
    {528, "2|C a1 s1 (0,0)-(0,280) 0,0 150,75:0,1 300,0 j1|P a-1 s1 (0,0)-(0,280) 0,300 300,300 j1"},
    {529, "2|P a1 s1 (0,0)-(0,150) 0,0 300,75:0,1 j1|P a-1 s1 (0,0)-(0,150) 0,300 300,225:0,-1 j1"},
    {530, "2|P a0 s1 (0,0)-(0,150) 0,75:0,1 300,0 j1|P a-1 s1 (0,0)-(0,150) 0,225:0,-1 300,300 j1"},
    {531, "2|P a0 s1 (0,0)-(140,0) 75,0:1,0 225,0:-1,0 j1|P a-1 s1 (0,0)-(140,0) 0,300 300,300 j1"},
    {532, "2|P a-1 s1 (0,0)-(140,0) 0,0 300,0 j1|P a0 s1 (0,0)-(140,0) 75,300:1,0 225,300:-1,0 j1"},
    {533, "2|P a0 s1 (0,0)-(0,250) 0,160:0,1 300,0 j1|P a-1 s1 (0,0)-(0,250) 0,300 300,140:0,-1 j1"},
    {534, "2|P a-1 s1 (0,50)-(0,300) 0,0 300,160:0,-1 j1|P a0 s1 (0,50)-(0,300) 0,140:0,1 300,300 j1"},
    {535, "2|P a-1 s1 (0,50)-(0,300) 0,60:0,-0.3 300,0 j1|P a1 s1 (0,50)-(0,300) 0,300 300,100:0,1 j1"},
    {536, "2|P a-1 s1 (0,50)-(0,300) 0,0 300,60:0,-0.3 j1|P a0 s1 (0,50)-(0,300) 0,100:0,1 300,300 j1"},
    {537, "2|B a-1 s1 (150,0)-(150,225) 0,0 100,0 200,0 300,0 j0"
          "|B a-1 s1 (150,0)-(150,225) 0,300 100,300 200,300 300,300 j0"},
};

} // namespace

TEST(ArtShapePreset, EveryPresetParsesToTheTable)
{
    // One entry for each id from 501 to 537. The loop runs over the table, so an entry that was
    // dropped from it would go unnoticed without this count.
    ASSERT_EQ(kPresets.size(), 37u);
    for (const auto& [id, expected] : kPresets) {
        OutlineArray outlines;
        // A value that no preset has, so that a Parse which succeeds without setting the mode
        // fails the comparison.
        int mode = -7;
        ASSERT_TRUE(art_shape::Parse(art_shape::LoadResource(id), 11, mode, outlines)) << id;
        std::string got = std::to_string(mode);
        for (const auto& o : outlines) {
            got += "|" + describe(*o);
            // The box and the owner kind are not part of the text and are checked here. The owner
            // kind is the 11 passed to Parse, handed on to each outline.
            EXPECT_EQ(o->m_designBox, QRectF(0, 0, 300, 300)) << id;
            EXPECT_EQ(o->m_ownerKind, 11) << id;
        }
        EXPECT_EQ(got, expected) << id;
    }
    // The ids on both sides of the range answer with empty data.
    EXPECT_TRUE(art_shape::LoadResource(500).isEmpty());
    EXPECT_TRUE(art_shape::LoadResource(538).isEmpty());
}

// The table test sees only what Parse makes of the data. This one holds the stored bytes
// themselves, so a change to both the data and the reader that cancels out is still noticed.
TEST(ArtShapePreset, BytesOfPreset504)
{
    // Mode 2, two records; header points carry x and y in tenths and four
    // unread bytes; each point x, y, weight code, a spare byte, magnitude.
    const char* expected = "02 02"
                           "01 ff 01 00 ee02 0000 00000000 ca08 0000 00000000 0000 0000 00000000 b80b b80b 00000000"
                           "03 05 0000 0000 03 00 6400 dc05 0000 00 00 6400 b80b 0000 03 00 6400"
                           "01 01 01 00 ee02 0000 00000000 ca08 0000 00000000 0000 0000 00000000 b80b b80b 00000000"
                           "03 05 0000 b80b 01 00 6400 dc05 b80b 01 00 6400 b80b b80b 01 00 6400";
    // Both sides go through ToHex, so the spaces in the literal do not matter and a failure prints
    // readable hex instead of binary data.
    EXPECT_EQ(ToHex(art_shape::LoadResource(504)), ToHex(velmora::test::FromHex(expected)));
}

// The small codes each name one direction: 1 and 3 are plus and minus x, 2 and 4 plus and minus y.
// Code 5 gives no weight but switches the joint adjust off. In the three-digit cases above 100 the
// first digit sets the sign of x, the second the sign of y and the last the multiple of y: with m
// = 2, code 122 gives (2, -4) and 212 gives (-2, 4). A zero in the middle, as in 101, leaves y at
// 0.
TEST(ArtShapePreset, WeightCodes)
{
    struct Case {
        int code;
        QPointF weight;
        bool jointOff;
    };
    // Not 1, so that a result which ignored the magnitude would differ from the expected one.
    const double m = 2;
    for (const Case& c : std::vector<Case>{{0, {0, 0}, false},
                                           {1, {m, 0}, false},
                                           {2, {0, m}, false},
                                           {3, {-m, 0}, false},
                                           {4, {0, -m}, false},
                                           {5, {0, 0}, true},
                                           {6, {0, 0}, false},
                                           {100, {0, 0}, false},
                                           {101, {m, 0}, false},
                                           {121, {m, -m}, false},
                                           {122, {m, -2 * m}, false},
                                           {211, {-m, m}, false},
                                           {212, {-m, 2 * m}, false},
                                           {255, {-m, -5 * m}, false}}) {
        // Starts as the opposite of the expected value, so the call has to write the flag in both
        // cases and cannot just leave it alone.
        bool jointOff = !c.jointOff;
        EXPECT_EQ(art_shape::WeightOfCode(c.code, m, &jointOff), c.weight) << c.code;
        EXPECT_EQ(jointOff, c.jointOff) << c.code;
    }
}

TEST(ArtShapePreset, CutBlobsAreRefusedAndUnknownRecordsSkipped)
{
    const QByteArray blob = art_shape::LoadResource(504);
    // Cuts the blob at every length from empty to one byte short. Some of these cuts leave the
    // first record whole, yet it must not be handed out: a refused blob leaves the list empty and
    // the mode at -7, so the caller never sees half a preset.
    for (qsizetype n = 0; n < blob.size(); ++n) {
        OutlineArray outlines;
        int mode = -7;
        EXPECT_FALSE(art_shape::Parse(blob.left(n), 10, mode, outlines)) << n;
        EXPECT_TRUE(outlines.empty());
        EXPECT_EQ(mode, -7);
    }
    // A record of type 4 is passed over by its own length.
    QByteArray skipped = blob;
    // Turns the first record into an unknown one without changing its size. Parse still succeeds,
    // and the outline left over has anchor 1, which is that of the second record; the first one
    // has -1. This shows that reading went on at the right byte.
    skipped[2] = 4;
    OutlineArray outlines;
    int mode = 0;
    ASSERT_TRUE(art_shape::Parse(skipped, 10, mode, outlines));
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0]->m_anchor, 1);
    // A count beyond the records present fails as a cut blob does.
    QByteArray overCounted = blob;
    // The second byte is the number of records. With 3 in it, Parse looks for another record after
    // the last byte and has to give up, although the two records before it are complete.
    overCounted[1] = 3;
    EXPECT_FALSE(art_shape::Parse(overCounted, 10, mode, outlines));
}
