#pragma once

#include "elements/shapes/CShapeElement.h"
#include "elements/shapes/CShapeImage.h"

#include <vector>

// The combined shape (kind 16): shape elements and combined shapes merged
// into one outline, filled and stroked with style run 0. Overlaps combine by
// the fill mode. The crop size holds the reference size of the slots.
class CShapeBlock : public CShapeImage {
    VELMORA_DECLARE_SERIAL(CShapeBlock)
public:
    static constexpr int kSchema = 8;
    enum FillMode { kAlternate = 0, kWinding = 1, kOuterOutline = 2 };

    CShapeBlock();
    ~CShapeBlock() override;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int flat) override;
    std::unique_ptr<CRendImage> Clone() const override;
    void ApplyCurrentStyle(int reshape) override;

    // The whole combined outline fitted into the rectangle, appended to path.
    void BuildPath(QPainterPath& path, float x, float y, float width, float height) const;
    // Brings the slots to the present frame size (the first step of a render).
    void ScaleMembers();
    // The slots and the frame from the members' turned frames; the canvas
    // calls it after adding the members.
    void RecalcBounds();

    std::vector<std::unique_ptr<CShapeElement>> m_members;
    int32_t m_fillMode = kAlternate;
};

// Appends one member's outline, its turned shape's bounds laid onto the slot
// (scaled and moved by ox, oy).
void BuildShapeElementPath(const CShapeElement& member, QPainterPath& path, float ox, float oy, float scale);
