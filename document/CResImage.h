#pragma once

#include "imaging/ImageSourceKind.h"
#include "platform/Archive.h"
#include "platform/Serializable.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct tagRESPARAM;

// A reference to one picture that an element, a template slot or a style
// uses: a mask, a frame, a texture, a background.
class CResImage : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CResImage)
public:
    // Mode 1 marks a library picture: named relative to the program folder
    // and never embedded into the album.
    static constexpr int32_t kLibraryMode = 1;

    std::string m_name;          // GBK: file path, stream name or texture stream name
    int32_t m_number = 3;        // texture number, or the library category
    int32_t m_sourceKind = kImageFromFile;
    int32_t m_mode = kLibraryMode; // for bitmap resources: the resource id in the low 16 bits

    bool operator==(const CResImage& other) const
    {
        return m_name == other.m_name && m_number == other.m_number && m_sourceKind == other.m_sourceKind
            && m_mode == other.m_mode;
    }

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    // The same, with errors passed on to a caller that handles a damaged
    // file itself (no message, no load-failed flag).
    void ReadRecordChecked(platform::ArchiveReader& ar, int schema);

    // Back to the empty reference.
    void Clear();
    [[nodiscard]] bool IsLibraryPicture() const { return m_mode == kLibraryMode; }

    // Appends the name (and its kind) when the album has to embed it.
    void CollectImageFile(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const;
    // Takes the stream name under which the picture was embedded.
    void RenameImageFile(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames);
    // Makes a library picture's name relative to the program folder and lists
    // it as missing (once) when it is not installed.
    void RelocateLibraryImage(std::vector<tagRESPARAM>& missing, const QString& programFolder);
};

void CopyResImage(const CResImage& from, CResImage& to);
