/*
 * Carries out the main view's button, menu and shortcut commands by calling the canvas, the
 * environment, the album and the host interface. Run maps an id to an action. Split buttons do one
 * thing directly when their main part was hit and open a menu otherwise; the chosen item then goes
 * to the canvas, the thumbnail pane or back to the view as a command. Menus are built from a state
 * read just before they open. Layout settings live in the shared environment, so a change there is
 * followed by a relayout. The canvas and the document may both be absent, and handlers check
 * before using them.
 */
#include "app/ViewCommands.h"

#include "app/CommandRegistry.h"
#include "app/FrameCommands.h"
#include "app/ViewMenus.h"
#include "canvas/CanvasController.h"
#include "document/AlbumTypeNames.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"
#include "elements/text/CArtfont.h"
#include "platform/Archive.h"

#include <QBuffer>

#include <algorithm>

namespace {

// Compares two page snapshots by their serialized form, so a difference counts only if WriteRecord
// writes it out.
[[nodiscard]] bool samePage(const CCanvasUndo& a, const CCanvasUndo& b)
{
    QByteArray bytesA, bytesB;
    QBuffer bufferA(&bytesA), bufferB(&bytesB);
    bufferA.open(QIODevice::WriteOnly);
    bufferB.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writers' lifetime before the bytes are compared, so anything
        // written on their destruction is already in both arrays.
        platform::ArchiveWriter writerA(bufferA), writerB(bufferB);
        a.WriteRecord(writerA);
        b.WriteRecord(writerB);
    }
    return bytesA == bytesB;
}

} // namespace

// Works on the single selected element and does nothing when the selection index is outside the
// element list. The page is captured first, then changed according to the element's kind, then the
// undo step is pushed and the page rendered.
void ViewCommands::ApplyFormat(int shapeId, int mode)
{
    CanvasController* canvas = m_host.Controller();
    if (!canvas || canvas->Selected() < 0 || canvas->Selected() >= int(canvas->Elements().size()))
        return;
    CRendImage& e = *canvas->Elements()[std::size_t(canvas->Selected())];
    // The step is taken only when the page changed: a dialog closed with
    // nothing changed leaves neither a step nor an unsaved album.
    std::unique_ptr<CCanvasUndo> before;
    // No snapshot is taken while a format dialog is live, since the step is then the dialog's, nor
    // while the undo stack is empty. A null pointer here means that no step is pushed at the end.
    if (!Env().m_formatDialogLive && canvas->UndoDepth() > 0)
        before = canvas->SnapshotPage();
    // True when mode holds nothing besides the inverted clip flag. Only such a call is checked for
    // a real change further down.
    const bool styleOnly = (mode & ~kApplyEndsInvertedClip) == 0;
    // The flag can be combined with another mode. It has to be cleared before the switch, because
    // the typing mode is recognised by comparing the whole value. The clip reset applies to every
    // element kind, even those the switch ignores.
    if (mode & kApplyEndsInvertedClip) {
        e.m_clipCombineMode = 0;
        mode &= ~kApplyEndsInvertedClip;
    }
    switch (e.m_kind) {
    case kElementArtFont:
        // Points entered earlier are dropped and the selection tool is set for every art font
        // call; only the path mode then moves on to the text path tool.
        e.m_enteredPoints.clear();
        e.m_enteredPoints.shrink_to_fit();
        canvas->SetToolMode(TM_SELECT);
        if ((mode & 0xFFFF) == kApplyFollowPath) {
            canvas->SetToolMode(TM_TEXT_PATH);
        } else if (mode == kApplyStartTyping) {
            m_host.CanvasCommand(MSG_EDIT_SELECTED);
        } else {
            // Outside edit state 1 the text selection is collapsed onto its start, so no stretch
            // of characters is still selected when the style is applied.
            if (canvas->EditState() != 1) {
                if (auto* text = dynamic_cast<CArtfont*>(&e)) {
                    text->m_selEndLine = text->m_selStartLine;
                    text->m_selEndChar = text->m_selStartChar;
                }
            }
            e.ApplyCurrentStyle(shapeId & 0xFFFF);
            e.m_reRender = 1;
        }
        break;
    case kElementPhoto:
    case kElementShape:
    case kElementBalloon:
    case kElementCombinedShape:
    case kElementCalendar:
        e.ApplyCurrentStyle(shapeId & 0xFFFF);
        e.m_reRender = 1;
        break;
    default:
        break;
    }
    // A call with other mode bits pushes its step without comparing. A style-only call takes a
    // second snapshot and pushes only if the bytes differ. The step holds the page as it was
    // before the change.
    if (before && (!styleOnly || !samePage(*before, *canvas->SnapshotPage())))
        canvas->PushUndoStep(std::move(before), true);
    canvas->RenderPage(1, 1, 1, 1);
}

// The canvas is placed again only if a step was really taken, as a step can bring back a page
// rectangle of another size. The list is told to follow in either case.
void ViewCommands::UndoRedo(bool redo)
{
    CanvasController* canvas = m_host.Controller();
    if (!canvas)
        return;
    if (StepUndo(*canvas, redo))
        m_host.RefreshCanvas();
    m_host.ListRefresh();
}

// Without an album the list read last is returned unchanged. The reference is to a member, so its
// contents change with the next load or SetPageCountOptions call.
const std::vector<int>& ViewCommands::LoadPageCountOptions(bool onlyNewType)
{
    const CFolvexDoc* doc = m_host.Document();
    const CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    if (!album || (onlyNewType && m_loaded && album->m_typeName == m_loadedType))
        return m_pageCounts;
    PageCountOptions options;
    options.Load(album->m_typeName);
    SetPageCountOptions(std::move(options));
    m_loadedType = album->m_typeName;
    m_loaded = true;
    return m_pageCounts;
}

// Rebuilds the plain counts in the same order as the options, so one index means the same entry in
// both. ApplyPageCount depends on this, as its index comes from a menu built from the counts.
void ViewCommands::SetPageCountOptions(PageCountOptions options)
{
    m_options = std::move(options);
    m_pageCounts.clear();
    for (const PageCountOption& o : m_options.Options())
        m_pageCounts.push_back(int(o.pages));
}

// An index outside the loaded options is ignored, so the options must have been loaded or set
// beforehand.
void ViewCommands::ApplyPageCount(int index)
{
    CFolvexDoc* doc = m_host.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    CanvasController* canvas = m_host.Controller();
    if (!album || index < 0 || index >= int(m_options.Options().size()))
        return;
    // The album's pages are what the count applies to: the canvas's page first.
    if (canvas)
        canvas->StorePageInto(*album, doc->m_currentSlot);
    // The result says separately whether the album changed, whether the current slot moved and
    // whether the canvas needs placing again; each flag drives its own follow-up below.
    const PageCountChange change = m_options.ApplyPageCount(index, *album, doc->m_currentSlot);
    if (change.changed)
        doc->SetModifiedFlag(true);
    // The document's slot is updated before ShowPage runs, because the label and buttons are set
    // from that field.
    if (change.slotMoved && canvas) {
        doc->m_currentSlot = change.currentSlot;
        canvas->AfterPlacement(canvas->ShowAlbumPage(*album, change.currentSlot));
    }
    if (change.changed || change.slotMoved)
        m_host.ShowPage(doc->m_currentSlot);
    if (change.refreshCanvas)
        m_host.RefreshCanvas();
    // The list has an item per slot: a new count gives it more or fewer.
    if (change.changed && m_host.ListKind() == 5)
        m_host.FillAlbumPageList();
}

// --- Buttons and menus

namespace {

// The range is tested before the element is read, so the usual -1 for no selection never reaches
// the unsigned cast.
[[nodiscard]] bool isLive(const CanvasController& c, int index)
{
    return index >= 0 && index < int(c.Elements().size()) && !c.Elements()[std::size_t(index)]->m_disabled;
}

} // namespace

// Built from the command table on the first call and kept for the life of the process. An id
// listed there still needs a case in Run, or Run returns false for it.
const std::vector<int>& ViewCommands::Ids()
{
    static const std::vector<int> ids = commands::ViewIds(commands::ViewHandler::Commands);
    return ids;
}

// Does nothing without a canvas, so callers need no check of their own.
void ViewCommands::toolMode(int mode)
{
    if (CanvasController* canvas = m_host.Controller())
        canvas->SetToolMode(mode);
}

void ViewCommands::routeMenu(const Menu& menu, QPoint at)
{
    if (const int id = m_host.ShowMenu(menu, at))
        m_host.ViewCommand(id);
}

// Reads everything afresh on each call. Where the canvas, a live selection, the document or the
// album is missing, the fields that depend on it keep the defaults of ViewMenuState.
ViewMenuState ViewCommands::MenuState() const
{
    ViewMenuState s;
    const CEnvParam& env = Env();
    s.grid = env.m_useGrid != 0;
    s.ruler = env.m_useRuler != 0;
    s.listVisible = env.m_thumbPaneShown != 0;
    s.layoutMode = env.m_thumbListAtTop;
    s.listRate = env.m_thumbSizeRate;
    s.arrangement = env.m_singlePageArrangement;
    s.clipboardElements = m_host.ClipboardHas(QStringLiteral("AlbumImage"));
    s.clipboardPage = m_host.ClipboardHas(QStringLiteral("AlbumPage"));
    if (const CanvasController* c = m_host.Controller()) {
        s.zoomIndex = c->ZoomIndex();
        s.multiCount = int(c->MultiSelection().size());
        s.backgrounds = {c->Backgrounds()[0] != nullptr, c->Backgrounds()[1] != nullptr};
        s.crossPageEditing = c->CrossPageEditing();
        s.pageColourApplied = c->PageColourApplied();
        if (isLive(*c, c->Selected())) {
            const CRendImage& e = *c->Elements()[std::size_t(c->Selected())];
            s.selectedLive = true;
            s.selectedKind = e.m_kind;
            s.selectedHasMaskOrFrame = e.HasMask() || e.HasFrame();
            s.selectedBehindBackground = e.m_backgroundOverlay != 0;
            // The element's place is looked up by index. With the order {2, 0, 1}, element 2 is
            // first and element 1 is last; a lone element is both. The end test comes first so
            // that at + 1 never steps past the end.
            const auto at = std::find(c->ZOrder().begin(), c->ZOrder().end(), uint32_t(c->Selected()));
            s.selectedFirstInZ = at == c->ZOrder().begin();
            s.selectedLastInZ = at != c->ZOrder().end() && at + 1 == c->ZOrder().end();
        }
    }
    if (const CFolvexDoc* doc = m_host.Document()) {
        s.currentSlot = doc->m_currentSlot;
        if (const CAlbumData* album = doc->GetAlbum()) {
            s.pageCount = album->m_pageCount;
            s.slotCount = album->GetSlotCount();
            s.basePageCount = GetBasePageCount(*album);
            s.spreadEditingAllowed = album->m_separatePages != 0;
        }
    }
    return s;
}

// True means the id belongs here, even if the handler found nothing to do, for example with no
// canvas.
bool ViewCommands::Run(int id)
{
    const int h = m_host.ClientHeight(), w = m_host.ClientWidth();
    // Zone 1 is also reported for a command that came without a click, so a shortcut gets the
    // button's direct action and never opens the menu.
    const bool main = m_host.ButtonZone(id) == 1;
    CanvasController* canvas = m_host.Controller();
    switch (id) {
    case VIEW_UNDO:
    case VIEW_REDO:
        UndoRedo(id == VIEW_REDO);
        return true;
    case VIEW_PAGE_COUNT_MENU:
        pageCountMenu();
        return true;
    case VIEW_INSERT_TEXT:
        toolMode(TM_INSERT_TEXT);
        return true;
    case VIEW_ROTATE_BUTTON:
        if (main)
            m_host.CanvasCommand(IDR_ROTATE90);
        else
            routeMenu(ViewMenus::Rotate(), QPoint(328, h - 22));
        return true;
    case MENU_ROTATE_90:
        m_host.CanvasCommand(IDR_ROTATE90);
        return true;
    case MENU_ROTATE_BY_ANGLE:
        // The rotation menu's angle dialog belongs to the canvas.
        m_host.CanvasCommand(id);
        return true;
    case MENU_FLIP_HORIZONTAL:
        m_host.CanvasCommand(IDC_HORZFLIP);
        return true;
    case MENU_FLIP_VERTICAL:
        m_host.CanvasCommand(IDC_VERTFLIP);
        return true;
    case VIEW_EDIT_BUTTON:
        editButton();
        return true;
    case VIEW_VIEW_BUTTON:
        viewButton();
        return true;
    case VIEW_FULL_SCREEN:
        m_host.RunPreview();
        // Once the preview call returns, the selection is cleared and the selection tool set, so
        // editing starts again from a neutral state.
        if (canvas) {
            canvas->OnClearSelection();
        }
        toolMode(TM_SELECT);
        return true;
    case VIEW_PAGE_BUTTON:
        pageButton();
        return true;
    case VIEW_ARRANGE_BUTTON:
        arrangeButton();
        return true;
    case VIEW_GROUP:
    case VIEW_UNGROUP:
    case IDR_PAGELAYOUT:
        m_host.CanvasCommand(id);
        return true;
    case VIEW_3D_BUTTON:
        threeDButton();
        return true;
    case VIEW_FILE_BUTTON:
        if (main)
            m_host.ViewCommand(VIEW_SAVE_ALBUM);
        else
            routeMenu(ViewMenus::File(), QPoint(w - 183, 43));
        return true;
    case VIEW_SERVICE_BUTTON:
        if (main)
            m_host.OpenHomePage();
        else
            routeMenu(ViewMenus::Service(), QPoint(w - 213, 43));
        toolMode(TM_SELECT);
        return true;
    case IDD_HOMEPAGE:
        m_host.OpenHomePage();
        return true;
    case VIEW_EDIT_TEMPLATES:
        m_host.RunTemplateManager();
        return true;
    case VIEW_SAVE_PAGE_TEMPLATE:
        // The text being typed goes into the template as it will stay.
        if (canvas && canvas->EditState() != 0)
            canvas->EndTextEditing();
        m_host.CanvasCommand(ID_FIXEDTEMPLATE);
        return true;
    case IDC_SETUP:
        m_host.RunSettings();
        toolMode(TM_SELECT);
        return true;
    case VIEW_HELP_BUTTON:
        helpButton();
        return true;
    case VIEW_CLOSE_HTML_PANE:
        m_host.CloseHtmlPage();
        return true;
    case VIEW_LIST_SIZE_MENU:
        listSizeMenu();
        return true;
    case VIEW_CLOSE_LIST:
        // The flag must be stored before Relayout, which then places the canvas without the list.
        Env().SetThumbPaneShown(false);
        m_host.Relayout();
        return true;
    // These page menu entries can also arrive as commands of their own and share the menu's
    // handler, so both routes behave alike.
    case IDR_EDITLEFTBACK:
    case IDR_EDITRIGHTBACK:
    case IDR_TOPHOTO:
        pageMenuResult(id);
        return true;
    default:
        return false;
    }
}

// The low 16 bits choose the tool: up to 849 a shape, 850 to 969 a cartoon, 970 and above an art
// shape. An art shape's id is stored before the canvas command is sent, so that it is already in
// place when the command runs.
void ViewCommands::ShapePicked(int id)
{
    id &= 0xFFFF;
    if (id < 850) {
        toolMode(TM_INSERT_SHAPE);
    } else if (id < 970) {
        toolMode(TM_INSERT_CARTOON);
    } else {
        Env().SetArtShapeId(id);
        m_host.CanvasCommand(IDC_EXTCARTOON);
        toolMode(TM_SELECT);
    }
}

// The options are read again each time, so the menu and m_options agree. Item ids count up from
// PAGE_COUNT_FIRST: the third entry has PAGE_COUNT_FIRST + 2 and applies index 2. With no options,
// no menu is shown.
void ViewCommands::pageCountMenu()
{
    const Menu menu = ViewMenus::PageCount(LoadPageCountOptions());
    if (menu.items.empty())
        return;
    if (const int id = m_host.ShowMenu(menu, QPoint(12, m_host.ClientHeight() - 38)))
        ApplyPageCount(id - ViewMenus::PAGE_COUNT_FIRST);
}

// The main part edits only when exactly one element is selected and it is live. The arrow part
// opens the menu whatever the selection, with the state telling the menu what applies.
void ViewCommands::editButton()
{
    CanvasController* canvas = m_host.Controller();
    if (!canvas)
        return;
    const ViewMenuState s = MenuState();
    if (m_host.ButtonZone(VIEW_EDIT_BUTTON) == 1) {
        if (s.selectedLive && s.multiCount == 1) {
            m_host.CanvasCommand(MSG_EDIT_SELECTED);
            toolMode(TM_SELECT);
        }
        return;
    }
    const int id = m_host.ShowMenu(ViewMenus::Edit(s), QPoint(384, m_host.ClientHeight() - 22));
    // This item is translated into the edit message that the main part sends; any other choice is
    // itself a canvas command and is passed on as it is.
    if (id == MENU_EDIT_PHOTO) {
        m_host.CanvasCommand(MSG_EDIT_SELECTED);
        toolMode(TM_SELECT);
    } else if (id != 0) {
        m_host.CanvasCommand(id);
    }
}

void ViewCommands::viewButton()
{
    if (m_host.ButtonZone(VIEW_VIEW_BUTTON) == 1) {
        m_host.CanvasCommand(CANVAS_ZOOM_ALL);
        return;
    }
    CEnvParam& env = Env();
    const int id = m_host.ShowMenu(ViewMenus::View(MenuState()), QPoint(429, m_host.ClientHeight() - 22));
    // Four results are dealt with here, the dismissed menu among them; every other id is a canvas
    // command.
    switch (id) {
    case 0:
        return;
    case CANVAS_CUSTOM_VIEW:
        // The zoom window tool, not the view's own command.
        toolMode(TM_ZOOM_WINDOW);
        return;
    case MENU_LIST_SHOWN:
        env.ToggleThumbPane();
        m_host.Relayout();
        return;
    case MENU_LIST_PLACE:
        // Switches between 1 and 0, with any value other than 1 becoming 1. Both list areas depend
        // on it, hence the relayout.
        env.m_thumbListAtTop = env.m_thumbListAtTop == 1 ? 0 : 1;
        m_host.Relayout();
        return;
    default:
        m_host.CanvasCommand(id);
        return;
    }
}

// Before the popup opens, the current style is loaded from the page's style, so it starts from the
// colours the page has now.
void ViewCommands::ShowPageColourPopup()
{
    CEnvParam& env = Env();
    const int h = m_host.ClientHeight();
    const bool recent = env.m_recentColorCount > 0;
    // Recent colours make the popup 28 pixels taller, and its top moves up by as much, so the
    // bottom edge stays put. With h = 800 the rectangle runs from 534 to 780 with them and from
    // 562 to 780 without.
    const int height = recent ? 228 : 200, top = h - (recent ? 248 : 220);
    if (CanvasController* canvas = m_host.Controller(); canvas && env.m_pCurrentStyle)
        env.m_pCurrentStyle->CopyFrom(canvas->PageStyle());
    m_host.ShowColourPopup(QRect(530, top - 18, 187, height + 18));
}

void ViewCommands::pageButton()
{
    if (m_host.ButtonZone(VIEW_PAGE_BUTTON) == 1) {
        ShowPageColourPopup();
        return;
    }
    if (const int id = m_host.ShowMenu(ViewMenus::Page(MenuState()), QPoint(530, m_host.ClientHeight() - 22)))
        pageMenuResult(id);
}

void ViewCommands::pageMenuResult(int id)
{
    CanvasController* canvas = m_host.Controller();
    switch (id) {
    // Index 0 is the left background and 1 the right. If that side has none, nothing happens.
    case IDR_EDITLEFTBACK:
    case IDR_EDITRIGHTBACK:
        // Not a canvas command: the canvas is asked to edit that background.
        if (CRendImage* background = canvas ? canvas->Backgrounds()[id == IDR_EDITRIGHTBACK ? 1 : 0].get() : nullptr)
            canvas->EditElement(background, 1);
        return;
    case IDR_TOPHOTO:
        if (canvas)
            canvas->BackgroundsToElements();
        return;
    case MENU_PAGE_COLOUR:
        ShowPageColourPopup();
        return;
    case IDR_PAGEDELETE:
    case IDR_PAGECUT:
    case IDR_PAGECOPY:
    case IDR_INSERTNEW:
    case IDR_PAGEPASTE: {
        const CFolvexDoc* doc = m_host.Document();
        // The pane's commands act on its selected item, so the page being edited is selected there
        // first; -1 stands for no document.
        m_host.SetPaneSelectedItem(doc ? doc->m_currentSlot : -1);
        // Copying leaves the list as it is. The other commands bring up the album pages before the
        // pane acts.
        if (id != IDR_PAGECOPY)
            m_host.ViewCommand(VIEW_SHOW_ALBUM_PAGES);
        m_host.PaneCommand(id);
        return;
    }
    default:
        m_host.CanvasCommand(id);
        return;
    }
}

void ViewCommands::arrangeButton()
{
    const ViewMenuState s = MenuState();
    if (m_host.ButtonZone(VIEW_ARRANGE_BUTTON) == 1) {
        if (s.selectedLive)
            m_host.CanvasCommand(CANVAS_BRING_TO_FRONT);
        return;
    }
    const int id = m_host.ShowMenu(ViewMenus::Arrange(s), QPoint(628, m_host.ClientHeight() - 22));
    // These two choices only store a setting and never reach the canvas. The setter receives true
    // for MENU_ARRANGE_DOUBLE and false for IDR_ALIGNSINGLE.
    if (id == IDR_ALIGNSINGLE || id == MENU_ARRANGE_DOUBLE)
        Env().SetSinglePageArrangement(id == MENU_ARRANGE_DOUBLE);
    else if (id != 0)
        m_host.CanvasCommand(id);
}

void ViewCommands::threeDButton()
{
    CanvasController* canvas = m_host.Controller();
    CRendImage* e = canvas ? canvas->GetSelectedElement() : nullptr;
    if (!e)
        return;
    // The main part applies these angles directly. The arrow part replaces them with the menu's
    // values, which are empty when the choice sets none.
    std::optional<std::array<double, 4>> values = std::array<double, 4>{35.0, 45.0, 0.0, 0.0};
    if (m_host.ButtonZone(VIEW_3D_BUTTON) != 1) {
        const int id = m_host.ShowMenu(ViewMenus::ThreeD(), QPoint(729, m_host.ClientHeight() - 22));
        // The dialog takes its own undo step, so returning here avoids a second one.
        if (id == ViewMenus::THREED_CUSTOM) {
            m_host.RunSolidEffectDialog();
            return;
        }
        values = ViewMenus::ThreeDValues(id);
        // The selection is fetched again because it may have changed while the menu was open,
        // leaving the earlier pointer out of date.
        e = canvas->GetSelectedElement();
    }
    // Only values set make a step: a dismissed menu leaves the album as it was.
    if (values && e) {
        // The step is pushed before the angles are written, so that undo brings back the old ones.
        canvas->PushUndo(true);
        e->m_angleX = (*values)[0];
        e->m_angleY = (*values)[1];
        e->m_angleZ = (*values)[2];
        e->m_angle4 = (*values)[3];
    }
    canvas->RenderPage(1, 1, 1, 1);
}

void ViewCommands::helpButton()
{
    if (m_host.ButtonZone(VIEW_HELP_BUTTON) == 1) {
        ShowLocalHelp(m_host);
    } else {
        const int id = m_host.ShowMenu(ViewMenus::Help(), QPoint(m_host.ClientWidth() - 144, 43));
        if (id == ViewMenus::HELP_VIEW)
            ShowLocalHelp(m_host);
        else if (id == ID_CONTACTUS)
            m_host.RunAbout();
    }
    // The selection tool is set on every path, also when the menu was dismissed.
    toolMode(TM_SELECT);
}

void ViewCommands::listSizeMenu()
{
    CEnvParam& env = Env();
    // Copied before the menu can change it; the test after the relayout compares against this
    // value.
    const float rate = env.m_thumbSizeRate;
    const IntRect& l = env.m_thumbPaneArea;
    // Puts the menu right under the size button as PlaceListChildren places it: 1 + 22 = 23 below
    // the list's top in the top layout, 1 + 23 = 24 in the side layout.
    const QPoint at = env.m_thumbListAtTop == 1 ? QPoint(l.right - 60, l.top + 23) : QPoint(l.left + 25, l.top + 24);
    const int id = m_host.ShowMenu(ViewMenus::ListSize(MenuState()), at);
    switch (id) {
    case MENU_LIST_SMALL:
    case MENU_LIST_MEDIUM:
    case MENU_LIST_LARGE:
    case MENU_LIST_LAYOUT:
        // The rate follows from the item's distance to MENU_LIST_SMALL: 1.0 for that item and one
        // more for each id above it. The size ids must therefore stay consecutive and in order.
        if (id == MENU_LIST_LAYOUT)
            env.m_thumbListAtTop = env.m_thumbListAtTop == 1 ? 0 : 1;
        else
            env.m_thumbSizeRate = float(id - MENU_LIST_SMALL + 1);
        m_host.Relayout();
        // A new rate needs the album page list built again. The kind is moved off 5 first, so the
        // show command finds a list that is not already showing album pages. A mere layout switch
        // keeps the rate and skips this.
        if (m_host.ListKind() == 5 && env.m_thumbSizeRate != rate) {
            m_host.SetListKind(1);
            m_host.ViewCommand(VIEW_SHOW_ALBUM_PAGES);
        }
        return;
    case VIEW_REFRESH_LIST:
        if (m_host.ListKind() == 5) {
            m_host.SetListKind(1);
            m_host.ViewCommand(VIEW_SHOW_ALBUM_PAGES);
        } else {
            m_host.RebuildList();
        }
        return;
    default:
        return;
    }
}
