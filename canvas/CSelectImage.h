#pragma once

#include "document/CRendImage.h"
#include "geometry/GeometryHelpers.h"
#include "platform/Serializable.h"

#include <memory>
#include <string>
#include <vector>

// Copied page elements on their way through the clipboard: the copy stamp,
// the page rectangle they were copied on (canvas pixels) and clones of the
// elements in the order of the multiple selection.
class CSelectImage : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CSelectImage)
public:
    static constexpr int kSchema = 1;

    // The page rectangle as 16 raw bytes, the stamp, the program version,
    // then the elements as stored objects.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // Damaged input throws; the version read becomes the archive's data
    // version, which the element records consult.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    std::string m_name; // the copy stamp, "%y%m%d%H%M%S"
    IntRect m_pageRect;
    std::vector<std::unique_ptr<CRendImage>> m_elements;
};
