#pragma once

#include "document/CFontstyle.h"
#include "document/CRendImage.h"

#include <cstdint>
#include <string>

// The legacy simple text element (kind 7): one text in one font and colour.
// Old albums hold it; page readers replace it by an art font at once, so it
// only reads (and writes) its record.
class CTextImage : public CRendImage {
    VELMORA_DECLARE_SERIAL(CTextImage)
public:
    static constexpr int kSchema = 7;

    CTextImage();
    ~CTextImage() override;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // The alignment field is read only when the data being read is newer
    // than "1.1" (the archive's data version). Errors reach the caller.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    // Whether records of this data version carry the alignment field.
    [[nodiscard]] static bool HasAlignmentField(const std::string& dataVersion);

    std::string m_text;         // GBK, lines separated by CR LF
    CFontstyle::LogFont m_font; // height, weight, italic, underline, strike-out and face are stored
    COLORREF m_color = 0;
    int32_t m_direction = 1;
    int32_t m_alignment = 0;
    float m_spare = 0;
};
