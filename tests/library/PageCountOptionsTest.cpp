/*
 * Covers page count options from text to album: parsing lines and sections, choosing between the
 * user's file and the built-in table, and applying an option to an album. Applying changes the
 * page count, the slots, the spine width and the price together, and asks first when pages would
 * be lost. The answers to that question are queued in the message recorder before the call. Albums
 * are built with a page in each slot, so that kept slots can be told from empty ones.
 */
#include "LibraryFixtures.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "library/PageCountOptions.h"
#include "platform/Messages.h"

#include <QBuffer>

using namespace velmora::test;

namespace {

class PageCounts : public LibraryTest {
protected:
    // The sections of the type in an ini text (UTF-8 here, GBK as stored).
    static std::vector<PageCountOption> parse(const char* utf8, const char* type)
    {
        QByteArray text = QByteArray::fromStdString(platform::ToGbk(QString::fromUtf8(utf8)));
        // The buffer reads from the byte array it is given a pointer to, so text must live as long
        // as the buffer.
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        return PageCountOptions::ParseSections(buffer, platform::Gbk(type));
    }
};

// An album of the count whose every slot holds a page.
std::unique_ptr<CAlbumData> albumWithPages(int pages, int singlePage)
{
    auto album = std::make_unique<CAlbumData>();
    album->m_singlePage = singlePage;
    album->m_pageCount = pages;
    // The mode and the page count are set first, then the slots are laid out and filled. The slot
    // count differs from the page count when the album has spreads: 24 pages give 14 slots.
    album->ResetPages();
    for (int slot = 0; slot < album->GetSlotCount(); ++slot) {
        auto ring = CAlbumData::MakeRing();
        // The page goes into the ring's last entry, and the tests later expect GetCurrentPage to
        // find it for the slots that were kept.
        ring->back() = std::make_unique<CCanvasUndo>();
        album->SetPageSlot(slot, std::move(ring));
    }
    return album;
}

} // namespace

TEST_F(PageCounts, OptionLinesSkipElevenBytesAndDefaultSpineAndPrice)
{
    struct Case {
        const char* line;
        PageCountOption expected;
    };
    // The fields are page count, spine width and price. "option=" and four spaces are the eleven
    // skipped bytes, so "0123456789012" leaves "12" and a line of exactly eleven bytes leaves
    // nothing, which reads as 0. Without a comma the spine defaults to 5, but an empty field after
    // a comma reads as 0. Letters after the digits are ignored, and a count too large for 32 bits
    // becomes UINT32_MAX.
    const Case cases[] = {
        {"option=    40", {40, 5, 108}},
        {"option=    40,18", {40, 18, 108}},
        {"option=    40,18,260", {40, 18, 260}},
        {"option=     40 , 18x, 260", {40, 18, 260}},
        {"option=    abc", {0, 5, 108}},
        {"short", {0, 5, 108}},
        {"01234567890", {0, 5, 108}},
        {"0123456789012", {12, 5, 108}},
        {"option=    40,", {40, 0, 108}},
        {"option=    99999999999,1", {UINT32_MAX, 1, 108}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCountOptions::ParseOptionLine(c.line), c.expected) << c.line;
}

TEST_F(PageCounts, SectionsOfTheTypeAddUpToTheirEndMarks)
{
    // "pagecount= " is also eleven bytes long. The last section has no brackets, no end mark and
    // bare line feeds, yet its option joins those of the first section.
    const char* text = "[12寸竖装相册]\r\n"
                       "pagecount= 40,18,260\r\n"
                       "pagecount= 30\r\n"
                       "$ENDSEC\r\n"
                       "[8寸台历]\r\n"
                       "pagecount= 13,3,98\r\n"
                       "$ENDSEC\r\n"
                       "again 12寸竖装相册\n"
                       "pagecount= 50,25,318\n";
    EXPECT_EQ(parse(text, "12寸竖装相册"), (std::vector<PageCountOption>{{40, 18, 260}, {30, 5, 108}, {50, 25, 318}}));
    // The name is found anywhere in the line.
    EXPECT_EQ(parse(text, "竖装相册").size(), 3u);
    EXPECT_EQ(parse(text, "8寸台历"), (std::vector<PageCountOption>{{13, 3, 98}}));
    EXPECT_TRUE(parse(text, "A3海报").empty());
}

TEST_F(PageCounts, WithoutTheFileTheBuiltInTableApplies)
{
    PageCountOptions options;
    options.Load(platform::Gbk("12寸竖装相册"));
    ASSERT_EQ(options.Options().size(), 14u);
    EXPECT_EQ(options.Options().front(), (PageCountOption{50, 25, 318}));
    EXPECT_EQ(options.Options()[8], (PageCountOption{20, 14, 238}));
    EXPECT_EQ(options.Options().back(), (PageCountOption{10, 8, 188}));
    // Load selects the last option: index 13 of the 14 built-in ones, and index 0 when the file
    // supplies just one.
    EXPECT_EQ(options.Chosen(), 13);

    writeFile(library_files::UserFilePath(library_files::kPageCountFile),
              QByteArray::fromStdString(platform::Gbk("12寸竖装相册\r\npagecount= 24,12,200\r\n")));
    options.Load(platform::Gbk("12寸竖装相册"));
    EXPECT_EQ(options.Options(), (std::vector<PageCountOption>{{24, 12, 200}}));
    EXPECT_EQ(options.Chosen(), 0);
    // The file from the previous step is still there but has no line naming this type, so the
    // built-in table returns in place of the earlier options.
    options.Load(platform::Gbk("A3海报"));
    EXPECT_EQ(options.Options().size(), 14u) << "no section of the type";
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(PageCounts, UnreadableFileIsReportedAndTheTableApplies)
{
    // A directory at the file's path exists but cannot be read as a file. That is reported, unlike
    // a missing file, which falls back to the table silently.
    QDir().mkpath(library_files::UserFilePath(library_files::kPageCountFile));
    PageCountOptions options;
    options.Load(platform::Gbk("12寸竖装相册"));
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件格式出错，请确认后再试。")});
    EXPECT_EQ(options.Options().size(), 14u);
}

TEST_F(PageCounts, FewerPagesAskFirstAndFreeThePagesBeyond)
{
    EXPECT_EQ(PageCountOptions::ReductionWarning(4),
              QString::fromUtf8(
                  "设置的页数比目前的少,\r\n减少页数将使本画册\r\n后( 4 )页的图像发生\r\n不可恢复的丢失,是否继续?"));
    PageCountOptions options;
    options.Load(platform::Gbk("12寸竖装相册"));
    // As spreads, 24 pages take 14 slots and 20 pages take 12, so the reduction by 4 pages frees
    // two slots.
    auto album = albumWithPages(24, 0);
    album->m_spineWidth = 10;
    album->m_basePrice = 168;
    // Index 8 of the built-in table is 20 pages with spine width 14 and price 238, the values
    // expected on the album below.
    const int twenty = 8;

    // The reply must be queued before the call that asks. After a no, the album keeps its pages
    // and slots.
    messages.QueueReply(platform::IDNO);
    PageCountChange change = options.ApplyPageCount(twenty, *album, 3);
    EXPECT_FALSE(change.changed);
    EXPECT_EQ(album->m_pageCount, 24);
    EXPECT_EQ(album->GetSlotCount(), 14);
    EXPECT_EQ(messages.Messages(), QStringList{PageCountOptions::ReductionWarning(4)});

    messages.QueueReply(platform::IDYES);
    // The current slot is passed as 13, the last of the 14. Only slots 0 to 11 remain, so it is
    // moved to 11 and the canvas has to be refreshed.
    change = options.ApplyPageCount(twenty, *album, 13);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(album->m_pageCount, 20);
    EXPECT_EQ(album->GetSlotCount(), 12) << "two spreads freed";
    EXPECT_NE(album->GetCurrentPage(11), nullptr);
    EXPECT_EQ(album->m_spineWidth, 14);
    EXPECT_EQ(album->m_basePrice, 238.0f);
    EXPECT_EQ(options.Chosen(), twenty);
    EXPECT_TRUE(change.slotMoved) << "slot 13 is beyond the last slot";
    EXPECT_EQ(change.currentSlot, 11);
    EXPECT_TRUE(change.refreshCanvas);
}

TEST_F(PageCounts, MorePagesAddEmptySlotsWithoutAsking)
{
    PageCountOptions options;
    // SetUp removed the page count file, so this type also gets the built-in table, whose first
    // option has 50 pages.
    options.Load(platform::Gbk("8寸台历"));
    auto album = albumWithPages(7, 1);
    const PageCountChange change = options.ApplyPageCount(0, *album, 0);
    EXPECT_TRUE(change.changed);
    EXPECT_TRUE(change.refreshCanvas) << "the cover is shown";
    EXPECT_FALSE(change.slotMoved);
    EXPECT_EQ(album->m_pageCount, 50);
    EXPECT_EQ(album->GetSlotCount(), 50);
    // Slot 6 was the last of the seven filled ones, so the existing pages survive the growth.
    EXPECT_NE(album->GetCurrentPage(6), nullptr);
    EXPECT_EQ(album->m_spineWidth, 25);
    EXPECT_EQ(album->m_basePrice, 318.0f);
    EXPECT_TRUE(messages.Messages().isEmpty());

    // With slot 3 shown instead of slot 0, a changed count alone does not call for a refresh.
    const PageCountChange inner = options.ApplyPageCount(1, *album, 3);
    EXPECT_TRUE(inner.changed);
    EXPECT_FALSE(inner.refreshCanvas) << "slot 3 is still there";
}

TEST_F(PageCounts, SameCountOrAnOptionOutsideChangesNothing)
{
    // The line "x" has fewer than eleven bytes and still counts as an option, with 0 pages. That
    // is why two options are expected.
    writeFile(library_files::UserFilePath(library_files::kPageCountFile),
              QByteArray::fromStdString(platform::Gbk("A3海报\r\npagecount= 20,30,400\r\nx\r\n")));
    PageCountOptions options;
    options.Load(platform::Gbk("A3海报"));
    ASSERT_EQ(options.Options().size(), 2u);
    auto album = albumWithPages(20, 0);
    album->m_spineWidth = 10;
    album->m_basePrice = 168;
    // Index 0 has the album's own count of 20, and its different spine and price are not applied
    // either. Index 1 is the option of 0 pages, and -1 and 2 lie outside the list.
    for (int index : {0, 1, -1, 2}) {
        EXPECT_FALSE(options.ApplyPageCount(index, *album, 0).changed) << index;
        EXPECT_EQ(album->m_pageCount, 20);
        EXPECT_EQ(album->m_spineWidth, 10);
        EXPECT_EQ(album->m_basePrice, 168.0f);
    }
    EXPECT_TRUE(messages.Messages().isEmpty()) << "a page count of 0 is refused, not asked";
    EXPECT_EQ(PageCountOptions::MenuItemText(20), QString::fromUtf8("20页  "));
    EXPECT_EQ(PageCountOptions::PageCountLabel(20), QString::fromUtf8("︽ 20页  "));
}
