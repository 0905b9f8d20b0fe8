#pragma once

#include "platform/Serializable.h"

#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCanvasUndo;
struct tagALBUMTYPE;

// One page slot's undo ring: undo depth + 1 page records, the last one the
// slot's current page; entries may be empty.
using PageRing = std::vector<std::unique_ptr<CCanvasUndo>>;

// The album a document holds: the album type's parameters and the page
// table, one slot per spread (or per page for single-page albums).
class CAlbumData : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CAlbumData)

public:
    CAlbumData();
    ~CAlbumData() override;
    CAlbumData(const CAlbumData&) = delete;
    CAlbumData& operator=(const CAlbumData&) = delete;

    // The album data record. Errors are shown and recorded in the
    // environment's load-failed flag; nothing is thrown.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    void FreePages();
    void ResetPages();
    int GetSlotCount() const;
    int GetLastSlot() const;
    // Installs ring as the slot's ring (an index past the last slot is ignored).
    void SetPageSlot(int index, std::unique_ptr<PageRing> ring);
    int SetPageCount(int count);
    // Slot -1 is the environment's current page slot.
    QSizeF GetSpreadSize(int slot) const;

    // The slot's current page: the last ring entry, or null.
    CCanvasUndo* GetCurrentPage(int slot) const;
    // A ring of undo depth + 1 empty entries.
    static std::unique_ptr<PageRing> MakeRing();

    void ListAllUsedFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const;
    void RenameAllUsedFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames);
    // The same for the pages of slots first to end (not included).
    void RenameUsedFilesInSlots(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames,
                                size_t first, size_t end);
    // What every page of the slot's ring names (its undo entries too, as
    // the renames reach them), in page order, with repeats.
    std::vector<std::string> SlotUsedFiles(size_t slot) const;

    tagALBUMTYPE ToAlbumType() const;
    void FromAlbumType(const tagALBUMTYPE& type);

    // Set when an old-form album was read whose later pages were damaged: the
    // pages read before the damage were kept.
    [[nodiscard]] bool WasReadDamaged() const { return m_readDamaged; }

    int32_t m_binding = 1;
    std::string m_typeName; // GBK
    float m_pageWidth = 210.0f;
    float m_pageHeight = 290.0f;
    int32_t m_reservedWidth = 50;
    int32_t m_reservedHeight = 20;
    int32_t m_softCoverAllowance = 3;
    int32_t m_hardCoverWidening = 16;
    int32_t m_spineWidth = 10;
    float m_basePrice = 168.0f;
    int32_t m_pageCount = 20;
    int32_t m_basePageCount = 20;
    float m_resolutionX = 300.0f;
    float m_resolutionY = 300.0f;
    std::string m_albumName; // GBK
    int32_t m_extraValue = 1;
    std::vector<QImage> m_pageCache; // last rendered picture of each slot, null when none
    std::vector<std::unique_ptr<PageRing>> m_pageSlots;
    std::vector<uint32_t> m_ringPositions;
    std::string m_extraText1;
    std::string m_extraText2;
    int32_t m_separatePages = 0;
    int32_t m_singlePage = 0;

    // Largest page count a stored album may announce; the slot table is
    // allocated from it.
    static constexpr int kMaxPageCount = 10000;

private:
    int slotCountFor(int pageCount) const;
    void writeRecord(platform::ArchiveWriter& ar) const;
    void readRecord(platform::ArchiveReader& ar);
    void readPages(platform::ArchiveReader& ar, bool oldForm);

    bool m_readDamaged = false;
};
