#include "app/CommandRouter.h"

#include "app/CommandIds.h"

using namespace toolmode;

#include <algorithm>
#include <iterator>

namespace {

enum class Target { View, ViewActivated, Canvas, CanvasThenZoomLabel, Own, Nothing, Framework };

struct Forward {
    int id;
    Target target;
    int sentId; // the id the target receives (View, Canvas)
};

// Commands that go on unchanged or under one other id.
constexpr Forward kForwards[] = {
    {IDD_FILE_OPEN, Target::ViewActivated, VIEW_OPEN_ALBUM},
    {IDD_FILE_SAVE, Target::ViewActivated, VIEW_SAVE_ALBUM},
    {IDD_FILE_SAVE_AS, Target::ViewActivated, VIEW_SAVE_ALBUM_AS},
    {IDC_INPUTTEMPLATE, Target::Own, 0},
    {ID_INPUTTEMPLATE_MENU, Target::Own, 0},
    {IDR_TOVIEWERFILE, Target::View, IDR_TOVIEWERFILE},
    {IDR_IMPORTVIEWERFILE, Target::View, IDR_IMPORTVIEWERFILE},
    {IDM_BINDING, Target::View, IDM_BINDING},
    {IDM_SETALBUMTYPE, Target::View, IDM_SETALBUMTYPE},
    {IDC_ALBUMATTRIBUTE, Target::View, IDC_ALBUMATTRIBUTE},
    {IDC_LOCALHELP, Target::Own, 0},
    {ID_APP_EXIT, Target::Framework, 0},
    {ID_FILE_NEW, Target::Framework, 0},
    {ID_FILE_OPEN, Target::Framework, 0},
    {ID_FILE_SAVE, Target::Framework, 0},
    {ID_HELP_FINDER, Target::Framework, 0},
    {ID_HELP, Target::Framework, 0},
    {ID_CONTEXT_HELP, Target::Framework, 0},
    {ID_DEFAULT_HELP, Target::Framework, 0},
    {ID_FILE_PRINT, Target::Framework, 0},
    {ID_FILE_PRINT_DIRECT, Target::Framework, 0},
    {ID_FILE_PRINT_PREVIEW, Target::Framework, 0},
    {ID_PREVIOUS_PAGE, Target::View, ID_PREVIOUS_PAGE},
    {ID_NEXT_PAGE, Target::View, ID_NEXT_PAGE},
    {ID_COVER_PAGE, Target::View, ID_COVER_PAGE},
    {ID_LAST_PAGE, Target::View, ID_LAST_PAGE},
    {ID_EXPORT_PAGE_PICTURE, Target::Own, 0},
    {ID_DELETE_MENU, Target::Canvas, IDC_DELETEIMAGE},
    {ID_3D_MENU, Target::Own, IDC_SET3DIMENSION},

    {ID_EDIT_PASTE, Target::Canvas, CANVAS_PASTE},
    {ID_EDIT_CUT, Target::Canvas, CANVAS_CUT},
    {ID_EDIT_COPY, Target::Canvas, CANVAS_COPY},
    {IDC_IMAGEDELETE, Target::Canvas, IDC_DELETEIMAGE},
    {IDC_DELETEIMAGE, Target::Canvas, IDC_DELETEIMAGE},
    {IDR_MASKCANCEL, Target::Canvas, IDR_MASKCANCEL},
    {IDR_DELETEBOUNDARY, Target::Canvas, IDR_DELETEBOUNDARY},
    {ID_DELIMAGEBOUNDARY, Target::Canvas, ID_DELIMAGEBOUNDARY},
    {ID_DELSHADOW, Target::Canvas, ID_DELSHADOW},
    {IDR_DELMODELBACK, Target::Canvas, IDR_DELMODELBACK},
    {IDR_DELRIGHTMODELBACK, Target::Canvas, IDR_DELRIGHTMODELBACK},
    {IDR_BKGROUNDCANCEL, Target::Canvas, IDR_BKGROUNDCANCEL},
    {IDR_TEMPLATECANCEL, Target::Canvas, IDR_TEMPLATECANCEL},
    {IDC_DELETELEADLINE, Target::Own, 0},
    {IDM_DELCARTNODE, Target::Canvas, IDM_DELCARTNODE},
    {ID_EDIT_UNDO, Target::Own, 0},
    {ID_EDIT_REDO, Target::Own, 0},
    {IDC_EDIT_ZUHE, Target::Own, 0},
    {IDD_FILLMODECOMBINE, Target::Own, 0},
    {IDD_FILLMODEALTERNATE, Target::Own, 0},
    {IDD_FILLMODEOUTLINE, Target::Own, 0},
    {IDD_FILLMODEBREAK, Target::Own, 0},
    {IDC_FONTINSERT, Target::View, VIEW_INSERT_TEXT},

    {IDR_PAGELAYOUT, Target::View, IDR_PAGELAYOUT},
    {IDD_FIXALLOW, Target::Canvas, IDD_FIXALLOW},
    {IDC_SETPAGENUM, Target::Own, 0},
    {IDR_TOPHOTO, Target::Own, 0},
    {IDR_BACKCOLORALL, Target::Canvas, IDR_BACKCOLORALL},
    {IDC_BKCOLORGALLERY, Target::Own, 0},
    {ID_BKCOLOR_MORE, Target::Own, 0},
    {ID_BKCOLOR_FILL, Target::Own, 0},
    {IDC_SUBMIT, Target::View, IDC_SUBMIT},
    {IDC_SETUP, Target::View, IDC_SETUP},
    {IDD_HOME, Target::View, IDD_HOMEPAGE},
    {IDD_HOMEPAGE, Target::View, IDD_HOMEPAGE},
    {IDD_ADVICE, Target::View, IDD_ADVICE},
    {IDD_GETPRICE, Target::View, IDD_GETPRICE},
    {IDR_ORDERLIST, Target::View, IDR_ORDERLIST},
    {IDR_NEWUSER, Target::View, IDR_NEWUSER},
    {IDD_MODIFYCOUNT, Target::View, IDD_MODIFYCOUNT},
    {IDD_ACTIVATEUSER, Target::View, IDD_ACTIVATEUSER},
    {IDR_SAVETEMPLATE, Target::Nothing, 0},
    {ID_FIXEDTEMPLATE, Target::Canvas, ID_FIXEDTEMPLATE},
    {IDC_ONCETEMPLATE, Target::Canvas, IDC_ONCETEMPLATE},
    {ID_SAVEASMODEL, Target::Canvas, ID_SAVEASMODEL},
    {ID_SAVEASMODELONCE, Target::Canvas, ID_SAVEASMODELONCE},
    {IDC_BROWSE_WEB_TEMPLATE, Target::Own, 0},

    {IDC_TOP, Target::Canvas, CANVAS_BRING_TO_FRONT},
    {IDC_STEPUP, Target::Canvas, CANVAS_STEP_UP},
    {IDC_BOTTOM, Target::Canvas, CANVAS_SEND_TO_BACK},
    {IDC_STEPDOWN, Target::Canvas, CANVAS_STEP_DOWN},
    {IDM_UNDERBACKGROUND, Target::Canvas, IDM_UNDERBACKGROUND},
    {IDD_ALIGNLEFT, Target::Canvas, 35020},
    {IDD_ALIGNMID, Target::Canvas, 35022},
    {IDD_ALIGNRIGHT, Target::Canvas, 35021},
    {IDD_ALIGNTOP, Target::Canvas, 35023},
    {IDD_ALIGNCENTER, Target::Canvas, 35025},
    {IDD_ALIGNBOTTOM, Target::Canvas, 35024},
    {IDD_ALIGNCROSS, Target::Canvas, 35026},
    {IDD_ALIGNDOWN, Target::Canvas, 35027},
    {IDD_SAMEWIDTH, Target::Canvas, 35028},
    {IDD_SAMEHEIGHT, Target::Canvas, 35029},
    {IDD_SAMESIZE, Target::Canvas, 35030},
    {IDC_SET3DIMENSION, Target::Own, 0},
    {ID_3D_CUSTOM, Target::Own, 0},

    {IDC_ZOOMOUT, Target::Own, 0},
    {IDC_ZOOMIN, Target::Own, 0},
    {IDC_VIEW15, Target::CanvasThenZoomLabel, CANVAS_ZOOM_150},
    {IDC_VIEW25, Target::CanvasThenZoomLabel, CANVAS_ZOOM_250},
    {IDC_VIEW35, Target::CanvasThenZoomLabel, CANVAS_ZOOM_350},
    {IDC_VIEW40, Target::CanvasThenZoomLabel, CANVAS_ZOOM_450},
    {IDC_FULLSCREEN, Target::View, VIEW_FULL_SCREEN},
    {IDC_RULLER, Target::Canvas, CANVAS_RULER},
    {IDC_GRID, Target::Canvas, CANVAS_GRID},
    {ID_VIEW_STATUS_BAR, Target::Framework, 0},
    {IDC_SHOWTOPIMAGELIST, Target::Own, 0},
    {IDC_CLOSEIMAGELIST, Target::Own, 0},
    {IDC_SHOWPAGEBUTTON, Target::Own, 0},

    {IDD_PHOTOTEMPLATE, Target::Canvas, CANVAS_PHOTO_TEMPLATE},
    {IDC_PHOTOEDIT, Target::Canvas, CANVAS_EDIT_ELEMENT},
    {IDC_PHOTOSETTRANSPARENT, Target::Canvas, CANVAS_SET_TRANSPARENT},
    {IDD_PHOTOSIZE, Target::Canvas, ID_RAWSIZE},
    {ID_RAWSIZE, Target::Canvas, ID_RAWSIZE},
    {ID_1INCH, Target::Canvas, ID_1INCH},
    {ID_2INCH, Target::Canvas, ID_2INCH},
    {ID_5INCH, Target::Canvas, ID_5INCH},
    {ID_6INCH, Target::Canvas, ID_6INCH},
    {ID_7INCH, Target::Canvas, ID_7INCH},
    {IDD_SHOWASBACKGRD, Target::Canvas, IDD_SHOWASBACKGRD},
    {IDD_ASHALFBACKGRD, Target::Canvas, IDD_ASHALFBACKGRD},
    {IDD_MODELBACKGRD, Target::Canvas, IDD_MODELBACKGRD},
    {IDD_MODELHALFBACKGRD, Target::Canvas, IDD_MODELHALFBACKGRD},
    {IDC_PHOTOCLIP, Target::Own, 0},
    {IDC_PHOTOCLIPSWITCH, Target::Canvas, 33106},

    {IDC_FONTNAMECOMBO, Target::Own, 0},
    {IDC_FONTSIZECOMBO, Target::Own, 0},
    {IDC_FONTGAP, Target::Own, 0},
    {IDC_FONTFORMAT, Target::Own, 0},
    {IDC_FONT_SAMEHEIGHT, Target::Own, 0},
    {IDC_FONTEDIT, Target::Canvas, CANVAS_EDIT_ELEMENT},
    {IDC_FONTBOLD, Target::Own, 0},
    {IDC_FONTITALIC, Target::Own, 0},
    {IDC_FONTALIGNMENT, Target::Nothing, 0},
    {IDC_FONTALIGNLEFT, Target::Own, 0},
    {IDC_FONTALIGNMID, Target::Own, 0},
    {IDC_FONTALIGNRIGHT, Target::Own, 0},
    {IDC_TEXTALIGNMENT, Target::Nothing, 0},
    {IDC_TEXTALIGNMENT_TOP, Target::Own, 0},
    {IDC_TEXTALIGNMENT_MID, Target::Own, 0},
    {IDC_TEXTALIGNMENT_BOTTOM, Target::Own, 0},
    {IDC_REFITFONT, Target::Own, 0},
    {IDC_FONT_VERT_DIRECTSHOW, Target::Own, 0},
    {IDC_FONT_AUTORETURN, Target::Own, 0},
    {IDC_FONTSHAPE, Target::Own, 0},

    {IDC_CALENDARYEAR, Target::Own, 0},
    {IDC_CALENDARMONTH, Target::Own, 0},
    {IDC_CALENDAR_WEEK, Target::Nothing, 0},
    {IDC_WEEK_SINGLE, Target::Own, 0},
    {IDC_WEEK_TWO, Target::Own, 0},
    {IDC_WEEK_THREE, Target::Own, 0},
    {IDC_WEEK_ALL, Target::Own, 0},
    {IDC_SIMPLECALENDAR, Target::Own, 0},
    {IDC_CALENDARSETUP, Target::Own, 0},
    {ID_MONTHNAME_ENGLISH, Target::Own, 0},
    {ID_MONTHNAME_CHINESE, Target::Own, 0},
    {ID_MONTHNAME_TRADITIONAL, Target::Own, 0},
    {ID_MONTHNAME_LUNAR, Target::Own, 0},
    {ID_MONTHNAME_NONE, Target::Own, 0},
    {ID_SIXTHWEEK_FIFTH, Target::Own, 0},
    {ID_SIXTHWEEK_FIRST, Target::Own, 0},
    {ID_SIXTHWEEK_SIX, Target::Own, 0},
    {IDC_CALENDAR_MAIN_COLOR, Target::Own, 0},
    {IDC_WEEKEND_COLOR, Target::Own, 0},
    {IDC_HOLIDAY_COLOR, Target::Own, 0},
    {ID_CALENDAR_MAIN_COLOR_MORE, Target::Own, 0},
    {ID_WEEKEND_COLOR_MORE, Target::Own, 0},
    {ID_HOLIDAY_COLOR_MORE, Target::Own, 0},
    {IDC_SHAPETOCARTOON, Target::Canvas, CANVAS_SHAPE_TO_CARTOON},
    {IDC_INSERTVERTEX, Target::Canvas, IDC_INSERTVERTEX},
    {IDC_DELETEVERTEX, Target::Canvas, IDC_DELETEVERTEX},
    {IDC_LASTPOINT, Target::Canvas, IDC_LASTPOINT},
    {IDD_BSPLINECANCEL, Target::Canvas, IDD_BSPLINECANCEL},
    {IDD_BSPLINEOK, Target::Canvas, IDD_BSPLINEOK},
    {IDC_EDITCARTOONFEATHER, Target::Own, 0},
    {IDC_ADDLEADLINE, Target::Own, 0},
    {IDC_LEADLINETYPE, Target::Nothing, 0},
    {IDC_LINELEADSHAPE, Target::Own, 0},
    {IDC_ARCLEADSHAPE, Target::Own, 0},
    {IDC_BOBLELEADSHAPE, Target::Own, 0},
};

// Commands with handling of their own (below, in Route).
constexpr int kSpecialIds[] = {
    IDD_FILE_NEW,     ID_CONTACTUS,       IDC_TOGGLEPANE,  ID_AUTO_SWITCH_TAB, ID_ZOOM_SLIDER,      ID_SAVE_BITMAP_AS,
    ID_ROTATE_MENU,   ID_ARRANGE_MENU,    IDC_SELECTITEM,  IDC_SELECTALL,      IDC_SELECTONE,       IDC_SELECTANOTHER,
    IDC_SELECTWINDOW, IDC_CALENDARINSERT, IDC_SHAPEINSERT, IDC_CARTOON,        IDC_EXTCARTOON,      IDR_INSERTNEW,
    IDR_PAGEDELETE,   IDR_PAGECUT,        IDR_PAGECOPY,    IDR_PAGEPASTE,      IDR_ALIGNSINGLE,     IDC_BACKGROUNDSETUP,
    IDR_EDITLEFTBACK, IDR_EDITRIGHTBACK,  IDC_PAILIE,      IDC_SETALIGN,       IDC_ROTATE,          IDR_ROTATE90,
    IDC_REVROTATE90,  IDC_ROTATE180,      IDC_HORZFLIP,    IDC_VERTFLIP,       IDC_VIEWDT,          IDC_VIEWALL,
    IDC_EXPORTPHOTO,  IDC_PHOTOZOOMOUT,   IDC_PHOTOZOOMIN, IDC_PHOTOSTYLE,     IDC_RESETPHOTOCOLOR, IDC_FONTSTYLE,
    IDC_FONTMORPH,    IDC_FONTBACKGRD,    IDC_SHAPESTYLE,  IDR_CLOSEBSPLINE,
};

const Forward* findForward(int id)
{
    const auto it =
        std::find_if(std::begin(kForwards), std::end(kForwards), [id](const Forward& f) { return f.id == id; });
    return it == std::end(kForwards) ? nullptr : it;
}

bool isLook(int id)
{
    return id >= ID_VIEW_APPLOOK_FIRST && id <= ID_VIEW_APPLOOK_WINDOWS_7;
}

// Gallery items number from 0; without an item the gallery's main part
// stands for the given default.
int galleryShape(int paletteIndex, int base, int fallback)
{
    return paletteIndex >= 0 ? paletteIndex + base : fallback;
}

} // namespace

bool CommandRouter::Handles(int id)
{
    return isLook(id) || findForward(id) ||
           std::find(std::begin(kSpecialIds), std::end(kSpecialIds), id) != std::end(kSpecialIds);
}

const std::vector<int>& CommandRouter::RoutedIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (const Forward& f : kForwards)
            all.push_back(f.id);
        all.insert(all.end(), std::begin(kSpecialIds), std::end(kSpecialIds));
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
    if (m_targets.HasMainView() && m_targets.HasCanvas())
        m_targets.SetToolMode(mode);
}

// The pane acts on the page being edited; all but copy show the album pages.
void CommandRouter::pageCommand(int id, bool showPagesFirst)
{
    if (!m_targets.HasMainView())
        return;
    m_targets.SetPaneCurrentPage(m_targets.DocumentCurrentSlot());
    if (showPagesFirst)
        m_targets.SendToView(VIEW_SHOW_ALBUM_PAGES);
    m_targets.SendToPane(id);
}

bool CommandRouter::Route(int id, int paletteIndex)
{
    if (isLook(id)) {
        m_targets.ApplyVisualLook(id);
        return true;
    }
    if (const Forward* f = findForward(id)) {
        switch (f->target) {
        case Target::View:
            toView(f->sentId);
            break;
        case Target::ViewActivated:
            toView(f->sentId, true);
            break;
        case Target::Canvas:
            toCanvas(f->sentId);
            break;
        case Target::CanvasThenZoomLabel:
            if (m_targets.HasCanvas()) {
                m_targets.SendToCanvas(f->sentId);
                m_targets.ShowZoomLevel(m_targets.CanvasZoomIndex());
            }
            break;
        case Target::Own:
            m_targets.FrameCommand(f->sentId ? f->sentId : id, paletteIndex);
            break;
        case Target::Framework:
            m_targets.FrameworkCommand(id);
            break;
        case Target::Nothing:
            break;
        }
        return true;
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
        m_targets.SetAddToSelection(0);
        toCanvas(CANVAS_SELECT_ALL);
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
        const int mode = m_targets.CanvasToolMode();
        const bool inputRuns =
            mode == TM_TEXT_PATH || mode == TM_SPLINE_INPUT || (mode >= TM_POLYLINE_INPUT && mode <= TM_CLIP_SHAPE4);
        toCanvas(inputRuns ? CANVAS_CLOSE_INPUT_CURVE : CANVAS_CLOSE_BSPLINE);
        return true;
    }
    default:
        return false;
    }
}
