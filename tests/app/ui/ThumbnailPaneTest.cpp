/*
 * Tests the thumbnail strip in three layers: the geometry of its items, the choice and order of
 * the files it lists, and the live pane whose worker makes thumbnails or takes them from a cache
 * file in the folder. Pane tests set the kind, category and folder first, then fill the list, and
 * run the event loop until thumbnailsDone before they look at a finished picture. Colour tells
 * where a thumbnail came from: a photo is rewritten, or a cache planted, in another colour than
 * the one expected from the other source.
 */
#include "MessageRecorder.h"
#include "document/CommandIds.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/imaging/CameraJpeg.h"
#include "tests/library/PageTemplateTestSupport.h"

#include "app/ThumbnailLayout.h"
#include "app/ThumbnailListing.h"
#include "app/ui/CImageListView.h"
#include "document/CAlbumData.h"
#include "document/LibraryDragText.h"
#include "document/ThumbCache.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using velmora::test::MessageRecorder;

namespace {

// Missing parent folders are made first, so a name such as "standard/c.mbk" works. The default
// content is no picture and no template, which is enough where only names are listed.
void MakeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    doctest::WriteFile(path, bytes);
}

// The colour at the middle of a thumbnail.
QColor Middle(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// JPEG does not keep colours exactly, so each channel may be off by up to 23: a red of 232 still
// passes for 255, while 231 does not.
bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

class ThumbnailPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rate 1 with the list at the top gives thumbnails of 80 x 60 in a row, 90 pixels apart.
        // The click positions in the tests below depend on these values.
        Env().m_thumbSizeRate = 1.0f;
        Env().m_thumbListAtTop = 1;
        pane.resize(600, 90);
        pane.show();
    }
    // Fills the pane with the folder's photos and waits for every thumbnail.
    void FillPhotos(const QString& folder)
    {
        // The spy is connected before the fill starts, so the end of a very quick worker cannot be
        // missed. A failed ASSERT leaves only this helper; the calling test goes on.
        QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
        pane.m_kind = ListPhotos;
        pane.m_folder = folder;
        pane.FillList();
        ASSERT_TRUE(done.wait(20000));
    }

    QTemporaryDir dir;
    MessageRecorder messages;
    // Declared last and so destroyed first: the pane is gone before the temporary folder it reads
    // from is removed.
    CImageListView pane{nullptr};
};

} // namespace

TEST(ThumbnailLayoutTest, ItemsHitsAndScrolling)
{
    ThumbnailLayout wide(2.0f, true);
    EXPECT_EQ(wide.Thumb(), QSize(160, 120));
    EXPECT_EQ(wide.Pitch(), 170);
    // The index is (along + scroll - 10) / 170, so 185 at scroll 170 gives 345 / 170 = 2. Position
    // 10 still belongs to the margin and 11 is the first pixel of item 0. Position 860 gives 5,
    // one past the last of five items, hence -1.
    struct Hit {
        int along, scroll, count, item;
    } hits[] = {
        {185, 0, 5, 1},                                                   // (185 - 10) / 170
        {5, 0, 5, -1},                                                    // the margin
        {10, 0, 5, -1}, {11, 0, 5, 0}, {185, 170, 5, 2}, {860, 0, 5, -1}, // past the last item
    };
    for (const Hit& h : hits)
        EXPECT_EQ(wide.ItemAt(h.along, h.scroll, h.count), h.item) << h.along << "+" << h.scroll;
    // An item spans the whole pitch of 170, not just the 160 of its picture, so the gap after a
    // picture belongs to the item before it. Item 1 starts at 10 + 170 = 180.
    EXPECT_EQ(wide.ItemRect(1, 0), QRect(180, 2, 170, 120));
    // Three items need 3 * 170 + 2 * 10 = 530. One item needs only 190, and the length then stays
    // at the client's 400 plus 10.
    EXPECT_EQ(wide.ContentLength(3, 400), 530);
    EXPECT_EQ(wide.ContentLength(1, 400), 410);
    EXPECT_EQ(wide.ScrollToShow(3, 0, 400), 3 * 170 + 170 + 10 - 400); // its end at the client's edge
    // Item 1 starts at 180, so a scroll of 170 keeps the margin of 10 visible before it.
    EXPECT_EQ(wide.ScrollToShow(1, 400, 400), 170);                    // its start
    EXPECT_EQ(wide.ScrollToShow(1, 100, 400), 100);                    // already in view
    // The button fills the lower right corner of the item: item 0 ends at 180 across and 122 down,
    // and 10 is taken off each.
    EXPECT_EQ(wide.DeleteButtonRect(0, 0), QRect(170, 112, 10, 10));

    ThumbnailLayout tall(1.0f, false);
    // In a column the pitch follows the thumbnail's height, 60 + 10, and the margin of 10 lies
    // above the first item: item 2 starts at 10 + 2 * 70 = 150.
    EXPECT_EQ(tall.Pitch(), 70);
    EXPECT_EQ(tall.ItemRect(2, 0), QRect(2, 150, 80, 70));
    EXPECT_EQ(tall.DeleteButtonRect(0, 0), QRect(72, 70, 10, 10));
    tall.CentreAcross(100);
    // Half of what the 80 pixel thumbnail leaves of 100.
    EXPECT_EQ(tall.CrossOffset(), 10);
}

TEST(ThumbnailListingTest, PhotosAndPictureTemplatesInByteOrder)
{
    QTemporaryDir dir;
    // The names cover the order and the filter together: capitals sort before small letters, the
    // Chinese name after all ASCII ones, and "a.JPG" shows that the extension's case does not
    // matter. The .blk file counts as a photo but not as a mask.
    for (const char* name : {"b.jpg", "A.png", "中.jpg", "a.JPG", "notes.txt", "t.pmf", "s.mbk", "c.blk"})
        MakeFile(dir.filePath(QString::fromUtf8(name)));
    // A folder with a picture's extension must not be listed as a picture.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.jpg")));
    // These lists do not depend on a template's kind: t.pmf is listed although the reader answers
    // -1.
    const auto none = [](const QString&) { return -1; };
    ThumbnailListing::Query q{dir.path(), ListPhotos, 0, {}};
    EXPECT_EQ(ThumbnailListing::List(q, none),
              (QStringList{"A.png", "a.JPG", "b.jpg", "c.blk", QStringLiteral("中.jpg")}));
    q.kind = ListMasks;
    EXPECT_EQ(ThumbnailListing::List(q, none), (QStringList{"A.png", "a.JPG", "b.jpg", QStringLiteral("中.jpg")}));
    q.kind = ListPictureTemplates;
    EXPECT_EQ(ThumbnailListing::List(q, none), QStringList{"t.pmf"});
}

TEST(ThumbnailListingTest, PageTemplatesFitTheCurrentPage)
{
    QTemporaryDir dir;
    const std::map<QString, int> kinds{{"cover.mbk", 5}, {"spread.mbk", 4}, {"page.mbk", 3}, {"broken.mbk", -1}};
    for (const auto& [name, kind] : kinds)
        MakeFile(dir.filePath(name));
    // The reader stands in for opening the templates. A file name outside the map would make at()
    // throw, so the test also notices a question about an unexpected file.
    const auto reader = [&](const QString& path) { return kinds.at(QFileInfo(path).fileName()); };
    // With facing pages, slot 0 takes kind 5 alone, slot 1 and the last slot kind 3 alone, and a
    // slot between them kinds 3 and 4. Binding 1 or a single-page album drops this choice and
    // leaves out only kind 5, so even broken.mbk with its -1 is listed. Each of the three choices
    // that differ by slot has a cache file name of its own.
    struct Case {
        int slot;
        bool single;
        int binding;
        QStringList listed;
        const char* cache;
    } cases[] = {
        {0, false, 3, {"cover.mbk"}, "coverthumb.db"},
        {1, false, 3, {"page.mbk"}, "filmthumb.db"},
        {5, false, 3, {"page.mbk"}, "filmthumb.db"}, // the last slot
        {3, false, 3, {"page.mbk", "spread.mbk"}, "photothumb.db"},
        {3, false, 1, {"broken.mbk", "page.mbk", "spread.mbk"}, "photothumb.db"}, // butterfly: all but covers
        {1, true, 3, {"broken.mbk", "page.mbk", "spread.mbk"}, "photothumb.db"},
    };
    for (const Case& c : cases) {
        ThumbnailListing::Query q{dir.path(), ListPageTemplates, 3, {}};
        q.page.slot = c.slot;
        q.page.lastSlot = 5;
        q.page.singlePage = c.single;
        q.page.binding = c.binding;
        EXPECT_EQ(ThumbnailListing::List(q, reader), c.listed) << c.slot << " " << c.binding;
        EXPECT_EQ(QFileInfo(ThumbnailListing::CacheFile(q)).fileName(), QString::fromLatin1(c.cache));
    }
    // Category 10 lists every template whatever the page, the cover and the broken one included,
    // and has its own cache name.
    ThumbnailListing::Query all{dir.path(), ListPageTemplates, 10, {}};
    EXPECT_EQ(ThumbnailListing::List(all, reader).size(), 4);
    EXPECT_EQ(QFileInfo(ThumbnailListing::CacheFile(all)).fileName(), QStringLiteral("fullthumb.db"));
    all.kind = ListBackgrounds;
    EXPECT_TRUE(ThumbnailListing::CacheFile(all).isEmpty());
}

TEST(ThumbnailListingTest, OrientationSetsAndSampleAlbums)
{
    // The shape comes from width against height, and nearly equal sides count as square: 300 x 310
    // is square, 300 x 400 upright. The digit at the end is the category less 10, so 12 gives 2.
    ThumbnailListing::Page page;
    page.widthMm = 300;
    page.heightMm = 200;
    EXPECT_EQ(ThumbnailListing::OrientationSetName(page, 12), QStringLiteral("横型模板2"));
    page.heightMm = 400;
    EXPECT_EQ(ThumbnailListing::OrientationSetName(page, 11), QStringLiteral("竖型模板1"));
    page.heightMm = 310;
    EXPECT_EQ(ThumbnailListing::OrientationSetName(page, 13), QStringLiteral("方型模板3"));

    QTemporaryDir dir;
    MakeFile(dir.filePath(QStringLiteral("婚礼/p1.mbk")));
    MakeFile(dir.filePath(QStringLiteral("婚礼/p2.mbk")));
    MakeFile(dir.filePath(QStringLiteral("旅行/a.mbk")));
    MakeFile(dir.filePath(QStringLiteral("standard/c.mbk")));
    MakeFile(dir.filePath(QStringLiteral("loose.mbk")));
    // Only p2.mbk is of kind 5, the cover. An album folder with a cover is listed as folder and
    // cover file, one without as the bare folder name, so the first album gives a path and the
    // second does not.
    const auto reader = [](const QString& path) { return path.endsWith(QStringLiteral("p2.mbk")) ? 5 : 3; };
    ThumbnailListing::Query q{dir.path(), ListPageTemplates, 0, {}};
    // In GBK byte order 婚 (BB E9) comes before 旅 (C2 C3); "standard" and loose files are no albums.
    EXPECT_EQ(ThumbnailListing::List(q, reader), (QStringList{QStringLiteral("婚礼\\p2.mbk"), QStringLiteral("旅行")}));
    // List items join folder and file with a backslash, which is an ordinary character in a Linux
    // file name, so ItemPath has to turn it into a slash before the file can be opened.
    EXPECT_EQ(ThumbnailListing::ItemPath(dir.path(), QStringLiteral("婚礼\\p2.mbk")),
              dir.filePath(QStringLiteral("婚礼/p2.mbk")));
}

TEST(ThumbnailListingTest, Tooltips)
{
    EXPECT_EQ(ThumbnailListing::HintFor(ListAlbumPages, 0).width, 450);
    EXPECT_TRUE(
        ThumbnailListing::HintFor(ListPageTemplates, 2).text.startsWith(QStringLiteral("点鼠标左键选中用户页面模板")));
    EXPECT_TRUE(ThumbnailListing::PhotoUsedTip(0, 11, false).startsWith(QStringLiteral("该照片已在封面中使用")));
    // On facing pages slot n holds pages 2n - 2 and 2n - 1, so slot 3 gives 4-5. With the last
    // argument true the slot number is the page number, as 7 is below.
    EXPECT_TRUE(ThumbnailListing::PhotoUsedTip(3, 11, false).startsWith(QStringLiteral("该照片已在第4-5页中使用")));
    EXPECT_TRUE(ThumbnailListing::PhotoUsedTip(7, 19, true).startsWith(QStringLiteral("该照片已在第7页中使用")));
}

TEST_F(ThumbnailPane, PhotosGetThumbnailsAndTheSecondFillReadsTheCache)
{
    doctest::WriteFile(dir.filePath(QStringLiteral("a.jpg")), doctest::JpegBytes(Qt::red, 400, 300));
    doctest::WriteFile(dir.filePath(QStringLiteral("b.png")), doctest::PictureBytes(Qt::blue, 30, 20, "PNG"));
    MakeFile(dir.filePath(QStringLiteral("broken.jpg")), "not a picture");
    FillPhotos(dir.path());
    ASSERT_EQ(pane.m_files, (QStringList{"a.jpg", "b.png", "broken.jpg"}));
    // The file that cannot be decoded counts as loaded too, since its placeholder is its final
    // picture.
    EXPECT_EQ(pane.m_loadedCount, 3);
    // 400 x 300 has the same proportions as 80 x 60, so the photo fills its thumbnail without a
    // white border.
    EXPECT_EQ(pane.Thumb(0).size(), QSize(80, 60));
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::red));
    EXPECT_TRUE(Near(Middle(pane.Thumb(1)), Qt::blue));
    EXPECT_EQ(Middle(pane.Thumb(2)), QColor(Qt::white)); // the framed placeholder
    const QString cache = dir.filePath(QStringLiteral("albumthumb.db"));
    ASSERT_TRUE(QFileInfo::exists(cache));
    const QDateTime written = QFileInfo(cache).lastModified();

    // The photo changes, but the cached thumbnail is shown and the cache kept.
    doctest::WriteFile(dir.filePath(QStringLiteral("a.jpg")), doctest::JpegBytes(Qt::green, 400, 300));
    FillPhotos(dir.path());
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::red));
    // A fill that finds every thumbnail in the cache must not write the file again.
    EXPECT_EQ(QFileInfo(cache).lastModified(), written);

    // The list refresh rebuilds it.
    pane.m_rebuildCache = 1;
    FillPhotos(dir.path());
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::green));
    // The flag serves one fill only; left set, it would make every later fill ignore the cache.
    EXPECT_EQ(pane.m_rebuildCache, 0);
}

TEST_F(ThumbnailPane, ADamagedCacheOrCachedPictureIsMadeAgain)
{
    doctest::WriteFile(dir.filePath(QStringLiteral("a.jpg")), doctest::JpegBytes(Qt::red));
    doctest::WriteFile(dir.filePath(QStringLiteral("b.jpg")), doctest::JpegBytes(Qt::blue));
    const QString cache = dir.filePath(QStringLiteral("albumthumb.db"));
    MakeFile(cache, "garbage, not a cache");
    // A cache that cannot be read is treated like one that is not there: the fill still ends and
    // the photos are drawn from their files.
    FillPhotos(dir.path());
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::red));

    // A cache whose entry for a.jpg holds no picture.
    {
        auto storage = platform::NamedStorage::CreateTemporary();
        storage->CreateStream("x")->write("broken bytes");
        storage->CreateStream("y")->write(doctest::JpegBytes(Qt::yellow));
        // Names and streams are paired by position: a.jpg gets the broken bytes of "x", b.jpg the
        // yellow picture of "y". Yellow is not the colour of the photo itself, so it proves the
        // cache was used.
        WriteThumbCacheFile(cache, {"a.jpg", "b.jpg"}, {"x", "y"}, storage.get());
    }
    FillPhotos(dir.path());
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::red));    // made anew
    EXPECT_TRUE(Near(Middle(pane.Thumb(1)), Qt::yellow)); // from the cache
    auto storage = platform::NamedStorage::CreateTemporary();
    // Both entries start as missing and the reader clears the flag of each one it finds. Two zeros
    // therefore mean that the repaired cache holds both names, and the decode below that a.jpg's
    // entry is a real picture now.
    std::vector<int> missing{1, 1};
    std::vector<std::string> streams(2);
    ASSERT_TRUE(ReadThumbCacheFile(cache, {"a.jpg", "b.jpg"}, missing, streams, storage.get()));
    EXPECT_EQ(missing, (std::vector<int>{0, 0}));
    EXPECT_FALSE(QImage::fromData(storage->OpenStream(streams[0])->readAll()).isNull());
}

// A cache written before photos were turned upright holds a camera photo on
// its side: that entry is made again, the others are taken as cached, and
// the new entry is then taken from the cache.
TEST_F(ThumbnailPane, AnOlderCachesSidewaysCameraPhotoIsMadeUpright)
{
    const QByteArray halves = camerajpeg::HalvesJpeg(400, 300);
    // Exif orientation 6 asks for a quarter turn clockwise on display, which brings the left half
    // of the stored picture to the top.
    doctest::WriteFile(dir.filePath(QStringLiteral("phone.jpg")), camerajpeg::WithExifOrientation(halves, 6));
    doctest::WriteFile(dir.filePath(QStringLiteral("plain.jpg")), doctest::JpegBytes(Qt::red, 400, 300));
    const QString cache = dir.filePath(QStringLiteral("albumthumb.db"));
    {
        // What the pane stored before: the photo as stored, and a picture
        // that tells a cached entry from a made one.
        auto storage = platform::NamedStorage::CreateTemporary();
        storage->CreateStream("x")->write(halves);
        storage->CreateStream("y")->write(doctest::JpegBytes(Qt::yellow));
        WriteThumbCacheFile(cache, {"phone.jpg", "plain.jpg"}, {"x", "y"}, storage.get());
    }
    const auto upright = [](const QImage& thumb) {
        // Turned a quarter clockwise: red above, blue below, white beside.
        const int x = thumb.width() / 2, h = thumb.height();
        // Turned upright the photo is 300 x 400 and fits 80 x 60 as 45 x 60, leaving about 17
        // white columns on each side, so column 2 must be white. A photo still on its side would
        // fill the whole width and fail here.
        return Near(thumb.pixelColor(x, h / 4), Qt::red) && Near(thumb.pixelColor(x, 3 * h / 4), Qt::blue) &&
               thumb.pixelColor(2, h / 2) == QColor(Qt::white);
    };
    FillPhotos(dir.path());
    ASSERT_EQ(pane.m_files, (QStringList{"phone.jpg", "plain.jpg"}));
    EXPECT_TRUE(upright(pane.Thumb(0)));
    EXPECT_TRUE(Near(Middle(pane.Thumb(1)), Qt::yellow)) << "taken from the cache";

    // The photo changes: its new cache entry is shown, not made again.
    doctest::WriteFile(dir.filePath(QStringLiteral("phone.jpg")),
                       camerajpeg::WithExifOrientation(doctest::JpegBytes(Qt::green, 400, 300), 6));
    FillPhotos(dir.path());
    // Made again from the changed file, the thumbnail would be green all over and fail this check.
    EXPECT_TRUE(upright(pane.Thumb(0)));
}

TEST_F(ThumbnailPane, AnotherListStopsTheWorkerAndStartsEmpty)
{
    // Thirty large photos give the first worker enough to do that it is most likely still busy
    // when the second fill begins.
    for (int i = 0; i < 30; ++i)
        doctest::WriteFile(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                           doctest::JpegBytes(Qt::red, 800, 600));
    QTemporaryDir other;
    doctest::WriteFile(other.filePath(QStringLiteral("only.jpg")), doctest::JpegBytes(Qt::blue));
    pane.m_kind = ListPhotos;
    pane.m_folder = dir.path();
    pane.FillList();
    pane.m_folder = other.path();
    pane.FillList(); // the first worker is stopped before the list changes
    EXPECT_EQ(pane.m_files, QStringList{"only.jpg"});
    // The names are there at once, but pictures reach the pane through the event loop, which has
    // not run since the fill. For the same reason the spy can still be set up after FillList.
    EXPECT_TRUE(pane.Thumb(0).isNull());
    QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
    ASSERT_TRUE(done.wait(20000));
    // The first worker was joined before the list changed: whatever it
    // queued is posted already and delivered now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.m_files, QStringList{"only.jpg"});
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::blue));
    EXPECT_FALSE(pane.WorkerRunning());
}

TEST_F(ThumbnailPane, ClicksSelectAndTheDeleteButtonShowsOnDeletableLists)
{
    for (const char* name : {"a.mbk", "b.mbk", "c.mbk"})
        MakeFile(dir.filePath(QString::fromLatin1(name)));
    pane.m_kind = ListPageTemplates;
    // Category 10 does not filter by kind, so these files, which are no real templates, still
    // become items.
    pane.m_category = 10;
    pane.m_folder = dir.path();
    pane.FillList();
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(5, 30)); // the margin
    EXPECT_EQ(pane.m_selectedItem, -1);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(105, 30)); // (105 - 10) / 90
    EXPECT_EQ(pane.m_selectedItem, 1);
    // Selecting an item is not enough to bring up the button; the list must also be marked
    // deletable, as it is below.
    EXPECT_FALSE(pane.DeleteButton()->isVisible());
    const std::unique_ptr<QMimeData> drag = pane.DragData(1);
    ASSERT_NE(drag, nullptr);
    // The drag carries the full path, not the listed name, and ends with the list's category.
    EXPECT_EQ(library_drag::FromMimeData(*drag), (LibraryDragItem{dir.filePath(QStringLiteral("b.mbk")), 6, 10}));

    pane.m_deletable = 1;
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(pane.m_selectedItem, 0);
    ASSERT_TRUE(pane.DeleteButton()->isVisible());
    EXPECT_EQ(pane.DeleteButton()->geometry(), pane.Layout().DeleteButtonRect(0, 0));
    // The question is asked and answered inside the click, so the reply has to be waiting before
    // it.
    messages.QueueReply(platform::IDYES);
    QTest::mouseClick(pane.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("是否永久删除该模板?")});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.mbk"))));
    EXPECT_EQ(pane.m_files, (QStringList{"b.mbk", "c.mbk"}));
    // This test never waits for thumbnailsDone, so a worker may still be reading the folder when
    // the checks are over.
    pane.StopThumbnailThread();
}

TEST_F(ThumbnailPane, DeletingASampleAlbumRemovesOnlyItsFolderAndFollowsNoLink)
{
    const QString library = dir.filePath(QStringLiteral("library"));
    MakeFile(library + QStringLiteral("/婚礼/p.mbk"));
    QTemporaryDir outside;
    MakeFile(outside.filePath(QStringLiteral("keep.mbk")));
    // The link leads to a folder that holds a template and would pass for a sample album, yet the
    // list below leaves it out.
    ASSERT_TRUE(QFile::link(outside.path(), library + QStringLiteral("/linked")));
    pane.m_kind = ListPageTemplates;
    pane.m_category = 0;
    pane.m_folder = library;
    pane.FillList();
    ASSERT_EQ(pane.m_files, (QStringList{QStringLiteral("婚礼")}));
    // A planted item name reaching out of the library changes nothing.
    for (int item = 0; item < 2; ++item) {
        // Set in each round, because the command fills the list from the folder again even when it
        // deletes nothing.
        pane.m_files = QStringList{QStringLiteral(".."), QStringLiteral("linked")};
        pane.m_selectedItem = item;
        messages.QueueReply(platform::IDYES);
        pane.OnCommand(CImageListView::kDeleteTemplateCommand);
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.mbk"))));
    // Deleting ".." would have removed the parent folder, and the library with it.
    EXPECT_TRUE(QFileInfo::exists(library));
    // The real name is not put back by hand: after the refused deletions the list has been read
    // from the folder again, so item 0 is the sample album.
    pane.m_selectedItem = 0;
    messages.QueueReply(platform::IDYES);
    pane.OnCommand(CImageListView::kDeleteTemplateCommand);
    EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/婚礼")));
    EXPECT_TRUE(pane.m_files.isEmpty());
    pane.StopThumbnailThread();
}

TEST_F(ThumbnailPane, TheListRefreshMakesTheThumbnailsAnew)
{
    doctest::WriteFile(dir.filePath(QStringLiteral("a.jpg")), doctest::JpegBytes(Qt::red));
    FillPhotos(dir.path());
    doctest::WriteFile(dir.filePath(QStringLiteral("a.jpg")), doctest::JpegBytes(Qt::green));
    // The command only starts the worker, so the spy must be listening before it is sent. A plain
    // fill would show the cached red again; green proves that the cache was passed over.
    QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
    EXPECT_TRUE(pane.OnCommand(VIEW_REFRESH_LIST));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::green));
}

// Page templates show their pages (cached like photos); picture templates
// their grey, masked square; a template that can't be read the placeholder.
TEST_F(ThumbnailPane, TemplatesShowTheirPagesAndAreCached)
{
    velmora::test::TemplateSpec spec;
    spec.kind = 1;
    // 240 x 180 has the proportions of the thumbnail, so the page covers it and the middle shows
    // the page's fill.
    spec.width = 240;
    spec.height = 180;
    spec.baseName.clear();
    spec.styleFill = 0x00FF0000; // blue as a colour reference
    doctest::WriteFile(dir.filePath(QStringLiteral("blue.mbk")), velmora::test::TemplateBytes(spec));
    MakeFile(dir.filePath(QStringLiteral("broken.mbk")), "not a template");
    QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
    pane.m_kind = ListPageTemplates;
    pane.m_category = 10;
    pane.m_folder = dir.path();
    pane.FillList();
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(pane.m_files, (QStringList{"blue.mbk", "broken.mbk"}));
    EXPECT_TRUE(Near(Middle(pane.Thumb(0)), Qt::blue));
    EXPECT_EQ(Middle(pane.Thumb(1)), QColor(Qt::white));
    // A template that cannot be read is shown as a placeholder and nothing more: filling a list
    // must not open a message for each bad file.
    EXPECT_TRUE(messages.Messages().isEmpty());
    pane.StopThumbnailThread();
}

// Each item of the page list carries its spread's outline: the centre line,
// and the half without a page hatched (the left one of the first spread,
// the right one of the back cover).
TEST_F(ThumbnailPane, PageListItemsShowTheirSpreadOutline)
{
    ThumbnailWorker::PageJob job;
    job.album = std::make_unique<CAlbumData>();
    job.album->m_binding = 3;
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Previews belong to the names passed to FillPages by position: cover, first spread, back
    // cover. They are plain white, so whatever else is found in a thumbnail was drawn by the
    // outline.
    job.previews = {blank, blank, blank};
    QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
    pane.m_kind = ListAlbumPages;
    pane.FillPages({QStringLiteral("封面"), QStringLiteral("第1页"), QStringLiteral("底页")}, std::move(job), 0);
    ASSERT_TRUE(done.wait(20000));
    const auto marked = [](const QImage& image, bool left) {
        // Counts marks well inside one half, away from the frame and the centre line. In an 80 x
        // 60 thumbnail the columns are 10 to 29 on the left or 50 to 69 on the right, and the rows
        // 15 to 44.
        int n = 0;
        const int from = left ? image.width() / 8 : image.width() / 2 + image.width() / 8;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            for (int x = from; x < from + image.width() / 4; ++x)
                n += image.pixelColor(x, y) != QColor(Qt::white);
        return n;
    };
    const QImage first = pane.Thumb(1), last = pane.Thumb(2);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2), QColor(0x64, 0x64, 0x64)) << "centre line";
    EXPECT_GT(marked(first, true), 0) << "the first spread's left half hatched";
    // The other half must have no mark at all, so hatching on the wrong side or across both halves
    // fails.
    EXPECT_EQ(marked(first, false), 0);
    EXPECT_EQ(marked(last, true), 0);
    EXPECT_GT(marked(last, false), 0) << "the back cover's right half hatched";
    pane.StopThumbnailThread();
}

// Blank pages show in the page list: each has its outline.
TEST_F(ThumbnailPane, BlankPagesOfThePageListAreOutlined)
{
    // No album is set, so job.album stays null: the outline has to appear without one.
    ThumbnailWorker::PageJob job;
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    job.previews = {blank, blank, blank};
    QSignalSpy done(&pane, &CImageListView::thumbnailsDone);
    pane.m_kind = ListAlbumPages;
    pane.FillPages({QStringLiteral("封面"), QStringLiteral("第1页"), QStringLiteral("底页")}, std::move(job), 0);
    ASSERT_TRUE(done.wait(20000));
    // Grabs what the viewport paints, not the stored thumbnail, because a white page is only told
    // from the background by what is drawn around it.
    const QImage shot = pane.viewport()->grab().toImage();
    const QRect second = pane.Layout().ItemRect(1, 0);
    // Looks at the middle of the item's left edge and then of its top edge, where the frame runs.
    EXPECT_NE(shot.pixelColor(second.left(), second.center().y()), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(second.center().x(), second.top()), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(second.center()), QColor(Qt::white)) << "the page itself stays white";
    pane.StopThumbnailThread();
}
