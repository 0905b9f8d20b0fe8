#pragma once

#include "platform/Serializable.h"

#include <cstdint>
#include <string>

// Where a picture of the album lives.
enum ImageSourceKind : int32_t {
    kImageFromFile = 1,
    kImageFromStorage = 2,
    kImageFromResource = 3,
    kImageBuiltInTexture = 4,
};

// A reference to one picture that an element, a template slot or a style
// uses (mask, frame, texture, background).
class CResImage : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CResImage)
public:
    CResImage() = default;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    // The same, with errors passed on to a caller that handles a damaged
    // file itself (no message, no load-failed flag).
    void ReadRecordChecked(platform::ArchiveReader& ar, int schema);

    bool operator==(const CResImage& other) const
    {
        return m_name == other.m_name && m_number == other.m_number && m_sourceKind == other.m_sourceKind
            && m_mode == other.m_mode;
    }

    std::string m_name;    // GBK: path, stream name or texture stream name
    int32_t m_number = 3;  // texture number, or the library category
    int32_t m_sourceKind = kImageFromFile;
    int32_t m_mode = 1;    // 1: library picture relative to the program folder
};

void CopyResImage(const CResImage& from, CResImage& to);
