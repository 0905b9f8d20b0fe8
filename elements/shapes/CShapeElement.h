#pragma once

#include "platform/Serializable.h"

#include <QRectF>

#include <memory>

class CRendImage;

// One member of a combined shape: a shape element or a combined shape in its
// own page geometry, and the slot where the bounds of its turned frame lie
// inside the combined shape (relative to its top-left corner, at its
// reference size).
class CShapeElement : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CShapeElement)
public:
    static constexpr int kSchema = 6;

    CShapeElement();
    // Keeps a clone of the other member's element.
    CShapeElement(const CShapeElement& other);
    CShapeElement& operator=(const CShapeElement&) = delete;
    ~CShapeElement() override;

    // Slot, kind, then the element's own record. A member without element
    // writes a new default shape.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // An element kind other than shape and combined shape sets the
    // load-failed flag and leaves the member without element.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    std::unique_ptr<CRendImage> m_element; // kind 11 or 16
    float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};
