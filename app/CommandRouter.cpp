/*
 * Turns a command id into one call, or a short run of calls, on the targets object. Route first
 * takes the visual looks by their id range, then finds the command's table row; the row's route
 * either names a single receiver or leaves the work to a second switch on the id itself. Small
 * helpers guard the view and canvas calls, so a command whose view or canvas is absent does
 * nothing yet still counts as taken. Handles and RoutedIds answer from the same table and range
 * without running anything.
 */
#include "app/CommandRouter.h"

#include "document/CanvasToolMode.h"
#include "document/CommandIds.h"
#include "app/CommandRegistry.h"


namespace {

// Gallery items number from 0; without an item the gallery's main part
// stands for the given default.
int galleryShape(int paletteIndex, int base, int fallback)
{
    // Any negative index means that no item was picked. For the shape gallery, base 698 and
    // fallback 700, item 0 gives 698, item 2 gives 700, and -1 gives 700 as well.
    return paletteIndex >= 0 ? paletteIndex + base : fallback;
}

} // namespace

bool CommandRouter::Handles(int id)
{
    // The range test comes before the lookup because a look id may have no row, and Find would
    // then return null.
    if (commands::IsLook(id))
        return true;
    const commands::Row* row = commands::Find(id);
    return row && row->route != commands::Route::None;
}

const std::vector<int>& CommandRouter::RoutedIds()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (const commands::Row& row : commands::Rows()) {
            if (row.route != commands::Route::None && !commands::IsLook(row.id))
                all.push_back(row.id);
        }
        // Looks are skipped in the loop above and added here from the whole range, both ends
        // included. Each is thus listed once, whether or not it has a row.
        for (int id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id)
            all.push_back(id);
        return all;
    }();
    return ids;
}

void CommandRouter::toView(int id, bool activateFirst)
{
    if (!m_targets.HasMainView())
        return;
    // The focus has to move before the command is sent, so that the view is already active when it
    // receives it.
    if (activateFirst)
        m_targets.ActivateMainView();
    m_targets.SendToView(id);
}

void CommandRouter::toCanvas(int id)
{
    if (m_targets.HasCanvas())
        m_targets.SendToCanvas(id);
}

void CommandRouter::toolMode(int mode)
{
    // A tool mode needs both the view and the canvas; with either one absent the mode stays as it
    // was.
    if (m_targets.HasMainView() && m_targets.HasCanvas())
        m_targets.SetToolMode(mode);
}

// The pane acts on the page being edited; all but copy show the album pages.
void CommandRouter::pageCommand(int id, bool showPagesFirst)
{
    if (!m_targets.HasMainView())
        return;
    // The pane's current page is set from the document first, because the commands sent below act
    // on that page.
    m_targets.SetPaneCurrentPage(m_targets.DocumentCurrentSlot());
    if (showPagesFirst)
        m_targets.SendToView(VIEW_SHOW_ALBUM_PAGES);
    m_targets.SendToPane(id);
}

// True means the id was recognised, even when a missing target or an unsuitable selection left
// nothing to do. False means there is no row, a route of None, or no case in the second switch.
bool CommandRouter::Route(int id, int paletteIndex)
{
    if (commands::IsLook(id)) {
        m_targets.ApplyVisualLook(id);
        return true;
    }
    using commands::Route;
    const commands::Row* row = commands::Find(id);
    if (!row || row->route == Route::None)
        return false;
    // Only the view, canvas and frame routes use this id; the framework route and the switch below
    // work with the original one.
    const int sent = row->sentId ? row->sentId : id;
    switch (row->route) {
    case Route::View:
        toView(sent);
        return true;
    case Route::ViewActivated:
        toView(sent, true);
        return true;
    case Route::Canvas:
        toCanvas(sent);
        return true;
    case Route::CanvasZoom:
        if (m_targets.HasCanvas()) {
            m_targets.SendToCanvas(sent);
            // The index is read after the canvas has received the command, so the label shows the
            // resulting zoom and not the earlier one.
            m_targets.ShowZoomLevel(m_targets.CanvasZoomIndex());
        }
        return true;
    case Route::Frame:
        m_targets.FrameCommand(sent, paletteIndex);
        return true;
    case Route::Framework:
        m_targets.FrameworkCommand(id);
        return true;
    case Route::Menu:
        return true;
    case Route::Router:
    case Route::Look:
    case Route::None:
        // Router rows go on to the switch below. None has already returned above, and a Look row
        // gets this far only if its id lies outside the look range.
        break;
    }

    const bool canvas = m_targets.HasCanvas();
    switch (id) {
    case IDD_FILE_NEW:
        if (m_targets.HasMainView()) {
            toView(VIEW_NEW_ALBUM, true);
            m_targets.ShowZoomLevel(1);
        }
        return true;
    case ID_CONTACTUS:
        m_targets.RunContactDialog();
        return true;
    case IDC_TOGGLEPANE:
        m_targets.ToggleRibbonMinimised();
        return true;
    case ID_AUTO_SWITCH_TAB:
        m_targets.AutoSwitchRibbonTab();
        return true;
    case ID_ZOOM_SLIDER:
        m_targets.ZoomSliderMoved();
        return true;
    case ID_SAVE_BITMAP_AS:
    case IDC_EXPORTPHOTO:
        if (canvas)
            m_targets.CanvasSaveBitmapAs();
        return true;
    case IDC_SELECTITEM:
    case IDC_SELECTALL:
        // Adding is switched off before everything is selected; both ids send the canvas the same
        // select-all command.
        m_targets.SetAddToSelection(0);
        toCanvas(IDC_SELECTALL);
        return true;
    case IDC_SELECTONE:
        m_targets.SetAddToSelection(0);
        return true;
    case IDC_SELECTANOTHER:
        m_targets.SetAddToSelection(1);
        return true;
    case IDC_SELECTWINDOW:
        m_targets.SetAddToSelection(0);
        toolMode(TM_WINDOW_SELECT);
        return true;
    case IDC_CALENDARINSERT:
        toolMode(TM_INSERT_CALENDAR);
        return true;
    case IDC_SHAPEINSERT:
        toolMode(TM_INSERT_SHAPE);
        m_targets.SetShapeId(galleryShape(paletteIndex, 698, 700));
        m_targets.ClearGallerySelection(IDC_SHAPEINSERT);
        return true;
    case IDC_CARTOON:
        toolMode(TM_INSERT_CARTOON);
        m_targets.SetShapeId(galleryShape(paletteIndex, 850, 850));
        m_targets.ClearGallerySelection(IDC_CARTOON);
        return true;
    case IDC_EXTCARTOON:
        if (canvas) {
            m_targets.CanvasExtendCartoon(galleryShape(paletteIndex, 970, 970));
            toolMode(TM_SELECT);
        }
        // The gallery's highlight is cleared even without a canvas, so the picked item does not
        // stay marked.
        m_targets.ClearGallerySelection(IDC_EXTCARTOON);
        return true;
    case IDR_INSERTNEW:
    case IDR_PAGEDELETE:
    case IDR_PAGECUT:
    case IDR_PAGEPASTE:
        pageCommand(id, true);
        return true;
    case IDR_PAGECOPY:
        pageCommand(id, false);
        return true;
    case IDR_ALIGNSINGLE:
        m_targets.ToggleSinglePageArrangement();
        return true;
    case IDC_BACKGROUNDSETUP:
    case IDR_EDITLEFTBACK:
        if (canvas)
            m_targets.CanvasEditBackground(1);
        return true;
    case IDR_EDITRIGHTBACK:
        if (canvas)
            m_targets.CanvasEditBackground(2);
        return true;
    case IDC_PAILIE:
    case ID_ARRANGE_MENU:
        // Acts on exactly one selected element, while the align command below accepts one or more.
        // The canvas test comes first, so the count is not asked for without a canvas.
        if (canvas && m_targets.SelectionCount() == 1)
            m_targets.SendToCanvas(CANVAS_BRING_TO_FRONT);
        return true;
    case IDC_SETALIGN:
        if (canvas && m_targets.SelectionCount() >= 1)
            m_targets.SendToCanvas(35020);
        return true;
    case IDC_ROTATE:
    case ID_ROTATE_MENU:
        if (canvas && m_targets.SelectionCount() == 1)
            m_targets.CanvasRotate90();
        return true;
    case IDR_ROTATE90:
        if (canvas)
            m_targets.CanvasRotate90();
        return true;
    case IDC_REVROTATE90:
        if (canvas)
            m_targets.CanvasSetElementAngle(-90.0, true);
        return true;
    case IDC_ROTATE180:
        if (canvas)
            m_targets.CanvasSetElementAngle(180.0, true);
        return true;
    case IDC_HORZFLIP:
        if (canvas)
            m_targets.CanvasFlipHorizontal();
        return true;
    case IDC_VERTFLIP:
        if (canvas)
            m_targets.CanvasFlipVertical();
        return true;
    case IDC_VIEWDT:
        toolMode(TM_ZOOM_WINDOW);
        return true;
    case IDC_VIEWALL:
        if (canvas) {
            // The canvas and the label are given the same zoom index, 1, so they agree.
            m_targets.CanvasSetZoom(1);
            m_targets.ShowZoomLevel(1);
        }
        return true;
    case IDC_PHOTOZOOMOUT:
        if (canvas)
            m_targets.CanvasMouseWheel(-120);
        return true;
    case IDC_PHOTOZOOMIN:
        if (canvas)
            m_targets.CanvasMouseWheel(120);
        return true;
    case IDC_PHOTOSTYLE:
    case IDC_RESETPHOTOCOLOR:
    case IDC_FONTSTYLE:
    case IDC_SHAPESTYLE:
        if (m_targets.HasMainView()) {
            // The mode is set before the command is sent, so the toolbar receives it in the
            // matching mode: 10 for fonts, 11 for shapes, 1 for both photo commands.
            m_targets.SetToolbarMode(id == IDC_FONTSTYLE ? 10 : id == IDC_SHAPESTYLE ? 11 : 1);
            m_targets.SendToToolbar(id == IDC_RESETPHOTOCOLOR ? TOOLBAR_RESET_PHOTO_COLOR : TOOLBAR_FORMAT_DIALOG);
        }
        return true;
    case IDC_FONTBACKGRD:
        if (m_targets.HasMainView())
            m_targets.SendToToolbar(TOOLBAR_TEXT_BACKGROUND);
        return true;
    case IDC_FONTMORPH:
        if (canvas)
            m_targets.CanvasFontMorph();
        return true;
    case IDR_CLOSEBSPLINE: {
        const int mode = m_targets.ToolMode();
        // The range test relies on the order of the tool mode values: a mode placed between
        // TM_POLYLINE_INPUT and TM_CLIP_SHAPE4 counts as curve input too. While such input runs,
        // the command closes the curve being entered; otherwise the canvas gets the plain close
        // command.
        const bool inputRuns =
            mode == TM_TEXT_PATH || mode == TM_SPLINE_INPUT || (mode >= TM_POLYLINE_INPUT && mode <= TM_CLIP_SHAPE4);
        toCanvas(inputRuns ? CANVAS_CLOSE_INPUT_CURVE : CANVAS_CLOSE_BSPLINE);
        return true;
    }
    // A new row with the Router route needs its own case above, since Handles already answers true
    // for it while Route would end here with false.
    default:
        return false;
    }
}
