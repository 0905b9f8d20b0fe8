/*
 * Exercises the main view's menus and commands without a real window. The menu tests fill a
 * ViewMenuState and inspect the menu that ViewMenus builds from it. The command tests run
 * ViewCommands against a real canvas controller and a host that writes its calls to a log, with
 * the clicked button zone and the chosen menu item set beforehand. Results are then read from the
 * controller, from the shared Env() and from the log, which Take hands over and empties. A last
 * test holds the command registry, the button layout and the accepted ids together.
 */
#include "tests/app/RecordingHosts.h"
#include "tests/canvas/CanvasFixtures.h"

#include "app/CommandRegistry.h"
#include "app/ViewCommands.h"
#include "app/ViewLayout.h"
#include "app/ViewMenus.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"
#include "elements/text/CArtfont.h"

#include <set>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// A page of the wide album where slot and page counts are what a menu case needs.
ViewMenuState PageState(int slot, int pages)
{
    ViewMenuState s;
    s.currentSlot = slot;
    s.pageCount = pages;
    // Forty pages give 22 slots and twenty give 12.
    s.slotCount = pages / 2 + 2;
    s.basePageCount = 20;
    return s;
}

// A missing item is reported as a failure here and then counts as disabled, so a mistyped id
// cannot pass as a grayed item.
bool Enabled(const Menu& m, int id)
{
    const MenuItem* item = m.Find(id);
    EXPECT_NE(item, nullptr) << id;
    return item && item->enabled;
}

// Unlike Enabled, a missing item is silently taken as unchecked, which lets callers ask about a
// whole range of ids.
bool Checked(const Menu& m, int id)
{
    const MenuItem* item = m.Find(id);
    return item && item->checked;
}

TEST(ViewMenusTest, PageMenuAtTheCoverAndAtThePageLimit)
{
    struct Case {
        int slot, pages;
        bool remove, insert, copy;
    };
    // Removing needs a slot after the cover and more pages than the base count of 20, so slot 3 of
    // 40 allows it while slot 0 of 40 and slot 3 of 20 do not. Inserting still works at 97 pages
    // and stops at 98. Copying depends on neither limit, but slot -1, where no page is current,
    // disables all of them.
    for (const Case& c :
         {Case{0, 40, false, true, true}, Case{3, 40, true, true, true}, Case{3, 20, false, true, true},
          Case{3, 98, true, false, true}, Case{3, 97, true, true, true}, Case{-1, 40, false, false, false}}) {
        const Menu m = ViewMenus::Page(PageState(c.slot, c.pages));
        EXPECT_EQ(Enabled(m, IDR_PAGEDELETE), c.remove) << c.slot << "/" << c.pages;
        EXPECT_EQ(Enabled(m, IDR_PAGECUT), c.remove) << c.slot << "/" << c.pages;
        EXPECT_EQ(Enabled(m, IDR_INSERTNEW), c.insert) << c.slot << "/" << c.pages;
        EXPECT_EQ(Enabled(m, IDR_PAGECOPY), c.copy) << c.slot << "/" << c.pages;
    }
    ViewMenuState s = PageState(1, 40);
    // Slot 1 has an ordinary page, so paste is grayed by the empty clipboard flag and not by the
    // position.
    EXPECT_FALSE(Enabled(ViewMenus::Page(s), IDR_PAGEPASTE));
    EXPECT_FALSE(Enabled(ViewMenus::Page(s), IDR_TOPHOTO));
    s.clipboardPage = true;
    // The first flag belongs to the left page and the second to the right one; setting them
    // differently shows that the two edit items are not swapped.
    s.backgrounds = {false, true};
    s.spreadEditingAllowed = true;
    s.crossPageEditing = true;
    const Menu m = ViewMenus::Page(s);
    EXPECT_TRUE(Enabled(m, IDR_PAGEPASTE));
    EXPECT_FALSE(Enabled(m, IDR_EDITLEFTBACK));
    EXPECT_TRUE(Enabled(m, IDR_EDITRIGHTBACK));
    EXPECT_TRUE(Enabled(m, IDR_TOPHOTO));
    EXPECT_TRUE(Checked(m, IDD_FIXALLOW));
    EXPECT_TRUE(Enabled(m, IDC_ONCETEMPLATE)) << "sub-menu items are found too";
}

TEST(ViewMenusTest, ViewMenuMarksTheZoomAndNamesTheListPlacement)
{
    ViewMenuState s;
    // Zoom index 1 stands for CANVAS_ZOOM_ALL and each step moves one id further, so index 3 must
    // check CANVAS_ZOOM_ALL + 2 and leave the others in the range unchecked. This relies on the
    // zoom ids staying consecutive.
    for (int zoom = 1; zoom <= 6; ++zoom) {
        s.zoomIndex = zoom;
        const Menu m = ViewMenus::View(s);
        for (int id = CANVAS_ZOOM_ALL; id <= CANVAS_CUSTOM_VIEW; ++id)
            EXPECT_EQ(Checked(m, id), id == CANVAS_ZOOM_ALL - 1 + zoom) << "zoom " << zoom << " item " << id;
    }
    s.grid = true;
    s.layoutMode = 1;
    s.listVisible = false;
    const Menu m = ViewMenus::View(s);
    EXPECT_TRUE(Checked(m, CANVAS_GRID));
    EXPECT_FALSE(Checked(m, CANVAS_RULER));
    // The captions name what a click would do, not the present state: this one offers to show the
    // list at the side, and the one for the hidden list offers to open it.
    EXPECT_EQ(m.Find(MENU_LIST_PLACE)->text, QStringLiteral("侧面显示列表窗"));
    EXPECT_FALSE(m.Find(MENU_LIST_PLACE)->enabled) << "grayed while the list is hidden";
    EXPECT_EQ(m.Find(MENU_LIST_SHOWN)->text, QStringLiteral("打开图片列表窗"));
}

TEST(ViewMenusTest, PageCountMenuListsTheAllowedCounts)
{
    const Menu m = ViewMenus::PageCount({20, 30, 40});
    ASSERT_EQ(m.items.size(), 3u);
    // Ids count up from 2000 by position, not by page count: 40 pages, at index 2, gets 2002. A
    // handler therefore needs the same list to turn the id back into a count.
    EXPECT_EQ(m.items[0].id, 2000);
    EXPECT_EQ(m.items[2].id, 2002);
    EXPECT_EQ(m.items[1].text, QStringLiteral("30页  "));
    EXPECT_TRUE(ViewMenus::PageCount({}).items.empty());
}

TEST(ViewMenusTest, EditAndArrangeMenusFollowTheSelection)
{
    ViewMenuState s;
    Menu m = ViewMenus::Edit(s);
    for (int id : std::initializer_list<int>{CANVAS_CUT, CANVAS_COPY, CANVAS_PASTE, CANVAS_EXPORT_PICTURE,
                                             CANVAS_PHOTO_TEMPLATE, CANVAS_SET_TRANSPARENT, MENU_EDIT_PHOTO})
        EXPECT_FALSE(Enabled(m, id)) << id;
    // One live element that is not a photo is enough for exporting, while the photo items stay
    // grayed.
    s.selectedLive = true;
    s.selectedKind = 11;
    s.multiCount = 1;
    m = ViewMenus::Edit(s);
    EXPECT_TRUE(Enabled(m, CANVAS_EXPORT_PICTURE));
    EXPECT_FALSE(Enabled(m, CANVAS_SET_TRANSPARENT)) << "transparency for photos only";
    EXPECT_FALSE(Enabled(m, CANVAS_PHOTO_TEMPLATE)) << "no mask or frame";

    // An element that is both first and last in the order is alone, so there is nothing to move it
    // past in either direction.
    s.selectedFirstInZ = true;
    s.selectedLastInZ = true;
    m = ViewMenus::Arrange(s);
    EXPECT_FALSE(Enabled(m, CANVAS_BRING_TO_FRONT));
    EXPECT_FALSE(Enabled(m, CANVAS_SEND_TO_BACK));
    s.selectedBehindBackground = true;
    m = ViewMenus::Arrange(s);
    EXPECT_TRUE(Enabled(m, CANVAS_STEP_UP)) << "behind the background it can still come forward";
    EXPECT_TRUE(Enabled(m, CANVAS_ALIGN_PAGE_LEFT));
    s.arrangement = 1;
    EXPECT_TRUE(Checked(ViewMenus::Arrange(s), MENU_ARRANGE_DOUBLE));
}

TEST(ViewMenusTest, ThreeDItemsSetValuesInsteadOfTheirNamesakes)
{
    // Removing the effect is itself a preset of four zeros and so has a value. An empty result
    // means something else: the id is no preset and no angles may be set from it.
    EXPECT_EQ(ViewMenus::ThreeDValues(ViewMenus::THREED_NONE), (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(ViewMenus::ThreeDValues(ViewMenus::THREED_ISOMETRIC_LEFT_DOWN),
              (std::array<double, 4>{35.0, 45.0, 0, 0}));
    EXPECT_EQ(ViewMenus::ThreeDValues(ViewMenus::THREED_OFF_AXIS2_UP), (std::array<double, 4>{301.3, 53.5, 302.4, 0}));
    EXPECT_FALSE(ViewMenus::ThreeDValues(ViewMenus::THREED_CUSTOM)) << "the custom effect runs its dialog";
    EXPECT_FALSE(ViewMenus::ThreeDValues(IDD_GETPRICE));
}

// The main view around its commands, recording what they ask of it.
class RecordingViewHost : public shelltest::RecordingViewBase<ViewCommandHost> {
public:
    // Zone 1 makes a split button perform its direct action, zone 2 makes it open its menu.
    int zone = 1;
    // Returned by ShowMenu as the chosen id; 0 stands for a menu that was dismissed.
    int menuAnswer = 0;
    std::vector<Menu> menus;
    std::vector<QPoint> menuPlaces;
    int listKind = 1;

    void CanvasCommand(int id) override { log("canvas " + std::to_string(id)); }
    void PaneCommand(int id) override { log("pane " + std::to_string(id)); }
    void ViewCommand(int id) override { log("view " + std::to_string(id)); }
    void SetPaneSelectedItem(int slot) override { log("pane item " + std::to_string(slot)); }
    void RefreshCanvas() override { log("refresh"); }
    void Relayout() override { log("relayout"); }
    void ShowPage(int slot) override { log("page " + std::to_string(slot)); }
    void ListRefresh() override { log("1235"); }
    // Expected menu and popup positions in the tests follow from this client size of 1000 by 700,
    // so changing it moves them.
    int ClientWidth() const override { return 1000; }
    int ClientHeight() const override { return 700; }
    int ButtonZone(int) const override { return zone; }
    int ShowMenu(const Menu& menu, QPoint at) override
    {
        menus.push_back(menu);
        menuPlaces.push_back(at);
        return menuAnswer;
    }
    void RunSolidEffectDialog() override { log("3d dialog"); }
    bool ClipboardHas(const QString&) const override { return false; }
    void RunPreview() override { log("preview"); }
    // Answering false makes the settings dialog count as not confirmed, so running every command
    // in turn changes no settings through it.
    bool RunSettings() override { return false; }
    void RunAbout() override { log("about"); }
    void RunTemplateManager() override { log("template manager"); }
    void OpenHomePage() override { log("home"); }
    bool ShowHtmlPage(const QString&) override { return false; }
    void CloseHtmlPage() override { log("close html"); }
    bool ShowColourPopup(QRect r) override
    {
        // Just the top and height are logged; the horizontal position is not covered by the tests.
        log("popup " + std::to_string(r.y()) + " " + std::to_string(r.height()));
        return true;
    }
    int ListKind() const override { return listKind; }
    void SetListKind(int kind) override { listKind = kind; }
    void RebuildList() override { log("rebuild list"); }
    void FillAlbumPageList() override { log("fill album pages"); }
};

// The members are built in the order written: commands keeps to the host it is given, so host must
// come before it, and the canvas fixture comes first because the host points to its controller.
class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { host.canvas = f.controller.get(); }
    // The reference is to the element in the controller's list, found by the index AddSelected
    // returns, because ownership has passed to the controller.
    CRendImage& Select(std::unique_ptr<CRendImage> e)
    {
        return *f.controller->Elements()[std::size_t(f.AddSelected(std::move(e)))];
    }
    CanvasFixture f;
    RecordingViewHost host;
    ViewCommands commands{host};
};

TEST_F(ViewCommandsTest, ApplyFormatTakesOneUndoStepUnlessADialogTookIt)
{
    CRendImage& e = Select(Element(kElementShape, 0, 0, 50, 50));
    CEnvParam& env = Env();
    env.m_pCurrentStyle->m_lineWidth = 7;
    // The flag marks the line width as a value to apply. It is set again before each apply here
    // that should change the width.
    env.m_changeFlags[ChangeLineWidth] = 1;
    commands.ApplyFormat(0, 0);
    EXPECT_EQ(e.m_styles[0]->m_lineWidth, 7);
    EXPECT_EQ(f.controller->UndoPosition(), 1);
    // With the flag for an open format dialog set, the new width 9 is still applied but the undo
    // position must stay at 1.
    env.m_formatDialogLive = 1;
    env.m_pCurrentStyle->m_lineWidth = 9;
    env.m_changeFlags[ChangeLineWidth] = 1;
    commands.ApplyFormat(0, 0);
    EXPECT_EQ(e.m_styles[0]->m_lineWidth, 9);
    EXPECT_EQ(f.controller->UndoPosition(), 1) << "a format dialog already took the step";

    f.controller->SetSelected(-1);
    env.m_formatDialogLive = 0;
    commands.ApplyFormat(0, 0);
    EXPECT_EQ(f.controller->UndoPosition(), 1) << "no selection: nothing";
}

TEST_F(ViewCommandsTest, ApplyFormatThatChangesNothingTakesNoStep)
{
    Select(Element(kElementShape, 0, 0, 50, 50));
    CEnvParam& env = Env();
    env.m_pCurrentStyle->m_lineWidth = 5;
    env.m_changeFlags[ChangeLineWidth] = 1;
    commands.ApplyFormat(0, 0);
    // An assertion that stops the test, since the later positions are counted from this one.
    ASSERT_EQ(f.controller->UndoPosition(), 1);
    // A format dialog closed with OK and nothing changed sends the same style again.
    f.controller->ClearPageModified();
    commands.ApplyFormat(0, 0);
    // Width 5 meets an element that already has width 5, so neither the undo position nor the
    // modified flag moves.
    EXPECT_EQ(f.controller->UndoPosition(), 1);
    EXPECT_EQ(f.controller->PageModified(), 0);

    env.m_pCurrentStyle->m_lineWidth = 8;
    env.m_changeFlags[ChangeLineWidth] = 1;
    commands.ApplyFormat(0, 0);
    EXPECT_EQ(f.controller->UndoPosition(), 2);
    EXPECT_EQ(f.controller->PageModified(), 1);
    // The steps hold the state before a change: width 5 was recorded before 8 was applied, so one
    // undo brings back 5 and not the original width.
    f.controller->Undo();
    EXPECT_EQ(f.controller->Elements().back()->m_styles[0]->m_lineWidth, 5)
        << "the step goes back to the page before the change";
}

TEST_F(ViewCommandsTest, ApplyFormatOnAnArtFont)
{
    auto text = std::make_unique<CArtfont>();
    text->m_kind = kElementArtFont;
    text->m_frameWidth = text->m_frameHeight = 50;
    // Characters 1 to 4 of the first line are selected. Applying a style collapses this range, so
    // an end still at 4 later proves that no style was applied.
    text->m_selStartLine = 0;
    text->m_selStartChar = 1;
    text->m_selEndChar = 4;
    text->m_enteredPoints = {QPointF(1, 1)};
    CArtfont& t = static_cast<CArtfont&>(Select(std::move(text)));
    // Starting from another tool makes the switch to the path tool visible.
    f.controller->SetToolMode(21);
    commands.ApplyFormat(0, kApplyFollowPath);
    EXPECT_EQ(f.controller->ToolMode(), TM_TEXT_PATH);
    EXPECT_TRUE(t.m_enteredPoints.empty());
    EXPECT_EQ(t.m_selEndChar, 4) << "the path mode applies no style";

    commands.ApplyFormat(0, kApplyStartTyping);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"canvas 1132"}) << "typing starts; no style applied";
    EXPECT_EQ(t.m_selEndChar, 4);

    // The spacing must really differ from the element's own, because an apply that changes nothing
    // takes no undo step and the count at the end would fall short.
    Env().m_lineSpacing = t.m_lineSpacing + 3;
    commands.ApplyFormat(0, 0);
    EXPECT_EQ(t.m_selEndChar, 1) << "the character selection collapses to its start";
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    EXPECT_EQ(f.controller->UndoPosition(), 3);
}

TEST_F(ViewCommandsTest, UndoKeepsThePlacementAndRefreshesTheList)
{
    CRendImage& e = Select(Element(kElementPhoto, 0, 0, 50, 50));
    f.controller->PushUndo(true);
    e.m_frameX = 30;
    commands.Run(VIEW_UNDO);
    // The element is fetched from the controller again, as the reference taken before the undo may
    // no longer be the one in the list.
    EXPECT_EQ(f.controller->Elements()[0]->m_frameX, 0);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"1235"});
}

TEST_F(ViewCommandsTest, ThreeDButtonTakesAStepOnlyForValuesSet)
{
    CRendImage& e = Select(Element(kElementShape, 0, 0, 50, 50));
    // In zone 1 the button applies the left-down isometric preset, 35 and 45 degrees, without
    // showing a menu.
    commands.Run(VIEW_3D_BUTTON);
    EXPECT_EQ(e.m_angleX, 35.0);
    EXPECT_EQ(e.m_angleY, 45.0);
    EXPECT_EQ(f.controller->UndoPosition(), 1);
    host.zone = 2;
    // This number is both a menu item and the id of a different command. Here it must set an
    // angle, and the empty log below shows that it was not passed on.
    host.menuAnswer = 32819;
    commands.Run(VIEW_3D_BUTTON);
    CRendImage& now = *f.controller->Elements()[0];
    EXPECT_EQ(now.m_angleZ, 57.6);
    EXPECT_EQ(host.menuPlaces.back(), QPoint(729, 678));
    EXPECT_TRUE(host.Take().empty()) << "the shared ids reach no other command";
    EXPECT_EQ(f.controller->UndoPosition(), 2);
    f.controller->Undo();
    EXPECT_EQ(f.controller->Elements()[0]->m_angleZ, 0.0) << "the step holds the values before the menu";

    // Dismissed: no step, and a page taken as unchanged stays so.
    f.controller->ClearPageModified();
    // The position is 1 after the undo above, so a dismissed menu must leave it there, along with
    // the angle 35 from the first click.
    host.menuAnswer = 0;
    commands.Run(VIEW_3D_BUTTON);
    EXPECT_EQ(f.controller->UndoPosition(), 1);
    EXPECT_EQ(f.controller->PageModified(), 0);
    EXPECT_EQ(f.controller->Elements()[0]->m_angleX, 35.0);

    // The custom item hands over to the effect dialog, which records its own step.
    host.menuAnswer = ViewMenus::THREED_CUSTOM;
    commands.Run(VIEW_3D_BUTTON);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"3d dialog"});
    EXPECT_EQ(f.controller->UndoPosition(), 1);
}

TEST_F(ViewCommandsTest, ViewMenuResults)
{
    host.zone = 2;
    // The item shares its id with a canvas command, so the log must stay empty while the tool
    // changes.
    host.menuAnswer = CANVAS_CUSTOM_VIEW;
    commands.Run(VIEW_VIEW_BUTTON);
    EXPECT_EQ(f.controller->ToolMode(), TM_ZOOM_WINDOW) << "the zoom window tool, not the view command";
    EXPECT_TRUE(host.Take().empty());
    host.menuAnswer = MENU_LIST_PLACE;
    // A known starting value is needed because the item toggles the placement.
    Env().m_thumbListAtTop = 0;
    commands.Run(VIEW_VIEW_BUTTON);
    EXPECT_EQ(Env().m_thumbListAtTop, 1);
    host.menuAnswer = CANVAS_ZOOM_250;
    commands.Run(VIEW_VIEW_BUTTON);
    // The log spans two menu runs: the relayout comes from the changed list placement and the
    // canvas command from the zoom item.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"relayout", "canvas 35146"}));
    host.zone = 1;
    commands.Run(VIEW_VIEW_BUTTON);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"canvas 35144"});
}

TEST_F(ViewCommandsTest, TemplateManagerCommand)
{
    EXPECT_TRUE(commands.Run(VIEW_EDIT_TEMPLATES));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"template manager"});
}

TEST_F(ViewCommandsTest, PageMenuCommandsGoToThePane)
{
    CFolvexDoc doc;
    doc.m_currentSlot = 3;
    host.document = &doc;
    host.zone = 2;
    host.menuAnswer = IDR_PAGEDELETE;
    commands.Run(VIEW_PAGE_BUTTON);
    host.menuAnswer = IDR_PAGECOPY;
    commands.Run(VIEW_PAGE_BUTTON);
    // The pane is given the current slot before it receives a command, since it acts on its own
    // selected item. Deleting also sends view command 114 in between, which copying does not.
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"pane item 3", "view 114", "pane 32857", "pane item 3", "pane 32859"}));
    host.zone = 1;
    Env().m_recentColorCount = 2;
    commands.Run(VIEW_PAGE_BUTTON);
    // The popup opens upwards: top 434 plus height 246 puts its lower edge at 680, just above the
    // client's bottom at 700.
    EXPECT_EQ(host.Take(), std::vector<std::string>{"popup 434 246"});
}

TEST_F(ViewCommandsTest, ListSizeMenu)
{
    CEnvParam& env = Env();
    env.m_thumbSizeRate = 2.0f;
    // Kind 5 differs from the kind 1 that a size item switches to, so the test can tell a size
    // change from a mere change of placement.
    host.listKind = 5;
    host.menuAnswer = MENU_LIST_LAYOUT;
    commands.Run(VIEW_LIST_SIZE_MENU);
    EXPECT_EQ(host.listKind, 5) << "only the placement changed";
    host.menuAnswer = MENU_LIST_LARGE;
    commands.Run(VIEW_LIST_SIZE_MENU);
    EXPECT_EQ(env.m_thumbSizeRate, 3.0f);
    EXPECT_EQ(host.listKind, 1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"relayout", "relayout", "view 114"}));
    host.menuAnswer = VIEW_REFRESH_LIST;
    commands.Run(VIEW_LIST_SIZE_MENU);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"rebuild list"});
}

TEST_F(ViewCommandsTest, ShapesFromThePicker)
{
    // The pairs are the ends of two id ranges: 700 to 849 select tool 21, and 850 to 969 select
    // tool 45.
    for (const auto& [id, mode] : std::vector<std::pair<int, int>>{{700, 21}, {849, 21}, {850, 45}, {969, 45}}) {
        commands.ShapePicked(id);
        EXPECT_EQ(f.controller->ToolMode(), mode) << id;
    }
    commands.ShapePicked(972);
    EXPECT_EQ(f.controller->ToolMode(), 0);
    EXPECT_EQ(Env().m_artShapeId, 972);
    // The log also covers the loop above, so it shows that the plain shapes send no canvas command
    // and the art shape sends one.
    EXPECT_EQ(host.Take(), std::vector<std::string>{"canvas 33953"});
}

} // namespace

TEST_F(ViewCommandsTest, RunTakesTheIdsItsRegistryRowsGiveItAndNoOther)
{
    std::set<int> ids;
    // The row is taken by reference because FindViewRow is compared by address: it must return the
    // table's own row, not an equal one.
    for (const commands::ViewRow& row : commands::ViewRows()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows for " << row.name;
        EXPECT_EQ(commands::FindViewRow(row.id), &row);
        const bool placed = !ViewLayout::SkinnedButton(row.id, 1000, 700).isNull();
        const bool placedElsewhere = row.skin == commands::Skin::None || row.skin == commands::Skin::ListTool ||
                                     row.skin == commands::Skin::Navigation || row.skin == commands::Skin::Return;
        // The two must be opposites: a button with an ordinary skin has a rectangle in this
        // layout, and one of the four kinds listed above has none. A row that satisfies both or
        // neither fails.
        EXPECT_NE(placed, placedElsewhere) << row.name;
    }
    for (int id : ViewCommands::Ids()) {
        EXPECT_EQ(commands::FindViewRow(id)->handler, commands::ViewHandler::Commands);
        // With the host's defaults, zone 1 and no menu choice, the commands run through without
        // waiting for a user. The true result says that the id was recognised, not that something
        // changed.
        EXPECT_TRUE(commands.Run(id)) << commands::FindViewRow(id)->name;
    }
    for (const commands::ViewRow& row : commands::ViewRows()) {
        if (row.handler != commands::ViewHandler::Commands) {
            EXPECT_FALSE(commands.Run(row.id)) << row.name;
        }
    }
}
