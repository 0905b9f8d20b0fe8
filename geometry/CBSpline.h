#pragma once

#include "geometry/CFontElement.h"

// The free curve: an interpolating uniform cubic B-spline through all of its
// nodes, open or closed, edited node by node.
class CBSpline : public CFontElement {
    VELMORA_DECLARE_SERIAL(CBSpline)
public:
    enum ClosedFlag { kOpen = 1, kClosed = 2 };

    CBSpline();
    CBSpline(const std::vector<QPointF>& nodes, int closedFlag);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    QPointF PointAt(float distance, QPointF& normal) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void RecalcLengths() override;

    // Control points from the nodes.
    void BuildCurve();
    // Solves the tridiagonal system in place: the solution replaces rhs.
    static void SolveTridiagonal(int n, const std::vector<double>& sub, const std::vector<double>& diag,
                                 const std::vector<double>& sup, std::vector<QPointF>& rhs);

    // Bakes the mapping onto target and the matrix (may be null) into the
    // nodes; the design box becomes target. Returns the nodes' bounds.
    QRectF ApplyTransform(const QTransform* matrix, const QRectF& target);
    // Moves a node to newPoint (target units) and refits the design box to the
    // nodes' bounds, united with extra when it has a size. Returns the bounds,
    // or target when the node is not one of the curve's.
    QRectF MoveNode(int node, const QTransform* matrix, const QRectF& target, QPointF newPoint, const QRectF& extra);
    // Inserts newPoint (design units) after node.
    QRectF InsertNode(int node, const QTransform* matrix, QPointF newPoint, const QRectF& target, const QRectF& extra);
    // Removes a node; a curve keeps at least four.
    QRectF DeleteNode(int node, const QRectF& target, const QRectF& extra);

    int m_closed = kOpen;
    std::vector<QPointF> m_controlPoints;
    std::vector<QPointF> m_nodes;
    std::vector<QPointF> m_flattened; // not stored

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    std::vector<QPointF> mappedNodes(const QRectF& target) const;
    // Takes points in target units as the new nodes and refits the box.
    QRectF refit(std::vector<QPointF> points, const QTransform* matrix, const QRectF& target, const QRectF& extra);
};
