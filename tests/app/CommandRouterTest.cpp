/*
 * Checks where CommandRouter sends each command by letting it call a spy in place of the real
 * windows. The spy answers the router's questions from plain fields and writes every action as a
 * short text, so a whole route, with its order, compares as one string. One test holds the full
 * command map against kExpected under the default state. The others change a field, such as the
 * selection count or tool mode, or pass a gallery index, and check how the route changes.
 */
#include "app/CommandRouter.h"
#include "document/CommandIds.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

// Records every call the routing makes, in order.
class SpyTargets : public CommandTargets {
public:
    // These defaults are the state kExpected is written for, so changing one changes the expected
    // texts. A test that needs another state sets the field before it calls routed.
    bool mainView = true;
    // Separate from mainView, so that a missing canvas can be tested while the main view is still
    // there.
    bool canvas = true;
    // One selected element lets the guarded commands through; IDC_PAILIE and IDC_ROTATE make no
    // call for a selection of two.
    int selection = 1;
    int toolMode = 0;
    // The spy does not act on zoom commands, so this stays 3. That is why IDC_VIEW15 to IDC_VIEW40
    // all expect "zoomlevel 3": the router asks for the canvas's index after sending. IDC_VIEWALL
    // expects 1, the index it sets itself.
    int zoomIndex = 3;
    int slot = 4;
    // One entry for each call, as a name and its values, such as "canvas 135". The queries above
    // are not recorded, only the actions.
    QStringList calls;

    bool HasMainView() const override { return mainView; }
    bool HasCanvas() const override { return canvas; }
    int SelectionCount() const override { return selection; }
    int ToolMode() const override { return toolMode; }
    int CanvasZoomIndex() const override { return zoomIndex; }
    int DocumentCurrentSlot() const override { return slot; }

    // The four Send methods log the id that arrives, which can differ from the one routed:
    // IDD_FILE_OPEN arrives as "view 125".
    void SendToView(int id) override { log("view", id); }
    void SendToCanvas(int id) override { log("canvas", id); }
    void SendToPane(int id) override { log("pane", id); }
    void SendToToolbar(int id) override { log("toolbar", id); }
    // Logged as a call of its own, so the file commands also prove that the main view is activated
    // before it receives the command.
    void ActivateMainView() override { calls << "activate"; }
    // The parameter hides the slot field, so the log shows what the router passed on. The page
    // commands must name the page first: IDR_INSERTNEW gives "pagecurrent 4; view 114; pane
    // 32860". IDR_PAGECOPY does the same without the "view 114" step.
    void SetPaneCurrentPage(int slot) override { log("pagecurrent", slot); }
    void SetToolbarMode(int mode) override { log("toolbarmode", mode); }
    void SetToolMode(int mode) override { log("tool", mode); }
    // Selecting one element or all sends 0, and IDC_SELECTANOTHER sends 1. IDC_SELECTALL sends its
    // 0 before the canvas command.
    void SetAddToSelection(int flag) override { log("addsel", flag); }
    void ToggleSinglePageArrangement() override { calls << "togglesingle"; }
    void SetShapeId(int id) override { log("shape", id); }
    // Takes the id of the gallery, not of the item: after IDC_SHAPEINSERT it is 33946, whichever
    // shape was picked.
    void ClearGallerySelection(int id) override { log("cleargallery", id); }
    void CanvasSaveBitmapAs() override { calls << "SaveBitmapAs"; }
    void CanvasRotate90() override { calls << "Rotate90"; }
    // The flag is logged as well because the angle alone is ambiguous: IDC_REVROTATE90 must turn
    // by -90 from the present angle, not to -90.
    void CanvasSetElementAngle(double angle, bool relative) override
    {
        calls << QStringLiteral("SetElementAngle %1 %2").arg(angle).arg(relative ? "rel" : "abs");
    }
    void CanvasFlipHorizontal() override { calls << "FlipHorizontal"; }
    void CanvasFlipVertical() override { calls << "FlipVertical"; }
    void CanvasSetZoom(int index) override { log("SetZoom", index); }
    void CanvasEditBackground(int side) override { log("EditBackground", side); }
    void CanvasExtendCartoon(int id) override { log("ExtendCartoon", id); }
    void CanvasFontMorph() override { calls << "FontMorph"; }
    // 120 is one notch of a mouse wheel. The photo zoom commands are sent as wheel turns, 120 for
    // in and -120 for out.
    void CanvasMouseWheel(int delta) override { log("wheel", delta); }
    void ShowZoomLevel(int index) override { log("zoomlevel", index); }
    void AutoSwitchRibbonTab() override { calls << "autoswitch"; }
    void ApplyVisualLook(int id) override { log("look", id); }
    void ToggleRibbonMinimised() override { calls << "toggleribbon"; }
    void ZoomSliderMoved() override { calls << "slider"; }
    void RunContactDialog() override { calls << "contact"; }
    // Standard commands that are passed on with their id unchanged, such as ID_FILE_PRINT as
    // "framework 57607". They are logged apart from the frame's own commands below.
    void FrameworkCommand(int id) override { log("framework", id); }
    // Logs the gallery index too, which is -1 when the command did not come from a gallery item.
    void FrameCommand(int id, int palette) override { calls << QStringLiteral("own %1 %2").arg(id).arg(palette); }

    // Routes one command and returns its calls joined with "; ". Route must report the id as
    // handled even if the result is empty, so an expected "" means a known command that does
    // nothing, not an unknown one. An unknown id has to be tested on the router directly.
    QString routed(int id, int palette = -1)
    {
        // Drops the calls of the previous command, so one spy can serve a whole loop.
        calls.clear();
        CommandRouter router(*this);
        EXPECT_TRUE(router.Route(id, palette)) << id;
        return calls.join(QStringLiteral("; "));
    }

private:
    // The names hold no percent signs, so the second arg call can only fill the place of the
    // value.
    void log(const char* what, int value) { calls << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value); }
};

// Every id of the command map with a main view, a canvas, one element
// selected, tool mode 0, canvas zoom 3 and current page slot 4.
const std::map<int, const char*> kExpected = {
    {IDD_FILE_NEW, "activate; view 127; zoomlevel 1"},
    {IDD_FILE_OPEN, "activate; view 125"},
    {IDD_FILE_SAVE, "activate; view 124"},
    {IDD_FILE_SAVE_AS, "activate; view 126"},
    {IDC_INPUTTEMPLATE, "own 35335 -1"},
    {ID_INPUTTEMPLATE_MENU, "own 35345 -1"},
    {IDR_TOVIEWERFILE, "view 32820"},
    {IDR_IMPORTVIEWERFILE, "view 32821"},
    {IDM_BINDING, "view 35143"},
    {IDM_SETALBUMTYPE, "view 33104"},
    {IDC_ALBUMATTRIBUTE, "view 32773"},
    {ID_CONTACTUS, "contact"},
    {IDC_LOCALHELP, "own 35331 -1"},
    {ID_APP_EXIT, "framework 57665"},
    {ID_FILE_NEW, "framework 57600"},
    {ID_FILE_OPEN, "framework 57601"},
    {ID_FILE_SAVE, "framework 57603"},
    {ID_HELP_FINDER, "own 35331 -1"},
    {ID_HELP, "own 35331 -1"},
    {ID_CONTEXT_HELP, "own 35331 -1"},
    {ID_DEFAULT_HELP, "own 35331 -1"},
    {ID_FILE_PRINT, "framework 57607"},
    {ID_FILE_PRINT_DIRECT, "framework 57608"},
    {ID_FILE_PRINT_PREVIEW, "framework 57609"},
    {IDC_TOGGLEPANE, "toggleribbon"},
    {ID_PREVIOUS_PAGE, "view 112"},
    {ID_NEXT_PAGE, "view 113"},
    {ID_COVER_PAGE, "view 145"},
    {ID_LAST_PAGE, "view 146"},
    {ID_AUTO_SWITCH_TAB, "autoswitch"},
    {ID_ZOOM_SLIDER, "slider"},
    {ID_SAVE_BITMAP_AS, "SaveBitmapAs"},
    {ID_EXPORT_PAGE_PICTURE, "own 33945 -1"},
    {ID_DELETE_MENU, "canvas 135"},
    {ID_ROTATE_MENU, "Rotate90"},
    {ID_ARRANGE_MENU, "canvas 35012"},
    {ID_3D_MENU, "own 33988 -1"},
    {ID_EDIT_PASTE, "canvas 32840"},
    {ID_EDIT_CUT, "canvas 32838"},
    {ID_EDIT_COPY, "canvas 32839"},
    {IDC_IMAGEDELETE, "canvas 135"},
    {IDC_DELETEIMAGE, "canvas 135"},
    {IDR_MASKCANCEL, "canvas 32777"},
    {IDR_DELETEBOUNDARY, "canvas 34026"},
    {ID_DELIMAGEBOUNDARY, "canvas 32805"},
    {ID_DELSHADOW, "canvas 32806"},
    {IDR_DELMODELBACK, "canvas 32825"},
    {IDR_DELRIGHTMODELBACK, "canvas 32827"},
    {IDR_BKGROUNDCANCEL, "canvas 32779"},
    {IDR_TEMPLATECANCEL, "canvas 32778"},
    {IDC_DELETELEADLINE, "own 33970 -1"},
    {IDM_DELCARTNODE, "canvas 32913"},
    {ID_EDIT_UNDO, "own 57643 -1"},
    {ID_EDIT_REDO, "own 57644 -1"},
    {IDC_EDIT_ZUHE, "own 34020 -1"},
    {IDD_FILLMODECOMBINE, "own 35212 -1"},
    {IDD_FILLMODEALTERNATE, "own 35210 -1"},
    {IDD_FILLMODEOUTLINE, "own 35211 -1"},
    {IDD_FILLMODEBREAK, "own 35213 -1"},
    {IDC_SELECTITEM, "addsel 0; canvas 33978"},
    {IDC_SELECTALL, "addsel 0; canvas 33978"},
    {IDC_SELECTONE, "addsel 0"},
    {IDC_SELECTANOTHER, "addsel 1"},
    {IDC_SELECTWINDOW, "addsel 0; tool 12"},
    {IDC_FONTINSERT, "view 174"},
    {IDC_CALENDARINSERT, "tool 50"},
    {IDC_SHAPEINSERT, "tool 21; shape 700; cleargallery 33946"},
    {IDC_CARTOON, "tool 45; shape 850; cleargallery 33948"},
    {IDC_EXTCARTOON, "ExtendCartoon 970; tool 0; cleargallery 33953"},
    {IDR_INSERTNEW, "pagecurrent 4; view 114; pane 32860"},
    {IDR_PAGEDELETE, "pagecurrent 4; view 114; pane 32857"},
    {IDR_PAGECUT, "pagecurrent 4; view 114; pane 32858"},
    {IDR_PAGECOPY, "pagecurrent 4; pane 32859"},
    {IDR_PAGEPASTE, "pagecurrent 4; view 114; pane 32861"},
    {IDR_PAGELAYOUT, "view 32862"},
    {IDD_FIXALLOW, "canvas 32851"},
    {IDR_ALIGNSINGLE, "togglesingle"},
    {IDC_SETPAGENUM, "own 34010 -1"},
    {IDC_BACKGROUNDSETUP, "EditBackground 1"},
    {IDR_EDITLEFTBACK, "EditBackground 1"},
    {IDR_EDITRIGHTBACK, "EditBackground 2"},
    {IDR_TOPHOTO, "own 34027 -1"},
    {IDR_BACKCOLORALL, "canvas 32828"},
    {IDC_BKCOLORGALLERY, "own 34000 -1"},
    {ID_BKCOLOR_MORE, "own 34001 -1"},
    {ID_BKCOLOR_FILL, "own 34002 -1"},
    {IDC_SUBMIT, "view 138"},
    {IDC_SETUP, "view 133"},
    {IDD_HOME, "view 32812"},
    {IDD_HOMEPAGE, "view 32812"},
    {IDD_ADVICE, "view 32813"},
    {IDD_GETPRICE, "view 32816"},
    {IDR_ORDERLIST, "view 32826"},
    {IDR_NEWUSER, "view 32829"},
    {IDD_MODIFYCOUNT, "view 32834"},
    {IDD_ACTIVATEUSER, "view 32832"},
    {IDR_SAVETEMPLATE, ""},
    {ID_FIXEDTEMPLATE, "canvas 32775"},
    {IDC_ONCETEMPLATE, "canvas 1996"},
    {ID_SAVEASMODEL, "canvas 32785"},
    {ID_SAVEASMODELONCE, "canvas 32788"},
    {IDC_BROWSE_WEB_TEMPLATE, "own 35330 -1"},
    {IDC_PAILIE, "canvas 35012"},
    {IDC_TOP, "canvas 35012"},
    {IDC_STEPUP, "canvas 35014"},
    {IDC_BOTTOM, "canvas 35013"},
    {IDC_STEPDOWN, "canvas 35015"},
    {IDM_UNDERBACKGROUND, "canvas 32823"},
    {IDC_SETALIGN, "canvas 35020"},
    {IDD_ALIGNLEFT, "canvas 35020"},
    {IDD_ALIGNMID, "canvas 35022"},
    {IDD_ALIGNRIGHT, "canvas 35021"},
    {IDD_ALIGNTOP, "canvas 35023"},
    {IDD_ALIGNCENTER, "canvas 35025"},
    {IDD_ALIGNBOTTOM, "canvas 35024"},
    {IDD_ALIGNCROSS, "canvas 35026"},
    {IDD_ALIGNDOWN, "canvas 35027"},
    {IDD_SAMEWIDTH, "canvas 35028"},
    {IDD_SAMEHEIGHT, "canvas 35029"},
    {IDD_SAMESIZE, "canvas 35030"},
    {IDC_ROTATE, "Rotate90"},
    {IDR_ROTATE90, "Rotate90"},
    {IDC_REVROTATE90, "SetElementAngle -90 rel"},
    {IDC_ROTATE180, "SetElementAngle 180 rel"},
    {IDC_HORZFLIP, "FlipHorizontal"},
    {IDC_VERTFLIP, "FlipVertical"},
    {IDC_SET3DIMENSION, "own 33988 -1"},
    {ID_3D_CUSTOM, "own 33993 -1"},
    {IDC_ZOOMOUT, "own 33983 -1"},
    {IDC_ZOOMIN, "own 33984 -1"},
    {IDC_VIEWDT, "tool 20"},
    {IDC_VIEWALL, "SetZoom 1; zoomlevel 1"},
    {IDC_VIEW15, "canvas 35145; zoomlevel 3"},
    {IDC_VIEW25, "canvas 35146; zoomlevel 3"},
    {IDC_VIEW35, "canvas 35147; zoomlevel 3"},
    {IDC_VIEW40, "canvas 35148; zoomlevel 3"},
    {IDC_FULLSCREEN, "view 122"},
    {IDC_RULLER, "canvas 32837"},
    {IDC_GRID, "canvas 32831"},
    {ID_VIEW_STATUS_BAR, "framework 59393"},
    {IDC_SHOWTOPIMAGELIST, "own 35000 -1"},
    {IDC_CLOSEIMAGELIST, "own 35001 -1"},
    {IDC_SHOWPAGEBUTTON, "own 35002 -1"},
    {IDC_EXPORTPHOTO, "SaveBitmapAs"},
    {IDD_PHOTOTEMPLATE, "canvas 32833"},
    {IDC_PHOTOZOOMOUT, "wheel -120"},
    {IDC_PHOTOZOOMIN, "wheel 120"},
    {IDC_PHOTOSTYLE, "toolbarmode 1; toolbar 169"},
    {IDC_PHOTOEDIT, "canvas 32835"},
    {IDC_PHOTOSETTRANSPARENT, "canvas 32822"},
    {IDC_RESETPHOTOCOLOR, "toolbarmode 1; toolbar 185"},
    {IDD_PHOTOSIZE, "canvas 32780"},
    {ID_RAWSIZE, "canvas 32780"},
    {ID_1INCH, "canvas 32783"},
    {ID_2INCH, "canvas 32784"},
    {ID_5INCH, "canvas 32781"},
    {ID_6INCH, "canvas 32804"},
    {ID_7INCH, "canvas 32782"},
    {IDD_SHOWASBACKGRD, "canvas 34032"},
    {IDD_ASHALFBACKGRD, "canvas 32802"},
    {IDD_MODELBACKGRD, "canvas 32801"},
    {IDD_MODELHALFBACKGRD, "canvas 32803"},
    {IDC_PHOTOCLIP, "own 35167 -1"},
    {IDC_PHOTOCLIPSWITCH, "canvas 33106"},
    {IDC_FONTNAMECOMBO, "own 33975 -1"},
    {IDC_FONTSIZECOMBO, "own 33976 -1"},
    {IDC_FONTSTYLE, "toolbarmode 10; toolbar 169"},
    {IDC_FONTMORPH, "FontMorph"},
    {IDC_FONTGAP, "own 33960 -1"},
    {IDC_FONTFORMAT, "own 33961 -1"},
    {IDC_FONT_SAMEHEIGHT, "own 33962 -1"},
    {IDC_FONTEDIT, "canvas 32835"},
    {IDC_FONTBACKGRD, "toolbar 33114"},
    {IDC_FONTBOLD, "own 33964 -1"},
    {IDC_FONTITALIC, "own 33965 -1"},
    {IDC_FONTALIGNMENT, ""},
    {IDC_FONTALIGNLEFT, "own 33966 -1"},
    {IDC_FONTALIGNMID, "own 33967 -1"},
    {IDC_FONTALIGNRIGHT, "own 33968 -1"},
    {IDC_TEXTALIGNMENT, ""},
    {IDC_TEXTALIGNMENT_TOP, "own 35233 -1"},
    {IDC_TEXTALIGNMENT_MID, "own 35234 -1"},
    {IDC_TEXTALIGNMENT_BOTTOM, "own 35235 -1"},
    {IDC_REFITFONT, "own 35237 -1"},
    {IDC_FONT_VERT_DIRECTSHOW, "own 35333 -1"},
    {IDC_FONT_AUTORETURN, "own 35334 -1"},
    {IDC_FONTSHAPE, "own 33947 -1"},
    {IDC_CALENDARYEAR, "own 35230 -1"},
    {IDC_CALENDARMONTH, "own 35231 -1"},
    {IDC_CALENDAR_WEEK, ""},
    {IDC_WEEK_SINGLE, "own 35251 -1"},
    {IDC_WEEK_TWO, "own 35252 -1"},
    {IDC_WEEK_THREE, "own 35253 -1"},
    {IDC_WEEK_ALL, "own 35254 -1"},
    {IDC_SIMPLECALENDAR, "own 35239 -1"},
    {IDC_CALENDARSETUP, "own 35236 -1"},
    {ID_MONTHNAME_ENGLISH, "own 35242 -1"},
    {ID_MONTHNAME_CHINESE, "own 35243 -1"},
    {ID_MONTHNAME_TRADITIONAL, "own 35246 -1"},
    {ID_MONTHNAME_LUNAR, "own 35244 -1"},
    {ID_MONTHNAME_NONE, "own 35245 -1"},
    {ID_SIXTHWEEK_FIFTH, "own 35262 -1"},
    {ID_SIXTHWEEK_FIRST, "own 35261 -1"},
    {ID_SIXTHWEEK_SIX, "own 35263 -1"},
    {IDC_CALENDAR_MAIN_COLOR, "own 35270 -1"},
    {IDC_WEEKEND_COLOR, "own 35271 -1"},
    {IDC_HOLIDAY_COLOR, "own 35272 -1"},
    {ID_CALENDAR_MAIN_COLOR_MORE, "own 35273 -1"},
    {ID_WEEKEND_COLOR_MORE, "own 35274 -1"},
    {ID_HOLIDAY_COLOR_MORE, "own 35275 -1"},
    {IDC_SHAPESTYLE, "toolbarmode 11; toolbar 169"},
    {IDC_SHAPETOCARTOON, "canvas 33112"},
    {IDC_INSERTVERTEX, "canvas 1330"},
    {IDC_DELETEVERTEX, "canvas 1331"},
    {IDC_LASTPOINT, "canvas 1333"},
    {IDD_BSPLINECANCEL, "canvas 32843"},
    {IDD_BSPLINEOK, "canvas 32842"},
    {IDR_CLOSEBSPLINE, "canvas 1332"},
    {IDC_EDITCARTOONFEATHER, "own 35182 -1"},
    {IDC_ADDLEADLINE, "own 35180 -1"},
    {IDC_LEADLINETYPE, ""},
    {IDC_LINELEADSHAPE, "own 35184 -1"},
    {IDC_ARCLEADSHAPE, "own 35185 -1"},
    {IDC_BOBLELEADSHAPE, "own 35186 -1"},
};

} // namespace

// Compares the map and the table in both directions: each routed id needs an expectation, and the
// count at the end finds expectations whose id is no longer routed.
TEST(CommandRouterTest, EveryIdOfTheCommandMapRoutesAsItsTableSays)
{
    SpyTargets spy;
    std::set<int> seen;
    for (int id : CommandRouter::RoutedIds()) {
        EXPECT_TRUE(seen.insert(id).second) << "routed twice: " << id;
        // The looks share one rule, passing their own id on, so they are checked by range and have
        // no entries in kExpected.
        if (id >= ID_VIEW_APPLOOK_FIRST && id <= ID_VIEW_APPLOOK_WINDOWS_7) {
            EXPECT_EQ(spy.routed(id), QStringLiteral("look %1").arg(id));
            continue;
        }
        const auto it = kExpected.find(id);
        // Ends the test at an id without an entry, because the iterator is dereferenced next.
        ASSERT_NE(it, kExpected.end()) << "no expectation for " << id;
        EXPECT_EQ(spy.routed(id).toStdString(), it->second) << id;
    }
    // The 15 are the looks, 205 to 219. Every other id seen was found in kExpected and none came
    // twice, so a smaller sum means that an entry of the table was never routed.
    EXPECT_EQ(seen.size(), kExpected.size() + 15);
}

TEST(CommandRouterTest, UnknownIdsAreNotHandled)
{
    SpyTargets spy;
    // Uses the router itself, since routed would fail on an id that is not handled.
    CommandRouter router(spy);
    EXPECT_FALSE(router.Route(12345));
    // 220 is the first id after the looks, so this checks the upper end of their range.
    EXPECT_FALSE(CommandRouter::Handles(220));
    // An id that is refused must not leave a partial route behind.
    EXPECT_TRUE(spy.calls.isEmpty());
}

TEST(CommandRouterTest, AllDeleteCommandsEndInCanvasCommand135)
{
    SpyTargets spy;
    // Three ids with different origins must give the same single call, so that deleting works
    // alike wherever it is chosen.
    for (int id : {IDC_IMAGEDELETE, IDC_DELETEIMAGE, ID_DELETE_MENU})
        EXPECT_EQ(spy.routed(id), QStringLiteral("canvas 135"));
}

TEST(CommandRouterTest, WithoutTargetsForwardingDoesNothingAndToolModesAreNotStored)
{
    SpyTargets spy;
    // The main view stays present here, so only the canvas parts of the routes may vanish.
    spy.canvas = false;
    // The list has one id for each way to the canvas: a sent command, a direct call, a zoom
    // command and two tool modes. The casts give the braces a single element type.
    for (int id : {int(ID_EDIT_PASTE), int(IDC_ROTATE), int(IDC_VIEW15), int(IDC_SHAPEINSERT), int(IDC_VIEWDT)}) {
        const QString calls = spy.routed(id);
        // The blank in "tool " keeps it from matching "toolbar". Only canvas calls and stored tool
        // modes are ruled out; other parts of a route, such as a zoom level or a shape id, may
        // remain.
        EXPECT_FALSE(calls.contains(QLatin1String("canvas")) || calls.contains(QLatin1String("tool ")) ||
                     calls.contains(QLatin1String("Rotate")))
            << id << " " << calls.toStdString();
    }
    spy.mainView = false;
    // Without a main view the whole route is empty, including the activation and the calls to the
    // pane and toolbar. routed still requires the command to count as handled.
    EXPECT_EQ(spy.routed(IDD_FILE_OPEN), QString());
    EXPECT_EQ(spy.routed(IDR_INSERTNEW), QString());
    EXPECT_EQ(spy.routed(IDC_PHOTOSTYLE), QString());
}

// The main part of a split button acts only for a fitting selection. Arrange and rotate need
// exactly one element, while align needs at least one. A blocked command is still handled; it just
// makes no call.
TEST(CommandRouterTest, SelectionCountGuardsTheMainPartsOfArrangeAlignAndRotate)
{
    struct Case {
        int id;
        int selection;
        const char* expected;
    };
    // The last two ids differ on purpose: IDC_ROTATE is guarded, but IDR_ROTATE90 calls Rotate90
    // even with nothing selected.
    const Case cases[] = {
        {IDC_PAILIE, 0, ""},
        {IDC_PAILIE, 2, ""},
        {IDC_PAILIE, 1, "canvas 35012"},
        {IDC_SETALIGN, 0, ""},
        {IDC_SETALIGN, 3, "canvas 35020"},
        {IDC_ROTATE, 2, ""},
        {IDC_ROTATE, 1, "Rotate90"},
        {IDR_ROTATE90, 0, "Rotate90"},
    };
    SpyTargets spy;
    for (const Case& c : cases) {
        // Set before routing, because the router asks for the count while it routes.
        spy.selection = c.selection;
        EXPECT_EQ(spy.routed(c.id).toStdString(), c.expected) << c.id << " with " << c.selection;
    }
}

// The shape id is a base plus the item's index: 698 for shapes, 850 for cartoons and 970 for added
// balloons. Without an item the index is -1 and is not added; kExpected shows 700, 850 and 970 for
// that case.
TEST(CommandRouterTest, GalleryItemsGiveShapeIdsFromTheirIndex)
{
    SpyTargets spy;
    EXPECT_EQ(spy.routed(IDC_SHAPEINSERT, 0), QStringLiteral("tool 21; shape 698; cleargallery 33946"));
    // Item 2 gives 698 + 2 = 700, the same shape as the command without an item.
    EXPECT_EQ(spy.routed(IDC_SHAPEINSERT, 2), QStringLiteral("tool 21; shape 700; cleargallery 33946"));
    EXPECT_EQ(spy.routed(IDC_CARTOON, 6), QStringLiteral("tool 45; shape 856; cleargallery 33948"));
    // 970 + 3 = 973. The shape goes straight into the canvas call, and the tool mode is set back
    // to 0 afterwards.
    EXPECT_EQ(spy.routed(IDC_EXTCARTOON, 3), QStringLiteral("ExtendCartoon 973; tool 0; cleargallery 33953"));
    // Here the index is handed on as it is, and the frame's own command decides what it means.
    EXPECT_EQ(spy.routed(IDC_PHOTOCLIP, 5), QStringLiteral("own 35167 5"));
}

// The same command has two meanings, chosen by the tool mode at the time it is routed: canvas
// command 33101 in the listed input modes and 1332 in the others tried here.
TEST(CommandRouterTest, CloseCurveClosesTheInputWhileOneRuns)
{
    SpyTargets spy;
    // The modes are not one range: 25 is left out and is tested below with the other result.
    for (int mode : {14, 24, 26, 27, 28, 29, 30}) {
        spy.toolMode = mode;
        EXPECT_EQ(spy.routed(IDR_CLOSEBSPLINE), QStringLiteral("canvas 33101")) << mode;
    }
    // 0 is the default mode, which kExpected covers as well; 21 and 25 show that a tool being
    // active is not enough.
    for (int mode : {0, 21, 25}) {
        spy.toolMode = mode;
        EXPECT_EQ(spy.routed(IDR_CLOSEBSPLINE), QStringLiteral("canvas 1332")) << mode;
    }
}
