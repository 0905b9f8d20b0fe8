// CCartoonElement: a comic balloon's data and record, the path of its body
// and lead lines, its hit test and its bounds.
#include "elements/composite/CCartoonElement.h"

#include "geometry/CFontBezier.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/PathBuilder.h"
#include "elements/text/CArtfont.h"
#include "platform/Archive.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Turns a balloon's frame, tips and lead kind into drawable geometry, finds the part under a
// point, and stores and restores that data. Path building first corrects the stored lead width
// against the frame, then adds the leads tip by tip from a base across the frame's centre, and
// appends the outline ahead of them. Hit testing takes its lead base from the stored width, so it
// matches the drawing once a path has been built for the current frame. In the record, one word
// packs version and lead kind, and the reader branches on that version.
VELMORA_IMPLEMENT_SERIAL(CCartoonElement, CCartoonElement::kSchema, true)

namespace {

constexpr uint32_t kCentredBothWays = 4;
constexpr int kVersionWithSkippedWord = 5;
constexpr float kHandleHalfDiagonal = 5.656f;
constexpr float kCornerReach = 4;
constexpr float kSideSquare = 8;
constexpr float kBeadStart = 0.1f;
constexpr float kBeadTipRadius = 3;
// A bead walk never takes more steps than this; chains of real balloons
// take a few dozen.
constexpr int kMaxBeads = 10000;

// ReadRecord puts a stored type code through this test first, because it uses the outline from
// CreateByTypeCode straight away. The accepted codes form two separate ranges, so an outline type
// outside both is refused on reading.
bool validTypeCode(int code)
{
    return (code >= CFontElement::kPolyline && code <= CFontElement::kBSpline) ||
           (code >= CFontElement::kRoundRectangle && code <= CFontElement::kPolyShape);
}

// The diamond of a handle at p (top vertex at p), tested with the point
// truncated to whole units.
bool inDiamond(QPointF p, float px, float py)
{
    const float x = float(p.x()), y = float(p.y());
    // A half diagonal of 5.656 gives sides of about 8 units. For p = (10, 10) the truncated
    // vertices are (10, 10), (4, 15), (10, 21) and (15, 15), so the handle hangs below p and is
    // not centred on it.
    const QPolygon diamond(
        {QPoint(TruncateToDevice(x), TruncateToDevice(y)),
         QPoint(TruncateToDevice(x - kHandleHalfDiagonal), TruncateToDevice(y + kHandleHalfDiagonal)),
         QPoint(TruncateToDevice(x), TruncateToDevice(y + 2 * kHandleHalfDiagonal)),
         QPoint(TruncateToDevice(x + kHandleHalfDiagonal), TruncateToDevice(y + kHandleHalfDiagonal))});
    return QRegion(diamond).contains(QPoint(TruncateToDevice(px), TruncateToDevice(py)));
}

// The side-middle square [left, left + 8) x [top, top + 8).
bool inSquare(float left, float top, float px, float py)
{
    // Half open: with left = 0, px = 0 hits and px = 8 misses.
    return px >= left && px < left + kSideSquare && py >= top && py < top + kSideSquare;
}

// The point Q of the base line that lies as far from base point p as from
// the tip; false when there is none.
bool arcCentre(QPointF p1, QPointF p2, QPointF p, QPointF tip, QPointF m, QPointF& q)
{
    // A vertical base has no slope, so Q keeps the x of p and its y is read off the perpendicular
    // bisector of p and the tip. The division needs p and the tip at different heights, which
    // addArcLead checks beforehand.
    if (std::fabs(p1.x() - p2.x()) < 0.0001) {
        q = QPointF(p.x(), m.y() + (p.x() - m.x()) * (tip.x() - p.x()) / (p.y() - tip.y()));
        return true;
    }
    const double s = (p1.y() - p2.y()) / (p1.x() - p2.x());
    // Points at one height have a vertical bisector, and its slope n would divide by zero, so Q
    // takes the x of the midpoint.
    if (std::fabs(p.y() - tip.y()) < 0.0001) {
        q = QPointF(m.x(), p.y() + s * (m.x() - p.x()));
        return true;
    }
    // n is the slope of the bisector through m, and Q is where it crosses the base line. For a
    // level base with p = (3, 0) and tip = (0, 9), n is 1/3, m is (1.5, 4.5) and Q is (-12, 0), 15
    // away from both points. Nearly equal slopes mean parallel lines without a usable crossing.
    const double n = (tip.x() - p.x()) / (p.y() - tip.y());
    if (std::fabs(s - n) < 0.001)
        return false;
    const double qx = (p.y() + n * m.x() - m.y() - s * p.x()) / (n - s);
    q = QPointF(qx, p.y() + s * (qx - p.x()));
    return true;
}

// The middle of the arc from base point p to the tip whose centre lies on
// the base line; false when the arc does not exist.
bool arcMiddle(QPointF p1, QPointF p2, QPointF p, QPointF tip, QPointF& c)
{
    const QPointF m = (p + tip) / 2;
    QPointF q;
    if (!arcCentre(p1, p2, p, tip, m, q))
        return false;
    const double r = std::hypot(q.x() - p.x(), q.y() - p.y());
    const double d = std::hypot(m.x() - q.x(), m.y() - q.y());
    // Pushes the chord's midpoint away from Q until it lies on the circle of radius r. If Q falls
    // on m there is no direction to push in, so m itself is used.
    c = d <= 1e-7 ? m : q + (m - q) * (r / d);
    return true;
}

// The snapped direction of a curved wedge: toward the axes.
double snappedDirection(double phi)
{
    // The clamp keeps an angle that rounds up to a full turn in the last quadrant.
    const int q = std::clamp(int(2 * phi / kPi), 0, 3);
    const double t = q * kHalfPi;
    const double delta = phi - t;
    const double eighth = kPi / 8;
    // Both kinds of quadrant lean toward pi/2 or 3 pi/2, by at most pi/8, in three linear pieces
    // that meet at delta = pi/8 and 3 pi/8. In degrees, 30 becomes 52.5 and 120 becomes 97.5,
    // while 0, 90, 180 and 270 stay put.
    const bool rising = phi <= kHalfPi || (phi > kPi && phi <= 3 * kHalfPi);
    if (rising) {
        if (delta < eighth)
            return t + 2 * delta;
        if (delta < 3 * eighth)
            return t + delta + eighth;
        return t + kHalfPi;
    }
    if (delta < eighth)
        return t;
    if (delta < 3 * eighth)
        return t + delta - eighth;
    return t + 2 * delta - kHalfPi;
}

void addStraightLead(PathBuilder& lead, QPointF p1, QPointF tip, QPointF p2)
{
    lead.AddLines({p1, tip, p2});
}

// The base follows the snapped direction and not the true one, so the sides have to bend to reach
// the tip. If either side has no arc middle, the wedge falls back to straight lines over the same
// snapped base.
void addArcLead(PathBuilder& lead, QPointF c, float w, QPointF tip)
{
    QPointF p1, p2;
    LeadBasePoints(c, w, snappedDirection(LeadAngle(c, tip)) + kHalfPi, p1, p2);
    const bool vertical = std::fabs(p1.x() - p2.x()) < 0.0001;
    // A base line through the tip leaves no arc: the wedge stays straight.
    if (vertical && (std::fabs(p1.y() - tip.y()) < 0.001 || std::fabs(p2.y() - tip.y()) < 0.0001)) {
        addStraightLead(lead, p1, tip, p2);
        return;
    }
    QPointF c1, c2;
    if (!arcMiddle(p1, p2, p1, tip, c1) || !arcMiddle(p1, p2, p2, tip, c2)) {
        addStraightLead(lead, p1, tip, p2);
        return;
    }
    CFontBezier::AddCurveThrough(lead, {p1, c1, tip, c2, p2}, 15);
}

// Beads run from the tip toward the centre, with a radius that changes linearly from 3 at the tip
// to w at the centre.
void addBeadLead(PathBuilder& lead, QPointF c, float w, QPointF tip)
{
    const double d = std::hypot(c.x() - tip.x(), c.y() - tip.y());
    // Tips within a unit of the centre lie inside the body; the step below
    // would not advance there.
    if (d <= 1.0)
        return;
    const QPointF toCentre = (c - tip) / d;
    double s = kBeadStart;
    for (int bead = 0; s < d && bead < kMaxBeads; ++bead) {
        const QPointF centre = tip + toCentre * s;
        const double r = kBeadTipRadius + s * (w - kBeadTipRadius) / d;
        lead.AddEllipse(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
        // Leaves a gap of about one bead diameter. With d = 100 and w = 13, the bead at 0.1 has r
        // = 3.01, s1 is 9.13 and the next centre lies at about 13.08.
        const double s1 = s + 3 * r;
        s = s1 + (kBeadTipRadius + s1 * (w - kBeadTipRadius) / d) * d / (d - 1);
    }
}

} // namespace

CCartoonElement::CCartoonElement()
{
    makeText();
}

CCartoonElement::CCartoonElement(std::unique_ptr<CFontElement> outline, int leadKind, float x, float y, float width,
                                 float height)
    : m_outline(std::move(outline)), m_x(x), m_y(y), m_width(width), m_height(height), m_leadKind(leadKind)
{
    makeText();
}

CCartoonElement::~CCartoonElement() = default;

// Both constructors call this, so a new balloon has a text before a record is read or a clone is
// filled in.
void CCartoonElement::makeText()
{
    m_text = std::make_unique<CArtfont>();
    m_text->m_alignments.push_back(kCentredBothWays);
    // Laid out in the balloon's frame instead of sizing itself.
    m_text->m_fixedDesignSize = 0;
}

void CCartoonElement::WriteRecord(platform::ArchiveWriter& ar) const
{
    for (float v : {m_x, m_y, m_width, m_height})
        ar.WriteFloat(v);
    // An arc lead in version 6 is stored as 3 + 600 = 603. The kind must stay within 0 to 99, or
    // the reader splits the word wrongly.
    ar.WriteI32(m_leadKind + 100 * kRecordVersion);
    ar.WriteFloat(m_leadWidth);
    // The reader refuses an outline of no class: a balloon without one
    // stores the plain balloon body.
    std::unique_ptr<CFontElement> body;
    const CFontElement* outline = m_outline.get();
    if (!outline) {
        body = CreateShapeElement(shape_ids::kFirstBalloon, 15);
        outline = body.get();
    }
    // The type code has to precede the outline's own record, since the reader needs it to create
    // the class that then reads itself.
    ar.WriteI32(outline->m_typeCode);
    ar.WritePointArray(m_tips);
    outline->WriteRecord(ar);
    if (m_text) {
        m_text->WriteRecord(ar);
    } else {
        // The reader takes a text from each record of this version without asking, so a missing
        // one is written as an empty text to keep the data after it in step.
        CArtfont empty;
        empty.WriteRecord(ar);
    }
}

void CCartoonElement::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    m_x = ar.ReadFloat();
    m_y = ar.ReadFloat();
    m_width = ar.ReadFloat();
    m_height = ar.ReadFloat();
    const int32_t word = ar.ReadI32();
    // 603 splits into kind 3 and version 6. This version, not the schema argument, decides which
    // optional parts are read.
    m_leadKind = word % 100;
    const int32_t version = word / 100;
    m_leadWidth = ar.ReadFloat();
    if (version == kVersionWithSkippedWord)
        ar.ReadI32();
    const int32_t typeCode = ar.ReadI32();
    m_outline.reset();
    if (!validTypeCode(typeCode)) {
        // Without a known type the outline's record cannot be read past, so reading stops here.
        // The frame and lead data are already replaced by then, and the balloon has no outline.
        ar.Context().MarkFailed();
        return;
    }
    m_tips = ar.ReadPointArray();
    m_outline = CFontElement::CreateByTypeCode(typeCode);
    m_outline->ReadRecord(ar, schema);
    // For other versions nothing is read after the outline, and the balloon keeps the text it
    // already had.
    if (version == kRecordVersion) {
        if (!m_text)
            makeText();
        m_text->ReadRecord(ar, CArtfont::kSchema);
    }
}

void CCartoonElement::SetTip(int index, float x, float y)
{
    if (index < 0)
        throw std::invalid_argument("negative tip index");
    // Setting index 2 on an empty list leaves tips 0 and 1 at (0, 0), and these count as real tips
    // when the path is built.
    if (size_t(index) >= m_tips.size())
        m_tips.resize(size_t(index) + 1, QPointF(0, 0));
    m_tips[size_t(index)] = QPointF(x, y);
}

void CCartoonElement::RemoveTip(int index)
{
    if (index >= 0 && size_t(index) < m_tips.size())
        m_tips.erase(m_tips.begin() + index);
}

void CCartoonElement::ResetTips(float x, float y)
{
    m_tips.assign(1, QPointF(x, y));
}

std::unique_ptr<CCartoonElement> CloneBalloon(const CCartoonElement& b)
{
    auto copy = std::make_unique<CCartoonElement>(b.m_outline ? b.m_outline->Clone() : nullptr, b.m_leadKind, b.m_x,
                                                  b.m_y, b.m_width, b.m_height);
    if (b.m_text) {
        std::unique_ptr<CRendImage> text = b.m_text->Clone();
        // Clone returns the base type, so ownership moves only after the cast has succeeded.
        // Otherwise the clone is freed with the local pointer and the copy keeps the text from its
        // constructor.
        if (auto* art = dynamic_cast<CArtfont*>(text.get())) {
            text.release();
            copy->m_text.reset(art);
        }
    }
    // The constructor takes neither the lead width nor the tips, so they are copied by hand.
    copy->m_leadWidth = b.m_leadWidth;
    copy->m_tips = b.m_tips;
    return copy;
}

QRectF GetBalloonBounds(const CCartoonElement& b)
{
    QRectF frame = b.Frame();
    NormalizeRectF(frame);
    double left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    // The first bead sits almost on the tip with a radius of about 3, so it sticks out past the
    // tip by that much.
    const double m = b.m_leadKind == CCartoonElement::kLeadBeads ? 3 : 0;
    for (const QPointF& t : b.m_tips) {
        left = std::min(left, t.x() - m);
        top = std::min(top, t.y() - m);
        right = std::max(right, t.x() + m);
        bottom = std::max(bottom, t.y() + m);
    }
    return QRectF(left, top, right - left, bottom - top);
}

double LeadAngle(QPointF centre, QPointF tip)
{
    double a = GetVectorAngle(float(centre.x()), float(centre.y()), float(tip.x()), float(tip.y()));
    // A full turn folds to 0, which snappedDirection relies on when it picks a quadrant.
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// The points lie w to either side of the centre, so the base is 2 * w long. Callers add a quarter
// turn to the lead's angle to set the base across the lead.
void LeadBasePoints(QPointF c, float w, double alpha, QPointF& p1, QPointF& p2)
{
    const float cx = float(c.x()), cy = float(c.y());
    p1 = RotatePointAboutTruncated(cx, cy, cx - w, cy, alpha);
    p2 = RotatePointAboutTruncated(cx, cy, cx + w, cy, alpha);
}

float ClampedLeadWidth(float w, float width, float height)
{
    // For a 200 by 100 frame the unit is 10: a width of 5 becomes 20, 60 becomes 33 and 40 stays.
    // A new balloon's width of 0 gets its first real value this way.
    const float unit = std::min(std::fabs(width), std::fabs(height)) / 10;
    if (w < unit)
        w = 2 * unit;
    if (w > 5 * unit)
        w = 3.3f * unit;
    return w;
}

void BuildBalloonPath(QPainterPath& path, CCartoonElement& b, bool mergeFirstLead)
{
    if (!b.m_outline)
        return;
    // The corrected width is stored back, which is why the balloon is not const: HitTestBalloon
    // places the lead width handle by it.
    b.m_leadWidth = ClampedLeadWidth(b.m_leadWidth, b.m_width, b.m_height);
    const float w = b.m_leadWidth;
    const QPointF c = b.FrameCentre();
    PathBuilder lead, first;
    for (size_t k = 0; k < b.m_tips.size(); ++k) {
        const QPointF tip = b.m_tips[k];
        lead.StartFigure();
        QPointF p1, p2;
        LeadBasePoints(c, w, LeadAngle(c, tip) + kHalfPi, p1, p2);
        // Keeps a plain wedge of the first lead, whatever the lead kind, purely for the winding
        // test below; it is not added to the result.
        if (k == 0 && mergeFirstLead) {
            first.StartFigure();
            addStraightLead(first, p1, tip, p2);
        }
        switch (b.m_leadKind) {
        case CCartoonElement::kLeadStraight:
            addStraightLead(lead, p1, tip, p2);
            break;
        case CCartoonElement::kLeadArc:
            addArcLead(lead, c, w, tip);
            break;
        case CCartoonElement::kLeadBeads:
            addBeadLead(lead, c, w, tip);
            break;
        default:
            break;
        }
    }
    PathBuilder body;
    b.m_outline->AddToPath(body, b.Frame());
    QPainterPath o = body.Path();
    if (mergeFirstLead && !b.m_tips.empty()) {
        // The body's direction must agree with the merged lead's, or the
        // winding fill cuts the lead out of the body.
        QPainterPath x = o;
        x.addPath(first.Path());
        x.setFillRule(Qt::WindingFill);
        x = x.simplified();
        const QPointF t0 = b.m_tips.front();
        // q lies a tenth of the lead width from the centre on both axes, on the tip's side, where
        // body and wedge overlap. If they run in opposite directions their windings cancel there,
        // q counts as outside, and the body is reversed.
        const QPointF q(c.x() + (t0.x() - c.x() >= 0 ? 1 : -1) * w / 10,
                        c.y() + (t0.y() - c.y() >= 0 ? 1 : -1) * w / 10);
        if (!x.contains(q))
            o = o.toReversed();
    }
    path.addPath(o);
    path.addPath(lead.Path());
}

int HitTestBalloon(const CCartoonElement& b, std::array<QPointF, 3>& out, bool includeFirstTip, float px, float py)
{
    if (!b.m_outline)
        return kBalloonHitNone;
    // The order of the tests decides between overlapping parts: adjust handles come first, then
    // the lead width handle, tips, corners, sides and the body. Only an adjust handle writes to
    // out.
    std::vector<QPointF> handles, from, to;
    if (b.m_outline->GetAdjustHandles(handles, from, to, b.Frame())) {
        for (size_t i = 0; i < handles.size(); ++i) {
            if (inDiamond(handles[i], px, py)) {
                out = {handles[i], i < from.size() ? from[i] : handles[i], i < to.size() ? to[i] : handles[i]};
                return kHitAdjust + int(i);
            }
        }
    }
    const QPointF c = b.FrameCentre();
    if (!b.m_tips.empty()) {
        QPointF p1, p2;
        LeadBasePoints(c, b.m_leadWidth, LeadAngle(c, b.m_tips.front()) + kHalfPi, p1, p2);
        if (inDiamond(p2, px, py))
            return kHitLeadWidth;
    }
    for (size_t k = includeFirstTip ? 0 : 1; k < b.m_tips.size(); ++k)
        if (inDiamond(b.m_tips[k], px, py))
            return kHitTip + int(k);

    const auto nearCorner = [&](float cx, float cy) {
        return std::fabs(px - cx) < kCornerReach && std::fabs(py - cy) < kCornerReach;
    };
    // Corners are taken from the stored frame, so X0 means m_x even when a negative width puts it
    // on the right.
    if (nearCorner(b.m_x, b.m_y))
        return kHitCornerX0Y0;
    if (nearCorner(b.m_x, b.m_y + b.m_height))
        return kHitCornerX0Y1;
    if (nearCorner(b.m_x + b.m_width, b.m_y + b.m_height))
        return kHitCornerX1Y1;
    if (nearCorner(b.m_x + b.m_width, b.m_y))
        return kHitCornerX1Y0;

    QRectF n = b.Frame();
    NormalizeRectF(n);
    const float left = float(n.left()), right = float(n.right()), top = float(n.top()), bottom = float(n.bottom());
    const float midX = float(n.center().x()), midY = float(n.center().y());
    const float h = kSideSquare / 2;
    // The codes name the stored frame's sides, whatever its signs.
    if (inSquare(left - h, midY - h, px, py))
        return b.m_width > 0 ? kHitSideX0 : kHitSideX1;
    // With m_x = 100 and a width of -40 the frame spans 60 to 100, and its right edge, which is
    // m_x, answers kHitSideX0.
    if (inSquare(right - h, midY - h, px, py))
        return b.m_width > 0 ? kHitSideX1 : kHitSideX0;
    if (inSquare(midX - h, top - h, px, py))
        return b.m_height > 0 ? kHitSideY0 : kHitSideY1;
    if (inSquare(midX - h, bottom - h, px, py))
        return b.m_height > 0 ? kHitSideY1 : kHitSideY0;
    // Tests the frame's rectangle and not the outline, so a point beside a round body can still
    // hit. Near the edges, a strip of 4 units answers none unless a handle took the point earlier.
    if (n.adjusted(kCornerReach, kCornerReach, -kCornerReach, -kCornerReach).contains(QPointF(px, py)))
        return kHitBody;
    return kBalloonHitNone;
}
