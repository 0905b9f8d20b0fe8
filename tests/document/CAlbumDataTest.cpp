/*
 * Checks how an album is stored as bytes and read back, and how its page table, type data and
 * picture names behave. Write and Read pass a CAlbumData through an in-memory archive; Record
 * builds such a record by hand from a RecordSpec, so that old forms, refused versions and damaged
 * values can be read as well. The page table is a row of slots, each with a ring of pages whose
 * last entry is the current page. Env() is shared by the whole process, so the fixture resets it
 * around each test. Pages are mostly told apart by their width.
 */
#include "document/CAlbumData.h"
#include "document/AlbumFileReader.h"
#include "document/AlbumReadContext.h"
#include "document/CFolvexDoc.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumParam.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/LibraryServices.h"
#include "document/tagALBUMTYPE.h"
#include "platform/Gbk.h"

#include "ArchiveBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include "Hex.h"
#include "MessageRecorder.h"
#include "tests/support/ScopedEnvPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using velmora::test::FromHex;
using velmora::test::ReadBytes;
using velmora::test::ToHex;
using velmora::test::WrittenBytes;

namespace {

class AlbumDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        Env().ResetToConstructed();
    }
    void TearDown() override { Env().ResetToConstructed(); }

    static QByteArray Write(const CAlbumData& album)
    {
        return WrittenBytes([&](platform::ArchiveWriter& ar) { album.WriteRecord(ar); });
    }
    // Returns the number of bytes left unread, so 0 means that the record was consumed to its end.
    // Whether the read failed is told by LastReadFailed(), not by this count.
    static qint64 Read(CAlbumData& album, const QByteArray& bytes)
    {
        return ReadBytes(bytes, [&](platform::ArchiveReader& ar) { album.ReadRecord(ar, 2); });
    }
    static std::unique_ptr<CCanvasUndo> Page(float width)
    {
        auto page = std::make_unique<CCanvasUndo>();
        page->m_pageRect = IntRect{0, 0, 400, 300};
        page->m_pageWidth = width;
        page->m_pageHeight = 290.0f;
        return page;
    }
    static void PutPage(CAlbumData& album, int slot, std::unique_ptr<CCanvasUndo> page)
    {
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::move(page);
        album.SetPageSlot(slot, std::move(ring));
    }

    velmora::test::MessageRecorder m_messages;
};

// An album data record written field by field: the header decides the
// form, as the reader sees it.
struct RecordSpec {
    int32_t marker = 1;
    std::string header = "CfVersion1,1.5.7";
    // Chooses the fields that are written, not the header; a test has to set the two so that they
    // agree.
    bool oldForm = false;
    bool withBasePageCount = true;
    bool withFlags = true; // old forms from "2.1" on
    bool oldSkippedBlock = false;
    bool oldExtraFields = false; // below "1.06"
    int32_t pageCount = 20;
    int32_t singlePage = 0;
    int32_t binding = 1;
    int32_t basePageCount = 20;
    // A value of 0 or more is written as it is, even if it disagrees with pages, which is how a
    // false count is made.
    int32_t announced = -1; // -1: the number of pages
    // The pages are borrowed and must live until Record returns; slot numbers are written
    // unchecked.
    std::vector<std::pair<int32_t, const CCanvasUndo*>> pages;
};

// Writes the fields in the order the reader takes them. Fixed values such as the spine width 10,
// the album name A, the extra value 7 and the type name B let a test notice a reader that is off
// by a field.
QByteArray Record(const RecordSpec& r)
{
    return WrittenBytes([&](platform::ArchiveWriter& ar) {
        ar.WriteI32(r.marker);
        ar.WriteString(r.header);
        // Sixteen bytes of 0x7F: were they not skipped, the page width and height would be read
        // from them.
        if (r.oldSkippedBlock)
            ar.WriteRaw(std::string(16, '\x7f').data(), 16);
        ar.WriteFloat(210.0f);
        ar.WriteFloat(290.0f);
        ar.WriteI32(50);
        ar.WriteI32(20);
        ar.WriteI32(3);
        ar.WriteI32(16);
        ar.WriteI32(10);
        if (r.oldExtraFields) {
            ar.WriteI32(0x99);
            ar.WriteString("ZZ");
        }
        ar.WriteI32(r.pageCount);
        ar.WriteFloat(300.0f);
        ar.WriteFloat(300.0f);
        ar.WriteString("A");
        ar.WriteI32(7);
        ar.WriteString("B");
        ar.WriteString("");
        ar.WriteString("");
        // These are the separate pages, single page and binding fields; the current form has them
        // whatever withFlags says.
        if (!r.oldForm || r.withFlags) {
            ar.WriteI32(1);
            ar.WriteI32(r.singlePage);
            ar.WriteI32(r.binding);
        }
        if (!r.oldForm && r.withBasePageCount)
            ar.WriteI32(r.basePageCount);
        ar.WriteI32(r.announced >= 0 ? r.announced : int32_t(r.pages.size()));
        for (const auto& [slot, page] : r.pages) {
            ar.WriteI32(slot);
            page->WriteRecord(ar);
        }
    });
}

} // namespace

// Pins the stored form byte by byte. Numbers are little-endian and strings start with a length
// byte: 10 is 16, the length of the header text, and 00 00 52 43 is the float 210. The last four
// bytes are the number of stored pages, 0, since no slot of a new album has a current page. Its 12
// slots come from 20 pages: 20 / 2 + 2.
TEST_F(AlbumDataTest, EmptyDefaultAlbumRecordIsExact)
{
    CAlbumData album;
    EXPECT_EQ(album.GetSlotCount(), 12);
    const QByteArray expected = FromHex("01 00 00 00  10") + QByteArray("CfVersion1,1.5.7") +
                                FromHex("00 00 52 43  00 00 91 43  32 00 00 00  14 00 00 00"
                                        "03 00 00 00  10 00 00 00  0a 00 00 00  14 00 00 00"
                                        "00 00 96 43  00 00 96 43"
                                        "08 ce d2 b5 c4 bb ad b2 e1  01 00 00 00"
                                        "0c 31 32 b4 e7 ca fa d7 b0 cf e0 b2 e1  00  00"
                                        "00 00 00 00  00 00 00 00  01 00 00 00  14 00 00 00"
                                        "00 00 00 00");
    EXPECT_EQ(ToHex(Write(album)), ToHex(expected));
}

TEST_F(AlbumDataTest, PagesRoundTripIntoTheirSlots)
{
    CAlbumData album;
    album.m_albumName = platform::Gbk("旅行");
    album.m_binding = 3;
    PutPage(album, 0, Page(436.0f));
    PutPage(album, 5, Page(420.0f));
    // A slot whose ring has no current page is not written.
    album.SetPageSlot(7, CAlbumData::MakeRing());
    // Nor is a slot without a ring.
    album.m_pageSlots[8].reset();
    const QByteArray bytes = Write(album);

    CAlbumData read;
    EXPECT_EQ(Read(read, bytes), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_EQ(read.m_albumName, platform::Gbk("旅行"));
    EXPECT_EQ(read.m_binding, 3);
    ASSERT_EQ(read.GetSlotCount(), 12);
    ASSERT_NE(read.GetCurrentPage(0), nullptr);
    EXPECT_EQ(read.GetCurrentPage(0)->m_pageWidth, 436.0f);
    ASSERT_NE(read.GetCurrentPage(5), nullptr);
    EXPECT_EQ(read.GetCurrentPage(5)->m_pageWidth, 420.0f);
    // Reading gives each slot that was not stored a full ring without a current page, even slot 8,
    // which had no ring when the album was written.
    for (int slot : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}) {
        EXPECT_EQ(read.GetCurrentPage(slot), nullptr) << slot;
        ASSERT_TRUE(read.m_pageSlots[slot]);
        EXPECT_EQ(read.m_pageSlots[slot]->size(), 6u) << "undo depth 5 + 1";
    }
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(AlbumDataTest, VersionsAreComparedAsByteStrings)
{
    struct Case {
        const char* header;
        int32_t marker;
        bool accepted;
        bool basePageCountStored;
    };
    // The comparison goes byte by byte: 1.10 is below 1.5.7 because the character 1 is below 5,
    // and 1.6 is above it because 6 is above 5. The versions below 1.5.7 lack the base page count,
    // and the one above it is refused. Markers 1 and 10 are taken, marker 2 is not.
    const Case cases[] = {
        {"CfVersion1,1.5.7", 1, true, true},  {"CfVersion1,1.5.7", 10, true, true},
        {"CfVersion1,1.5.6", 1, true, false}, {"CfVersion1,1.10", 1, true, false}, // below "1.5.7" as bytes
        {"CfVersion1,1.6", 1, false, true},   {"CfVersion1,1.5.7", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        m_messages.Clear();
        RecordSpec spec;
        spec.marker = c.marker;
        spec.header = c.header;
        spec.withBasePageCount = c.basePageCountStored;
        // Two different numbers show where the base page count comes from: 30 when it is stored,
        // the page count 24 when it is not.
        spec.pageCount = 24;
        spec.basePageCount = 30;
        const QByteArray bytes = Record(spec);

        CAlbumData album;
        album.m_typeName = "untouched";
        PutPage(album, 0, Page(1.0f));
        // A refusal leaves what follows the marker, the length byte and the header: for
        // CfVersion1,1.6 the reader has taken 4 + 1 + 14 = 19 bytes. Marker 2 is refused at the
        // same place, after the header.
        const qint64 left = Read(album, bytes);
        EXPECT_EQ(velmora::test::LastReadFailed(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(left, 0);
            EXPECT_EQ(album.m_pageCount, 24);
            EXPECT_EQ(album.m_basePageCount, c.basePageCountStored ? 30 : 24);
            EXPECT_EQ(album.GetSlotCount(), 14);
        } else {
            // Refused after the marker and the header, the album untouched.
            EXPECT_EQ(left, bytes.size() - 4 - 1 - qint64(std::strlen(c.header)));
            EXPECT_EQ(album.m_typeName, "untouched");
            EXPECT_EQ(album.m_pageCount, 20);
            EXPECT_NE(album.GetCurrentPage(0), nullptr);
        }
        const bool tooNew = c.marker != 2 && !c.accepted;
        const bool badMarker = c.marker == 2;
        EXPECT_EQ(m_messages.Messages(),
                  tooNew ? QStringList{QStringLiteral("你的软件版本过低，无法打开该文件，请下载最新版本\r\n"
                                                      "或联网在线更新，再尝试打开该文件。")}
                  : badMarker ? QStringList{QStringLiteral("文件格式错误!")}
                              : QStringList{});
    }
}

TEST_F(AlbumDataTest, OldFormsReadTheirFields)
{
    struct Case {
        const char* header;
        bool skipped;
        bool extra;
        bool flags;
    };
    // The three flags come with 2.1 and 2.2, the skipped block with 1.06, 1.05 and 1.0, and the
    // two extra fields with the last two of these. The header may have several spaces or lack the
    // word Version.
    const Case cases[] = {
        {"Version 2.1", false, false, true},    {"Version   2.2", false, false, true},
        {"Version 1.091", false, false, false}, {"Version 1.06", true, false, false},
        {"Version 1.05", true, true, false},    {"1.0", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        RecordSpec spec;
        spec.header = c.header;
        spec.oldForm = true;
        spec.oldSkippedBlock = c.skipped;
        spec.oldExtraFields = c.extra;
        spec.withFlags = c.flags;
        spec.pageCount = 6;
        spec.singlePage = 1;
        spec.binding = 6;
        CAlbumData album;
        album.m_basePageCount = 99;
        EXPECT_EQ(Read(album, Record(spec)), 0);
        EXPECT_FALSE(velmora::test::LastReadFailed());
        EXPECT_EQ(album.m_pageWidth, 210.0f);
        EXPECT_EQ(album.m_spineWidth, 10);
        EXPECT_EQ(album.m_pageCount, 6);
        EXPECT_EQ(album.m_albumName, "A");
        EXPECT_EQ(album.m_extraValue, 7);
        EXPECT_EQ(album.m_typeName, "B");
        EXPECT_EQ(album.m_separatePages, c.flags ? 1 : 0);
        EXPECT_EQ(album.m_singlePage, c.flags ? 1 : 0);
        EXPECT_EQ(album.m_binding, c.flags ? 6 : 1);
        EXPECT_EQ(album.m_basePageCount, 99) << "old forms keep it";
        // With the flags the album is single-page and has a slot for each of its 6 pages; without
        // them it is a spread album with 6 / 2 + 2 = 5 slots.
        EXPECT_EQ(album.GetSlotCount(), c.flags ? 6 : 5);
    }
}

// Each bad number must be refused as a format error with one message and without growing the table
// past the 12 slots of a new album.
TEST_F(AlbumDataTest, DamagedCountsAndSlotIndexesAreFormatErrors)
{
    auto page = Page(1.0f);
    struct Case {
        const char* what;
        int32_t pageCount;
        int32_t announced;
        int32_t slot;
    };
    // With 20 pages there are slots 0 to 11, so 13 announced pages and slot number 12 are each
    // just one too many.
    const Case cases[] = {
        {"negative page count", -2, 0, 0},         {"absurd page count", 0x7FFFFFF0, 0, 0},
        {"a page past the most the reader takes", CAlbumData::kMaxPageCount + 1, 0, 0},
        {"more pages than slots", 20, 13, 0},      {"negative page number", 20, 1, -1},
        {"page number past the table", 20, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.Clear();
        RecordSpec spec;
        spec.pageCount = c.pageCount;
        spec.announced = c.announced;
        spec.pages = {{c.slot, page.get()}};
        CAlbumData album;
        Read(album, Record(spec));
        EXPECT_TRUE(velmora::test::LastReadFailed());
        EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
        EXPECT_LE(album.GetSlotCount(), 12);
    }
}

TEST_F(AlbumDataTest, TheMostPagesTheReaderTakesAreRead)
{
    RecordSpec spec;
    spec.pageCount = CAlbumData::kMaxPageCount;
    CAlbumData album;
    Read(album, Record(spec));
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_TRUE(m_messages.Messages().isEmpty());
    EXPECT_EQ(album.m_pageCount, CAlbumData::kMaxPageCount);
    EXPECT_EQ(album.GetSlotCount(), CAlbumData::kMaxPageCount / 2 + 2);
}

// The two forms treat a record that breaks off differently: an old one keeps the pages read before
// the break, marks the album as damaged and leaves a message in the context, while the current one
// fails as a whole. The middle part opens the same bytes as a file through AlbumFileReader, where
// the user gets the message.
TEST_F(AlbumDataTest, OldFormKeepsPagesBeforeDamageAndSaysSo)
{
    auto first = Page(100.0f);
    auto second = Page(101.0f);
    auto third = Page(102.0f);
    RecordSpec spec;
    spec.header = "Version 2.1";
    spec.oldForm = true;
    spec.pageCount = 4;
    spec.singlePage = 1;
    spec.pages = {{0, first.get()}, {1, second.get()}, {3, third.get()}};
    const QByteArray whole = Record(spec);
    // Cutting 20 bytes off the end breaks the record of the third page, the one for slot 3; the
    // pages for slots 0 and 1 stay whole.
    const QByteArray cut = whole.left(whole.size() - 20);

    CAlbumData album;
    // The position goes to the progress of this read.
    platform::ProgressState progress;
    platform::ReadContext read(nullptr, &progress);
    velmora::test::ReadBytes(cut, read, [&](platform::ArchiveReader& ar) { album.ReadRecord(ar, 2); });
    EXPECT_FALSE(read.Failed()) << "the pages read so far are kept";
    EXPECT_TRUE(album.WasReadDamaged());
    ASSERT_NE(album.GetCurrentPage(0), nullptr);
    EXPECT_EQ(album.GetCurrentPage(1)->m_pageWidth, 101.0f);
    EXPECT_EQ(album.GetCurrentPage(3), nullptr);
    // Two of the three announced pages were read, on a scale of 200: 400 / 3 gives 133. The read
    // was given its own progress, so the one in Env() stays at 0.
    EXPECT_EQ(progress.position, 2 * 200 / 3);
    EXPECT_EQ(Env().m_progress.position, 0);
    // What the user is told, by whoever started the read, once.
    EXPECT_TRUE(m_messages.Messages().isEmpty());
    EXPECT_EQ(read.Message(), QStringLiteral("画册文件已损坏，只读出了其中的 2 页。"));

    // Opened as a file, the damaged page's own complaint gives way to what
    // was kept, and the user hears it once.
    QTemporaryDir dir;
    const QString path = dir.filePath("old.alb");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cut);
    }
    CFolvexDoc doc;
    const std::atomic<bool> keepGoing{true};
    AlbumFileReader reader(doc);
    // The damage does not make the open fail: it returns IDOK, and the message says that two pages
    // were kept.
    EXPECT_EQ(reader.ReadAlbumFile(path, keepGoing), platform::IDOK);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("画册文件已损坏，只读出了其中的 2 页。")});
    EXPECT_EQ(doc.GetAlbum()->GetCurrentPage(1)->m_pageWidth, 101.0f);

    // The same damage in the current form fails the whole read.
    spec.header = "CfVersion1,1.5.7";
    spec.oldForm = false;
    const QByteArray current = Record(spec);
    CAlbumData failed;
    Read(failed, current.left(current.size() - 20));
    EXPECT_TRUE(velmora::test::LastReadFailed());
    EXPECT_FALSE(failed.WasReadDamaged());
}

TEST_F(AlbumDataTest, ReadingStopsWhenTheWorkerIsCancelled)
{
    auto first = Page(100.0f);
    auto second = Page(101.0f);
    RecordSpec spec;
    spec.pages = {{0, first.get()}, {1, second.get()}};
    // A read on the calling thread, with no worker running, reads every page;
    // only its own cancel flag stops it.
    CAlbumData album;
    Read(album, Record(spec));
    EXPECT_NE(album.GetCurrentPage(0), nullptr);
    EXPECT_NE(album.GetCurrentPage(1), nullptr);
    // Despite its name this is a flag to keep going: false tells a read or write that is given it
    // to stop.
    const std::atomic<bool> cancelled{false};
    platform::ReadContext cancelledRead(&cancelled);
    CAlbumData none;
    velmora::test::ReadBytes(Record(spec), cancelledRead, [&](platform::ArchiveReader& ar) { none.ReadRecord(ar, 2); });
    EXPECT_EQ(none.GetCurrentPage(0), nullptr);

    // Writing on the calling thread writes every page, whatever the shared
    // progress says; a cancelled write stops before the next page.
    CAlbumData source;
    PutPage(source, 0, Page(1.0f));
    PutPage(source, 1, Page(2.0f));
    CAlbumData empty;
    const QByteArray withoutPages = Write(empty);
    // The shared progress says stop; a write without a context of its own must not heed it.
    Env().m_progress.running = false;
    Env().m_progress.keepGoing = false;
    const QByteArray both = Write(source);
    // The two slot numbers alone take 2 * 4 = 8 bytes, so more than 8 added bytes mean that page
    // contents were written too.
    EXPECT_GT(both.size(), withoutPages.size() + 8);
    CAlbumData back;
    EXPECT_EQ(Read(back, both), 0);
    EXPECT_NE(back.GetCurrentPage(1), nullptr);
    QByteArray stopped;
    QBuffer buffer(&stopped);
    buffer.open(QIODevice::WriteOnly);
    platform::WriteContext cancelledWrite(&cancelled);
    platform::ArchiveWriter ar(buffer, cancelledWrite);
    source.WriteRecord(ar);
    // The stop comes after the fixed fields and the page count, so the length is that of an album
    // without pages.
    EXPECT_EQ(stopped.size(), withoutPages.size()) << "only the count of the pages that were not written";
}

TEST_F(AlbumDataTest, SetPageCountGrowsAndShrinksTheTable)
{
    CAlbumData album;
    ASSERT_EQ(album.GetSlotCount(), 12);
    PutPage(album, 11, Page(1.0f));
    album.m_pageCache[11] = QImage(4, 4, QImage::Format_ARGB32);

    // The return value is the former number of slots, not the new one: 12 before, 24 / 2 + 2 = 14
    // after.
    EXPECT_EQ(album.SetPageCount(24), 12);
    EXPECT_EQ(album.m_pageCount, 24);
    ASSERT_EQ(album.GetSlotCount(), 14);
    // Slots, ring positions and cached pictures are three tables with one index, so their lengths
    // have to change together.
    EXPECT_EQ(album.m_ringPositions.size(), 14u);
    EXPECT_EQ(album.m_pageCache.size(), 14u);
    // Added slots have no ring at all, unlike those ResetPages makes, so code that uses a slot has
    // to allow for a null ring.
    EXPECT_FALSE(album.m_pageSlots[12]);
    EXPECT_FALSE(album.m_pageSlots[13]);
    EXPECT_NE(album.GetCurrentPage(11), nullptr);

    PutPage(album, 13, Page(2.0f));
    album.m_pageCache[13] = QImage(4, 4, QImage::Format_ARGB32);
    // For an unchanged count the function returns that count, 24, and not the 14 slots.
    EXPECT_EQ(album.SetPageCount(24), 24) << "unchanged";
    // Shrinking drops slots 12 and 13 with their pages and pictures; what slot 11 holds stays.
    EXPECT_EQ(album.SetPageCount(20), 14);
    ASSERT_EQ(album.GetSlotCount(), 12);
    EXPECT_EQ(album.m_ringPositions.size(), 12u);
    EXPECT_EQ(album.m_pageCache.size(), 12u);
    EXPECT_NE(album.GetCurrentPage(11), nullptr);
    EXPECT_FALSE(album.m_pageCache[11].isNull());
    EXPECT_EQ(album.GetLastSlot(), 11);
}

TEST_F(AlbumDataTest, SpreadSizeAddsCoverMarginsToSlotZeroOnly)
{
    struct Case {
        int binding;
        int single;
        int slot;
        QSizeF size;
    };
    // The default page is 210 x 290 mm with a spine of 10. Bindings 3 and 4 add the soft allowance
    // of 3 on each side: 420 + 10 + 6 = 436 by 296. Bindings 1 and 2 add the widening of 16: 420 +
    // 10 + 32 = 462 by 322. Binding 6 adds nothing. A single page counts one page width: 210 + 10
    // + 6 = 226. Slots other than 0 get the plain size.
    const Case cases[] = {
        {3, 0, 0, {436, 296}},  {1, 0, 0, {462, 322}}, {2, 0, 0, {462, 322}},
        {4, 0, 0, {436, 296}},  {6, 0, 0, {420, 290}}, {3, 0, 1, {420, 290}},
        {1, 0, 11, {420, 290}}, {3, 1, 0, {226, 296}}, {3, 1, 2, {210, 290}},
    };
    for (const Case& c : cases) {
        CAlbumData album;
        album.m_binding = c.binding;
        album.m_singlePage = c.single;
        EXPECT_EQ(album.GetSpreadSize(c.slot), c.size) << c.binding << " " << c.single << " " << c.slot;
    }
    CAlbumData album;
    // Slot -1 means the slot that Env() names as current: 0 gives the cover with its margins, 4 a
    // plain spread.
    Env().m_currentPageSlot = 0;
    EXPECT_EQ(album.GetSpreadSize(-1), QSizeF(462, 322));
    Env().m_currentPageSlot = 4;
    EXPECT_EQ(album.GetSpreadSize(-1), QSizeF(420, 290));
}

TEST_F(AlbumDataTest, AlbumTypeConversionsPairTheFields)
{
    tagALBUMTYPE type;
    type.pageWidth = 145;
    type.pageHeight = 210;
    type.reservedWidth = 60;
    type.reservedHeight = 20;
    type.softCoverAllowance = 3;
    type.coverWidening = 16;
    type.spineThickness = 12;
    type.basePageCount = 22;
    type.basePrice = 98;
    type.dpiX = 300;
    type.dpiY = 301;
    type.name = platform::Gbk("8寸竖装相册");
    type.description = "d";
    type.spreadEditAllowed = 1;
    type.singlePage = 0;
    type.binding = 2;

    CAlbumData album;
    album.ResetPages();
    album.FromAlbumType(type);
    EXPECT_EQ(album.m_pageCount, 22);
    EXPECT_EQ(album.m_basePageCount, 22);
    EXPECT_EQ(album.m_basePrice, 98.0f);
    EXPECT_EQ(album.m_spineWidth, 12);
    EXPECT_EQ(album.m_hardCoverWidening, 16);
    // 22 pages would need 22 / 2 + 2 = 13 slots, but the conversion sets the numbers and leaves
    // the table at 12.
    EXPECT_EQ(album.GetSlotCount(), 12) << "the page table is the caller's";

    // Going back to a type, the fraction is cut off and not rounded: 98.9 becomes 98.
    album.m_basePrice = 98.9f;
    const tagALBUMTYPE back = album.ToAlbumType();
    EXPECT_EQ(back.basePrice, 98);
    EXPECT_EQ(back.name, type.name);
    // Comes back empty although the source type had a description: the album does not carry it.
    EXPECT_EQ(back.description, "");
    EXPECT_EQ(back.iconFile, "");
    EXPECT_EQ(back.category, 0);
    EXPECT_EQ(back.dpiY, 301.0f);
    EXPECT_EQ(back.spreadEditAllowed, 1);
    EXPECT_EQ(back.binding, 2);
    EXPECT_EQ(back.coverWidening, 16);
    EXPECT_EQ(back.spineThickness, 12);
}

TEST_F(AlbumDataTest, BasePageCountAndTitleByTypeName)
{
    struct Case {
        const char* name;
        int base;
    };
    // The type name decides first; the album's own 33 counts for the last name, which is not among
    // the known ones.
    const Case cases[] = {{"12寸竖装相册", 20}, {"8寸横装相册", 20}, {"6寸台历", 6},
                          {"A3海报", 1},        {"自定义画册", 1},   {"我的类型", 33}};
    for (const Case& c : cases) {
        CAlbumData album;
        album.m_typeName = platform::Gbk(c.name);
        album.m_basePageCount = 33;
        EXPECT_EQ(GetBasePageCount(album), c.base) << c.name;
    }

    std::vector<tagALBUMTYPE> types(2);
    types[0].name = platform::Gbk("固定");
    types[0].bindingChangeable = 0;
    types[1].name = platform::Gbk("可选");
    types[1].bindingChangeable = 1;
    struct Title {
        const char* name;
        int binding;
        const char* title;
    };
    // The binding is added to the title for 1 to 4 and left out for 5 to 7. A type with a fixed
    // binding gets no addition, while a type that is not in the list, as in the last row, is
    // treated like a changeable one.
    const Title titles[] = {
        {"固定", 2, "固定"},      {"可选", 1, "可选-蝴蝶装"}, {"可选", 2, "可选-硬壳装"},
        {"可选", 3, "可选-胶装"}, {"可选", 4, "可选-铁圈装"}, {"可选", 5, "可选"},
        {"可选", 6, "可选"},      {"可选", 7, "可选"},        {"未知", 3, "未知-胶装"},
    };
    for (const Title& t : titles) {
        CAlbumData album;
        album.m_typeName = platform::Gbk(t.name);
        album.m_binding = t.binding;
        EXPECT_EQ(GetAlbumTypeTitle(album, types), platform::Gbk(t.title)) << t.title;
    }
}

namespace {

// The album type lists of the library: a user's list that may fail to load,
// and the built-in list.
class FakeLibrary : public LibraryServices {
public:
    // Fills the list even when it reports failure, so a test can see that the result, not the
    // contents, decides.
    bool LoadAlbumTypes(std::vector<tagALBUMTYPE>& types, const QString&) override
    {
        types = userTypes;
        return userReadable;
    }
    // The one built-in type has a fixed binding, so its title stays bare when this list is in use
    // and gets the binding added when the user's list, which lacks it, is used.
    void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>& types) override
    {
        types.assign(1, tagALBUMTYPE{});
        types[0].name = platform::Gbk("内置");
        types[0].bindingChangeable = 0;
    }
    int RunAlbumTypeChooser(CFolvexDoc&) override { return 0; }
    int RunTemplateGallery(CFolvexDoc&) override { return 0; }
    int RunResourceDownload(const std::vector<tagRESPARAM>&) override { return 0; }

    std::vector<tagALBUMTYPE> userTypes;
    bool userReadable = true;
};

} // namespace

TEST_F(AlbumDataTest, TitleUsesTheUsersTypesElseTheBuiltInOnes)
{
    FakeLibrary library;
    // Declared after the library, so it ends first, while the library still exists.
    ScopedEnvPointer<LibraryServices> libraryGuard(Env().m_pLibraryServices, &library);
    library.userTypes.resize(1);
    library.userTypes[0].name = platform::Gbk("用户");
    library.userTypes[0].bindingChangeable = 0;
    CAlbumData album;
    album.m_binding = 2;

    album.m_typeName = platform::Gbk("用户");
    EXPECT_EQ(GetAlbumTypeTitle(album), platform::Gbk("用户"));
    album.m_typeName = platform::Gbk("内置");
    EXPECT_EQ(GetAlbumTypeTitle(album), platform::Gbk("内置-硬壳装")) << "the user's list is used";
    library.userReadable = false;
    EXPECT_EQ(GetAlbumTypeTitle(album), platform::Gbk("内置"));
    library.userReadable = true;
    // A list that loads but is empty falls back to the built-in one, as a failed load does.
    library.userTypes.clear();
    EXPECT_EQ(GetAlbumTypeTitle(album), platform::Gbk("内置"));
}

// For the same page kind 3 the binding decides: binding 3 gives the right half of the spread, from
// 400 / 2 = 200, and binding 1 the whole spread.
TEST_F(AlbumDataTest, PageGeometryTakesTheAlbumsBinding)
{
    CAlbumParam geometry;
    geometry.m_spreadRect = IntRect{0, 0, 400, 300};
    geometry.m_pageKind = 3;
    CAlbumData album;
    album.m_binding = 3;
    EXPECT_EQ(geometry.GetPageRect(album), (IntRect{200, 0, 400, 300}));
    album.m_binding = 1;
    EXPECT_EQ(geometry.GetPageRect(album), (IntRect{0, 0, 400, 300}));
}

// Listing and renaming have different reach. Listing takes the current pages of rings of the usual
// six entries; renaming goes through undo steps and the ring of another size as well, so that a
// page brought back by undo uses the new picture names too.
TEST_F(AlbumDataTest, UsedFilesComeFromCurrentPagesOfFullRings)
{
    auto withBase = [](const char* name) {
        auto page = std::make_unique<CCanvasUndo>();
        page->m_basePicture.m_name = name;
        page->m_basePicture.m_mode = 2;
        page->m_basePicture.m_sourceKind = 2;
        return page;
    };
    CAlbumData album;
    PutPage(album, 0, withBase("cover"));
    PutPage(album, 2, withBase("inner"));
    (*album.m_pageSlots[2])[0] = withBase("undo step");
    // A ring of another size is not a page slot the album stores.
    auto shortRing = std::make_unique<PageRing>(2);
    shortRing->back() = withBase("short");
    album.SetPageSlot(3, std::move(shortRing));

    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    album.ListAllUsedFiles(names, kinds);
    EXPECT_EQ(names, (std::vector<std::string>{"cover", "inner"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{2, 2}));

    album.RenameAllUsedFiles({"inner", "undo step", "short"}, {"a", "b", "c"});
    EXPECT_EQ(album.GetCurrentPage(2)->m_basePicture.m_name, "a");
    EXPECT_EQ((*album.m_pageSlots[2])[0]->m_basePicture.m_name, "b") << "every entry of every ring";
    EXPECT_EQ(album.GetCurrentPage(3)->m_basePicture.m_name, "c");
}

// Names shared by pages are listed once, in the order first met, with the
// kind first met; a rename takes the first pair of a name that has a new
// name and reaches every page that uses it.
TEST_F(AlbumDataTest, UsedFilesAcrossPagesListedOnceAndRenamedByFirstPair)
{
    auto page = [](const char* base, int kind, const char* mask) {
        auto p = std::make_unique<CCanvasUndo>();
        p->m_basePicture.m_name = base;
        p->m_basePicture.m_mode = 2;
        p->m_basePicture.m_sourceKind = kind;
        auto e = std::make_unique<CRendImage>();
        e->m_mask.m_name = mask;
        e->m_mask.m_mode = 2;
        e->m_mask.m_sourceKind = 1;
        p->m_elements.push_back(std::move(e));
        return p;
    };
    CAlbumData album;
    PutPage(album, 0, page("b.jpg", 2, "m.png"));
    PutPage(album, 1, page("a.jpg", 1, "b.jpg"));
    PutPage(album, 2, page("a.jpg", 2, "c.png"));

    // The lists may already hold entries: they stay in front, and c.png of slot 2 is neither added
    // again nor given another kind than 7.
    std::vector<std::string> names{"c.png"}; // already collected
    std::vector<uint32_t> kinds{7};
    album.ListAllUsedFiles(names, kinds);
    // Slot 0 gives b.jpg and then its mask m.png, slot 1 gives a.jpg. The later b.jpg and a.jpg
    // are known by then, so b.jpg keeps kind 2 and a.jpg kind 1.
    EXPECT_EQ(names, (std::vector<std::string>{"c.png", "b.jpg", "m.png", "a.jpg"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{7, 2, 1, 1}));

    // The lists are paired by index. a.jpg is paired twice and ends as A, from its second pair; x
    // has no partner, as there are five old names and four new ones. c.png is in no pair and keeps
    // its name.
    album.RenameAllUsedFiles({"a.jpg", "b.jpg", "a.jpg", "m.png", "x"}, {"", "B", "A", "M"});
    struct Case {
        int slot;
        const char* base;
        const char* mask;
    };
    for (const Case c : {Case{0, "B", "M"}, Case{1, "A", "B"}, Case{2, "A", "c.png"}}) {
        SCOPED_TRACE(c.slot);
        const CCanvasUndo* p = album.GetCurrentPage(c.slot);
        EXPECT_EQ(p->m_basePicture.m_name, c.base);
        EXPECT_EQ(static_cast<const CRendImage&>(*p->m_elements[0]).m_mask.m_name, c.mask);
    }
}

TEST_F(AlbumDataTest, AlbumTypeRecordCopiesEveryField)
{
    tagALBUMTYPE source;
    source.pageWidth = 1;
    source.pageHeight = 2;
    source.reservedWidth = 3;
    source.reservedHeight = 4;
    source.softCoverAllowance = 5;
    source.coverWidening = 6;
    source.spineThickness = 7;
    source.basePageCount = 8;
    source.basePrice = 9;
    source.dpiX = 10;
    source.dpiY = 11;
    source.category = 12;
    source.name = platform::Gbk("名");
    source.description = "description";
    source.iconFile = "icon.png";
    source.spreadEditAllowed = 13;
    source.singlePage = 14;
    source.binding = 15;
    source.displayOrder = 16;
    source.bindingChangeable = 17;
    source.butterflyAllowed = 18;
    source.sizeEditable = 19;
    source.builtIn = 20;
    source.notInStoredFile = 21;

    tagALBUMTYPE target;
    target.name = "old";
    CopyAlbumTypeRecord(source, target);
    // The numbers 1 to 21 are each used once above, so a field copied to the wrong place shows. A
    // field added to tagALBUMTYPE has to be added here too, or the comparison passes it over.
    const auto fields = [](const tagALBUMTYPE& t) {
        return std::make_tuple(t.pageWidth, t.pageHeight, t.reservedWidth, t.reservedHeight, t.softCoverAllowance,
                               t.coverWidening, t.spineThickness, t.basePageCount, t.basePrice, t.dpiX, t.dpiY,
                               t.category, t.name, t.description, t.iconFile, t.spreadEditAllowed, t.singlePage,
                               t.binding, t.displayOrder, t.bindingChangeable, t.butterflyAllowed, t.sizeEditable,
                               t.builtIn, t.notInStoredFile);
    };
    EXPECT_EQ(fields(target), fields(source));
    source.name = "changed";
    EXPECT_EQ(target.name, platform::Gbk("名")) << "the strings are the target's own";
}

TEST_F(AlbumDataTest, SlotCountFollowsPageCountAndPageKind)
{
    struct Case {
        int single;
        int from;
        int to;
        int slotsBefore;
        int slotsAfter;
        int lastSlot;
    };
    // A spread album has pages / 2 + 2 slots, rounded down, so 21 pages keep the 12 slots of 20. A
    // single-page album has a slot for each page.
    const Case cases[] = {
        {0, 20, 24, 12, 14, 13}, {0, 24, 20, 14, 12, 11}, {0, 20, 21, 12, 12, 11},
        {1, 6, 8, 6, 8, 7},      {1, 8, 5, 8, 5, 4},      {1, 1, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.single) + ": " + std::to_string(c.from) + " to " + std::to_string(c.to));
        CAlbumData album;
        album.m_singlePage = c.single;
        album.m_pageCount = c.from;
        album.ResetPages();
        ASSERT_EQ(album.GetSlotCount(), c.slotsBefore);
        // Each slot gets its own number as page width and ring position, so a moved or mixed-up
        // slot shows below.
        for (int slot = 0; slot < c.slotsBefore; ++slot) {
            PutPage(album, slot, Page(float(slot)));
            album.m_pageCache[slot] = QImage(2, 2, QImage::Format_ARGB32);
            album.m_ringPositions[slot] = uint32_t(slot);
        }

        EXPECT_EQ(album.SetPageCount(c.to), c.slotsBefore);
        EXPECT_EQ(album.m_pageCount, c.to);
        EXPECT_EQ(album.GetLastSlot(), c.lastSlot);
        ASSERT_EQ(album.GetSlotCount(), c.slotsAfter);
        ASSERT_EQ(album.m_pageCache.size(), size_t(c.slotsAfter));
        ASSERT_EQ(album.m_ringPositions.size(), size_t(c.slotsAfter));
        for (int slot = 0; slot < c.slotsAfter; ++slot) {
            if (slot < c.slotsBefore) {
                ASSERT_NE(album.GetCurrentPage(slot), nullptr) << slot;
                EXPECT_EQ(album.GetCurrentPage(slot)->m_pageWidth, float(slot));
                EXPECT_FALSE(album.m_pageCache[slot].isNull());
                EXPECT_EQ(album.m_ringPositions[slot], uint32_t(slot));
            } else {
                EXPECT_FALSE(album.m_pageSlots[slot]) << "an added slot has no ring";
                EXPECT_TRUE(album.m_pageCache[slot].isNull());
                EXPECT_EQ(album.m_ringPositions[slot], 0u);
            }
        }
    }
}

// A ring for slot 12 or -1 neither grows the table nor disturbs the page in slot 11.
TEST_F(AlbumDataTest, PageSlotPastTheLastSlotIsIgnored)
{
    CAlbumData album;
    PutPage(album, 11, Page(11.0f));
    PutPage(album, 12, Page(12.0f));
    PutPage(album, -1, Page(13.0f));
    EXPECT_EQ(album.GetSlotCount(), 12);
    ASSERT_NE(album.GetCurrentPage(11), nullptr);
    EXPECT_EQ(album.GetCurrentPage(11)->m_pageWidth, 11.0f);

    // A new ring replaces the old one with its pages.
    PutPage(album, 11, Page(21.0f));
    EXPECT_EQ(album.GetCurrentPage(11)->m_pageWidth, 21.0f);

    // Empties the table but not the page count, which is why ResetPages can build 12 slots again
    // from the 20 pages.
    album.FreePages();
    EXPECT_EQ(album.GetSlotCount(), 0);
    EXPECT_TRUE(album.m_pageCache.empty());
    EXPECT_TRUE(album.m_ringPositions.empty());
    album.ResetPages();
    ASSERT_EQ(album.GetSlotCount(), 12);
    for (int slot = 0; slot < 12; ++slot) {
        ASSERT_TRUE(album.m_pageSlots[slot]);
        EXPECT_EQ(album.m_pageSlots[slot]->size(), 6u);
        EXPECT_EQ(album.GetCurrentPage(slot), nullptr);
    }
}

// A read collects the pictures it finds missing in the AlbumReadContext it is given and leaves the
// list in Env() alone. The two rounds show that a new context starts with an empty list.
TEST_F(AlbumDataTest, ReadingListsTheMissingLibraryPicturesOfItsPagesAfresh)
{
    auto page = Page(1.0f);
    // The name is split at the backslash: the file name is expected in strings[2] and the folder
    // in strings[3].
    page->m_basePicture.m_name = "frames\\gone.png";
    page->m_basePicture.m_number = 8;
    RecordSpec spec;
    // Two slots share the picture, so a list that did not check for repeats would have two
    // entries.
    spec.pages = {{2, page.get()}, {4, page.get()}};
    const QByteArray bytes = Record(spec);

    tagRESPARAM stale;
    stale.strings[2] = "stale.png";
    Env().m_missingResources = {stale};
    for (int round = 0; round < 2; ++round) {
        AlbumReadContext context;
        CAlbumData album;
        EXPECT_EQ(ReadBytes(bytes, context, [&](platform::ArchiveReader& ar) { album.ReadRecord(ar, 2); }), 0);
        EXPECT_FALSE(context.Failed());
        ASSERT_EQ(context.missingResources.size(), 1u) << "each read lists afresh; the picture is listed once";
        EXPECT_EQ(context.missingResources[0].strings[2], "gone.png");
        EXPECT_EQ(context.missingResources[0].strings[3], "frames");
    }
    // The open takes the read's list; a bare read leaves the environment's.
    ASSERT_EQ(Env().m_missingResources.size(), 1u);
    EXPECT_EQ(Env().m_missingResources[0].strings[2], "stale.png");
}
