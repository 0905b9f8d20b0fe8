#pragma once

#include "geometry/CFontElement.h"

// A shape drawn freely on the canvas: nodes whose codes say whether the
// segment ending at them is straight (1) or a quadratic curve (4), drawn from
// the last node back to the first and optionally closed.
class CPolyShape : public CFontElement {
    VELMORA_DECLARE_SERIAL(CPolyShape)
public:
    enum ClosingMode { kOpen = 1, kClosed = 2 };
    enum Kind { kPolygon = 1, kCurvePolygon = 4 };
    enum NodeCode : uint32_t { kLine = 1, kCurve = 4 };

    CPolyShape();
    CPolyShape(const std::vector<QPointF>& nodes, const std::vector<uint32_t>& codes, int closingMode, int kind);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    // Moves one node to newPoint (frame units), turns all nodes by the matrix
    // (may be null) and makes the design box their bounds, united with extra
    // when it has a size; mirroring of the frame is kept. Returns the new
    // frame, or the frame unchanged when node is not one of the nodes.
    QRectF MoveNode(int node, const QTransform* matrix, const QRectF& frame, QPointF newPoint, QPointF handlePoint,
                    const QRectF& extra);
    // Bakes the frame mapping and the matrix into the nodes; the design box
    // becomes the frame. Returns the nodes' bounds.
    QRectF ApplyTransform(const QTransform* matrix, const QRectF& frame);

    // The code of node i; a node without one counts as a line.
    uint32_t CodeAt(size_t i) const { return i < m_codes.size() ? m_codes[i] : uint32_t(kLine); }

    int m_closingMode = kOpen;
    int m_kind = kPolygon;
    std::vector<QPointF> m_nodes;
    std::vector<uint32_t> m_codes;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    std::vector<QPointF> mappedNodes(const QRectF& frame) const;
    // Adds nodes already in target units.
    void addNodes(PathBuilder& path, const std::vector<QPointF>& points) const;
};
