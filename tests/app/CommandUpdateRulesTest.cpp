/*
 * Checks the rules that turn album, selection and view state into the enabled state and marks of a
 * command. A test builds an UpdateSnapshot with album() or selected(), sets the fields a rule
 * reads, and asks Evaluate about a command id, directly or through on(). Snapshots are local
 * values, so tests share nothing, but within a test changes pile up and later expectations depend
 * on earlier assignments. In a full CommandState, the last value is true for one choice out of a
 * group, such as a look or month name, and false for a plain switch.
 */
#include "app/CommandUpdateRules.h"
#include "document/CommandIds.h"

#include <functional>

#include <gtest/gtest.h>

using CommandUpdateRules::Evaluate;

namespace {

UpdateSnapshot album(int pages, int slot, bool singlePage = false)
{
    UpdateSnapshot s;
    s.pageCount = pages;
    s.currentSlot = slot;
    s.singlePage = singlePage;
    // A double-page album of 20 pages gets 20 / 2 + 2 = 12 slots, numbered 0 to 11. A single-page
    // album of 6 pages gets 6 slots, 0 to 5.
    s.slotCount = singlePage ? pages : pages / 2 + 2;
    // Fixed whatever the page count, so album(20, ...) sits exactly at the base and album(22, ...)
    // lies above it, which is what the deletion rule compares.
    s.basePageCount = 20;
    return s;
}

// Starts from slot 1 of a 20-page album, so the cover does not interfere. hasElement stays true
// even for a count of 0, so a refusal at that count comes from the count itself.
UpdateSnapshot selected(int kind, int count = 1)
{
    UpdateSnapshot s = album(20, 1);
    s.selectedKind = kind;
    s.selectionCount = count;
    s.hasElement = true;
    s.liveSelection = true;
    return s;
}

// Drops the marks; tests that care about them compare the whole CommandState from Evaluate
// instead.
bool on(int id, const UpdateSnapshot& s)
{
    return Evaluate(id, s).enabled;
}

} // namespace

TEST(CommandUpdateRulesTest, PageNavigationFollowsPageCountAndSlot)
{
    struct Case {
        int pages, slot;
        bool singlePage;
        bool next, previous;
    };
    // Slot 0 blocks the backward commands and slotCount - 1 the forward ones. With 20 pages the
    // last slot is 11, so slot 10 can still go both ways. The one-page album has a single slot
    // that is first and last at once.
    const Case cases[] = {
        {1, 0, true, false, false},                                // a one-page album: all four disabled
        {20, 0, false, true, false},                               // cover
        {20, 5, false, true, true},  {20, 11, false, false, true}, // last slot of a double-page album: 20 / 2 + 1
        {20, 10, false, true, true}, {6, 5, true, false, true},    // last slot of a single-page album: P - 1
        {98, 3, false, true, true},
    };
    for (const Case& c : cases) {
        const UpdateSnapshot s = album(c.pages, c.slot, c.singlePage);
        // Next and last page share one expectation, previous and cover the other: a jump to an end
        // is possible exactly when a single step that way is.
        EXPECT_EQ(on(ID_NEXT_PAGE, s), c.next) << c.pages << "/" << c.slot;
        EXPECT_EQ(on(ID_LAST_PAGE, s), c.next) << c.pages << "/" << c.slot;
        EXPECT_EQ(on(ID_PREVIOUS_PAGE, s), c.previous) << c.pages << "/" << c.slot;
        EXPECT_EQ(on(ID_COVER_PAGE, s), c.previous) << c.pages << "/" << c.slot;
    }
}

TEST(CommandUpdateRulesTest, PageEditingLimits)
{
    // The insertion limit lies between these two lines: 97 pages still accept new ones, 98 do not.
    // A slot of -1, meaning no valid position, is refused whatever the page count.
    EXPECT_TRUE(on(IDR_INSERTNEW, album(97, 2)));
    EXPECT_FALSE(on(IDR_INSERTNEW, album(98, 2)));
    EXPECT_FALSE(on(IDR_INSERTNEW, album(20, -1)));
    EXPECT_FALSE(on(IDR_PAGEDELETE, album(20, 3))); // not above the base page count
    EXPECT_TRUE(on(IDR_PAGEDELETE, album(22, 3)));
    EXPECT_FALSE(on(IDR_PAGECUT, album(22, 0))); // never the cover
    // 20 pages have 12 slots, so 11 is the last valid index and 12 is the first one outside.
    EXPECT_TRUE(on(IDR_PAGECOPY, album(20, 11)));
    EXPECT_FALSE(on(IDR_PAGECOPY, album(20, 12))); // past the slots
    UpdateSnapshot s = album(20, 1);
    EXPECT_FALSE(on(IDR_PAGEPASTE, s));
    s.clipboardHasPage = true;
    EXPECT_TRUE(on(IDR_PAGEPASTE, s));
}

TEST(CommandUpdateRulesTest, WebModeDisablesTheCommonGroupAndFormatCommandsOnly)
{
    // Kind 10 has its font commands enabled outside web mode, so the refusal of IDC_FONTBOLD below
    // comes from webMode. Likewise slot 1 would otherwise allow ID_NEXT_PAGE.
    UpdateSnapshot s = selected(10);
    s.webMode = true;
    for (int id :
         std::initializer_list<int>{IDC_IMAGEDELETE, IDC_SETUP, IDC_SUBMIT, IDC_SHAPEINSERT, IDC_FONTINSERT,
                                    IDC_CALENDARINSERT, IDC_BROWSE_WEB_TEMPLATE, int(IDC_FONTBOLD), int(IDC_FONTEDIT),
                                    int(IDC_RULLER), int(ID_NEXT_PAGE), int(ID_EDIT_COPY), int(IDC_CALENDARYEAR)})
        EXPECT_FALSE(on(id, s)) << id;
    // Deletion, alignment and photo sizes keep their own rules; services stay.
    s.selectionCount = 3;
    // The count was raised to three because IDD_ALIGNCROSS needs that many elements; with fewer,
    // its own rule would refuse it and say nothing about web mode.
    for (int id : std::initializer_list<int>{int(IDC_DELETEIMAGE), int(IDD_ALIGNLEFT), int(IDD_ALIGNCROSS),
                                             int(IDR_ORDERLIST), int(IDD_HOMEPAGE), int(ID_CONTACTUS), int(IDC_VIEW15)})
        EXPECT_TRUE(on(id, s)) << id;
    // Kind 1 shows the split within the photo commands: the size command survives web mode while
    // the style command does not.
    UpdateSnapshot photo = selected(1);
    photo.webMode = true;
    EXPECT_TRUE(on(ID_5INCH, photo));
    EXPECT_FALSE(on(IDC_PHOTOSTYLE, photo));
    EXPECT_FALSE(on(ID_NEVER_ENABLED, photo));
}

TEST(CommandUpdateRulesTest, SelectionCountRules)
{
    struct Case {
        int id, count;
        bool expected;
    };
    // Rows come in pairs around a threshold: IDD_ALIGNLEFT needs one element, IDD_SAMESIZE two,
    // IDD_ALIGNCROSS three. IDR_ROTATE90 works the other way and refuses a second element.
    const Case cases[] = {
        {IDD_ALIGNLEFT, 0, false},     {IDD_ALIGNLEFT, 1, true},       {IDD_ALIGNCROSS, 2, false},
        {IDD_ALIGNCROSS, 3, true},     {IDD_SAMESIZE, 1, false},       {IDD_SAMESIZE, 2, true},
        {IDR_ROTATE90, 2, false},      {IDR_ROTATE90, 1, true},        {IDC_SET3DIMENSION, 1, true},
        {IDD_FILLMODEBREAK, 1, false}, {IDD_FILLMODECOMBINE, 2, true}, {IDD_FILLMODECOMBINE, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on(c.id, selected(11, c.count)), c.expected) << c.id << " with " << c.count;
    // The kind can replace the count: a single element of kind 12 can be broken and one of kind 16
    // combined, although a single element of kind 11 allows neither.
    EXPECT_TRUE(on(IDD_FILLMODEBREAK, selected(12)));
    EXPECT_TRUE(on(IDD_FILLMODECOMBINE, selected(16)));
    // Two elements are not enough here; the selection must also be marked as consisting of shapes
    // throughout.
    UpdateSnapshot shapes = selected(11, 2);
    EXPECT_FALSE(on(IDD_FILLMODEALTERNATE, shapes));
    shapes.selectionAllShapes = true;
    EXPECT_TRUE(on(IDD_FILLMODEALTERNATE, shapes));
}

TEST(CommandUpdateRulesTest, ZOrderAndBackgroundRules)
{
    // One snapshot is carried through the whole test, so the order of the assignments matters.
    UpdateSnapshot s = selected(1);
    s.elementOnTop = true;
    EXPECT_FALSE(on(IDC_TOP, s));
    s.elementBehindBackground = true; // behind the background it can still come up
    EXPECT_TRUE(on(IDC_STEPUP, s));
    EXPECT_TRUE(on(IDC_BOTTOM, s));
    s.elementAtBottom = true;
    EXPECT_FALSE(on(IDC_STEPDOWN, s));
    EXPECT_FALSE(on(IDM_UNDERBACKGROUND, s));
    s.elementBehindBackground = false;
    EXPECT_FALSE(on(IDM_UNDERBACKGROUND, s)); // no background
    // A background on either side would do for this rule's purpose here: the right one alone
    // enables the command, even though elementAtBottom is still set.
    s.rightBackground = true;
    EXPECT_TRUE(on(IDM_UNDERBACKGROUND, s));
    EXPECT_TRUE(on(IDR_TOPHOTO, s));
    // The edit commands look at their own side, so a right background leaves the left command
    // disabled.
    EXPECT_FALSE(on(IDR_EDITLEFTBACK, s));
    EXPECT_TRUE(on(IDR_EDITRIGHTBACK, s));
}

TEST(CommandUpdateRulesTest, ZoomStepsStopAtTheEnds)
{
    UpdateSnapshot s = album(20, 0);
    // Index 1 is the end where IDC_ZOOMIN stops, which makes IDC_ZOOMOUT the step towards larger
    // values.
    s.zoomIndex = 1;
    EXPECT_FALSE(on(IDC_ZOOMIN, s));
    EXPECT_TRUE(on(IDC_ZOOMOUT, s));
    s.zoomIndex = 6;
    // At index 6 the limit is taken from customZoom: 4.9 leaves room for one more step, 5.0 is the
    // end.
    s.customZoom = 4.9f;
    EXPECT_TRUE(on(IDC_ZOOMOUT, s));
    s.customZoom = 5.0f;
    EXPECT_FALSE(on(IDC_ZOOMOUT, s));
    EXPECT_TRUE(on(IDC_ZOOMIN, s));
}

TEST(CommandUpdateRulesTest, PhotoZoomStepsKeepTheVisiblePartValid)
{
    // IDC_PHOTOZOOMOUT shrinks the visible part and IDC_PHOTOZOOMIN grows it, so the full picture
    // blocks growing.
    UpdateSnapshot s = selected(1);
    s.photoFullSize = QSizeF(1000, 800);
    s.photoVisiblePart = QRectF(0, 0, 1000, 800); // whole picture: cannot grow
    EXPECT_TRUE(on(IDC_PHOTOZOOMOUT, s));
    EXPECT_FALSE(on(IDC_PHOTOZOOMIN, s));
    s.photoVisiblePart = QRectF(100, 100, 500, 400);
    EXPECT_TRUE(on(IDC_PHOTOZOOMIN, s));
    // A sixth of 1000 x 800 is about 167 x 133. The part of 180 x 150 is still above that, but one
    // more step would not be, so the rule must test the result of the step and not the present
    // size.
    s.photoVisiblePart = QRectF(100, 100, 180, 150); // a step in goes below a sixth
    EXPECT_FALSE(on(IDC_PHOTOZOOMOUT, s));
    EXPECT_TRUE(on(IDC_PHOTOZOOMIN, s));
    // The rectangle would still allow growing; the changed kind alone refuses it.
    s.selectedKind = 10;
    EXPECT_FALSE(on(IDC_PHOTOZOOMIN, s));
}

TEST(CommandUpdateRulesTest, TextFormatFollowsTextTargetAndFit)
{
    UpdateSnapshot text = selected(10);
    EXPECT_TRUE(on(IDC_FONTBOLD, text));
    EXPECT_FALSE(on(IDC_FONTSHAPE, text)); // only while fit to outline is on
    EXPECT_TRUE(on(IDC_TEXTALIGNMENT_MID, text));
    text.fitToOutline = true;
    EXPECT_TRUE(on(IDC_FONTSHAPE, text));
    EXPECT_FALSE(on(IDC_TEXTALIGNMENT_MID, text));
    // The mark follows fitToOutline, which was switched on above; glyph editing then disables the
    // command although the fit is still on.
    EXPECT_EQ(Evaluate(IDC_REFITFONT, text), (CommandState{true, 1, false}));
    text.glyphEditing = true;
    EXPECT_FALSE(on(IDC_REFITFONT, text));

    // For kind 17 the selected cell decides the target: with a cell the font commands apply,
    // without one the shape style does.
    UpdateSnapshot calendar = selected(17);
    EXPECT_FALSE(on(IDC_FONTBOLD, calendar)); // no cell selected
    EXPECT_TRUE(on(IDC_SHAPESTYLE, calendar));
    calendar.calendarCell = true;
    EXPECT_TRUE(on(IDC_FONTBACKGRD, calendar));
    EXPECT_FALSE(on(IDC_SHAPESTYLE, calendar));

    UpdateSnapshot balloon = selected(15);
    balloon.balloonTextEditing = true;
    EXPECT_TRUE(on(IDC_FONTITALIC, balloon));
    EXPECT_FALSE(on(IDC_FONTBACKGRD, balloon)); // not for balloon text
    EXPECT_FALSE(on(IDC_FONT_VERT_DIRECTSHOW, balloon));
    // The direction enables the command, and uprightLetters supplies its mark.
    balloon.textDirection = 2;
    balloon.uprightLetters = 1;
    EXPECT_EQ(Evaluate(IDC_FONT_VERT_DIRECTSHOW, balloon), (CommandState{true, 1, false}));
}

TEST(CommandUpdateRulesTest, CurveCommandsByToolModeAndPoints)
{
    struct Case {
        int mode, curvePoints, pathPoints;
        bool lastPoint, cancel, ok, close;
    };
    // Mode 14 counts pathPoints, the other drawing modes curvePoints. In mode 14 one point allows
    // cancel, two also allow removing the last point, and four also allow finishing and closing.
    // Mode 26 can finish and close with two points. Modes 27 to 30 can finish but not close. Modes
    // 0 and 25 refuse all four commands however many points there are.
    const Case cases[] = {
        {0, 5, 5, false, false, false, false}, {14, 0, 1, false, true, false, false},
        {14, 0, 2, true, true, false, false},  {14, 0, 4, true, true, true, true},
        {24, 3, 0, true, true, false, false},  {24, 4, 0, true, true, true, true},
        {26, 2, 0, true, true, true, true},    {26, 1, 0, false, true, false, false},
        {27, 2, 0, true, true, true, false},   {28, 3, 0, true, true, false, false},
        {28, 4, 0, true, true, true, false},   {29, 2, 0, true, true, true, false},
        {30, 9, 0, true, true, true, false},   {25, 9, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Nothing is selected, so an enabled IDR_CLOSEBSPLINE must come from the drawing mode and
        // not from a selected curve shape.
        UpdateSnapshot s = album(20, 1);
        s.toolMode = c.mode;
        s.curvePoints = c.curvePoints;
        s.pathPoints = c.pathPoints;
        EXPECT_EQ(on(IDC_LASTPOINT, s), c.lastPoint) << "mode " << c.mode;
        EXPECT_EQ(on(IDD_BSPLINECANCEL, s), c.cancel) << "mode " << c.mode;
        EXPECT_EQ(on(IDD_BSPLINEOK, s), c.ok) << "mode " << c.mode;
        EXPECT_EQ(on(IDR_CLOSEBSPLINE, s), c.close) << "mode " << c.mode;
    }
}

TEST(CommandUpdateRulesTest, CurveNodesNeedASelectedNode)
{
    UpdateSnapshot s = selected(11);
    s.shapeId = 699;
    // Seven nodes leave enough for a deletion, so the refusals that follow come from the missing
    // node selection. With four nodes deletion is refused even with a node selected.
    s.firstOutlineNodeCount = 7;
    EXPECT_FALSE(on(IDC_INSERTVERTEX, s));
    EXPECT_FALSE(on(IDC_DELETEVERTEX, s));
    s.selectedNode = 2;
    EXPECT_TRUE(on(IDC_INSERTVERTEX, s));
    EXPECT_TRUE(on(IDC_DELETEVERTEX, s));
    s.firstOutlineNodeCount = 4;
    EXPECT_FALSE(on(IDC_DELETEVERTEX, s));
    EXPECT_TRUE(on(IDR_CLOSEBSPLINE, s)); // a curve shape can be closed
}

TEST(CommandUpdateRulesTest, CalendarMarks)
{
    UpdateSnapshot s = selected(17);
    s.monthNameStyle = 3;
    s.weeksPerRow = 2;
    s.sixthWeek = 1;
    s.lunar = 1;
    // A stored value marks one entry of its group: style 3 marks the traditional names, and the
    // sibling entry stays enabled with a mark of 0.
    EXPECT_EQ(Evaluate(ID_MONTHNAME_TRADITIONAL, s), (CommandState{true, 1, true}));
    EXPECT_EQ(Evaluate(ID_MONTHNAME_CHINESE, s), (CommandState{true, 0, true}));
    EXPECT_EQ(Evaluate(IDC_WEEK_TWO, s), (CommandState{true, 1, true}));
    EXPECT_EQ(Evaluate(IDC_WEEK_ALL, s), (CommandState{true, 0, true}));
    EXPECT_EQ(Evaluate(ID_SIXTHWEEK_FIRST, s), (CommandState{true, 1, true}));
    EXPECT_EQ(Evaluate(IDC_SIMPLECALENDAR, s), (CommandState{true, 1, false}));
    // The menu is refused while its entry ID_SIXTHWEEK_FIRST, checked above with the same two
    // weeks per row, stays enabled; the two follow different rules.
    EXPECT_FALSE(on(ID_SIXTHWEEK_MENU, s)); // only with one week per row
    s.weeksPerRow = 1;
    EXPECT_TRUE(on(ID_SIXTHWEEK_MENU, s));
    EXPECT_FALSE(on(IDC_CALENDARYEAR, selected(10)));
}

TEST(CommandUpdateRulesTest, LooksAndSwitchesCarryTheirMarks)
{
    UpdateSnapshot s = album(20, 0);
    s.look = 216;
    EXPECT_EQ(Evaluate(ID_VIEW_APPLOOK_OFF_2007_BLACK, s), (CommandState{true, 1, true}));
    EXPECT_EQ(Evaluate(ID_VIEW_APPLOOK_WINDOWS_7, s), (CommandState{true, 0, true}));
    // Hiding the list sets the mark and leaves the command enabled, so the list can be brought
    // back.
    s.imageListVisible = false;
    EXPECT_EQ(Evaluate(IDC_CLOSEIMAGELIST, s), (CommandState{true, 1, false}));
    EXPECT_FALSE(on(IDC_SHOWTOPIMAGELIST, s));
    s.singlePageArrangement = 0;
    EXPECT_EQ(Evaluate(IDR_ALIGNSINGLE, s).check, 1);
    s.crossPageEditing = true;
    // The mark is worked out apart from the enabled state: a disabled command still shows 1.
    EXPECT_EQ(Evaluate(IDD_FIXALLOW, s), (CommandState{false, 1, false})); // the album forbids it
}

TEST(CommandUpdateRulesTest, DeleteLeadLineFirstFixesTheBalloonSelection)
{
    using CommandUpdateRules::BalloonForDeleteLeadLine;
    // The first argument falls back to 0 when it is not below the second, as 5 is not below 3. The
    // fourth replaces it when the third is 2 and the fourth is in range: 2 is taken, 7 leaves 1.
    EXPECT_EQ(BalloonForDeleteLeadLine(5, 3, 0, -1), 0);
    EXPECT_EQ(BalloonForDeleteLeadLine(1, 3, 0, 2), 1);
    EXPECT_EQ(BalloonForDeleteLeadLine(1, 3, 2, 2), 2);
    EXPECT_EQ(BalloonForDeleteLeadLine(1, 3, 2, 7), 1);

    UpdateSnapshot s = selected(15);
    // Balloon 0 has one tip, which must stay; balloon 1 has three and can lose one.
    s.balloonLeadTips = {1, 3};
    s.balloonIndex = 0;
    EXPECT_FALSE(on(IDC_DELETELEADLINE, s));
    s.balloonIndex = 1;
    EXPECT_TRUE(on(IDC_DELETELEADLINE, s));
}
