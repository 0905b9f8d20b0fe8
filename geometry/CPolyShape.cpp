/*
 * Draws, edits and transforms a free outline held as nodes with a parallel list of segment codes.
 * Drawing and previews first map the nodes to target units and then share addNodes, which walks
 * them from last to first. ApplyAdjust writes one node back in design units and leaves the box
 * alone, whereas MoveNode and ApplyTransform replace nodes and design box together. The code list
 * may be shorter than the node list, so codes are looked up through CodeAt.
 */
#include "geometry/CPolyShape.h"

#include "geometry/CFontBezier.h"
#include "platform/Archive.h"

#include <QPolygonF>

VELMORA_IMPLEMENT_SERIAL(CPolyShape, CFontElement::kSchema, true)

CPolyShape::CPolyShape() : CFontElement(kPolyShape)
{
    m_jointAdjust = 0;
}

CPolyShape::CPolyShape(const std::vector<QPointF>& nodes, const std::vector<uint32_t>& codes, int closingMode, int kind)
    : CFontElement(kPolyShape), m_closingMode(closingMode), m_kind(kind), m_nodes(nodes), m_codes(codes)
{
    m_jointAdjust = 0;
}

void CPolyShape::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteI32(m_closingMode);
    ar.WriteI32(m_kind);
    ar.WriteI32(int32_t(m_codes.size()));
    for (uint32_t c : m_codes)
        ar.WriteU32(c);
    ar.WritePointArray(m_nodes);
}

void CPolyShape::ReadOwnRecord(platform::ArchiveReader& ar)
{
    // The loop below appends, so codes from an earlier state would otherwise stay in front of the
    // ones read.
    m_codes.clear();
    m_closingMode = ar.ReadI32();
    m_kind = ar.ReadI32();
    const int32_t count = ReadBoundedCount(ar, 4);
    m_codes.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        m_codes.push_back(ar.ReadU32());
    m_nodes = ar.ReadPointArray();
}

std::unique_ptr<CFontElement> CPolyShape::Clone() const
{
    // The clone gets exactly one code per node: gaps are filled with kLine and surplus codes are
    // dropped.
    std::vector<uint32_t> codes(m_nodes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = CodeAt(i);
    auto copy = std::make_unique<CPolyShape>(m_nodes, codes, m_closingMode, m_kind);
    CopyBaseTo(*copy);
    copy->m_side = m_side;
    return copy;
}

std::vector<QPointF> CPolyShape::mappedNodes(const QRectF& frame) const
{
    std::vector<QPointF> out;
    out.reserve(m_nodes.size() + 1);
    for (const QPointF& p : m_nodes)
        out.push_back(MapPoint(p, frame));
    return out;
}

void CPolyShape::addNodes(PathBuilder& path, const std::vector<QPointF>& points) const
{
    const size_t n = points.size();
    if (n <= 1)
        return;
    if (m_ownerKind == 10)
        path.StartFigure();
    std::vector<QPointF> l = points;
    std::vector<uint32_t> k(n);
    for (size_t j = 0; j < n; ++j)
        k[j] = CodeAt(j);
    // Closing appends the first node again, and its code decides how the gap is drawn. Two nodes
    // are left open, as closing them would only retrace their line.
    if (m_closingMode == kClosed && n > 2) {
        // A node without a code counts as a line here too, so a short code
        // list cannot stop the drawing.
        l.push_back(l.front());
        k.push_back(CodeAt(n - 1) == kLine && m_kind == kCurvePolygon ? kCurve : kLine);
    }
    // The code at i describes the segment from i down to lower nodes. For a closed polygon A, B, C
    // the list is A, B, C, A and the lines are A-C, C-B and B-A. A curve uses three nodes and
    // moves on by two, so its middle node's code is not consulted.
    int i = int(l.size()) - 1;
    while (i >= 0) {
        if (k[i] == kLine && i >= 1) {
            path.AddLine(l[i], l[i - 1]);
            i -= 1;
        } else if (k[i] == kCurve && i >= 2) {
            CFontBezier::AddCurveThrough(path, {l[i], l[i - 1], l[i - 2]}, 11);
            i -= 2;
        } else {
            // Reached at node 0, for an unknown code, or for a curve with too few nodes left;
            // nothing is drawn, but the step down keeps the loop ending.
            i -= 1;
        }
    }
}

void CPolyShape::AddToPath(PathBuilder& path, const QRectF& target)
{
    addNodes(path, mappedNodes(target));
}

int CPolyShape::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                 std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (m_nodes.empty() || !m_handleEnabled)
        return 0;
    const QPointF from = MapPoint(m_dragFrom, target), to = MapPoint(m_dragTo, target);
    // Handles are pushed in node order and share one drag range.
    for (const QPointF& p : m_nodes)
        PushHandle(handles, rangeFrom, rangeTo, MapPoint(p, target), from, to);
    return 1;
}

void CPolyShape::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int node)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return;
    std::vector<QPointF> points = mappedNodes(target);
    points[node] = mouse;
    // Drawn exactly as a temporary outline of these points with an empty
    // design box would draw itself.
    addNodes(path, points);
}

void CPolyShape::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int node)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return;
    // The design box is not refitted here, so the node may end up outside it.
    m_nodes[node] = UnmapPoint(mouse, target);
}

QRectF CPolyShape::MoveNode(int node, const QTransform* matrix, const QRectF& frame, QPointF newPoint, QPointF,
                            const QRectF& extra)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return frame;
    // The signs are taken from the frame now because the bounds computed below have no negative
    // sizes.
    const double sx = SignOf(frame.width()), sy = SignOf(frame.height());
    std::vector<QPointF> points = mappedNodes(frame);
    // Replaced before the matrix is applied, so newPoint is turned along with the other nodes.
    points[node] = newPoint;
    if (matrix) {
        for (QPointF& p : points)
            p = matrix->map(p);
    }
    QRectF b = QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect();
    if (extra.width() > 1.1920929e-7 || extra.height() > 1.1920929e-7)
        b = b.united(extra);
    double x = b.x(), y = b.y();
    // A mirrored box starts at its right edge: bounds with x 10 and width 40 become x 50 and width
    // -40.
    if (sx < 0)
        x += b.width();
    if (sy < 0)
        y += b.height();
    m_designBox = QRectF(x, y, sx * b.width(), sy * b.height());
    m_nodes = std::move(points);
    return m_designBox;
}

QRectF CPolyShape::ApplyTransform(const QTransform* matrix, const QRectF& frame)
{
    std::vector<QPointF> points = mappedNodes(frame);
    if (matrix) {
        for (QPointF& p : points)
            p = matrix->map(p);
    }
    // The nodes were mapped with the old design box above; replacing it earlier would change that
    // mapping.
    m_designBox = frame;
    m_nodes = std::move(points);
    return QPolygonF(QList<QPointF>(m_nodes.begin(), m_nodes.end())).boundingRect();
}
