/*
 * Holds an album's geometry and pages, and reads and writes them as one archive record. Pages live
 * in slots; a slot may own a ring of page states whose back entry is the current page, and
 * m_ringPositions and m_pageCache keep the length of the slot table. The slot count follows from
 * the page count and m_singlePage, so readRecord sets those two, calls ResetPages and only then
 * lets readPages fill the slots. The inner record functions throw ArchiveError, which WriteRecord
 * and ReadRecord turn into a failure marked on the archive's context.
 */
#include "document/CAlbumData.h"

#include "document/AlbumReadContext.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/tagALBUMTYPE.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

VELMORA_IMPLEMENT_SERIAL(CAlbumData, 2, true)

namespace {

const char kCurrentFormTag[] = "CfVersion1";

// "CfVersion1,1.5.7" gives "1.5.7". A header without a comma gives an empty text, which sorts
// before every version, so old headers pass the too-new test in readRecord.
std::string VersionAfterComma(const std::string& header)
{
    const size_t comma = header.find(',');
    return comma == std::string::npos ? std::string() : header.substr(comma + 1);
}

// The version of an old header ("Version 2.1" gives "2.1").
std::string OldFormVersion(std::string header)
{
    // A header of just "Version" gives an empty version, which readRecord then treats as older
    // than all the versions it tests for.
    if (header.find("Version") != std::string::npos)
        header = header.size() > 7 ? header.substr(7) : std::string();
    const size_t first = header.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : header.substr(first);
}

size_t RingSize()
{
    // The undo depth is a setting of 1 to 50; a ring always holds the page.
    return static_cast<size_t>(std::clamp(Env().m_undoDepth, 1, 50)) + 1;
}

} // namespace

CAlbumData::CAlbumData() : m_typeName(platform::Gbk("12寸竖装相册")), m_albumName(platform::Gbk("我的画册"))
{
    ResetPages();
}

CAlbumData::~CAlbumData()
{
    FreePages();
}

// 20 pages take 12 slots, numbered 0 to 11, or 20 slots in single-page mode. An odd count rounds
// down, so 21 pages take 12 slots as well. GetLastSlot must stay one less than this.
int CAlbumData::slotCountFor(int pageCount) const
{
    return m_singlePage ? pageCount : pageCount / 2 + 2;
}

int CAlbumData::GetSlotCount() const
{
    return static_cast<int>(m_pageSlots.size());
}

int CAlbumData::GetLastSlot() const
{
    return m_singlePage ? m_pageCount - 1 : m_pageCount / 2 + 1;
}

// All entries start empty; a page only counts as the slot's current one once it is put at the
// back.
std::unique_ptr<PageRing> CAlbumData::MakeRing()
{
    auto ring = std::make_unique<PageRing>();
    ring->resize(RingSize());
    return ring;
}

// The ring keeps ownership, so the pointer lasts only until that page or its ring is replaced. It
// is nullptr for a slot out of range, without a ring or with an empty back entry.
CCanvasUndo* CAlbumData::GetCurrentPage(int slot) const
{
    if (slot < 0 || slot >= GetSlotCount() || !m_pageSlots[slot] || m_pageSlots[slot]->empty())
        return nullptr;
    return m_pageSlots[slot]->back().get();
}

// Empties the three per-slot arrays together. The page count stays as it was, because ResetPages
// sizes the new table from it.
void CAlbumData::FreePages()
{
    for (size_t i = m_pageSlots.size(); i-- > 0;) {
        if (m_pageSlots[i]) {
            PageRing& ring = *m_pageSlots[i];
            for (auto& page : ring)
                page.reset();
            m_pageSlots[i].reset();
        }
        if (i < m_pageCache.size())
            m_pageCache[i] = QImage();
    }
    m_pageSlots.clear();
    m_ringPositions.clear();
    m_pageCache.clear();
}

// Discards all pages, undo states included, and gives each slot an empty ring.
void CAlbumData::ResetPages()
{
    FreePages();
    // A negative page count could make the slot count negative, which would become a huge size in
    // resize.
    const int count = std::max(0, slotCountFor(m_pageCount));
    m_pageSlots.resize(count);
    for (auto& ring : m_pageSlots)
        ring = MakeRing();
    m_ringPositions.assign(count, 0);
    m_pageCache.resize(count);
}

void CAlbumData::SetPageSlot(int index, std::unique_ptr<PageRing> ring)
{
    // Both limits are needed: the page count can change without the table, as in FromAlbumType. A
    // ring for a bad index is freed on return.
    if (index < 0 || index > GetLastSlot() || index >= GetSlotCount())
        return;
    m_pageSlots[index] = std::move(ring);
}

int CAlbumData::SetPageCount(int count)
{
    const int oldSlots = slotCountFor(m_pageCount);
    const int newSlots = std::max(0, slotCountFor(count));
    if (count == m_pageCount)
        return count;
    if (newSlots > GetSlotCount()) {
        // Added slots have no ring yet, so GetCurrentPage gives nullptr for them until SetPageSlot
        // fills them. Going from 20 to 24 pages adds slots 12 and 13.
        m_pageSlots.resize(newSlots);
        m_ringPositions.resize(newSlots, 0);
        m_pageCache.resize(newSlots);
    } else {
        // Slots go from the end, so the remaining pages keep their numbers. From 20 to 21 pages
        // the slot count stays 12 and the loop removes nothing.
        for (int i = GetSlotCount() - 1; i >= newSlots; --i) {
            m_pageSlots.erase(m_pageSlots.begin() + i);
            m_ringPositions.erase(m_ringPositions.begin() + i);
            m_pageCache.erase(m_pageCache.begin() + i);
        }
    }
    m_pageCount = count;
    return oldSlots;
}

QSizeF CAlbumData::GetSpreadSize(int slot) const
{
    // -1 stands for the slot now being edited.
    if (slot == -1)
        slot = Env().m_currentPageSlot;
    const float k = m_singlePage ? 1.0f : 2.0f;
    if (slot == 0 && m_binding != 6) {
        // Slot 0 also takes the spine and an allowance on all four sides, except with binding 6;
        // bindings 1 and 2 use the hard cover's value. For two pages 300 wide and high, a spine of
        // 10 and an allowance of 5, the result is 620 by 310.
        const int a = (m_binding == 1 || m_binding == 2) ? m_hardCoverWidening : m_softCoverAllowance;
        return QSizeF(k * m_pageWidth + m_spineWidth + 2 * a, m_pageHeight + 2 * a);
    }
    return QSizeF(k * m_pageWidth, m_pageHeight);
}

// The elements find a name among those collected or renamed by a linear
// scan, which is short for one page; across the album each page's names go
// through a hash, so large albums stay linear.
void CAlbumData::ListAllUsedFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const
{
    // Names the caller already has count as seen, so they are not added again and their kinds stay
    // as they are.
    std::unordered_set<std::string> seen(names.begin(), names.end());
    std::vector<std::string> pageNames;
    std::vector<uint32_t> pageKinds;
    const size_t ringSize = RingSize();
    for (const auto& ring : m_pageSlots) {
        // Only the current page counts here, not the older undo states; SlotUsedFiles takes those
        // in as well.
        if (!(ring && ring->size() == ringSize && ring->back()))
            continue;
        pageNames.clear();
        pageKinds.clear();
        ListUsedFiles(*ring->back(), pageNames, pageKinds);
        for (size_t i = 0; i < pageNames.size(); ++i) {
            // The name goes into the set before it is moved out, and its kind is added in the same
            // step, so both lists stay parallel.
            if (seen.insert(pageNames[i]).second) {
                names.push_back(std::move(pageNames[i]));
                kinds.push_back(pageKinds[i]);
            }
        }
    }
}

void CAlbumData::RenameAllUsedFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames)
{
    RenameUsedFilesInSlots(oldNames, newNames, 0, m_pageSlots.size());
}

std::vector<std::string> CAlbumData::SlotUsedFiles(size_t slot) const
{
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    if (slot < m_pageSlots.size() && m_pageSlots[slot]) {
        for (const auto& page : *m_pageSlots[slot]) {
            if (page)
                ListUsedFiles(*page, names, kinds);
        }
    }
    return names;
}

// Works on the slots from first up to but not including end, cut to the table's size. Each page is
// asked for its own names first, so it is handed only the pairs it uses and a page without any is
// left alone.
void CAlbumData::RenameUsedFilesInSlots(const std::vector<std::string>& oldNames,
                                        const std::vector<std::string>& newNames, size_t first, size_t end)
{
    // A name takes the new name of its first pair that has one.
    std::unordered_map<std::string_view, size_t> renamed;
    // The keys are views into oldNames, which must not change while the map is in use.
    renamed.reserve(std::min(oldNames.size(), newNames.size()));
    for (size_t i = 0; i < oldNames.size() && i < newNames.size(); ++i) {
        // emplace keeps the first entry for a name, and an empty new name is passed over: with old
        // names a, a and new names "", b, a becomes b. Names beyond the shorter list are ignored.
        if (!newNames[i].empty())
            renamed.emplace(oldNames[i], i);
    }
    if (renamed.empty())
        return;
    std::vector<std::string> used, from, to;
    std::vector<uint32_t> kinds;
    for (size_t slot = first; slot < end && slot < m_pageSlots.size(); ++slot) {
        auto& ring = m_pageSlots[slot];
        if (!ring)
            continue;
        // Every state in the ring is renamed, so that an undo doesn't bring back a page with the
        // old names.
        for (auto& page : *ring) {
            if (!page)
                continue;
            used.clear();
            kinds.clear();
            ListUsedFiles(*page, used, kinds);
            from.clear();
            to.clear();
            for (std::string& name : used) {
                if (const auto it = renamed.find(name); it != renamed.end()) {
                    to.push_back(newNames[it->second]);
                    from.push_back(std::move(name));
                }
            }
            if (!from.empty())
                RenameUsedFiles(*page, from, to);
        }
    }
}

tagALBUMTYPE CAlbumData::ToAlbumType() const
{
    tagALBUMTYPE type;
    type.pageWidth = m_pageWidth;
    type.pageHeight = m_pageHeight;
    type.reservedWidth = m_reservedWidth;
    type.reservedHeight = m_reservedHeight;
    type.softCoverAllowance = m_softCoverAllowance;
    type.coverWidening = m_hardCoverWidening;
    type.spineThickness = m_spineWidth;
    type.basePageCount = m_basePageCount;
    // The type holds whole prices, so the fraction is cut off: 99.8 becomes 99.
    type.basePrice = static_cast<int32_t>(m_basePrice);
    type.dpiX = m_resolutionX;
    type.dpiY = m_resolutionY;
    type.category = 0;
    type.name = m_typeName;
    type.spreadEditAllowed = m_separatePages;
    type.singlePage = m_singlePage;
    type.binding = m_binding;
    return type;
}

// Takes over the type's measures and sets the page count to its base count. The slot table is not
// resized here, so the caller has to call ResetPages before using the slots.
void CAlbumData::FromAlbumType(const tagALBUMTYPE& type)
{
    m_pageWidth = type.pageWidth;
    m_pageHeight = type.pageHeight;
    m_reservedWidth = type.reservedWidth;
    m_reservedHeight = type.reservedHeight;
    m_softCoverAllowance = type.softCoverAllowance;
    m_hardCoverWidening = type.coverWidening;
    m_spineWidth = type.spineThickness;
    m_basePageCount = type.basePageCount;
    m_pageCount = type.basePageCount;
    m_basePrice = static_cast<float>(type.basePrice);
    m_resolutionX = type.dpiX;
    m_resolutionY = type.dpiY;
    m_typeName = type.name;
    m_separatePages = type.spreadEditAllowed;
    m_singlePage = type.singlePage;
    m_binding = type.binding;
}

// ---------------------------------------------------------------- record

void CAlbumData::WriteRecord(platform::ArchiveWriter& ar) const
{
    try {
        writeRecord(ar);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "文件格式错误!");
    }
}

// Writes the fields in exactly the order in which the current form is read in readRecord; the
// format has no field names, so the two must change together.
void CAlbumData::writeRecord(platform::ArchiveWriter& ar) const
{
    CEnvParam& env = Env();
    ar.WriteI32(1);
    ar.WriteString(kCurrentFormTag + std::string(",") + env.m_albumDataVersion);
    ar.WriteFloat(m_pageWidth);
    ar.WriteFloat(m_pageHeight);
    ar.WriteI32(m_reservedWidth);
    ar.WriteI32(m_reservedHeight);
    ar.WriteI32(m_softCoverAllowance);
    ar.WriteI32(m_hardCoverWidening);
    ar.WriteI32(m_spineWidth);
    ar.WriteI32(m_pageCount);
    ar.WriteFloat(m_resolutionX);
    ar.WriteFloat(m_resolutionY);
    ar.WriteString(m_albumName);
    ar.WriteI32(m_extraValue);
    ar.WriteString(m_typeName);
    ar.WriteString(m_extraText1);
    ar.WriteString(m_extraText2);
    ar.WriteI32(m_separatePages);
    ar.WriteI32(m_singlePage);
    ar.WriteI32(m_binding);
    // The reader expects this field from version "1.5.7" on, so the version written in the header
    // must not sort before that.
    ar.WriteI32(m_basePageCount);

    std::vector<int> stored;
    // The number of stored pages goes ahead of them, so they are collected first. A slot is stored
    // only if its ring has the full size for the present undo depth and a page at its back; empty
    // slots are left out, which is why each page is preceded by its slot number.
    const size_t ringSize = RingSize();
    for (int i = 0; i < GetSlotCount(); ++i) {
        const auto& ring = m_pageSlots[i];
        if (ring && ring->size() == ringSize && ring->back())
            stored.push_back(i);
    }
    ar.WriteI32(static_cast<int32_t>(stored.size()));
    for (int slot : stored) {
        // A cancelled write stops here; its writer throws the file away.
        if (!ar.Context().KeepGoing())
            break;
        ar.WriteI32(slot);
        m_pageSlots[slot]->back()->WriteRecord(ar);
    }
}

void CAlbumData::ReadRecord(platform::ArchiveReader& ar, int /*schema*/)
{
    try {
        readRecord(ar);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "文件格式错误!");
    }
}

namespace {

// The page geometry, as both forms of the record hold it.
void ReadPageGeometry(CAlbumData& d, platform::ArchiveReader& ar)
{
    // These reads follow the order of the writes in writeRecord.
    d.m_pageWidth = ar.ReadFloat();
    d.m_pageHeight = ar.ReadFloat();
    d.m_reservedWidth = ar.ReadI32();
    d.m_reservedHeight = ar.ReadI32();
    d.m_softCoverAllowance = ar.ReadI32();
    d.m_hardCoverWidening = ar.ReadI32();
    d.m_spineWidth = ar.ReadI32();
}

// The page count, resolution and names that follow; returns the page count.
int32_t ReadCountAndNames(CAlbumData& d, platform::ArchiveReader& ar)
{
    // Returned rather than stored, because readRecord must check its range before it reaches the
    // album.
    const int32_t pageCount = ar.ReadI32();
    d.m_resolutionX = ar.ReadFloat();
    d.m_resolutionY = ar.ReadFloat();
    d.m_albumName = ar.ReadString();
    d.m_extraValue = ar.ReadI32();
    d.m_typeName = ar.ReadString();
    d.m_extraText1 = ar.ReadString();
    d.m_extraText2 = ar.ReadString();
    return pageCount;
}

} // namespace

void CAlbumData::readRecord(platform::ArchiveReader& ar)
{
    CEnvParam& env = Env();
    const int32_t marker = ar.ReadI32();
    const std::string header = ar.ReadString();
    if (marker != 1 && marker != 10)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "unknown album data marker");
    // A record from a newer program is refused before any field is changed. Versions are compared
    // as text here and below, character by character.
    if (VersionAfterComma(header) > env.m_albumDataVersion) {
        ar.Context().MarkFailed("你的软件版本过低，无法打开该文件，请下载最新版本\r\n"
                                "或联网在线更新，再尝试打开该文件。");
        return;
    }
    m_readDamaged = false;

    int32_t pageCount = 0;
    // Old records before "2.1" don't hold the mode, so the album's present value serves for them;
    // the separate-pages setting and the binding also stay as they are.
    int32_t singlePage = m_singlePage;
    const bool oldForm = header.find(kCurrentFormTag) == std::string::npos;
    if (!oldForm) {
        const std::string version = VersionAfterComma(header);
        ar.SetDataVersion(version);
        ReadPageGeometry(*this, ar);
        pageCount = ReadCountAndNames(*this, ar);
        m_separatePages = ar.ReadI32();
        singlePage = ar.ReadI32();
        m_binding = ar.ReadI32();
        // Earlier records lack the base count, and the page count takes its place.
        m_basePageCount = version >= "1.5.7" ? ar.ReadI32() : pageCount;
    } else {
        const std::string version = OldFormVersion(header);
        ar.SetDataVersion(version);
        // These bytes come ahead of the geometry and must be consumed to keep the later fields
        // aligned. As text "1.06" sorts before "1.091", so a version such as "1.05" takes this
        // skip and the one below.
        if (version < "1.091")
            ar.ReadBytes(16);
        ReadPageGeometry(*this, ar);
        if (version < "1.06") {
            ar.ReadI32();
            ar.ReadString();
        }
        pageCount = ReadCountAndNames(*this, ar);
        if (version >= "2.1") {
            m_separatePages = ar.ReadI32();
            singlePage = ar.ReadI32();
            m_binding = ar.ReadI32();
        }
    }

    // The slot table is allocated from these two: a damaged count must not
    // turn into a huge allocation or a table that disagrees with the count.
    if (pageCount < 0 || pageCount > kMaxPageCount)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page count out of range");
    // An old record that has already failed leaves the present slot table and pages untouched.
    if (oldForm && ar.Context().Failed())
        return;
    // Both must be set before ResetPages, which sizes the table from them; readPages then checks
    // slot numbers against that table.
    m_pageCount = pageCount;
    m_singlePage = singlePage;
    ResetPages();
    readPages(ar, oldForm);
}

// Reads the page count and then pairs of slot number and page. In the current form damage fails
// the whole read; in the old form it ends the loop and keeps what was read.
void CAlbumData::readPages(platform::ArchiveReader& ar, bool oldForm)
{
    CEnvParam& env = Env();
    int32_t count = 0;
    int32_t done = 0;
    try {
        count = ar.ReadI32();
        // Each slot is written at most once.
        if (count < 0 || count > GetSlotCount())
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page number out of range");
        for (int32_t i = 0; i < count && ar.Context().KeepGoing(); ++i) {
            const int32_t slot = ar.ReadI32();
            if (slot < 0 || slot >= GetSlotCount())
                throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page slot out of range");
            auto page = std::make_unique<CCanvasUndo>();
            page->ReadRecord(ar, CCanvasUndo::kClassInfo.schema);
            // A page can report damage through the context without throwing, so the flag is tested
            // after each one. The old form throws here to reach the handler below, which clears
            // the failure.
            if (ar.Context().Failed()) {
                if (!oldForm)
                    return;
                throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "damaged page");
            }
            // A read that keeps no list still gets its pictures relocated.
            std::vector<tagRESPARAM> unlisted;
            std::vector<tagRESPARAM>* missing = MissingResourcesOf(ar);
            RebasePaths(*page, missing ? *missing : unlisted, env.m_programFolder);
            auto ring = MakeRing();
            // The page goes to the back, where GetCurrentPage and writeRecord look for it; the
            // undo entries before it stay empty.
            ring->back() = std::move(page);
            // A slot number that comes twice replaces the earlier page.
            SetPageSlot(slot, std::move(ring));
            ++done;
            // Progress runs up to 200: the third of 8 pages sets 75. The count can't be 0 inside
            // the loop.
            if (oldForm)
                ar.Context().SetPosition((i + 1) * 200 / count);
        }
    } catch (const platform::ArchiveError& e) {
        // Passed on to ReadRecord, which marks the context as failed.
        if (!oldForm)
            throw;
        // Old albums keep the pages read before the damage; the user is told
        // that the album is incomplete rather than shown a clean open.
        m_readDamaged = true;
        ar.Context().ClearFailed(QStringLiteral("画册文件已损坏，只读出了其中的 %1 页。").arg(done));
    }
}
