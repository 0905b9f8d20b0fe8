/*
 * Runs page deletion, insertion, moving, cutting and pasting against a real document and canvas,
 * and compares the resulting slots by photo name. Each test fills an album, opens a slot on the
 * canvas, then calls a command, which changes the canvas through the switcher. Replies to
 * questions are queued before the command that asks them, and a refused command that returns a
 * slot gives -1. The document's current slot must name the page the canvas holds, or a store would
 * overwrite another page.
 */
#include "MessageRecorder.h"
#include "tests/document/AlbumFixtures.h"

#include "app/PageClipboard.h"
#include "app/PageCommands.h"
#include "canvas/CanvasController.h"
#include "platform/AppPaths.h"
#include "platform/Messages.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

// The main view's page switch over a real canvas controller: the canvas
// page goes back into the current slot, the target slot's page comes in.
class CanvasSwitcher : public PageSwitcher {
public:
    explicit CanvasSwitcher(CFolvexDoc& doc) : m_doc(doc) {}

    void SwitchPage(int slot, int mode) override
    {
        calls.push_back({slot, mode});
        CAlbumData& album = *m_doc.GetAlbum();
        if (slot < 0 || slot >= album.GetSlotCount())
            return;
        // The canvas must be stored while m_currentSlot still names its page; with the next line
        // first, the outgoing page would land in the slot being opened.
        canvas.StorePageInto(album, m_doc.m_currentSlot);
        m_doc.m_currentSlot = slot;
        canvas.ShowAlbumPage(album, slot);
    }
    void StoreCanvasPage() override { canvas.StorePageInto(*m_doc.GetAlbum(), m_doc.m_currentSlot); }

    CanvasController canvas;
    std::vector<std::pair<int, int>> calls;

private:
    CFolvexDoc& m_doc;
};

// An album whose slots each hold one photo named "p<slot>" (slot 0 too).
void FillAlbum(CFolvexDoc& doc, int pages, bool single)
{
    CAlbumData& album = *doc.GetAlbum();
    album.m_singlePage = single ? 1 : 0;
    album.m_typeName = "test album";
    // The base lies below the page count, so deletes are allowed by default: 6 single pages give a
    // base of 4, 20 double ones a base of 16.
    album.m_basePageCount = single ? pages - 2 : pages - 4;
    album.m_pageCount = 0;
    album.SetPageCount(pages);
    album.ResetPages();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        doctest::PutPage(album, slot, doctest::Photo("p" + std::to_string(slot), kImageFromStorage));
}

// The photo name of every slot's page ("" for an empty slot).
std::vector<std::string> Pages(const CAlbumData& album)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        const CCanvasUndo* page = album.GetCurrentPage(slot);
        names.push_back(page && !page->m_elements.empty() ? page->m_elements.front()->m_name : std::string());
    }
    return names;
}

std::vector<std::string> Names(std::initializer_list<const char*> list)
{
    return {list.begin(), list.end()};
}

// Declaration order matters: view refers to doc, and commands to both, so they are built in that
// order and torn down in reverse. messages comes first and outlives them all.
class PageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest::ForgetRecoveryList();
        // The clipboard belongs to the application and outlives a test; a page left by an earlier
        // one could otherwise be pasted here.
        QApplication::clipboard()->clear();
    }
    // Opens slot as the canvas page, as a click on its thumbnail does.
    void Show(CFolvexDoc& d, CanvasSwitcher& view, int slot)
    {
        // Set by hand because SwitchPage would first store whatever the canvas holds into the slot
        // that was current.
        d.m_currentSlot = slot;
        view.canvas.ShowAlbumPage(*d.GetAlbum(), slot);
        view.calls.clear();
    }

    MessageRecorder messages;
    CFolvexDoc doc;
    CanvasSwitcher view{doc};
    PageCommands commands{doc, view};
};

} // namespace

TEST_F(PageCommandsTest, DeletingTheLastSpreadSwitchesToTheOneBeforeAndLeavesTwoPagesLess)
{
    FillAlbum(doc, 20, false); // 12 slots, 11 the back cover
    CAlbumData& album = *doc.GetAlbum();
    album.m_basePageCount = 18;
    Show(doc, view, 11);
    messages.QueueReply(platform::IDYES);
    EXPECT_EQ(commands.DeletePage(11), 10);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("是否永久删除该页面?")});
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.front(), std::make_pair(10, 0));
    EXPECT_EQ(album.m_pageCount, 18);
    EXPECT_EQ(album.GetSlotCount(), 11);
    EXPECT_EQ(doc.m_currentSlot, 10);
    // Both tables run parallel to the slots: 18 pages make 18 / 2 + 2 = 11 slots, so each must
    // have lost its entry as well.
    EXPECT_EQ(album.m_ringPositions.size(), 11u);
    EXPECT_EQ(album.m_pageCache.size(), 11u);
    EXPECT_EQ(Pages(album).back(), "p10");
    EXPECT_TRUE(doc.IsModified());

    // Down at the base page count nothing more goes; nor does the cover.
    EXPECT_EQ(commands.DeletePage(5), -1);
    // With 18 pages over a base of 10 the count no longer stands in the way, so the refusal that
    // follows comes from slot 0 being the cover.
    album.m_basePageCount = 10;
    EXPECT_EQ(commands.DeletePage(0), -1);
    // No is an answer too.
    messages.QueueReply(platform::IDNO);
    EXPECT_EQ(commands.DeletePage(5), -1);
    EXPECT_EQ(album.m_pageCount, 18);
}

TEST_F(PageCommandsTest, DeletingAnInnerPageOfASinglePageAlbumShowsThePageThatTookItsPlace)
{
    FillAlbum(doc, 6, true);
    Show(doc, view, 2);
    view.canvas.Elements().front()->m_frameX = 99; // an edit of the page being deleted: gone with it
    messages.QueueReply(platform::IDYES);
    // p3 slides into slot 2, so the returned slot equals the deleted one. Storing the canvas after
    // the removal would put the edited p2 over p3.
    EXPECT_EQ(commands.DeletePage(2), 2);
    EXPECT_EQ(Pages(*doc.GetAlbum()), Names({"p0", "p1", "p3", "p4", "p5"}));
    EXPECT_EQ(view.canvas.Elements().front()->m_name, "p3");
    EXPECT_EQ(doc.GetAlbum()->m_pageCount, 5);
}

TEST_F(PageCommandsTest, ContextMenuStates)
{
    FillAlbum(doc, 20, false);
    CAlbumData& album = *doc.GetAlbum();
    album.m_basePageCount = 20;
    // The expected flags stand in the order delete or cut, insert, copy, paste. 22 double pages
    // make 22 / 2 + 2 = 13 slots, so item 3 is an inner spread and item 40 names nothing, which
    // turns every flag off.
    struct Case {
        int pages, base, selected;
        bool clipboard;
        PageCommands::MenuState expected;
    } cases[] = {
        {20, 20, 3, false, {false, true, true, false}}, // at the base count: no delete
        {22, 20, 3, true, {true, true, true, true}},
        {22, 20, 0, false, {false, true, true, false}}, // the cover
        {22, 20, -1, false, {false, false, false, false}},
        {22, 20, 40, false, {false, false, false, false}}, // past the table
        {97, 20, 3, false, {true, true, true, false}},
        {98, 20, 3, false, {true, false, true, false}}, // insert stops at 98
    };
    for (const Case& c : cases) {
        album.m_pageCount = 0;
        album.SetPageCount(c.pages);
        album.m_basePageCount = c.base;
        const PageCommands::MenuState s = PageCommands::ContextMenu(album, c.selected, c.clipboard);
        SCOPED_TRACE(testing::Message() << c.pages << " pages, item " << c.selected);
        EXPECT_EQ(s.deleteOrCut, c.expected.deleteOrCut);
        EXPECT_EQ(s.insert, c.expected.insert);
        EXPECT_EQ(s.copy, c.expected.copy);
        EXPECT_EQ(s.paste, c.expected.paste);
    }
}

TEST_F(PageCommandsTest, InsertingABlankPageAddsOnePageOrOneSpread)
{
    // The blank page goes behind the selected slot, so its slot is selected + 1. A single album
    // grows by one page, 6 to 7; a double one by two, 6 to 8, which is one slot more, 5 to 6.
    struct Case {
        bool single;
        int selected;
        std::vector<std::string> after;
        int pagesAfter;
    } cases[] = {
        {true, 2, Names({"p0", "p1", "p2", "", "p3", "p4", "p5"}), 7},
        {true, 5, Names({"p0", "p1", "p2", "p3", "p4", "p5", ""}), 7}, // after the last page
        {false, 0, Names({"p0", "", "p1", "p2", "p3", "p4"}), 8},      // 6 pages: 5 slots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        CFolvexDoc d;
        CanvasSwitcher v(d);
        PageCommands pc(d, v);
        FillAlbum(d, 6, c.single);
        Show(d, v, c.selected);
        EXPECT_EQ(pc.InsertBlankPage(c.selected), c.selected + 1);
        EXPECT_EQ(Pages(*d.GetAlbum()), c.after);
        EXPECT_EQ(d.GetAlbum()->m_pageCount, c.pagesAfter);
        EXPECT_EQ(d.m_currentSlot, c.selected + 1);
        EXPECT_TRUE(v.canvas.Elements().empty()); // the blank page is shown
    }
}

TEST_F(PageCommandsTest, ReorderTable)
{
    // to is the gap in front of a slot, counted before the page is taken out. Moving 3 to gap 6
    // lands in slot 5, since the slots behind 3 close up by one, while 6 to gap 3 lands in 3. Gaps
    // from and from + 1 both leave the page where it is. With 8 slots, gap 8 is the end and 9 is
    // out of range.
    struct Case {
        int from, to, result;
        std::vector<std::string> after;
    } cases[] = {
        {3, 6, 5, Names({"p0", "p1", "p2", "p4", "p5", "p3", "p6", "p7"})},
        {6, 3, 3, Names({"p0", "p1", "p2", "p6", "p3", "p4", "p5", "p7"})},
        {3, 3, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})}, // its own place
        {3, 4, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})},
        {3, 0, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})}, // before the cover
        {0, 4, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})}, // the cover stays
        {9, 2, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})}, // past the table
        {3, 9, -1, Names({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"})},
        {1, 8, 7, Names({"p0", "p2", "p3", "p4", "p5", "p6", "p7", "p1"})}, // to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CFolvexDoc d;
        CanvasSwitcher v(d);
        PageCommands pc(d, v);
        FillAlbum(d, 8, true);
        Show(d, v, 4); // the canvas shows another page than the one dragged
        EXPECT_EQ(pc.MovePage(c.from, c.to), c.result);
        EXPECT_EQ(Pages(*d.GetAlbum()), c.after);
        EXPECT_EQ(d.GetAlbum()->m_pageCount, 8);
        if (c.result >= 0) {
            // The moved page becomes the current one. For 3 to 6 the canvas held p4, which has to
            // be found again in slot 3 while p3 is shown in slot 5.
            EXPECT_EQ(d.m_currentSlot, c.result);
            EXPECT_EQ(v.canvas.Elements().front()->m_name, c.after[std::size_t(c.result)]);
            EXPECT_TRUE(d.IsModified());
        }
    }
}

TEST_F(PageCommandsTest, DragDataAndInsertPosition)
{
    EXPECT_EQ(PageCommands::PageDragText(3), QStringLiteral("3,5"));
    // Only a slot above 0 followed by a comma and 5 is taken: the cover can't be dragged, and
    // another number after the comma, a third field or an empty text is refused.
    struct Case {
        const char* text;
        int slot;
    } cases[] = {{"3,5", 3}, {"0,5", -1}, {"3,1", -1}, {"c:\\a.jpg,1", -1}, {"3,5,2", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PageCommands::DraggedSlot(QString::fromLatin1(c.text)), c.slot) << c.text;
    // Pitch 170 and margin 10: the mark goes to the nearer gap.
    EXPECT_EQ(PageCommands::InsertPosition(10, 0, 170, 10), 0);
    // The mark changes at half a pitch past the margin, 10 + 85 = 95, so 94 still belongs to gap
    // 0.
    EXPECT_EQ(PageCommands::InsertPosition(94, 0, 170, 10), 0);
    EXPECT_EQ(PageCommands::InsertPosition(95, 0, 170, 10), 1);
    // The offset of 340 is two pitches: (95 - 10 + 340) / 170 = 2.5, which goes up to 3.
    EXPECT_EQ(PageCommands::InsertPosition(95, 340, 170, 10), 3);
}

TEST_F(PageCommandsTest, APageCopiedFromOneAlbumPastesIntoAnotherWithItsPictures)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("p.jpg"));
    doctest::MakeTwoPageAlbum(doc, photo); // page 0 a file photo, page 1 a stream photo
    CAlbumData& source = *doc.GetAlbum();
    auto page = ClonePageRecord(*source.GetCurrentPage(0));
    page->m_elements.push_back(doctest::Photo("s1.jpg", kImageFromStorage));
    // The draw order holds element indices; the added photo is the second element, index 1.
    page->m_drawOrder.push_back(1);
    auto ring = CAlbumData::MakeRing();
    // The current page is the ring's last entry, which MakeRing has already made, so it is filled
    // rather than appended.
    ring->back() = std::move(page);
    source.SetPageSlot(1, std::move(ring));
    Show(doc, view, 0);
    ASSERT_TRUE(commands.CopyPage(1));
    ASSERT_TRUE(PageClipboard::HasPage());

    CFolvexDoc other;
    CanvasSwitcher otherView(other);
    PageCommands otherCommands(other, otherView);
    FillAlbum(other, 4, true);
    // Takes the name the copied picture has in its source album, so that keeping the old name
    // would show this picture instead.
    other.GetWorkingStorage()->CreateStream("s1.jpg")->write(doctest::JpegBytes(Qt::yellow)); // another picture
    Show(other, otherView, 1);
    EXPECT_EQ(otherCommands.PastePage(1), 2);
    CAlbumData& target = *other.GetAlbum();
    EXPECT_EQ(target.m_pageCount, 5);
    const CCanvasUndo* pasted = target.GetCurrentPage(2);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->m_elements.size(), 2u);
    // Both pictures are streams of this album now, with their own bytes.
    for (const auto& e : pasted->m_elements) {
        EXPECT_EQ(e->m_storageKind, kImageFromStorage);
        EXPECT_NE(e->m_name, "s1.jpg"); // the yellow picture of this album is not taken
        const std::unique_ptr<QIODevice> stream = other.GetWorkingStorage()->OpenStream(e->m_name);
        ASSERT_NE(stream, nullptr) << e->m_name;
        EXPECT_FALSE(QImage::fromData(stream->readAll()).isNull());
    }
    EXPECT_EQ(Pages(target)[3], "p2"); // the pages after it moved on
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(PageCommandsTest, AnUnopenedSlotPastesAsAnEmptyPageAndADoubleAlbumGainsTwoPages)
{
    FillAlbum(doc, 8, false);
    doc.GetAlbum()->SetPageSlot(3, CAlbumData::MakeRing()); // never opened: no page record
    Show(doc, view, 1);
    ASSERT_TRUE(commands.CopyPage(3));
    EXPECT_EQ(commands.PastePage(4), 5);
    EXPECT_EQ(doc.GetAlbum()->m_pageCount, 10);
    // Six slots become seven: the pasted one follows p4, and the back cover p5 moves from slot 5
    // to 6.
    EXPECT_EQ(Pages(*doc.GetAlbum()), Names({"p0", "p1", "p2", "", "p4", "", "p5"}));
}

TEST_F(PageCommandsTest, CutDeletesOnlyWhenTheCopyWasMade)
{
    FillAlbum(doc, 6, true);
    Show(doc, view, 2);
    // The clipboard file can't be written (a folder stands in its way).
    const QString file = PageClipboard::FilePath();
    // mkpath fails where a plain file already has the name, so a file left by an earlier copy goes
    // first.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_EQ(commands.CutPage(2), -1);
    EXPECT_EQ(doc.GetAlbum()->m_pageCount, 6);
    EXPECT_FALSE(PageClipboard::HasPage());
    EXPECT_EQ(messages.Messages().size(), 1);
    ASSERT_TRUE(QDir(file).removeRecursively());

    messages.Clear();
    messages.QueueReply(platform::IDYES);
    EXPECT_EQ(commands.CutPage(2), 2);
    EXPECT_EQ(Pages(*doc.GetAlbum()), Names({"p0", "p1", "p3", "p4", "p5"}));
    EXPECT_EQ(commands.PastePage(0), 1);
    EXPECT_EQ(Pages(*doc.GetAlbum())[1], "p2");
}

TEST_F(PageCommandsTest, APasteReadsOnlyItsOwnFileAndADamagedFileInsertsNothing)
{
    FillAlbum(doc, 4, true);
    Show(doc, view, 1);
    QTemporaryDir dir;
    const QString planted = dir.filePath(QStringLiteral("planted.tmp"));
    doctest::WriteFile(planted, "x");
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(PageClipboard::kFormat), planted.toUtf8() + '\0');
    QApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(commands.PastePage(1), -1);
    // Silence tells the two refusals apart: a clipboard that names another file is passed over,
    // while the page's own file, cut short below, brings up a message.
    EXPECT_TRUE(messages.Messages().isEmpty());

    ASSERT_TRUE(commands.CopyPage(1));
    QFile file(PageClipboard::FilePath());
    // ReadWrite keeps the contents; WriteOnly alone would empty the file, and there would be no
    // half page left to read.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();
    EXPECT_EQ(commands.PastePage(1), -1);
    EXPECT_TRUE(messages.Messages().contains(QStringLiteral("黏贴失败!")));
    EXPECT_EQ(doc.GetAlbum()->m_pageCount, 4);
}
