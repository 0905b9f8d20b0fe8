#pragma once

#include "platform/Serializable.h"

#include <QPointF>

#include <array>
#include <memory>

class CRendImage;

// One member of a picture group: the member element (in group coordinates)
// and the corners of its turned frame and render rectangles. The one record
// that stores an element with its kind and recreates it from that kind.
class CBlockRImage : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CBlockRImage)
public:
    static constexpr int kSchema = 6;

    CBlockRImage();
    // Keeps a clone of the element, linked to no template slot.
    explicit CBlockRImage(const CRendImage& element);
    CBlockRImage(const CBlockRImage& other);
    CBlockRImage& operator=(const CBlockRImage&) = delete;
    ~CBlockRImage() override;

    // The 16 corner values, the element kind, the element's own record; a
    // member without element writes a new photo element.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // A kind without an element class sets the load-failed flag and leaves
    // the member without element; nothing more is read.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    // Both corner sets from the element's frame and render rectangles turned
    // by its rotation about the frame centre.
    void UpdateCorners();
    // The element's frame from the element corners (the angle is kept).
    void ApplyCornersToElement();

    int32_t m_dirty = 0;
    std::unique_ptr<CRendImage> m_element;
    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    std::array<QPointF, 4> m_elementCorners{};
    std::array<QPointF, 4> m_renderCorners{};
};
