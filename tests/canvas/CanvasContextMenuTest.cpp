/*
 * Checks which popup menu a right click on the canvas brings up, which of its items are enabled,
 * and what happens to the command chosen. MenuFixture stands in for the desktop: the popup handler
 * records the menu and answers with `reply`, and the clipboard query answers from `formats`. Tests
 * of menu contents arrange a page, call MenuAt and look items up by command id; tests of commands
 * set `reply` first and go through OnContextMenu. A menu is held by value, so after a change of
 * state it has to be built again. Env() is shared with the controller and is not part of the
 * fixture.
 */
#include "MouseFixture.h"

#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CBSpline.h"
#include "geometry/CreateShapeElement.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Right clicks answered by the test: the menus shown are kept, the reply
// is the command chosen.
struct MenuFixture : MouseFixture {
    // Both handlers capture `this`, so the fixture must stay where it was constructed for as long
    // as the controller can call them. They read `reply` and `formats` at the moment of the call,
    // which lets a test set these after construction.
    MenuFixture()
    {
        controller->SetTrackPopupMenu([this](const PopupMenu& menu, QPoint) {
            shown.push_back(menu);
            return reply;
        });
        controller->SetClipboardQuery([this](const QString& format) { return formats.contains(format); });
    }
    int Select(std::unique_ptr<CRendImage> e) { return AddSelected(std::move(e)); }
    PopupMenu MenuAt(double x, double y) { return controller->ContextMenu(At(x, y)); }
    // An id that is missing from the menu fails the test and then counts as disabled.
    // EXPECT_FALSE(Enabled(...)) therefore demands an item that is present but greyed, not merely
    // one that is absent.
    static bool Enabled(const PopupMenu& m, int id)
    {
        const PopupMenuItem* i = m.Find(id);
        EXPECT_NE(i, nullptr) << id << " in " << m.title.toStdString();
        return i && i->enabled;
    }
    std::vector<PopupMenu> shown;
    int reply = 0;
    QStringList formats;
};

TEST(ContextMenu, TypingShowsTheCharacterMenuEvenOverAnotherElement)
{
    MenuFixture f;
    f.AddPhoto(400, 100, 100, 100);
    auto text = std::make_unique<CArtfont>();
    text->m_text = "abc";
    // The text covers x 100 to 200 and y 100 to 140, so the click at (450, 150) misses it and
    // lands on the photo at (400, 100). The character menu must come from the typing state, not
    // from what lies under the mouse.
    text->m_frameX = 100;
    text->m_frameY = 100;
    text->m_frameWidth = 100;
    text->m_frameHeight = 40;
    CArtfont* t = text.get();
    const int i = f.Select(std::move(text));
    f.controller->SetEditedElement(i);
    f.controller->SetEditState(1);

    PopupMenu m = f.MenuAt(450, 150);
    EXPECT_EQ(m.title, QStringLiteral("文字编辑"));
    for (int id : {32852, 32853, 32854})
        EXPECT_FALSE(f.Enabled(m, id)) << id << ": nothing selected";
    EXPECT_FALSE(f.Enabled(m, 32855)) << "no text to paste";
    // Moving only the end of the selection makes it non-empty, which the first three commands
    // need. The fourth depends on the clipboard instead, so a text format is offered as well.
    t->m_selEndChar = 2;
    f.formats = {QStringLiteral("text/plain")};
    m = f.MenuAt(450, 150);
    for (int id : {32852, 32853, 32854, 32855})
        EXPECT_TRUE(f.Enabled(m, id)) << id;

    // A curve that can be finished wins.
    f.controller->SetToolMode(TM_CLIP_SHAPE2);
    Env().m_curvePoints = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    m = f.MenuAt(150, 120);
    EXPECT_EQ(m.title, QStringLiteral("样条编辑"));
    EXPECT_FALSE(f.Enabled(m, CANVAS_CLOSE_INPUT_CURVE)) << "a clip is not closed by hand";
    EXPECT_TRUE(f.Enabled(m, IDD_BSPLINEOK));
    // The four points are left as they were, so the tool mode alone decides whether the curve may
    // be closed by hand.
    f.controller->SetToolMode(TM_POLYLINE_INPUT);
    EXPECT_TRUE(f.Enabled(f.MenuAt(150, 120), CANVAS_CLOSE_INPUT_CURVE));
}

TEST(ContextMenu, TheSelectedElementsKindChoosesTheMenu)
{
    struct Case {
        int kind;
        const char* title;
    };
    const std::vector<Case> cases = {
        {kElementPhoto, "照片弹出菜单"},
        {kElementCombinedShape, "组合图形"},
        {kElementArtFont, "文字编辑"},
        {kElementCalendar, "画板弹出菜单"},
    };
    for (const Case& k : cases) {
        MenuFixture f;
        // The frame runs from (100, 100) to (300, 200) with its centre at (200, 150). Turned by 90
        // degrees it covers x 150 to 250 and y 50 to 250. So (200, 80) is inside only because of
        // the turn, and (280, 120) would be inside only without it.
        f.Select(Element(k.kind, 100, 100, 200, 100, 90));
        // Turned a quarter: (200, 80) lies inside, (280, 120) outside.
        EXPECT_EQ(f.MenuAt(200, 80).title, QString::fromUtf8(k.title)) << k.kind;
        EXPECT_EQ(f.MenuAt(280, 120).title, QStringLiteral("画板弹出菜单")) << k.kind << ": outside its frame";
    }
    // Several selected: the general menu.
    MenuFixture f;
    f.Select(Element(kElementPhoto, 100, 100, 200, 100));
    // The point (150, 150) lies on the first photo, which would bring up the photo menu if it were
    // selected alone.
    f.controller->SetMultiSelection({0, uint32_t(f.AddPhoto(400, 100, 50, 50))});
    EXPECT_EQ(f.MenuAt(150, 150).title, QStringLiteral("画板弹出菜单"));
}

TEST(ContextMenu, ShapeMenuFollowsTheCurve)
{
    MenuFixture f;
    auto s = std::make_unique<CShapeImage>();
    s->m_shapeId = shape_ids::kArchCurve;
    s->m_frameX = s->m_frameY = 100;
    s->m_frameWidth = s->m_frameHeight = 100;
    auto* shape = s.get();
    f.Select(std::move(s));
    EXPECT_TRUE(f.MenuAt(150, 150).items.empty()) << "a shape without an outline shows no menu";

    auto curve =
        std::make_unique<CBSpline>(std::vector<QPointF>{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, CBSpline::kClosed);
    shape->m_outline.push_back(std::move(curve));
    shape->m_filled = 1;
    PopupMenu m = f.MenuAt(150, 150);
    EXPECT_EQ(m.title, QStringLiteral("样条编辑"));
    // The item is named after what it will do, not after the present state: the curve is closed,
    // so the menu offers to open it.
    EXPECT_EQ(m.Find(CANVAS_CLOSE_BSPLINE)->text, QStringLiteral("开放样条"));
    EXPECT_FALSE(f.Enabled(m, IDC_DELETEVERTEX)) << "no selected node";
    EXPECT_FALSE(f.Enabled(m, IDC_INSERTVERTEX));
    EXPECT_TRUE(f.Enabled(m, CANVAS_SHAPE_TO_CARTOON));
    EXPECT_FALSE(f.Enabled(m, IDM_UNDERBACKGROUND)) << "never behind the background from here";
    shape->m_selectedNode = 2;
    m = f.MenuAt(150, 150);
    EXPECT_TRUE(f.Enabled(m, IDC_DELETEVERTEX));
    EXPECT_TRUE(f.Enabled(m, IDC_INSERTVERTEX));
}

TEST(ContextMenu, GeneralMenuItemStates)
{
    MenuFixture f;
    CanvasController& c = *f.controller;
    PopupMenu m = f.MenuAt(600, 300);
    // The list type is spelled out because a bare braced list in a range-for must deduce one
    // common type, while int accepts ids from different enumerations.
    for (int id :
         std::initializer_list<int>{IDC_DELETEIMAGE, CANVAS_CLEAR_SELECTION, CANVAS_CUT, CANVAS_COPY, CANVAS_PASTE,
                                    ID_RAWSIZE, IDD_MODELBACKGRD, IDR_MASKCANCEL, IDR_BKGROUNDCANCEL,
                                    IDR_TEMPLATECANCEL, IDR_DELMODELBACK, IDR_DELRIGHTMODELBACK, IDR_BACKCOLORALL,
                                    IDM_UNDERBACKGROUND, CANVAS_BRING_TO_FRONT, CANVAS_EXPORT_PICTURE, IDM_DELCARTNODE})
        EXPECT_FALSE(f.Enabled(m, id)) << id;
    for (int id : std::initializer_list<int>{IDC_ONCETEMPLATE, ID_FIXEDTEMPLATE, ID_SAVEASMODEL, ID_SAVEASMODELONCE,
                                             IDR_PAGELAYOUT, IDC_SELECTALL, CANVAS_FULL_SCREEN})
        EXPECT_TRUE(f.Enabled(m, id)) << id;
    EXPECT_TRUE(m.Find(CANVAS_ZOOM_ALL)->checked) << "zoom 1";
    EXPECT_EQ(m.Find(CANVAS_FULL_SCREEN)->text, QStringLiteral("全屏显示"));

    // A single photo on top, a background, slots, a base picture, the
    // element clipboard, a colour just applied, full-screen editing.
    f.AddPhoto(500, 100, 50, 50);
    // Added second, this photo has index 1 and lies above the other one. That is why sending it
    // back or down is possible below while bringing it forward or up is not.
    auto photo = Element(kElementPhoto, 100, 100, 100, 100);
    photo->m_mask.m_name = "mask.png";
    f.Select(std::move(photo));
    c.SetBackground(0, Element(kElementPhoto, 0, 0, 800, 400));
    canvastest::EditBasePicture(c, [&](CResImage& b) { b.m_name = "base.jpg"; });
    c.AddSlot(std::make_unique<CModelArea>());
    c.SetPageColourApplied(1);
    f.formats = {QStringLiteral("AlbumImage")};
    Env().m_fullScreenPreview = 1;
    m = f.MenuAt(600, 300);
    for (int id :
         std::initializer_list<int>{IDC_DELETEIMAGE, CANVAS_CLEAR_SELECTION, CANVAS_CUT, CANVAS_COPY, CANVAS_PASTE,
                                    ID_RAWSIZE, IDD_MODELBACKGRD, IDR_MASKCANCEL, CANVAS_PHOTO_TEMPLATE,
                                    IDR_BKGROUNDCANCEL, IDR_TEMPLATECANCEL, IDR_DELMODELBACK, IDR_BACKCOLORALL,
                                    IDM_UNDERBACKGROUND, CANVAS_SEND_TO_BACK, CANVAS_STEP_DOWN, CANVAS_EXPORT_PICTURE})
        EXPECT_TRUE(f.Enabled(m, id)) << id;
    for (int id : std::initializer_list<int>{CANVAS_BRING_TO_FRONT, CANVAS_STEP_UP, IDR_DELETEBOUNDARY,
                                             IDR_DELRIGHTMODELBACK, ID_DELSHADOW})
        EXPECT_FALSE(f.Enabled(m, id)) << id;
    EXPECT_EQ(m.Find(CANVAS_FULL_SCREEN)->text, QStringLiteral("撤销全屏显示"));
    // The flag lives in Env(), not in the fixture, so it is put back by hand. The checks since it
    // was set are EXPECTs, which do not leave the test early and skip this line.
    Env().m_fullScreenPreview = 0;

    // Behind the background the top element may come forward again.
    c.Elements()[1]->m_backgroundOverlay = 1;
    m = f.MenuAt(600, 300);
    EXPECT_TRUE(f.Enabled(m, CANVAS_BRING_TO_FRONT));
    EXPECT_FALSE(f.Enabled(m, IDM_UNDERBACKGROUND));
}

TEST(ContextMenu, TheChosenCommandRunsOnTheCanvas)
{
    MenuFixture f;
    f.AddPhoto(500, 100, 50, 50);
    f.Select(Element(kElementPhoto, 100, 100, 100, 100));
    f.reply = CANVAS_SEND_TO_BACK;
    f.controller->OnContextMenu(f.At(150, 150));
    ASSERT_EQ(f.shown.size(), 1u);
    // The order lists element indices from bottom to top: {0, 1} has become {1, 0}, with the
    // selected element 1 now lowest.
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{1, 0}));
    // Through the main view's command map when one is installed.
    std::vector<int> routed;
    f.controller->SetCommandRoute([&](int id) { routed.push_back(id); });
    f.reply = CANVAS_COPY;
    f.controller->OnContextMenu(f.At(150, 150));
    EXPECT_EQ(routed, (std::vector<int>{CANVAS_COPY}));
}

TEST(ContextMenu, BalloonItemsChangeTheBalloonInOneStep)
{
    MenuFixture f;
    auto comic = cartoon::NewCartoonElement(850, 100, 100, 100);
    ASSERT_TRUE(comic);
    CCartoonImage* e = comic.get();
    f.Select(std::move(comic));
    bool balloon = false;
    // The second argument reports that the menu belongs to a balloon. Its ids overlap those of the
    // character menu, so the number alone does not tell which command is meant.
    const PopupMenu m = f.controller->ContextMenu(f.At(150, 150), &balloon);
    EXPECT_TRUE(balloon);
    EXPECT_EQ(m.title, QStringLiteral("漫画编辑"));

    // 32852 is the bead lead here, never "delete characters".
    f.reply = cartoon::IDM_BEADLEAD;
    f.controller->OnContextMenu(f.At(150, 150));
    EXPECT_EQ(cartoon::CurrentBalloon(*e)->m_leadKind, CCartoonElement::kLeadBeads);
    EXPECT_EQ(f.Undos(), 1);
    f.controller->Undo();
    // The element is fetched from the controller again instead of through `e`, so the check does
    // not rely on the old object surviving the undo.
    EXPECT_NE(cartoon::CurrentBalloon(*static_cast<CCartoonImage*>(f.controller->Elements()[0].get()))->m_leadKind,
              CCartoonElement::kLeadBeads);
}

} // namespace
