/*
 * Exercises the page record end to end: writing it to bytes, reading current, older and damaged
 * forms, linking photos to template slots, scaling, cloning, and walking the picture files a page
 * uses. Most tests build a page in memory, pass it through the fixture's Write and Read, and
 * compare fields or raw bytes. The environment returned by Env() is shared by the whole process
 * and affects the ruler offset, zoom factors and program folder, so the fixture resets it around
 * each test. Read replaces the list of missing resources it keeps, and LastReadFailed() is asked
 * straight after the read it is meant for.
 */
#include "document/CCanvasUndo.h"
#include "document/AlbumReadContext.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/tagRESPARAM.h"
#include "platform/Gbk.h"

#include "Hex.h"
#include "MessageRecorder.h"
#include "ArchiveBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::FromHex;
using velmora::test::ReadBytes;
using velmora::test::ToHex;
using velmora::test::WrittenBytes;

namespace {

// Gives each test a freshly constructed environment and a recorder for the messages shown to the
// user. The helpers are static and keep no page of their own; only the list behind LastMissing()
// outlives a test.
class PageRecordTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    // Reset here as well as in SetUp, because tests change the program folder, the ruler switch
    // and the zoom table, and tests outside this fixture would otherwise inherit those values.
    void TearDown() override { Env().ResetToConstructed(); }

    // Taking the page as const does not leave it untouched: writing also links its photos to their
    // slots, and the elements are reached through pointers. WritingLinksThePhotosToTheirSlots
    // relies on that.
    static QByteArray Write(const CCanvasUndo& page)
    {
        return WrittenBytes([&](platform::ArchiveWriter& ar) { page.WriteRecord(ar); });
    }
    // As part of a read that lists what is missing; the list is kept.
    static qint64 Read(CCanvasUndo& page, const QByteArray& bytes)
    {
        AlbumReadContext context;
        // Declared after the context so that it is destroyed first, while the context it was given
        // still exists.
        const velmora::test::EdgeOfWork edge(context, velmora::test::LastRead());
        const qint64 left = ReadBytes(bytes, context, [&](platform::ArchiveReader& ar) { page.ReadRecord(ar, 1); });
        // Copied out because the context ends with this function. The value returned is the number
        // of bytes left over, so 0 means the record was consumed to its end.
        LastMissing() = context.missingResources;
        return left;
    }
    // A function-local static, so the list stays until the next Read overwrites it. Reads that
    // call ReadBytes directly leave it as it was.
    static std::vector<tagRESPARAM>& LastMissing()
    {
        static std::vector<tagRESPARAM> missing;
        return missing;
    }
    // Builds an element that keeps its constructed kind, which the linking code treats as a photo.
    // Tests that need something else set m_kind afterwards.
    static std::unique_ptr<CRendImage> Photo(float x, float y, float w, float h)
    {
        auto e = std::make_unique<CRendImage>();
        e->m_frameX = x;
        e->m_frameY = y;
        e->m_frameWidth = w;
        e->m_frameHeight = h;
        return e;
    }
    // Produced by the real picture and style writers, so the exact-bytes test pins only the page's
    // own fields and need not change when those two records do.
    static QByteArray DefaultPictureAndStyle()
    {
        const CResImage picture;
        const CFontstyle style;
        return WrittenBytes([&](platform::ArchiveWriter& ar) {
            picture.WriteRecord(ar);
            style.WriteRecord(ar);
        });
    }
    // The head of an old "$$V1"/"$$V2" page with a background picture name
    // and a page colour; "$$V2" adds the cross-page flag.
    static void WriteOldHead(platform::ArchiveWriter& ar, const char* form, const char* background, uint32_t colour)
    {
        // The form mark comes first and decides how the rest is laid out. In these older forms the
        // background name stands where "$$V3" has the layout number.
        ar.WriteString(form);
        ar.WriteString(background);
        // In order: background mode, selected element (-1 for none), output resolution and zoom
        // index. The two floats after them are the view centre, and the next four integers are the
        // page rectangle as left, top, right, bottom.
        for (int32_t v : {0, -1, 1, 1})
            ar.WriteI32(v);
        ar.WriteFloat(0);
        ar.WriteFloat(0);
        for (int32_t v : {0, 0, 400, 300})
            ar.WriteI32(v);
        ar.WriteFloat(420);
        ar.WriteFloat(290);
        // After the page size come the colour and the custom zoom factor. A "$$V2" caller must
        // append the cross-page flag itself before the tail, or the reader would take the tail's
        // first bytes for it.
        ar.WriteU32(colour);
        ar.WriteFloat(1.0f);
    }
    // The part every older form ends with when it holds nothing.
    static QByteArray EmptyTail() { return FromHex("00 00  00 00 00 00  00 00  02 00 00 00 00 00"); }

    // A new recorder for each test, so an expected message list holds only what that test caused.
    velmora::test::MessageRecorder m_messages;
};

} // namespace

// Pins the current format byte by byte. Saved albums depend on this layout, so a failure here
// means existing files may no longer match the reader.
TEST_F(PageRecordTest, SmallPageRecordIsExact)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_pageWidth = 420.0f;
    page.m_pageHeight = 290.0f;
    page.m_zoomIndex = 3;
    page.m_viewCentreX = 1.0f;
    page.m_crossPageEditing = 1;
    // A string is a length byte followed by its text, and numbers are little-endian: 90 01 00 00
    // is 400 and 00 00 d2 43 is 420.0f. The tail holds a two-byte element count, a four-byte
    // drawing order length, a two-byte slot count, and a background count of 2 followed by two
    // empty entries of two bytes each.
    const QByteArray expected = FromHex("04 24 24 56 33"                        // "$$V3"
                                        "03 00 00 00  00 00 00 00  ff ff ff ff" // layout, background mode, selected
                                        "01 00 00 00  03 00 00 00"              // resolution, zoom index
                                        "00 00 80 3f  00 00 00 00"              // view centre
                                        "00 00 00 00  00 00 00 00  90 01 00 00  2c 01 00 00"
                                        "00 00 d2 43  00 00 91 43"  // page size
                                        "00 00 20 40  01 00 00 00") // zoom factor 2.5, cross-page
                                + DefaultPictureAndStyle() + FromHex("00 00  00 00 00 00  00 00  02 00 00 00 00 00");
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(ToHex(Write(page)), ToHex(expected));
}

TEST_F(PageRecordTest, OnlyEnabledElementsAreStoredInDrawingOrder)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_pageHeight = 290.0f;
    page.m_elements.push_back(Photo(0, 0, 10, 10));
    page.m_elements.push_back(Photo(1, 0, 10, 10));
    page.m_elements.push_back(Photo(2, 0, 10, 10));
    page.m_elements.push_back(Photo(3, 0, 10, 10));
    page.m_elements[1]->m_disabled = 1;
    // Entry by entry: 2 is stored, 0xFFFFFFFF is out of range, 1 is disabled, 0 is stored, 9 is
    // out of range, 3 is stored. The elements therefore come back with x values 2, 0 and 3.
    page.m_drawOrder = {2, 0xFFFFFFFFu, 1, 0, 9, 3};
    const QByteArray bytes = Write(page);

    CCanvasUndo read;
    EXPECT_EQ(Read(read, bytes), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    ASSERT_EQ(read.m_elements.size(), 3u);
    EXPECT_EQ(read.m_elements[0]->m_frameX, 2.0f);
    EXPECT_EQ(read.m_elements[1]->m_frameX, 0.0f);
    EXPECT_EQ(read.m_elements[2]->m_frameX, 3.0f);
    // The order is renumbered on writing, because the elements are already stored in drawing order
    // and the old indices 2, 0, 3 would no longer fit a list of three.
    EXPECT_EQ(read.m_drawOrder, (std::vector<uint32_t>{0, 1, 2}));
    // What was read writes the same record again.
    EXPECT_EQ(ToHex(Write(read)), ToHex(bytes));
}

TEST_F(PageRecordTest, AnElementNamedTwiceInTheOrderIsStoredOnce)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_elements.push_back(Photo(0, 0, 10, 10));
    page.m_elements.push_back(Photo(1, 0, 10, 10));
    // The first mention wins: element 1 is stored, then element 0, and the second 1 is dropped.
    // Storing it again would turn one photo into two after a reload.
    page.m_drawOrder = {1, 0, 1};
    CCanvasUndo read;
    EXPECT_EQ(Read(read, Write(page)), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    ASSERT_EQ(read.m_elements.size(), 2u);
    EXPECT_EQ(read.m_elements[0]->m_frameX, 1.0f);
    EXPECT_EQ(read.m_elements[1]->m_frameX, 0.0f);
    // A repeated entry is tidied up silently, without bothering the user with a message.
    EXPECT_TRUE(m_messages.Messages().isEmpty());
}

// The page keeps the custom factor it was stored with, and writes it back
// whatever the view's zoom table holds; reading leaves the table alone.
TEST_F(PageRecordTest, ZoomIndexOutsideTheTableTakesTheCustomZoom)
{
    // One stored form and zoom index, with the index and custom factor expected after reading.
    struct Case {
        const char* form;
        int32_t zoom;
        int32_t expectZoom;
        float expectCustom; // the page's own factor, 0 for none
    };
    // Index 6 is the custom entry, and 9 or -1 fall back to it. Index 4 is a normal entry, so the
    // stored 7.5 is ignored and the page keeps 0. The "$$" form stores no factor, which leaves 0
    // even at index 6.
    const Case cases[] = {
        {"$$V3", 9, 6, 7.5f}, {"$$V3", -1, 6, 7.5f}, {"$$V3", 6, 6, 7.5f}, {"$$V3", 4, 4, 0.0f},
        {"$$V2", 9, 6, 7.5f}, {"$$V1", 9, 6, 7.5f},  {"$$", 9, 6, 0.0f},   {"$$", 6, 6, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.zoom));
        Env().ResetToConstructed();
        const std::string form = c.form;
        const QByteArray bytes = WrittenBytes([&](platform::ArchiveWriter& ar) {
                                     ar.WriteString(form);
                                     // Builds each form by hand, since the writer produces only
                                     // the newest one. "$$V3" starts with the layout number, the
                                     // older forms with a background name.
                                     if (form == "$$V3") {
                                         ar.WriteI32(3);
                                     } else {
                                         ar.WriteString("");
                                     }
                                     ar.WriteI32(0);
                                     ar.WriteI32(-1);
                                     ar.WriteI32(1);
                                     ar.WriteI32(c.zoom);
                                     ar.WriteFloat(0);
                                     ar.WriteFloat(0);
                                     for (int32_t v : {0, 0, 400, 300})
                                         ar.WriteI32(v);
                                     ar.WriteFloat(420);
                                     ar.WriteFloat(290);
                                     // The older forms carry a plain page colour here. "$$V3" has
                                     // none, and instead ends its head with complete picture and
                                     // style records.
                                     if (form != "$$V3")
                                         ar.WriteU32(0xFFFFFFFF);
                                     if (form != "$$")
                                         ar.WriteFloat(7.5f);
                                     if (form == "$$V3" || form == "$$V2")
                                         ar.WriteI32(1);
                                     if (form == "$$V3") {
                                         CResImage().WriteRecord(ar);
                                         CFontstyle().WriteRecord(ar);
                                     }
                                 }) +
                                 EmptyTail();
        CCanvasUndo page;
        EXPECT_EQ(Read(page, bytes), 0);
        EXPECT_FALSE(velmora::test::LastReadFailed());
        EXPECT_EQ(page.m_zoomIndex, c.expectZoom);
        EXPECT_EQ(page.m_customZoomFactor, c.expectCustom);
        // Entry 6 must keep its constructed 5.0. If reading a page put its 7.5 here, loading one
        // page would change the zoom of another.
        EXPECT_EQ(Env().m_zoomFactors[6], 5.0f);
        EXPECT_EQ(page.m_crossPageEditing, (form == "$$V3" || form == "$$V2") ? 1 : 0);

        // Another page was shown at another custom factor meanwhile.
        Env().m_zoomFactors[6] = 2.0f;
        // The page is cloned, written and read again, so the factor has to survive all three
        // steps.
        CCanvasUndo again;
        EXPECT_EQ(Read(again, Write(*ClonePageRecord(page))), 0);
        // A page with its own factor gets 7.5 back despite the table's 2.0. A "$$" page at index 6
        // has none, so the table's current 2.0 is written for it and becomes its own. At index 4
        // the result stays 0.
        EXPECT_EQ(again.m_customZoomFactor, c.expectCustom > 0.0f ? c.expectCustom : (c.expectZoom == 6 ? 2.0f : 0.0f));
    }
}

// Older pages name a background file relative to the program folder. Reading turns it into the
// base picture and, when the file is not there, lists it as missing.
TEST_F(PageRecordTest, OldBackgroundBecomesBasePictureAndMissingResourceOnce)
{
    auto oldPage = [](uint32_t colour) {
        return WrittenBytes(
            [&](platform::ArchiveWriter& ar) { WriteOldHead(ar, "$$V1", "bk\\sea\\old.jpg", colour); });
    };
    CCanvasUndo page;
    // No cross-page flag is written between head and tail, because "$$V1" does not have one.
    EXPECT_EQ(Read(page, oldPage(0x80112233) + EmptyTail()), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    const std::string folder = platform::LocalPathToStored(Env().m_programFolder);
    EXPECT_EQ(page.m_basePicture.m_name, folder + "bk\\sea\\old.jpg");
    EXPECT_EQ(page.m_basePicture.m_number, 4);
    EXPECT_EQ(page.m_basePicture.m_sourceKind, 1);
    EXPECT_EQ(page.m_basePicture.m_mode, 1);
    // The stored colour 0x80112233 is split: the top byte 0x80 becomes the transparency, and the
    // lower three bytes are reversed from 0x112233 to 0x332211.
    EXPECT_EQ(page.m_pageStyle.m_fillColor, 0x332211u);
    EXPECT_EQ(page.m_pageStyle.m_transparency, 0x80);
    ASSERT_EQ(LastMissing().size(), 1u);
    EXPECT_EQ(LastMissing()[0].strings[0], "background");
    // The name is taken apart for the list: the file name goes into one string and its direct
    // parent folder "sea" into another.
    EXPECT_EQ(LastMissing()[0].strings[2], "old.jpg");
    EXPECT_EQ(LastMissing()[0].strings[3], "sea");
    // The list is the read's: the environment's stays as it was.
    EXPECT_TRUE(Env().m_missingResources.empty());

    // Two pages of one read that name it list it once; a read that keeps
    // no list still makes it the base picture.
    AlbumReadContext read;
    // These pages bypass the fixture's Read, which makes a new context each time, because the
    // duplicate check works only when two pages share one.
    CCanvasUndo second, third, unlisted;
    ReadBytes(oldPage(0xFF000000) + EmptyTail(), read, [&](platform::ArchiveReader& ar) { second.ReadRecord(ar, 1); });
    ReadBytes(oldPage(0xFF000000) + EmptyTail(), read, [&](platform::ArchiveReader& ar) { third.ReadRecord(ar, 1); });
    EXPECT_FALSE(read.Failed());
    EXPECT_EQ(read.missingResources.size(), 1u);
    // This call passes no context, so there is no list to add to, yet the record must still be
    // read to its end.
    EXPECT_EQ(ReadBytes(oldPage(0xFF000000) + EmptyTail(), [&](platform::ArchiveReader& ar) { unlisted.ReadRecord(ar, 1); }), 0);
    EXPECT_EQ(unlisted.m_basePicture.m_name, folder + "bk\\sea\\old.jpg");
}

// Counterpart of the previous test: the background file exists under the program folder, so
// nothing may be listed.
TEST_F(PageRecordTest, InstalledOldBackgroundIsNotMissing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bk")));
    QFile file(folder.filePath(QStringLiteral("bk/old.jpg")));
    // An empty file is enough, since only its presence matters and its contents are not decoded
    // here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The trailing slash is needed because the relative name is appended directly to this folder.
    // TearDown puts the constructed folder back.
    Env().m_programFolder = folder.path() + QLatin1Char('/');
    const QByteArray bytes = WrittenBytes([&](platform::ArchiveWriter& ar) {
                                 // The record names the file with a backslash while it was created
                                 // with a forward slash, and the lookup has to bring the two
                                 // together. The colour 0xFF0000FF gives transparency 0xFF and,
                                 // with its bytes reversed, fill colour 0xFF0000.
                                 WriteOldHead(ar, "$$V2", "bk\\old.jpg", 0xFF0000FF);
                                 ar.WriteI32(1);
                             }) +
                             EmptyTail();
    CCanvasUndo page;
    EXPECT_EQ(Read(page, bytes), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_EQ(page.m_basePicture.m_name, platform::LocalPathToStored(Env().m_programFolder) + "bk\\old.jpg");
    EXPECT_EQ(page.m_pageStyle.m_fillColor, 0xFF0000u);
    EXPECT_EQ(page.m_pageStyle.m_transparency, 0xFF);
    EXPECT_EQ(page.m_crossPageEditing, 1);
    EXPECT_TRUE(LastMissing().empty());
}

// The oldest form has no zoom factor and no cross-page flag, and it stores a scroll position
// instead of a view centre.
TEST_F(PageRecordTest, OldestFormTurnsTheScrollPositionIntoTheViewCentre)
{
    const QByteArray bytes = WrittenBytes([&](platform::ArchiveWriter& ar) {
                                 ar.WriteString("");
                                 // The first four values are background mode, selected element,
                                 // output resolution and zoom index. Then 30 and 60 are the scroll
                                 // position as integers, where later forms have two floats, and
                                 // the last four are the page rectangle.
                                 for (int32_t v : {0, -1, 1, 2, 30, 60, 0, 0, 400, 300})
                                     ar.WriteI32(v);
                                 ar.WriteFloat(420);
                                 ar.WriteFloat(290);
                                 ar.WriteU32(0x00FFFFFF);
                             }) +
                             EmptyTail();
    CCanvasUndo page;
    EXPECT_EQ(Read(page, bytes), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_FLOAT_EQ(page.m_viewCentreX, 182.0f);
    EXPECT_FLOAT_EQ(page.m_viewCentreY, 116.0f);
    EXPECT_TRUE(page.m_basePicture.m_name.empty());
    EXPECT_TRUE(LastMissing().empty());
}

TEST_F(PageRecordTest, RulerMovesThePageRectangle)
{
    CCanvasUndo source;
    // The rectangle is 400 by 300 at an arbitrary offset. Only its size should survive reading;
    // the position is worked out anew from the ruler setting.
    source.m_pageRect = IntRect{35, 12, 435, 312};
    const QByteArray bytes = Write(source);
    Env().m_useRuler = 1;
    CCanvasUndo page;
    Read(page, bytes);
    // The ruler takes 20 units at the left and top, so the page starts at (20, 20) and the extent
    // grows to 420 by 320 to cover both.
    EXPECT_EQ(page.m_pageRect, (IntRect{20, 20, 420, 320}));
    EXPECT_EQ(page.m_pageExtent, (IntRect{0, 0, 420, 320}));
    Env().m_useRuler = 0;
    // The same bytes are read into the same page, which shows that the offset comes from the
    // current setting and does not build up from one read to the next.
    Read(page, bytes);
    EXPECT_EQ(page.m_pageRect, (IntRect{0, 0, 400, 300}));
    EXPECT_EQ(page.m_pageExtent, (IntRect{0, 0, 400, 300}));
}

TEST_F(PageRecordTest, DamagedPageIsReportedAndFlagged)
{
    CCanvasUndo source;
    source.m_pageRect = IntRect{0, 0, 400, 300};
    const QByteArray bytes = Write(source);
    CCanvasUndo page;
    // The record ends with two empty background entries of two bytes each. Cutting three bytes
    // removes the second and half of the first, so the data runs out at the very end.
    Read(page, bytes.left(bytes.size() - 3));
    EXPECT_TRUE(velmora::test::LastReadFailed());
    // Checked before the further damaged reads below, so that the list holds just the one message
    // from this read.
    EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("页面格式错误!")});

    // A page rectangle whose size does not fit the canvas arithmetic.
    for (const char* form : {"$$V3", "old.jpg"}) {
        const std::string name = form;
        const QByteArray huge = WrittenBytes([&](platform::ArchiveWriter& ar) {
                                    ar.WriteString(name);
                                    if (name == "$$V3") {
                                        for (int32_t v : {3, 0, -1, 1, 1})
                                            ar.WriteI32(v);
                                        ar.WriteFloat(0);
                                        ar.WriteFloat(0);
                                    } else {
                                        // "old.jpg" is not a form mark, so the page counts as the
                                        // oldest form with that string as its background name. The
                                        // last two zeros are the scroll position.
                                        for (int32_t v : {0, -1, 1, 1, 0, 0})
                                            ar.WriteI32(v);
                                    }
                                    // The width would be 33204 + 2147483648 = 2147516852, just
                                    // above the largest 32-bit signed value. Computed in 32 bits
                                    // it would wrap to a negative number.
                                    for (int32_t v : {INT32_MIN, 0, 33204, 300})
                                        ar.WriteI32(v);
                                    ar.WriteFloat(420);
                                    ar.WriteFloat(290);
                                    if (name == "$$V3") {
                                        ar.WriteFloat(1.0f);
                                        ar.WriteI32(0);
                                        CResImage().WriteRecord(ar);
                                        CFontstyle().WriteRecord(ar);
                                    } else {
                                        ar.WriteU32(0);
                                    }
                                }) +
                                EmptyTail();
        CCanvasUndo damaged;
        Read(damaged, huge);
        EXPECT_TRUE(velmora::test::LastReadFailed()) << form;
    }

    // A drawing order longer than the data.
    QByteArray order = bytes;
    // At four bytes an entry this length asks for exactly 2^32 bytes, which becomes 0 in 32-bit
    // arithmetic. The length must be compared with the remaining data without that wrap.
    const int32_t huge = 0x40000000;
    // The empty tail is 14 bytes long and begins with the two-byte element count, so the drawing
    // order length starts 12 bytes before the end. Calling data() detaches the copy, and the
    // source bytes stay intact.
    std::memcpy(order.data() + order.size() - 12, &huge, 4);
    CCanvasUndo other;
    Read(other, order);
    EXPECT_TRUE(velmora::test::LastReadFailed());
}

// A photo is linked to a slot when their centres are less than one canvas unit apart; exactly one
// unit is already too far.
TEST_F(PageRecordTest, PhotosLinkToSlotsJustBelowTheDistance)
{
    struct Case {
        float x;
        int32_t link;
    };
    // The slot centre is (50, 50) and a photo's centre is its x plus 10. So 40.9 is 0.9 away and
    // links, 41.0 is 1.0 away and does not, and 39.1 and 39.0 mirror this on the other side.
    const Case cases[] = {{40.0f, 0}, {40.9f, 0}, {41.0f, -1}, {39.1f, 0}, {39.0f, -1}};
    for (const Case& c : cases) {
        CCanvasUndo page;
        page.m_pageRect = IntRect{0, 0, 580, 290};
        page.m_pageHeight = 290.0f; // one millimetre per canvas unit
        auto slot = std::make_unique<CModelArea>();
        slot->m_x = 40;
        slot->m_y = 40;
        slot->m_width = 20;
        slot->m_height = 20;
        page.m_templateSlots.push_back(std::move(slot));
        page.m_elements.push_back(Photo(c.x, 40, 20, 20));
        // An old link is set beforehand, so the -1 cases also prove that linking clears a link
        // that no longer holds.
        page.m_elements[0]->m_templateSlot = 5;
        LinkPhotosToSlots(page);
        EXPECT_EQ(page.m_elements[0]->m_templateSlot, c.link) << c.x;
    }

    // Slots are in millimetres, photos in canvas units: at 0.5 mm a unit the
    // slot centre (25 mm, 25 mm) lies at (50, 50).
    for (const Case& c : {Case{45.9f, 0}, Case{46.0f, -1}, Case{20.0f, -1}}) {
        CCanvasUndo page;
        page.m_pageRect = IntRect{0, 0, 580, 290};
        // The scale comes from the heights: 145 mm over 290 units is 0.5 mm a unit. At x 45.9 the
        // centre is 50.9 and links, while 46.0 is a full unit away. That is only 0.5 mm, so the
        // limit counts in canvas units, not millimetres.
        page.m_pageHeight = 145.0f;
        auto slot = std::make_unique<CModelArea>();
        slot->m_x = 20;
        slot->m_y = 20;
        slot->m_width = 10;
        slot->m_height = 10;
        page.m_templateSlots.push_back(std::move(slot));
        page.m_elements.push_back(Photo(c.x, 40, 10, 20));
        LinkPhotosToSlots(page);
        EXPECT_EQ(page.m_elements[0]->m_templateSlot, c.link) << c.x;
    }

    // Disabled slots are skipped, and only photos are linked.
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 580, 290};
    page.m_pageHeight = 290.0f;
    for (int i = 0; i < 2; ++i) {
        auto slot = std::make_unique<CModelArea>();
        slot->m_x = 40;
        slot->m_y = 40;
        slot->m_width = 20;
        slot->m_height = 20;
        page.m_templateSlots.push_back(std::move(slot));
    }
    // Both slots match the photo equally well. The expected link is 1, so the link is an index
    // into the whole slot list, with disabled slots still counted.
    page.m_templateSlots[0]->m_disabled = 1;
    page.m_elements.push_back(Photo(40, 40, 20, 20));
    page.m_elements.push_back(Photo(40, 40, 20, 20));
    page.m_elements[1]->m_kind = 10;
    LinkPhotosToSlots(page);
    EXPECT_EQ(page.m_elements[0]->m_templateSlot, 1);
    EXPECT_EQ(page.m_elements[1]->m_templateSlot, -1);
}

// Scales a 400 by 300 page to 800 by 400, where the two ratios differ, so that content,
// backgrounds and slots each show which ratio they follow.
TEST_F(PageRecordTest, ScalingCentresTheContentAndClampsStyles)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_pageWidth = 420;
    page.m_pageHeight = 290;
    page.m_elements.push_back(Photo(100, 75, 40, 30));
    // The legacy scale is derived again as frame width over crop width, here 53.33 / 10.
    page.m_elements[0]->m_cropWidth = 10;
    auto style = std::make_unique<CFontstyle>();
    // Scaled by 4/3 these would be 120, 106.7 and -106.7, so each one runs into the limit of 100
    // in its own direction.
    style->m_lineWidth = 90;
    style->m_shadowOffsetX = 80;
    style->m_shadowOffsetY = -80;
    page.m_elements[0]->m_styles.push_back(std::move(style));
    page.m_elements.push_back(Photo(0, 0, -30, 30));
    page.m_elements[1]->m_kind = 10;
    page.m_elements[1]->m_legacyScale = 2.0f;
    // The two backgrounds cover the left and right halves. The left one has a photo size and a
    // reserved flag set and the right one does not, yet both must end up filling their half.
    page.m_backgrounds[0] = Photo(0, 0, 200, 300);
    page.m_backgrounds[0]->m_reserved[0] = 1;
    page.m_backgrounds[0]->m_photoWidth = 100;
    page.m_backgrounds[0]->m_photoHeight = 100;
    page.m_backgrounds[0]->m_cropWidth = 100;
    page.m_backgrounds[0]->m_cropHeight = 100;
    page.m_backgrounds[1] = Photo(200, 0, 200, 300);
    page.m_backgrounds[1]->m_cropWidth = 100;
    page.m_backgrounds[1]->m_cropHeight = 100;
    auto slot = std::make_unique<CModelArea>();
    slot->m_x = 10;
    slot->m_y = 10;
    slot->m_width = 50;
    slot->m_height = 50;
    slot->m_designWidth = 105;
    slot->m_designHeight = 145;
    page.m_templateSlots.push_back(std::move(slot));

    // Content uses the smaller ratio, min(800/400, 400/300) = 4/3, so it keeps its proportions and
    // fits the new page.
    ScalePageRecord(page, 5.5f, 6.7f, 800, 400, 420, 290, true);

    const CRendImage& e = *page.m_elements[0];
    EXPECT_FLOAT_EQ(e.m_frameWidth, 40 * 4.0f / 3);
    EXPECT_FLOAT_EQ(e.m_frameHeight, 40.0f);
    // The old centre x of 120 becomes 160. The content is then 533.33 wide on an 800 wide page,
    // and half the spare width, 133.33, is added. Vertically it fills the page, so the centre
    // moves from 90 to 120 with nothing added.
    EXPECT_FLOAT_EQ(e.m_frameX + e.m_frameWidth / 2, 120 * 4.0f / 3 + (800 - 400 * 4.0f / 3) / 2);
    EXPECT_FLOAT_EQ(e.m_frameY + e.m_frameHeight / 2, 120.0f);
    EXPECT_EQ(e.m_styles[0]->m_lineWidth, 100.0f);
    EXPECT_EQ(e.m_styles[0]->m_shadowOffsetX, 100.0f);
    EXPECT_EQ(e.m_styles[0]->m_shadowOffsetY, -100.0f);
    EXPECT_FLOAT_EQ(e.m_legacyScale, e.m_frameWidth / 10);
    EXPECT_EQ(e.m_reRender, 1);
    const CRendImage& art = *page.m_elements[1];
    EXPECT_FLOAT_EQ(art.m_frameWidth, -40.0f) << "a mirrored size stays mirrored";
    EXPECT_EQ(art.m_legacyScale, 2.0f) << "art fonts keep theirs";

    // Backgrounds are stretched to their half instead of keeping the content ratio. Each is 400
    // units plus one extra in width, and the height likewise gets one extra.
    EXPECT_EQ(page.m_backgrounds[0]->m_frameWidth, 401.0f) << "half background";
    EXPECT_EQ(page.m_backgrounds[0]->m_frameHeight, 401.0f);
    EXPECT_EQ(page.m_backgrounds[1]->m_frameX, 400.0f);
    EXPECT_EQ(page.m_backgrounds[1]->m_frameWidth, 401.0f);
    EXPECT_EQ(page.m_backgrounds[0]->m_reRender, 1);

    // The origin 5.5, 6.7 is cut to whole units, not rounded, and the size stays exactly 800 by
    // 400.
    EXPECT_EQ(page.m_pageRect, (IntRect{5, 6, 805, 406}));
    const CModelArea& s = *page.m_templateSlots[0];
    EXPECT_FLOAT_EQ(s.m_x, 20.0f);
    EXPECT_FLOAT_EQ(s.m_width, 100.0f);
    // The design size 105 by 145 becomes 210 by 290, half the page width and its full height. That
    // is a factor of 2 on both axes, which the slot follows, although the canvas height grows only
    // by 4/3.
    EXPECT_EQ(s.m_designWidth, 210.0f);
    EXPECT_EQ(s.m_designHeight, 290.0f);
    EXPECT_EQ(page.m_pageWidth, 420.0f);
    EXPECT_EQ(page.m_pageHeight, 290.0f);
}

TEST_F(PageRecordTest, CloneCopiesEveryMemberDeeply)
{
    CCanvasUndo page;
    page.m_cachedBasePicture = QImage(3, 3, QImage::Format_ARGB32);
    page.m_cachedBasePicture.fill(0xFF102030);
    page.m_basePicture.m_name = "base.jpg";
    page.m_templateSlots.push_back(std::make_unique<CModelArea>());
    page.m_elements.push_back(Photo(1, 2, 3, 4));
    // Null entries can occur in the element list, and cloning must neither fail on one nor carry
    // it over.
    page.m_elements.push_back(nullptr);
    page.m_backgrounds[1] = Photo(0, 0, 5, 5);
    page.m_multiSelection = {1, 2};
    // Indices are copied as they stand: 3 survives even though the copy holds a single element.
    page.m_editedElement = 3;
    page.m_caret[13] = 1;
    page.m_guideX = 44.0f;
    page.m_slotNumber = 7;
    page.m_pageStyle.m_fillColor = 0x123456;

    const auto copy = ClonePageRecord(page);
    EXPECT_EQ(copy->m_cachedBasePicture.pixel(1, 1), 0xFF102030u);
    // Copying a QImage normally shares its pixels until one side is changed. Different addresses
    // prove that the clone has pixels of its own; constBits() is used because it does not detach.
    EXPECT_NE(copy->m_cachedBasePicture.constBits(), page.m_cachedBasePicture.constBits());
    EXPECT_EQ(copy->m_basePicture.m_name, "base.jpg");
    ASSERT_EQ(copy->m_templateSlots.size(), 1u);
    EXPECT_NE(copy->m_templateSlots[0].get(), page.m_templateSlots[0].get());
    ASSERT_EQ(copy->m_elements.size(), 1u) << "empty elements are dropped";
    EXPECT_NE(copy->m_elements[0].get(), page.m_elements[0].get());
    EXPECT_EQ(copy->m_elements[0]->m_frameHeight, 4.0f);
    EXPECT_FALSE(copy->m_backgrounds[0]);
    ASSERT_TRUE(copy->m_backgrounds[1]);
    EXPECT_EQ(copy->m_multiSelection, page.m_multiSelection);
    EXPECT_EQ(copy->m_editedElement, 3);
    EXPECT_EQ(copy->m_caret[13], 1);
    EXPECT_EQ(copy->m_guideX, 44.0f);
    EXPECT_EQ(copy->m_slotNumber, 7);
    EXPECT_EQ(copy->m_pageStyle.m_fillColor, 0x123456u);
}

// Covers the three functions that visit a page's pictures: listing the embedded ones, renaming
// them, and collecting library pictures that are not installed.
TEST_F(PageRecordTest, PictureFilesAreWalkedInPageOrder)
{
    // Mode and source kind together mark a picture as embedded in the album. Pictures without
    // these settings are left out of the list.
    auto embedded = [](const char* name) {
        CResImage r;
        r.m_name = name;
        r.m_mode = 2;
        r.m_sourceKind = 2;
        return r;
    };
    CCanvasUndo page;
    page.m_basePicture = embedded("base");
    page.m_pageStyle.m_texture = embedded("texture");
    page.m_elements.push_back(Photo(0, 0, 10, 10));
    page.m_elements[0]->m_mask = embedded("mask");
    auto slot = std::make_unique<CModelArea>();
    slot->m_frame = embedded("slotframe");
    page.m_templateSlots.push_back(std::move(slot));
    auto disabled = std::make_unique<CModelArea>();
    disabled->m_frame = embedded("disabled");
    disabled->m_disabled = 1;
    page.m_templateSlots.push_back(std::move(disabled));
    page.m_backgrounds[1] = Photo(0, 0, 1, 1);
    page.m_backgrounds[1]->m_frame = embedded("right");
    // A library picture is never embedded.
    page.m_backgrounds[1]->m_mask.m_name = "library.png";

    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    ListUsedFiles(page, names, kinds);
    // The order is base picture, page texture, elements, enabled slots, backgrounds. The disabled
    // slot's frame and the library mask do not appear, and names and kinds stay parallel.
    EXPECT_EQ(names, (std::vector<std::string>{"base", "texture", "mask", "slotframe", "right"}));
    EXPECT_EQ(kinds, std::vector<uint32_t>(5, 2));

    // The two lists are matched by position. "disabled" is given the new name s3 on purpose, to
    // show that the slot is skipped and not merely absent from the list.
    RenameUsedFiles(page, {"texture", "slotframe", "disabled", "right"}, {"s1", "s2", "s3", ""});
    EXPECT_EQ(page.m_pageStyle.m_texture.m_name, "s1");
    EXPECT_EQ(page.m_templateSlots[0]->m_frame.m_name, "s2");
    EXPECT_EQ(page.m_templateSlots[1]->m_frame.m_name, "disabled") << "disabled slots are left alone";
    EXPECT_EQ(page.m_backgrounds[1]->m_frame.m_name, "right") << "no new name";

    // Library pictures that are not installed are listed once.
    page.m_templateSlots[0]->m_mask.m_name = "library.png";
    // The slot's mask and the right background's mask now share both name and number, so they
    // count as one missing picture.
    page.m_templateSlots[0]->m_mask.m_number = 3;
    page.m_backgrounds[1]->m_mask.m_number = 3;
    std::vector<tagRESPARAM> missing;
    RebasePaths(page, missing, Env().m_programFolder);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].strings[2], "library.png");
}

TEST_F(PageRecordTest, WritingLinksThePhotosToTheirSlots)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 580, 290};
    page.m_pageHeight = 290.0f;
    auto slot = std::make_unique<CModelArea>();
    slot->m_x = 40;
    slot->m_y = 40;
    slot->m_width = 20;
    slot->m_height = 20;
    page.m_templateSlots.push_back(std::move(slot));
    page.m_elements.push_back(Photo(40, 40, 20, 20));
    page.m_drawOrder = {0};
    // The drawing order names the photo, and its centre coincides with the slot's at (50, 50). The
    // link is changed in the page being written, not just in the bytes.
    Write(page);
    EXPECT_EQ(page.m_elements[0]->m_templateSlot, 0);
}

// Slots are stored as objects with a class header, not as plain fields, and the reader needs that
// header to create them.
TEST_F(PageRecordTest, TemplateSlotsAreStoredAsSchemaSixObjects)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_zoomIndex = 1;
    auto slot = std::make_unique<CModelArea>();
    slot->m_x = 12.5f;
    slot->m_layoutCode = 4;
    // Taken before the slot is moved into the page, because the pointer is null afterwards.
    const QByteArray slotRecord = WrittenBytes([&](platform::ArchiveWriter& ar) { slot->WriteRecord(ar); });
    page.m_templateSlots.push_back(std::move(slot));

    const QByteArray bytes = Write(page);
    // The slot count 1 is followed by ff ff for a class not yet seen, schema 6 and the name length
    // 0a 00, the ten letters of CModelArea. Only then come the name and the slot's own record.
    const QByteArray tail = FromHex("00 00  00 00 00 00"         // no elements, empty drawing order
                                    "01 00  ff ff  06 00  0a 00") // one slot: new class, schema 6
                            + QByteArray("CModelArea") + slotRecord +
                            FromHex("02 00  00 00  00 00"); // two empty backgrounds
    // Only the end is compared, since the head is already pinned by SmallPageRecordIsExact.
    ASSERT_TRUE(bytes.endsWith(tail)) << ToHex(bytes.right(tail.size()));

    CCanvasUndo read;
    EXPECT_EQ(Read(read, bytes), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    ASSERT_EQ(read.m_templateSlots.size(), 1u);
    EXPECT_EQ(read.m_templateSlots[0]->m_x, 12.5f);
    EXPECT_EQ(read.m_templateSlots[0]->m_layoutCode, 4);
    EXPECT_FALSE(read.m_backgrounds[0]);
    EXPECT_FALSE(read.m_backgrounds[1]);
}

// The fields get mostly different values, so that a field the clone forgets, or two it swaps,
// shows up as different bytes.
TEST_F(PageRecordTest, CloneWritesTheSameRecordWithEveryFieldDistinct)
{
    CCanvasUndo page;
    page.m_basePicture.m_name = "base";
    page.m_basePictureLayout = 2;
    page.m_backgroundMode = 1;
    page.m_selected = 0;
    page.m_outputResolution = 3;
    page.m_zoomIndex = 4;
    page.m_viewCentreX = 5;
    page.m_viewCentreY = 6;
    page.m_pageRect = IntRect{7, 8, 409, 310};
    page.m_pageWidth = 420;
    page.m_pageHeight = 290;
    page.m_crossPageEditing = 1;
    page.m_pageStyle.m_fillColor = 0x123456;
    page.m_elements.push_back(Photo(1, 2, 3, 4));
    page.m_elements.push_back(Photo(5, 6, 7, 8));
    page.m_drawOrder = {1, 0};
    auto slot = std::make_unique<CModelArea>();
    slot->m_x = 9;
    slot->m_side = 2;
    page.m_templateSlots.push_back(std::move(slot));
    page.m_backgrounds[0] = Photo(0, 0, 10, 10);

    // Cloned before the first write, because writing updates the photo links in the page. The copy
    // must give the same record from the untouched state.
    const auto copy = ClonePageRecord(page);
    const QByteArray bytes = Write(page);
    EXPECT_EQ(ToHex(Write(*copy)), ToHex(bytes));
    // Guards against a hollow pass, as two empty or broken records would also compare equal.
    EXPECT_GT(bytes.size(), 200);
}
