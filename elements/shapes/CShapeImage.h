#pragma once

#include "document/CRendImage.h"

#include <functional>

class PathBuilder;

// The vector shape element (kind 11): a line, curve or closed shape drawn
// from the element's outline and painted with style run 0 (fill, line,
// shadow, transparency).
class CShapeImage : public CRendImage {
    VELMORA_DECLARE_SERIAL(CShapeImage)
public:
    static constexpr int kSchema = 8;

    CShapeImage();
    // A shape of that id: ids above the arch curve get their preset outline;
    // the straight line and the arch curve are open and get theirs from the
    // canvas.
    explicit CShapeImage(int shapeId);
    ~CShapeImage() override;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int flat) override;
    std::unique_ptr<CRendImage> Clone() const override;
    void CopyStyleToCurrent() override;
    void ApplyCurrentStyle(int reshape) override;

    // The outline mapped onto target, its figure closed when asked; the
    // target rectangle itself when there is no outline.
    QPainterPath ShapePath(const QRectF& target, bool close) const;

    int32_t m_filled = 1;
    int32_t m_selectedNode = -1; // not stored

protected:
    int HighlightedHandle() const override;
    // The style run of a new shape: line width 2 for a combined shape, 5 for
    // a shape element.
    void addDefaultStyleRun(float lineWidth);
    // The cached picture at zoom for a path p drawn into the render
    // rectangle; shapeAt gives the shape outline at (0, 0) of its own size,
    // for the shadow's coverage. Paints fill, line, shadow.
    void paintShape(float zoom, const QPainterPath& p, bool filled, bool castsShadow,
                    const std::function<QPainterPath(const QRectF&)>& shapeAt, float ox, float oy);
    // Render rectangle and origin offsets from the frame and the bounds.
    void placeRenderRect(float sx, float sy, float& ox, float& oy);
};
