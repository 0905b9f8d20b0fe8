#pragma once

#include "document/CRendImage.h"
#include "elements/shapes/CBlockRImage.h"

#include <vector>

// The picture group (kind 12): elements of any kind combined into one that
// moves, scales, turns and renders as a whole. The crop size holds the group
// size at which the member corners were last valid.
class CBlockImage : public CRendImage {
    VELMORA_DECLARE_SERIAL(CBlockImage)
public:
    static constexpr int kSchema = 8;

    CBlockImage();
    ~CBlockImage() override;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int flat) override;
    std::unique_ptr<CRendImage> Clone() const override;
    bool UsesPictureName(const std::string& name) const override;
    void CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const override;
    void RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames) override;
    void RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder) override;

    // The group's frame and render rectangles from the members' corners; the
    // corners become relative to them. The canvas calls it after adding the
    // members.
    void RecalcBounds();
    // Brings the members to the present group size (first step of a render
    // that draws anew).
    void ScaleMembers();
    // Whether an enabled member, or a member of a nested group, carries the
    // resource name in its auxiliary text.
    [[nodiscard]] bool ContainsName(const std::string& name) const;

    float m_renderOffsetX = 0, m_renderOffsetY = 0;
    std::vector<std::unique_ptr<CBlockRImage>> m_members;
    std::unique_ptr<CRendImage> m_overlay; // stored and cloned, drawn by nothing
};
