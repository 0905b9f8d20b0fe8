/*
 * Provides what the outline shapes share: the stored record, the mapping between design box and
 * target, the drag handle fields and the search along measured lengths. WriteRecord and ReadRecord
 * handle the common fields, then pass to WriteOwnRecord and ReadOwnRecord for a shape's own data.
 * The shape operations here do nothing or return empty results until a subclass overrides them.
 * GetPathLength calls RecalcLengths on demand, and m_lengths then feeds FindLengthStep and
 * WalkToDistance.
 */
#include "geometry/CFontElement.h"

#include "geometry/GeometryHelpers.h"
#include "platform/Archive.h"

#include <QPen>

#include <cmath>

using platform::ArchiveError;
using platform::ArchiveReader;
using platform::ArchiveWriter;

VELMORA_IMPLEMENT_SERIAL(CFontElement, CFontElement::kSchema, true)

namespace {
constexpr double kMinBoxSize = 1.1920929e-7;
}

CFontElement::CFontElement() = default;

CFontElement::CFontElement(int typeCode) : m_typeCode(typeCode) {}

CFontElement::~CFontElement() = default;

// ------------------------------------------------------------------ record

void CFontElement::WriteRecord(ArchiveWriter& ar) const
{
    // The order and types here must match readBase, which has no field tags to go by. Coordinates
    // are narrowed to float, so finer digits are lost on saving.
    ar.WriteFloat(float(m_designBox.x()));
    ar.WriteFloat(float(m_designBox.y()));
    ar.WriteFloat(float(m_designBox.width()));
    ar.WriteFloat(float(m_designBox.height()));
    ar.WriteI32(m_anchor);
    ar.WriteI32(m_typeCode);
    ar.WriteI32(m_side);
    ar.WriteFloat(float(m_dragFrom.x()));
    ar.WriteFloat(float(m_dragFrom.y()));
    ar.WriteFloat(float(m_dragTo.x()));
    ar.WriteFloat(float(m_dragTo.y()));
    ar.WriteFloat(float(m_handleOffset.x()));
    ar.WriteFloat(float(m_handleOffset.y()));
    ar.WriteI32(m_jointAdjust);
    ar.WriteI32(m_ownerKind);
    ar.WriteI32(m_handleEnabled);
    WriteOwnRecord(ar);
}

void CFontElement::ReadRecord(ArchiveReader& ar, int schema)
{
    // The base and the class's own part are guarded apart, as the old
    // reader did: a damaged base still lets the rest be read.
    try {
        readBase(ar, schema);
    } catch (const ArchiveError& e) {
        ReportReadError(ar, e);
    }
    try {
        ReadOwnRecord(ar);
    } catch (const ArchiveError& e) {
        ReportReadError(ar, e);
    }
}

void CFontElement::readBase(ArchiveReader& ar, int schema)
{
    // Set before the schema check can throw, because ReadOwnRecord still runs after a failed base
    // and may test it, as CFontArc does.
    m_loadedSchema = schema;
    m_lengthsValid = 0;
    if (schema < 1 || schema > kSchema)
        throw ArchiveError(platform::ArchiveCause::BadSchema, "outline schema out of range");

    // Each value goes into a local first: C++ does not fix the order in which function arguments
    // are evaluated, so reads placed inside the QRectF call could swap fields.
    const float x = ar.ReadFloat();
    const float y = ar.ReadFloat();
    const float w = ar.ReadFloat();
    const float h = ar.ReadFloat();
    m_designBox = QRectF(x, y, w, h);
    m_anchor = ar.ReadI32();
    // Replaces the code set by the constructor, so an object can carry a type code other than its
    // class's default.
    m_typeCode = ar.ReadI32();
    m_side = ar.ReadI32();
    const float fx = ar.ReadFloat();
    const float fy = ar.ReadFloat();
    m_dragFrom = QPointF(fx, fy);
    const float tx = ar.ReadFloat();
    const float ty = ar.ReadFloat();
    m_dragTo = QPointF(tx, ty);
    // Later fields exist only from a certain schema on, and absent ones keep their present value.
    // The tests follow the order in the record, not the schema numbers: a schema 3 record skips
    // the offset but has the joint flag and owner kind.
    if (schema >= 4) {
        const float ox = ar.ReadFloat();
        const float oy = ar.ReadFloat();
        m_handleOffset = QPointF(ox, oy);
    }
    if (schema >= 2)
        m_jointAdjust = ar.ReadI32();
    if (schema >= 3)
        m_ownerKind = ar.ReadI32();
    if (schema >= 5)
        m_handleEnabled = ar.ReadI32();
}

void CFontElement::WriteOwnRecord(ArchiveWriter&) const {}

void CFontElement::ReadOwnRecord(ArchiveReader&) {}

void CFontElement::ReportReadError(ArchiveReader& ar, const ArchiveError& error)
{
    ar.Context().MarkFailed(error, "文件格式错误!");
}

// ------------------------------------------------------------------ base operations

int CFontElement::GetAdjustHandles(std::vector<QPointF>&, std::vector<QPointF>&, std::vector<QPointF>&,
                                   const QRectF&) const
{
    return 0;
}

std::unique_ptr<CFontElement> CFontElement::Clone() const
{
    // A subclass must override this to be copied; callers get null from the base.
    return nullptr;
}

void CFontElement::AddToPath(PathBuilder&, const QRectF&) {}

void CFontElement::DrawGuides(QPainter&, const QRectF&, int) {}

QPointF CFontElement::PointAt(float, QPointF&)
{
    return QPointF(0, 0);
}

void CFontElement::AddAdjustedPath(PathBuilder&, const QRectF&, QPointF, QPointF, int) {}

void CFontElement::ApplyAdjust(const QRectF&, QPointF, QPointF, int) {}

void CFontElement::RecalcLengths() {}

// ------------------------------------------------------------------ mapping and lengths

float CFontElement::GetPathLength()
{
    // An override of RecalcLengths has to set m_lengthsValid itself, otherwise the lengths are
    // worked out on every call.
    if (!m_lengthsValid)
        RecalcLengths();
    float total = 0;
    for (float l : m_lengths)
        total += l;
    return total;
}

QPointF CFontElement::MapBetween(QPointF p, const QRectF& from, const QRectF& to)
{
    // The normalised copy serves only the size test. The scale below uses the signed sizes, so a
    // target of negative width or height mirrors the shape.
    QRectF n = from;
    NormalizeRectF(n);
    if (n.width() <= kMinBoxSize || n.height() <= kMinBoxSize)
        return p;
    // From x 0, width 100 to x 10, width 200, the value 25 becomes 25 * 2 + 10 = 60.
    return QPointF((p.x() - from.x()) * (to.width() / from.width()) + to.x(),
                   (p.y() - from.y()) * (to.height() / from.height()) + to.y());
}

QPointF CFontElement::MapPoint(QPointF p, const QRectF& target) const
{
    return MapBetween(p, m_designBox, target);
}

QPointF CFontElement::UnmapPoint(QPointF p, const QRectF& target) const
{
    // The boxes swap roles, so here a target of almost no size returns the point unchanged.
    return MapBetween(p, target, m_designBox);
}

QTransform CFontElement::CreateMapMatrix(const QRectF& target) const
{
    // A design box of no size is the identity, as in MapPoint; the old matrix
    // would have been infinite.
    QRectF n = m_designBox;
    NormalizeRectF(n);
    if (n.width() <= kMinBoxSize || n.height() <= kMinBoxSize)
        return QTransform();
    const double sx = target.width() / m_designBox.width();
    const double sy = target.height() / m_designBox.height();
    // The shift takes the scaled box origin away: with design x 10, width 100 and target x 50,
    // width 200, the scale is 2 and the shift 30, so 10 lands on 50.
    return QTransform(sx, 0, 0, sy, target.x() - m_designBox.x() * sx, target.y() - m_designBox.y() * sy);
}

void CFontElement::CopyBaseTo(CFontElement& copy) const
{
    // Type code, side and cached lengths are not copied. A Clone must supply the first two through
    // its constructor or by assignment where they matter.
    copy.m_designBox = m_designBox;
    copy.m_anchor = m_anchor;
    copy.m_dragFrom = m_dragFrom;
    copy.m_dragTo = m_dragTo;
    copy.m_handleOffset = m_handleOffset;
    copy.m_jointAdjust = m_jointAdjust;
    copy.m_ownerKind = m_ownerKind;
    copy.m_handleEnabled = m_handleEnabled;
}

void CFontElement::CopyPreviewFieldsTo(CFontElement& preview) const
{
    // A preview is only drawn and then dropped, so the handle offset and the joint and enabled
    // flags are left out.
    preview.m_designBox = m_designBox;
    preview.m_anchor = m_anchor;
    preview.m_dragFrom = m_dragFrom;
    preview.m_dragTo = m_dragTo;
    preview.m_ownerKind = m_ownerKind;
}

int CFontElement::PushHandle(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                             std::vector<QPointF>& rangeTo, QPointF handle, QPointF from, QPointF to)
{
    handles.push_back(handle);
    rangeFrom.push_back(from);
    rangeTo.push_back(to);
    return 1;
}

int CFontElement::PushTopEdgeHandle(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                    std::vector<QPointF>& rangeTo, const QRectF& target, double offset,
                                    double rangeEnd) const
{
    // The offset is in design units, but rangeEnd is a fraction of the box width. Only the handle
    // is moved off the edge, by a fixed distance in target units; the range stays on it.
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width();
    return PushHandle(handles, rangeFrom, rangeTo,
                      MapPoint({X + offset, Y}, target) + QPointF(0, target.height() < 0 ? 8 : -14),
                      MapPoint({X, Y}, target), MapPoint({X + W * rangeEnd, Y}, target));
}

double CFontElement::DesignLength(double d, double limit, double targetSpan, double designSpan)
{
    if (d > limit)
        d = limit;
    // Written as a negated test so that NaN becomes 0 too. It follows the upper limit, so a
    // negative limit also gives 0.
    if (!(d > 0))
        d = 0;
    const double span = std::abs(targetSpan);
    // A distance of 30 over a target span of -200 and a design span of 100 gives 15. A span near
    // zero gives 0 instead of a huge value.
    return span < 1e-6 ? 0 : designSpan * d / span;
}

double CFontElement::WrapAngle(double a)
{
    // Corrects by one turn at most, so the input must lie within a turn of the range. 7 becomes
    // about 0.717, and exactly 2π stays.
    if (a < 0)
        a += kTwoPi;
    if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

int CFontElement::FindLengthStep(float d, float threshold, float skipBelow, float& sum) const
{
    sum = 0;
    const int n = int(m_lengths.size());
    if (n == 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        // Steps below skipBelow are neither counted nor returned by the loop. With lengths 5, 5,
        // 5, distance 7 and a threshold of 0, the sums are 5 and 10, so the result is index 1 with
        // sum 10.
        if (m_lengths[i] < skipBelow)
            continue;
        sum += m_lengths[i];
        if (sum - d > threshold)
            return i;
    }
    // The distance lies at or past the end, within the threshold: the last step is used, or index
    // 0 if the last one is too short to count.
    if (m_lengths[n - 1] < skipBelow)
        return 0;
    return n - 1;
}

bool CFontElement::WalkToDistance(const std::vector<QPointF>& points, float distance, QPointF& point, QLineF& step,
                                  float skipBelow) const
{
    float sum = 0;
    const int a = FindLengthStep(distance, kWalkTolerance, skipBelow, sum);
    // Step a needs both points a and a + 1, so the points must be one more than the lengths. Empty
    // lengths give -1 and fail here.
    if (a < 0 || size_t(a) + 1 >= points.size() || size_t(a) >= m_lengths.size())
        return false;
    step = QLineF(points[a], points[a + 1]);
    const float len = m_lengths[a];
    // The sum includes the found step: for length 5, sum 10 and distance 7 the fraction is (5 - 3)
    // / 5 = 0.4. Past the end it exceeds 1, and the point continues straight along the last step.
    const float f = len > 0 ? (len - (sum - distance)) / len : 0.0f;
    point = step.p1() + f * (step.p2() - step.p1());
    return true;
}

int32_t CFontElement::ReadBoundedCount(ArchiveReader& ar, int entrySize)
{
    const int32_t count = ar.ReadI32();
    if (count < 0)
        throw ArchiveError(platform::ArchiveCause::BadFormat, "negative count");
    // The product is formed in 64 bits, as a large count times the entry size can overflow 32.
    // Checking here comes before a caller can allocate for the count.
    ar.Require(int64_t(count) * entrySize);
    return count;
}

QPen CFontElement::GuidePen(int red, int green, int blue, bool dashDot)
{
    QPen pen(QColor(red, green, blue, 255));
    pen.setWidthF(1);
    pen.setStyle(dashDot ? Qt::DashDotLine : Qt::SolidLine);
    return pen;
}
