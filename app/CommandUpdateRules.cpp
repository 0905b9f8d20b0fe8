/*
 * Answers, for one command id and one snapshot, whether the command is enabled and whether it
 * carries a check or radio mark. Evaluate settles look ids first, then finds the command's
 * registry row; the row's rule decides the simple cases, and rows marked Own go on to calendarRule
 * and then to the large switch. An id that matches nothing comes out disabled. No state is kept
 * between calls, so the result is as fresh as the snapshot passed in. BalloonForDeleteLeadLine is
 * not called by Evaluate: its result must be put into balloonIndex before the lead-line rule can
 * see it.
 */
#include "app/CommandUpdateRules.h"

#include "document/CanvasToolMode.h"
#include "document/CommandIds.h"
#include "app/CommandRegistry.h"


#include <algorithm>
#include <initializer_list>
#include <optional>

namespace CommandUpdateRules {
namespace {

[[nodiscard]] bool in(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The -1 says that the command is no check item, which differs from a check item that is clear
// (0).
CommandState enabled(bool on)
{
    return CommandState{on, -1, false};
}

// Enabled and checked are independent: a disabled item still shows its mark, so a menu keeps
// telling the current setting while it is greyed.
CommandState checkItem(bool on, bool checked)
{
    return CommandState{on, checked ? 1 : 0, false};
}

CommandState radioItem(bool on, bool marked)
{
    return CommandState{on, marked ? 1 : 0, true};
}

// Highest slot the page commands may reach. With 10 pages it is slot 9 in single-page mode and
// slot 10 / 2 + 1 = 6 otherwise; the integer division gives 6 for 11 pages as well.
int lastSlot(const UpdateSnapshot& s)
{
    return s.singlePage ? s.pageCount - 1 : s.pageCount / 2 + 1;
}

// Whether the selection offers text to format. Each kind needs its own proof: kind 10 an existing
// element, kind 17 a selected calendar cell, and kind 15 a balloon text that is being edited in
// place.
[[nodiscard]] bool textTarget(const UpdateSnapshot& s)
{
    switch (s.selectedKind) {
    case 10:
        return s.hasElement;
    case 17:
        return s.calendarCell;
    case 15:
        return s.balloonTextEditing;
    default:
        return false;
    }
}

// Whether one photo zoom step keeps the visible part inside the picture and
// above a sixth of its size; `in` makes the visible part smaller.
[[nodiscard]] bool photoStepValid(const UpdateSnapshot& s, bool in)
{
    const double x = s.photoVisiblePart.x(), y = s.photoVisiblePart.y();
    const double w = s.photoVisiblePart.width(), h = s.photoVisiblePart.height();
    const double W = s.photoFullSize.width(), H = s.photoFullSize.height();
    // A step changes each side by a tenth, spread over both edges. With w = 100, growing gives d =
    // 10: the left edge moves out by 5, so x must be at least 5, and W at least 110. Shrinking
    // gives d = -10: the remaining 90 must be more than W / 6, so W must be below 540.
    const double d = (in ? -w : w) / 10.0;
    const double e = (in ? -h : h) / 10.0;
    return x - d / 2 >= 0 && y - e / 2 >= 0 && W >= w + d && H >= h + e && w + d > W / 6 && h + e > H / 6;
}

// Enough points for the curve under input to be closed or finished.
[[nodiscard]] bool inputHasEnoughPoints(const UpdateSnapshot& s)
{
    // The comparisons are strict: a text path or spline needs at least four points, a polyline at
    // least two. Other modes have no input that this test accepts.
    switch (s.toolMode) {
    case TM_TEXT_PATH:
        return s.pathPoints > 3;
    case TM_SPLINE_INPUT:
        return s.curvePoints > 3;
    case TM_POLYLINE_INPUT:
        return s.curvePoints > 1;
    default:
        return false;
    }
}

[[nodiscard]] bool curveInput(int mode)
{
    // The range test relies on the numeric order of the tool modes: whatever lies from
    // TM_POLYLINE_INPUT to TM_CLIP_SHAPE4 counts as curve input. A mode inserted between them
    // joins these rules.
    return mode == TM_SPLINE_INPUT || (mode >= TM_POLYLINE_INPUT && mode <= TM_CLIP_SHAPE4);
}

// Text path points are counted apart from curve points, so the mode decides which counter is read.
// Outside both kinds of input the answer is false, whatever the counters hold.
[[nodiscard]] bool pointsEntered(const UpdateSnapshot& s, int moreThan)
{
    if (s.toolMode == TM_TEXT_PATH)
        return s.pathPoints > moreThan;
    return curveInput(s.toolMode) && s.curvePoints > moreThan;
}

// Guards the subscript into balloonLeadTips: both -1 and an index left over from a longer list
// fail here.
[[nodiscard]] bool balloonSelected(const UpdateSnapshot& s)
{
    return s.balloonIndex >= 0 && s.balloonIndex < int(s.balloonLeadTips.size());
}

// Rules for the calendar commands. An empty result means that the id is not one of them and
// Evaluate must go on looking; it does not mean disabled.
std::optional<CommandState> calendarRule(int id, const UpdateSnapshot& s)
{
    // The selection count is not asked, and a selected cell is not needed: these settings apply to
    // the calendar element.
    const bool on = s.selectedKind == 17 && !s.webMode;
    switch (id) {
    case IDC_CALENDARYEAR:
    case IDC_CALENDARMONTH:
    case IDC_CALENDARSETUP:
    case IDC_CALENDAR_WEEK:
    case ID_MONTHNAME_MENU:
    case IDC_CALENDAR_MAIN_COLOR:
    case IDC_WEEKEND_COLOR:
    case IDC_HOLIDAY_COLOR:
    case ID_CALENDAR_MAIN_COLOR_MORE:
    case ID_WEEKEND_COLOR_MORE:
    case ID_HOLIDAY_COLOR_MORE:
        return enabled(on);
    case IDC_SIMPLECALENDAR:
        return checkItem(on, s.lunar != 0);
    case ID_MONTHNAME_ENGLISH:
        return radioItem(on, s.monthNameStyle == 0);
    case ID_MONTHNAME_CHINESE:
        return radioItem(on, s.monthNameStyle == 2);
    case ID_MONTHNAME_TRADITIONAL:
        return radioItem(on, s.monthNameStyle == 3);
    case ID_MONTHNAME_LUNAR:
        return radioItem(on, s.monthNameStyle == 4);
    case ID_MONTHNAME_NONE:
        return radioItem(on, s.monthNameStyle == 5);
    case IDC_WEEK_SINGLE:
    case IDC_WEEK_TWO:
    case IDC_WEEK_THREE:
    case IDC_WEEK_ALL:
        // Derives the number from the id: the first id stands for 1 week per row, the next for 2,
        // and so on. This holds as long as the four ids stay consecutive and in this order.
        return radioItem(on, s.weeksPerRow == id - IDC_WEEK_SINGLE + 1);
    case ID_SIXTHWEEK_FIFTH:
        return radioItem(on, s.sixthWeek == 0);
    case ID_SIXTHWEEK_FIRST:
        return radioItem(on, s.sixthWeek == 1);
    case ID_SIXTHWEEK_SIX:
        return radioItem(on, s.sixthWeek == 2);
    case ID_SIXTHWEEK_MENU:
        // The menu needs one week per row, while its items above follow the calendar selection
        // alone.
        return enabled(on && s.weeksPerRow == 1);
    default:
        return std::nullopt;
    }
}

} // namespace

// Works in two steps, so the balloon under the mouse wins over the repaired selection: with 3
// balloons, selected 5 becomes 0, and in state 2 with the mouse over balloon 2 the result is 2.
// With no balloons the result is still 0, which is no valid index, so the rule that reads it must
// check the range again.
int BalloonForDeleteLeadLine(int selected, int balloonCount, int editingState, int underMouse)
{
    if (selected < 0 || selected >= balloonCount)
        selected = 0;
    if (editingState == 2 && underMouse >= 0 && underMouse < balloonCount)
        selected = underMouse;
    return selected;
}

// Most rules add !web themselves, because the HTML pane then covers the editing area. The rules
// without it stay available in web mode, so the test cannot simply be moved to the top.
CommandState Evaluate(int id, const UpdateSnapshot& s)
{
    const bool web = s.webMode;
    const int N = s.selectionCount;
    const int K = s.selectedKind;

    // Looks are tested before the registry, so they need no row there. They stay enabled in web
    // mode, and the mark follows the current look.
    if (commands::IsLook(id))
        return radioItem(true, id == s.look);
    const commands::Row* row = commands::Find(id);
    if (!row)
        return enabled(false);
    // The first three rules are decided by the row alone. Own leaves the switch and leads to the
    // rules below, so a new Own row also needs a case there or in calendarRule, or it stays
    // disabled.
    switch (row->rule) {
    case commands::Rule::Always:
        return enabled(true);
    case commands::Rule::Editing:
        return enabled(!web);
    case commands::Rule::Pending:
        return enabled(false);
    case commands::Rule::Own:
        break;
    }
    if (const auto rule = calendarRule(id, s))
        return *rule;

    switch (id) {
    case ID_NEVER_ENABLED:
        return enabled(false);
    case ID_FILE_PRINT_PREVIEW:
        return checkItem(true, s.printPreview);
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        return enabled(s.printPreview);

    // Pages, clipboard, undo, view switches
    case ID_NEXT_PAGE:
    case ID_LAST_PAGE:
        // With 10 pages outside single-page mode the last slot is 6: from slot 5 one more step
        // forward is possible, at slot 6 none.
        return enabled(s.pageCount > 1 && s.currentSlot < lastSlot(s) && !web);
    case ID_PREVIOUS_PAGE:
    case ID_COVER_PAGE:
        return enabled(s.pageCount >= 2 && s.currentSlot > 0 && !web);
    case ID_EDIT_PASTE:
        return enabled(s.clipboardHasElements && !web);
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        return enabled(s.liveSelection && !web);
    case ID_EDIT_UNDO:
        return enabled(s.undoAvailable && !web);
    case ID_EDIT_REDO:
        return enabled(s.redoAvailable && !web);
    case IDC_RULLER:
        return checkItem(!web, s.ruler);
    case IDC_GRID:
        return checkItem(!web, s.grid);
    case IDR_PAGEDELETE:
    case IDR_PAGECUT:
        // An album cannot be cut down below its base page count through these commands, and slot 0
        // can be neither deleted nor cut.
        return enabled(s.basePageCount < s.pageCount && s.currentSlot > 0 && !web);
    case IDR_PAGECOPY:
        return enabled(s.currentSlot != -1 && s.currentSlot < s.slotCount && !web);
    case IDR_PAGEPASTE:
        return enabled(s.clipboardHasPage && !web);
    case IDR_INSERTNEW:
        // The limit is tested before the insertion: at 97 pages one more insert is offered, from
        // 98 on none.
        return enabled(s.currentSlot != -1 && s.pageCount <= 97 && !web);
    case IDD_FIXALLOW:
        // Permission decides whether the item can be used; the mark shows the editing state even
        // where permission is missing.
        return checkItem(s.crossPagePermission && !web, s.crossPageEditing);
    case IDR_ALIGNSINGLE:
        return checkItem(!web, s.singlePageArrangement == 0);
    case IDC_SHOWTOPIMAGELIST:
        return checkItem(s.imageListVisible && !web, s.layoutMode == 1);
    case IDC_CLOSEIMAGELIST:
        return checkItem(!web, !s.imageListVisible);
    case IDC_SHOWPAGEBUTTON:
        return checkItem(!web, s.showPageButton != 0);
    case IDC_ZOOMIN:
        // The canvas zoom index starts to allow this command at 2, so at the default index of 1 it
        // is disabled.
        return enabled(s.zoomIndex >= 2 && !web);
    case IDC_ZOOMOUT:
        // Below index 6 the index alone decides. At 6 the custom factor is read too, so 4.5 still
        // allows a step and 5.0 does not.
        return enabled((s.zoomIndex < 6 || (s.zoomIndex == 6 && s.customZoom < 5.0f)) && !web);

    // Deleting and backgrounds
    case IDC_DELETEIMAGE:
        return enabled(s.liveSelection);
    case IDR_MASKCANCEL:
        return enabled(s.hasElement && s.elementHasMask && N == 1);
    case IDR_DELETEBOUNDARY:
        return enabled(s.hasElement && s.elementHasFrame && N == 1);
    case ID_DELIMAGEBOUNDARY:
        return enabled(s.hasElement && K == 1 && s.photoHasOutlineOrFill && N == 1);
    case ID_DELSHADOW:
        return enabled(s.hasElement && N == 1 && s.elementHasShadow);
    case IDR_DELMODELBACK:
    case IDR_EDITLEFTBACK:
        return enabled(s.leftBackground);
    case IDC_BACKGROUNDSETUP:
        // It edits the left (or whole) background: without one it could do nothing.
        return enabled(s.leftBackground && !web);
    case IDR_DELRIGHTMODELBACK:
    case IDR_EDITRIGHTBACK:
        return enabled(s.rightBackground);
    case IDR_TOPHOTO:
        return enabled(s.leftBackground || s.rightBackground);
    case IDR_BKGROUNDCANCEL:
        return enabled(s.basePictureNamed);
    case IDR_TEMPLATECANCEL:
        return enabled(s.templateSlotCount > 0);
    case IDR_BACKCOLORALL:
        return enabled(s.pageColourApplied);
    case IDM_DELCARTNODE:
        // Deleting a node needs a balloon in editing state 2, so selecting the balloon element is
        // not enough.
        return enabled(s.hasElement && K == 15 && s.balloonIndex != -1 && s.balloonEditingState == 2);
    case IDC_DELETELEADLINE:
        // The last lead line tip of a balloon cannot be removed, hence more than 1.
        // balloonSelected must stay in front, since it keeps the subscript in range.
        return enabled(s.hasElement && K == 15 && N == 1 && balloonSelected(s) &&
                       s.balloonLeadTips[std::size_t(s.balloonIndex)] > 1);

    // Arrange, align, rotate, group
    case IDC_TOP:
    case IDC_STEPUP:
        // An element behind the background may still be raised even if it counts as topmost,
        // because it can come out in front of the background.
        return enabled(s.liveSelection && N == 1 && (!s.elementOnTop || s.elementBehindBackground));
    case IDC_BOTTOM:
    case IDC_STEPDOWN:
        return enabled(s.liveSelection && N == 1 && !s.elementAtBottom);
    case IDM_UNDERBACKGROUND:
        // Without a background on either side there is nothing to go under.
        return enabled(s.hasElement && !s.elementBehindBackground && N == 1 && (s.leftBackground || s.rightBackground));
    case IDD_ALIGNLEFT:
    case IDD_ALIGNMID:
    case IDD_ALIGNRIGHT:
    case IDD_ALIGNTOP:
    case IDD_ALIGNCENTER:
    case IDD_ALIGNBOTTOM:
        // One element is enough for these, so they do not depend on a second one to align with.
        return enabled(N > 0);
    case IDD_ALIGNCROSS:
    case IDD_ALIGNDOWN:
        // These two need at least three selected elements, and the size commands below at least
        // two.
        return enabled(N > 2);
    case IDD_SAMEWIDTH:
    case IDD_SAMEHEIGHT:
    case IDD_SAMESIZE:
        return enabled(N > 1);
    case ID_3D_CUSTOM:
    case IDC_REVROTATE90:
    case IDC_ROTATE180:
    case IDC_VERTFLIP:
    case IDC_HORZFLIP:
    case IDR_ROTATE90:
        return enabled(N == 1);
    case IDC_SET3DIMENSION:
    case ID_3D_MENU:
        return enabled(N == 1 && !web);
    // The main parts of the arrange, align and rotate buttons act on the
    // selection only (their menus' items have rules of their own).
    case IDC_PAILIE:
    case ID_ARRANGE_MENU:
    case IDC_ROTATE:
    case ID_ROTATE_MENU:
        return enabled(N == 1 && s.hasElement && !web);
    case IDC_SETALIGN:
        return enabled(N >= 1 && s.hasElement && !web);
    case IDD_FILLMODEALTERNATE:
    case IDD_FILLMODEOUTLINE:
        return enabled(N > 0 && s.selectionAllShapes);
    case IDD_FILLMODECOMBINE:
        // A single element of kind 16 is accepted as well as a real multiple selection.
        return enabled(N > 1 || (N == 1 && K == 16));
    case IDD_FILLMODEBREAK:
        return enabled(N == 1 && (K == 12 || K == 16));
    case IDC_EXTCARTOON:
        return enabled(K == 15 && !web);

    // Photo, export and crop
    case IDD_PHOTOTEMPLATE:
        return enabled(N == 1 && (s.elementHasMask || s.elementHasFrame) && !web);
    case IDC_EXPORTPHOTO:
        return enabled(N > 0 && !web);
    case IDC_PHOTOZOOMOUT:
    case IDC_PHOTOZOOMIN:
        // The argument is true for IDC_PHOTOZOOMOUT, which therefore tests the step that makes the
        // visible part smaller; IDC_PHOTOZOOMIN tests the growing one. The range test comes last
        // of the photo conditions, as the rectangles mean something for a photo selection alone.
        return enabled(s.hasElement && N == 1 && (K == 1 || K == 2) && photoStepValid(s, id == IDC_PHOTOZOOMOUT) &&
                       !web);
    case IDC_PHOTOSTYLE:
    case IDC_RESETPHOTOCOLOR:
    case IDD_PHOTOSIZE:
        return enabled(N == 1 && K == 1 && !web);
    case IDC_PHOTOEDIT:
    case IDC_PHOTOSETTRANSPARENT:
        return enabled(N == 1 && (K == 1 || K == 2) && !web);
    case ID_RAWSIZE:
    case ID_1INCH:
    case ID_2INCH:
    case ID_5INCH:
    case ID_6INCH:
    case ID_7INCH:
    case IDD_MODELBACKGRD:
    case IDD_ASHALFBACKGRD:
    case IDD_MODELHALFBACKGRD:
    case IDD_SHOWASBACKGRD:
        return enabled(N == 1 && K == 1);
    case IDC_PHOTOCLIP:
        // Kinds 10 and 17 qualify while their text is not fitted to an outline, and kind 17 needs
        // a selected cell too.
        return enabled(N == 1 &&
                       (K == 1 || (K == 10 && !s.fitToOutline) || (K == 17 && s.calendarCell && !s.fitToOutline)) &&
                       !web);
    case IDC_PHOTOCLIPSWITCH: {
        const bool on = ((N == 1 && K == 1 && s.elementHasOutline) || (K == 10 && !s.fitToOutline) ||
                         (K == 17 && s.calendarCell && !s.fitToOutline)) &&
                        !web;
        // clipMode belongs either to the element or to the calendar's selected cell, so the
        // presence test has to ask for the same one. Otherwise the mark could show a mode that has
        // no owner.
        const bool subject = K == 17 ? s.calendarCell : s.hasElement;
        return checkItem(on, subject && s.clipMode == 4);
    }

    // Text format
    case IDC_FONTNAMECOMBO:
    case IDC_FONTSIZECOMBO:
    case IDC_FONTSTYLE:
    case IDC_FONTGAP:
    case IDC_FONT_SAMEHEIGHT:
    case IDC_FONTBOLD:
    case IDC_FONTITALIC:
    case IDC_FONTALIGNLEFT:
    case IDC_FONTALIGNMID:
    case IDC_FONTALIGNRIGHT:
        return enabled(textTarget(s) && !web);
    case IDC_FONTMORPH:
    case IDC_FONTFORMAT:
        return enabled(K == 10 && !web);
    case IDC_FONTBACKGRD:
        // Balloon text passes textTarget but is excluded here again.
        return enabled(textTarget(s) && K != 15 && !web);
    case IDC_FONTEDIT:
        // Broader than textTarget: the kind suffices, so text editing can be started on a balloon
        // that is not being edited yet.
        return enabled(in(K, {10, 15, 17}) && !web);
    case IDC_FONTSHAPE:
        return enabled(textTarget(s) && s.fitToOutline && !web);
    case IDC_TEXTALIGNMENT_TOP:
    case IDC_TEXTALIGNMENT_MID:
    case IDC_TEXTALIGNMENT_BOTTOM:
        // The counterpart of the shape rule above: for a given text target, fitToOutline enables
        // either that command or these three, never both.
        return enabled(textTarget(s) && !s.fitToOutline && !web);
    case IDC_REFITFONT:
        // Balloons are left out, and editing single glyphs blocks the switch, though its mark
        // still shows the current fit.
        return checkItem(((K == 10 && s.hasElement) || (K == 17 && s.calendarCell)) && !s.glyphEditing && !web,
                         s.fitToOutline);
    case IDC_FONT_VERT_DIRECTSHOW:
        // Upright letters can be switched in vertical text, direction 2, and not in other
        // directions.
        return checkItem(textTarget(s) && s.textDirection == 2 && !web, s.uprightLetters == 1);
    case IDC_FONT_AUTORETURN:
        return checkItem(textTarget(s) && !web, s.wrap != 0);
    case IDC_SHAPESTYLE:
        // For kinds 15 and 17 this is the reverse of the text rules: once a balloon text is edited
        // or a cell is selected, the shape style is disabled.
        return enabled((K == 11 || K == 16 || (K == 15 && !s.balloonTextEditing) || (K == 17 && !s.calendarCell)) &&
                       !web);

    // Shapes, curves and comic balloons
    case IDC_SHAPETOCARTOON:
        return enabled(K == 11 && N == 1 && s.shapeHasFirstOutline && s.shapeFilled && !web);
    case IDC_INSERTVERTEX:
        return enabled(s.hasElement && K == 11 && N == 1 && s.shapeId == 699 && s.selectedNode >= 0 && !web);
    case IDC_DELETEVERTEX:
        // At least five nodes are needed, so a deletion leaves four or more on the first outline.
        return enabled(s.hasElement && K == 11 && N == 1 && s.shapeId == 699 && s.selectedNode >= 0 &&
                       s.firstOutlineNodeCount > 4 && !web);
    // Serves two situations: a single finished shape with id 698 or 699, or a curve still being
    // entered that has enough points. The clip modes are kept out of the second.
    case IDR_CLOSEBSPLINE: {
        const bool closesShape = s.hasElement && K == 11 && (s.shapeId == 698 || s.shapeId == 699) && N == 1;
        const bool closesInput =
            inputHasEnoughPoints(s) && !(s.toolMode >= TM_CLIP_SHAPE1 && s.toolMode <= TM_CLIP_SHAPE4);
        return enabled((closesShape || closesInput) && !web);
    }
    case IDC_LASTPOINT:
        // Two points are needed here, so that one remains after the last is taken back; cancelling
        // below is possible from the first point on.
        return enabled(pointsEntered(s, 1) && !web);
    case IDD_BSPLINECANCEL:
        return enabled(pointsEntered(s, 0) && !web);
    case IDD_BSPLINEOK: {
        bool on = false;
        // The clip modes split here: shapes 2 and 4 need four points like a spline, shapes 1 and 3
        // need two like a polyline.
        switch (s.toolMode) {
        case TM_TEXT_PATH:
            on = s.pathPoints > 3;
            break;
        case TM_SPLINE_INPUT:
        case TM_CLIP_SHAPE2:
        case TM_CLIP_SHAPE4:
            on = s.curvePoints > 3;
            break;
        case TM_POLYLINE_INPUT:
        case TM_CLIP_SHAPE1:
        case TM_CLIP_SHAPE3:
            on = s.curvePoints > 1;
            break;
        default:
            break;
        }
        return enabled(on && !web);
    }
    case IDC_LINELEADSHAPE:
    case IDC_ARCLEADSHAPE:
    case IDC_BOBLELEADSHAPE:
        return enabled(K == 15 && N == 1);
    case IDC_ADDLEADLINE:
    case IDC_LEADLINETYPE:
        return enabled(K == 15 && N == 1 && !web);
    case IDC_EDITCARTOONFEATHER: {
        // With the switch on, adjust handles must exist; with it off, their absence does not
        // matter, so the command can be used to turn it on.
        const bool rule = K == 15 && s.balloonEditingState == 2 && balloonSelected(s) &&
                          (s.balloonHasAdjustHandles || !s.balloonAdjustSwitch);
        return checkItem(rule && !web, rule && s.balloonAdjustSwitch);
    }
    default:
        // A row that names its own rule and has none here is a fault.
        return enabled(false);
    }
}

} // namespace CommandUpdateRules
