/*
 * These tests drive a CanvasController with command ids and check the elements, drawing order,
 * slots, texts and undo steps that result. Most set up a fixture, select an element by its index,
 * send a command through OnCommand and compare the state, often undoing it afterwards. Elements
 * are named by their index in Elements(), which stays fixed while ZOrder() holds those indices
 * from bottom to top. Deleted elements keep their place in both and are only marked by m_disabled.
 * The character tests add a fixture of two art texts, because cutting, copying and pasting work on
 * the text being edited and its byte selection.
 */
#include "MouseFixture.h"

#include "canvas/CharacterClipboard.h"
#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "elements/text/CArtfont.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "platform/Gbk.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Gives a braced list a type and a pair of parentheses. Without them the preprocessor would split
// the list at its commas when it is written inside EXPECT_EQ.
std::vector<uint32_t> Z(std::initializer_list<uint32_t> z)
{
    return z;
}

TEST(ElementCommands, ZOrderSkipsDeletedElements)
{
    struct Case {
        const char* name;
        // The selected and deleted values are element indices. They equal positions in the drawing
        // order only because every case starts from 0, 1, 2, 3.
        int command, selected;
        std::vector<int> deleted;
        std::vector<uint32_t> after;
    };
    // A step swaps the selected element with the nearest live one, so deleted ones keep their
    // positions. With 1 selected and 2 deleted, forward swaps 1 and 3: 0 1 2 3 becomes 0 3 2 1. If
    // there is no live one in that direction, the swap is with the end of the order: 0 goes to the
    // top as 3 1 2 0. To front and to back move the element and shift the rest instead: 1 2 3 0.
    const std::vector<Case> cases = {
        {"forward past a deleted one", CANVAS_STEP_UP, 1, {2}, Z({0, 3, 2, 1})},
        {"forward with every one above deleted: to the top", CANVAS_STEP_UP, 0, {1, 2, 3}, Z({3, 1, 2, 0})},
        {"forward on top stays", CANVAS_STEP_UP, 3, {}, Z({0, 1, 2, 3})},
        {"backward past a deleted one", CANVAS_STEP_DOWN, 3, {2}, Z({0, 3, 2, 1})},
        {"backward with every one below deleted: to the bottom", CANVAS_STEP_DOWN, 3, {0, 1, 2}, Z({3, 1, 2, 0})},
        {"to front", CANVAS_BRING_TO_FRONT, 0, {}, Z({1, 2, 3, 0})},
        {"to back", CANVAS_SEND_TO_BACK, 3, {}, Z({3, 0, 1, 2})},
    };
    for (const Case& k : cases) {
        MouseFixture f;
        for (int i = 0; i < 4; ++i)
            f.AddPhoto(100 + 10 * i, 100, 50, 50);
        for (int d : k.deleted)
            f.controller->Elements()[size_t(d)]->m_disabled = 1;
        f.controller->SetSelected(k.selected);
        const int before = f.Undos();
        EXPECT_TRUE(f.controller->OnCommand(k.command));
        EXPECT_EQ(f.controller->ZOrder(), k.after) << k.name;
        // This holds for the element already on top as well: its order does not change, yet the
        // command still takes a step.
        EXPECT_EQ(f.Undos(), before + 1) << k.name;
        f.controller->Undo();
        EXPECT_EQ(f.controller->ZOrder(), Z({0, 1, 2, 3})) << k.name << ": one step undoes it";
    }
}

TEST(ElementCommands, ToFrontComesOutFromBehindTheBackgroundEvenOnTop)
{
    MouseFixture f;
    f.AddPhoto(100, 100, 50, 50);
    const int top = f.AddPhoto(200, 100, 50, 50);
    CRendImage& e = *f.controller->Elements()[size_t(top)];
    e.m_backgroundOverlay = 1;
    e.m_reRender = 0;
    f.controller->SetSelected(top);
    f.controller->OnBringToFront();
    EXPECT_EQ(e.m_backgroundOverlay, 0);
    // The element was already on top, so the order stays as it was and only the overlay flag shows
    // that the command did something.
    EXPECT_EQ(f.controller->ZOrder(), Z({0, 1}));

    // Behind the background and to the bottom is one step, undone at once.
    f.controller->SetBackground(0, Element(kElementPhoto, 0, 0, 800, 400));
    // Counted after SetBackground, so that the difference below belongs to the command alone.
    const int before = f.Undos();
    f.controller->OnCommand(IDM_UNDERBACKGROUND);
    EXPECT_EQ(f.controller->ZOrder(), Z({1, 0}));
    // Fetched from the controller again, here and after the undo, instead of through e, so the
    // checks do not rely on the old reference outliving a change of history.
    EXPECT_EQ(f.controller->Elements()[size_t(top)]->m_backgroundOverlay, 1);
    EXPECT_EQ(f.Undos(), before + 1);
    f.controller->Undo();
    EXPECT_EQ(f.controller->ZOrder(), Z({0, 1}));
    EXPECT_EQ(f.controller->Elements()[size_t(top)]->m_backgroundOverlay, 0);
}

TEST(ElementCommands, DeletesTakeOneStepAndNeedALiveSelection)
{
    MouseFixture f;
    auto e = Element(kElementPhoto, 100, 100, 50, 50);
    e->m_mask.m_name = "mask.png";
    e->m_frame.m_name = "frame.png";
    e->m_outline.push_back(CreateShapeElement(701, kElementPhoto));
    e->m_shapeId = 701;
    // Two styles, both with a shadow, so that clearing only the first one would fail the sum
    // below.
    for (int i = 0; i < 2; ++i) {
        auto s = std::make_unique<CFontstyle>();
        s->m_shadowOn = 1;
        e->m_styles.push_back(std::move(s));
    }
    const int i = f.Add(std::move(e));
    CanvasController& c = *f.controller;
    const CRendImage& x = *c.Elements()[size_t(i)];

    // The element has a mask, a frame, an outline and shadows to remove, so only the missing
    // selection can keep these commands from taking a step.
    c.SetSelected(-1);
    for (int command :
         std::initializer_list<int>{IDR_MASKCANCEL, IDR_DELETEBOUNDARY, ID_DELIMAGEBOUNDARY, ID_DELSHADOW})
        c.OnCommand(command);
    EXPECT_EQ(f.Undos(), 0) << "nothing selected: no step";

    c.SetSelected(i);
    c.OnCommand(IDR_MASKCANCEL);
    EXPECT_TRUE(x.m_mask.m_name.empty());
    EXPECT_EQ(x.m_mask.m_number, 3);
    c.OnCommand(IDR_DELETEBOUNDARY);
    EXPECT_TRUE(x.m_frame.m_name.empty());
    c.OnCommand(ID_DELSHADOW);
    EXPECT_EQ(x.m_styles[0]->m_shadowOn + x.m_styles[1]->m_shadowOn, 0);
    c.OnCommand(ID_DELIMAGEBOUNDARY);
    EXPECT_TRUE(x.m_outline.empty());
    EXPECT_EQ(x.m_shapeId, -1);
    EXPECT_EQ(x.m_styles[0]->m_lineDash, CFontstyle::kNoLine);
    EXPECT_EQ(f.Undos(), 4);

    // A background that is not there is not deleted.
    c.OnCommand(IDR_DELRIGHTMODELBACK);
    EXPECT_EQ(f.Undos(), 4);
    // Index 1 is the right background, the one the command removes. The count goes from 4 to 5
    // over both calls, so setting a background this way takes no step of its own.
    c.SetBackground(1, Element(kElementPhoto, 400, 0, 400, 400));
    c.OnCommand(IDR_DELRIGHTMODELBACK);
    EXPECT_EQ(c.Backgrounds()[1], nullptr);
    EXPECT_EQ(f.Undos(), 5);
    c.Undo();
    EXPECT_NE(c.Backgrounds()[1], nullptr);
}

TEST(ElementCommands, TransparencyFromTheDialog)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    c.SetSelected(f.AddPhoto(100, 100, 50, 50));
    CRendImage& e = *c.Elements()[0];
    e.m_transparency = 10;
    int offered = -1, answer = 40;
    bool ok = true;
    // The lambda captures by reference, so changing answer and ok later changes what the dialog
    // replies without installing it again.
    c.SetTransparencyDialog([&](int& value) {
        offered = value;
        value = answer;
        return ok;
    });
    e.m_reRender = 0;
    c.OnCommand(CANVAS_SET_TRANSPARENT);
    EXPECT_EQ(offered, 10);
    EXPECT_EQ(e.m_transparency, 40);
    EXPECT_EQ(f.Undos(), 1);
    // Cancelled: nothing changes, the step stays.
    ok = false;
    // The dialog writes 90 into the value even though it returns false, so the 40 below proves
    // that a cancelled value is dropped.
    answer = 90;
    c.OnCommand(CANVAS_SET_TRANSPARENT);
    EXPECT_EQ(e.m_transparency, 40);
    EXPECT_EQ(f.Undos(), 2);
}

TEST(ElementCommands, SelectAllDeletesEmptyTexts)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    f.AddPhoto(100, 100, 50, 50);
    auto empty = std::make_unique<CArtfont>();
    // Only blanks and a line break: text like this counts as empty.
    empty->m_text = "  \r\n";
    const int blank = f.Add(std::move(empty));
    auto title = std::make_unique<CArtfont>();
    // This one has no text at all but survives, because a title box is exempt from the clean-up of
    // empty texts.
    title->m_cellKind = CArtfont::kTitleBoxCell;
    const int titled = f.Add(std::move(title));
    const int gone = f.AddPhoto(300, 100, 50, 50);
    c.Elements()[size_t(gone)]->m_disabled = 1;
    const int last = f.AddPhoto(400, 100, 50, 50);

    c.OnCommand(IDC_SELECTALL);
    // The indices are photo 0, blank text 1, title box 2, deleted photo 3 and last photo 4, so 0,
    // 2 and 4 remain. The blank text is disabled without an undo step.
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{0, uint32_t(titled), uint32_t(last)}));
    EXPECT_EQ(c.Elements()[size_t(blank)]->m_disabled, 1) << "an empty text goes";
    EXPECT_EQ(c.Selected(), last);
    EXPECT_EQ(f.Undos(), 0);

    c.OnCommand(CANVAS_CLEAR_SELECTION);
    EXPECT_EQ(c.Selected(), -1);
    EXPECT_TRUE(c.MultiSelection().empty());
}

TEST(ElementCommands, PageLayoutLaysAGridOfSlots)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    const int linked = f.AddPhoto(100, 100, 50, 50);
    c.Elements()[size_t(linked)]->m_templateSlot = 0;
    // A slot that is already there, with a photo linked to it. The result has 8 slots, not 9, so
    // the layout replaces the old ones, and the photo's link is reset to -1.
    c.AddSlot(std::make_unique<CModelArea>());
    CanvasController::PageLayoutGrid g;
    g.photoWidth = 50;
    g.photoHeight = 40;
    g.left = 10;
    g.top = 20;
    g.spacingX = 5;
    g.spacingY = 6;
    g.columns = 2;
    g.rows = 2;
    g.bothPages = true;
    int asked = 0;
    c.SetPageLayoutDialog([&](CanvasController::PageLayoutGrid& grid) {
        ++asked;
        grid = g;
        return true;
    });
    c.OnCommand(IDR_PAGELAYOUT);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(c.Slots().size(), 8u);
    // Slots run row by row, left page first. The second column starts at 10 + 50 + 5 = 65 and the
    // second row at 20 + 40 + 6 = 66. The right page repeats the grid 200 further on, half of the
    // 400 wide spread.
    const std::vector<QRectF> rects = {{10, 20, 50, 40},  {65, 20, 50, 40},  {10, 66, 50, 40},  {65, 66, 50, 40},
                                       {210, 20, 50, 40}, {265, 20, 50, 40}, {210, 66, 50, 40}, {265, 66, 50, 40}};
    for (size_t k = 0; k < rects.size(); ++k) {
        const CModelArea& s = *c.Slots()[k];
        EXPECT_EQ(QRectF(s.m_x, s.m_y, s.m_width, s.m_height), rects[k]) << k;
        EXPECT_EQ(s.m_reserved1, int(k)) << "layers continue on the right page";
        EXPECT_EQ(s.m_side, k < 4 ? 1 : 2);
        EXPECT_EQ(s.m_designWidth, 200.0f) << "half the spread";
        EXPECT_EQ(s.m_designHeight, 200.0f);
        // Millimetres on the page: 2 page units each.
        EXPECT_EQ(s.ScaleRect(400), QRectF(rects[k].x() * 2, rects[k].y() * 2, 100, 80));
    }
    EXPECT_EQ(c.Elements()[size_t(linked)]->m_templateSlot, -1);
    EXPECT_EQ(f.Undos(), 1);

    // Cancel, or a grid without photos, changes nothing.
    c.SetPageLayoutDialog([](CanvasController::PageLayoutGrid&) { return false; });
    c.OnCommand(IDR_PAGELAYOUT);
    // Without rows there is nothing to lay out. ApplyPageLayout is called directly here, since the
    // dialog now installed would cancel before the grid was looked at.
    g.rows = 0;
    EXPECT_FALSE(c.ApplyPageLayout(g));
    EXPECT_EQ(c.Slots().size(), 8u);
    EXPECT_EQ(f.Undos(), 1);
}

// Two art fonts, the first under typing; each byte's style numbered by its
// fill colour.
struct CharacterFixture : CanvasFixture {
    CharacterFixture()
    {
        from = addText("a中b", 100);
        to = addText("xy", 200);
        Type(from);
    }
    CArtfont* addText(const char* utf8, uint32_t colour)
    {
        auto a = std::make_unique<CArtfont>();
        a->m_text = platform::Gbk(utf8);
        a->m_frameX = 100;
        // The colour doubles as the vertical position, which keeps the frames apart: 100 to 180
        // and 200 to 280.
        a->m_frameY = float(colour);
        a->m_frameWidth = 300;
        a->m_frameHeight = 80;
        // Runs over bytes, not characters. In GBK "a中b" is four bytes, so 中 carries two styles,
        // 101 and 102, and b has 103.
        for (size_t k = 0; k < a->m_text.size(); ++k) {
            auto s = std::make_unique<CFontstyle>();
            s->SetFaceName("Arial");
            s->m_font.lfHeight = 30;
            s->m_fillColor = uint32_t(colour + k);
            a->m_styles.push_back(std::move(s));
        }
        // Taken before the move, because the controller owns the element afterwards. The pointer
        // is good only while the controller keeps that same object.
        CArtfont* text = a.get();
        Add(std::move(a));
        return text;
    }
    void Type(CArtfont* text)
    {
        CanvasController& c = *controller;
        for (size_t i = 0; i < c.Elements().size(); ++i) {
            if (c.Elements()[i].get() == text) {
                c.SetEditedElement(int(i));
                c.SetSelected(int(i));
            }
        }
        // Must follow the loop, since it reads the selection set there.
        c.SetMultiSelection({uint32_t(c.Selected())});
        c.SetEditState(1);
    }
    static void Select(CArtfont* t, int from, int to)
    {
        t->m_selStartLine = t->m_selEndLine = 0;
        t->m_selStartChar = from;
        t->m_selEndChar = to;
    }
    static std::vector<uint32_t> Colours(const CArtfont* t)
    {
        std::vector<uint32_t> c;
        for (size_t k = 0; k < t->m_text.size() && k < t->m_styles.size(); ++k)
            c.push_back(t->m_styles[k]->m_fillColor);
        return c;
    }
    CArtfont* from = nullptr;
    CArtfont* to = nullptr;
};

TEST(ElementCommands, CopiedCharactersPasteWithTheirStyles)
{
    CharacterFixture f;
    CanvasController& c = *f.controller;
    f.Select(f.from, 1, 4); // 中b: three bytes
    ASSERT_TRUE(c.OnCopyCharacters());
    const QString path = CharacterClipboard::FilePath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path) << "others get the file's path";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The characters as an archive string, then three styles, one per byte,
    // the first with its class's name.
    EXPECT_EQ(bytes.left(13).toHex(' '), QByteArray("03 d6 d0 62 03 00 ff ff 03 00 0a 00 43"));
    // Starts at offset 12 because the thirteenth byte compared above, 43, is already the C of this
    // name.
    EXPECT_EQ(bytes.mid(12, 10), QByteArray("CFontstyle"));
    EXPECT_EQ(f.Colours(f.from), (std::vector<uint32_t>{100, 101, 102, 103})) << "copy changes nothing";

    f.Type(f.to);
    f.Select(f.to, 1, 1);
    canvastest::EditCaret(c, [&](std::array<int32_t, 14>& w) {
        w[CanvasController::kCaretLine] = 0;
        w[CanvasController::kCaretCharacter] = 1;
    });
    const int before = c.UndoPosition();
    c.OnCommand(TEXT_MENU_PASTE);
    EXPECT_EQ(f.to->m_text, platform::Gbk("x中by"));
    // The three copied styles land between those of x and y, so text and styles stay matched byte
    // for byte.
    EXPECT_EQ(f.Colours(f.to), (std::vector<uint32_t>{200, 101, 102, 103, 201}));
    EXPECT_EQ(c.UndoPosition(), before + 1);
    // The caret was at 1 and three bytes went in: 1 + 3 = 4.
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 4) << "typing goes on after the pasted text";

    // Text from another program takes its neighbour's style.
    QGuiApplication::clipboard()->setText(QStringLiteral("q"));
    // The caret words still say 4 from the last paste; that q lands at 0 shows that the selection
    // decides the place.
    f.Select(f.to, 0, 0);
    c.OnCommand(TEXT_MENU_PASTE);
    EXPECT_EQ(f.to->m_text, platform::Gbk("qx中by"));
}

TEST(ElementCommands, CutDeletesOnlyWhatReachedTheClipboard)
{
    CharacterFixture f;
    CanvasController& c = *f.controller;
    f.Select(f.from, 0, 1);
    c.OnCommand(TEXT_MENU_CUT);
    EXPECT_EQ(f.from->m_text, platform::Gbk("中b"));
    EXPECT_EQ(c.UndoPosition(), 1) << "one step";
    c.Undo();
    EXPECT_EQ(static_cast<CArtfont*>(c.Elements()[0].get())->m_text, platform::Gbk("a中b"));

    // Nothing selected: nothing copied, nothing deleted.
    f.from = static_cast<CArtfont*>(c.Elements()[0].get());
    f.Type(f.from);
    // A marker: a cut that copied an empty selection would overwrite it.
    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    f.Select(f.from, 2, 2);
    c.OnCommand(TEXT_MENU_CUT);
    EXPECT_EQ(f.from->m_text, platform::Gbk("a中b"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));

    // Deleting characters: the caret goes to where they were.
    f.Select(f.from, 1, 3);
    c.OnCommand(TEXT_MENU_DELETE);
    // Bytes 1 and 2 are the two halves of 中, so the whole character goes and the caret stands at
    // 1, between a and b.
    EXPECT_EQ(f.from->m_text, "ab");
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 1);
}

TEST(ElementCommands, EndingTypingDeletesAnEmptiedText)
{
    CharacterFixture f;
    CanvasController& c = *f.controller;
    f.from->m_text.clear();
    f.Select(f.from, 0, 0);
    c.EndTextEditing();
    EXPECT_EQ(c.EditState(), 0);
    EXPECT_EQ(c.EditedElement(), -1);
    // Deletion only sets the flag and leaves the element in the list, which is why f.from can
    // still be read.
    EXPECT_EQ(f.from->m_disabled, 1);

    f.Type(f.to);
    f.Select(f.to, 0, 2);
    c.EndTextEditing();
    EXPECT_EQ(f.to->m_disabled, 0);
    EXPECT_EQ(f.to->m_selEndChar, 0) << "the selection collapses to its start";
}

TEST(ElementCommands, PageColourGoesToEveryPage)
{
    ResetEnvironment();
    CFolvexDoc doc;
    doc.SetAlbum(WideAlbum());
    Env().m_pDocument = &doc;
    CAlbumData& album = *doc.GetAlbum();
    ASSERT_GE(album.GetSlotCount(), 3);
    // Pages 0 and 2 are stored in the album while page 1 is shown, so the command has to reach
    // pages that are not on the canvas.
    for (int slot : {0, 2}) {
        auto page = std::make_unique<CCanvasUndo>();
        page->m_pageRect = IntRect{0, 0, 800, 400};
        page->m_pageWidth = 400;
        page->m_pageHeight = 200;
        // The old picture and colour differ from what is expected later, so an untouched page
        // cannot pass.
        page->m_basePicture.m_name = "old.jpg";
        page->m_pageStyle.m_fillColor = 0x010101;
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::move(page);
        album.SetPageSlot(slot, std::move(ring));
    }
    RecordingHost host;
    ManualClock clock;
    CanvasController c(&host, &clock);
    c.OnInitialUpdate();
    c.ShowAlbumPage(album, 1);
    canvastest::EditPageStyle(c, [&](CFontstyle& s) { s.m_fillColor = 0x123456; });
    canvastest::EditBasePicture(c, [&](CResImage& b) { b.m_name = "base.jpg"; });
    // Cleared after the set-up, so that the modified flag below can only come from the command.
    doc.SetModifiedFlag(false);

    c.OnCommand(IDR_BACKCOLORALL);
    for (int slot : {0, 2}) {
        const CCanvasUndo& page = *album.GetCurrentPage(slot);
        EXPECT_EQ(page.m_pageStyle.m_fillColor, 0x123456u) << slot;
        EXPECT_TRUE(page.m_basePicture.m_name.empty()) << slot;
        ASSERT_GT(album.m_pageCache.size(), size_t(slot));
        EXPECT_FALSE(album.m_pageCache[size_t(slot)].isNull()) << slot << ": its preview made again";
    }
    EXPECT_TRUE(c.BasePicture().m_name.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(c.UndoPosition(), 1);
    c.Undo();
    EXPECT_EQ(c.BasePicture().m_name, "base.jpg") << "this page's part undoes";
    // The environment is shared by the tests and doc is a local, so the pointer must be cleared
    // before doc is destroyed.
    Env().m_pDocument = nullptr;
}

} // namespace
