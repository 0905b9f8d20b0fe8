/*
 * Routes the library pane's commands: which kind of list it shows, which category or folder that
 * list comes from, and the menu for removing things from the selected element or page. Run looks
 * an id up in a table of show commands first, then in a switch for the menus and the photo folder.
 * Picking a category records it in m_categories and forces Show, which turns kind, category and
 * album data into a folder for the host to list. Chosen folders are kept in Env().m_folders in
 * stored form and converted to local paths when read. Most handlers end by putting the canvas back
 * in tool mode 0.
 */
#include "app/LibraryCommands.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/FolderHelpers.h"
#include "elements/composite/CCartoonImage.h"
#include "library/AlbumTypes.h"
#include "platform/Gbk.h"
#include "app/CommandRegistry.h"
#include "app/ViewMenus.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Category menu ids are this base plus the category index, so index 3 becomes id 2003.
// ChooseCategory ignores smaller ids, including the 0 of a menu closed without a choice.
constexpr int kFirstCategoryId = 2000;

// One row ties a command id to its list kind, its UTF-8 menu text and its handler. Dispatch, the
// resource menu and the lookups in both directions all read the same rows, so a new list kind
// needs just one entry here.
struct ShowCommand {
    int command;
    int kind;
    const char* text;
    void (LibraryCommands::*run)();
};

// Menu 279 ("资源设置") in its order.
constexpr ShowCommand kShowCommands[] = {
    {VIEW_SHOW_PHOTOS, 1, "图片列表", &LibraryCommands::OnShowPhotos},
    {VIEW_SHOW_ALBUM_PAGES, 5, "画册内容", &LibraryCommands::OnShowAlbumPages},
    {VIEW_SHOW_PAGE_TEMPLATES, 6, "页面模板", &LibraryCommands::OnShowPageTemplates},
    {VIEW_SHOW_MASKS, 3, "图片效果", &LibraryCommands::OnShowMasks},
    {VIEW_SHOW_CLIPART, 2, "页面插图", &LibraryCommands::OnShowClipart},
    {VIEW_SHOW_BORDERS, 8, "图片镶边", &LibraryCommands::OnShowBorders},
    {VIEW_SHOW_PICTURE_TEMPLATES, 9, "图片模板", &LibraryCommands::OnShowPictureTemplates},
    {VIEW_SHOW_BACKGROUNDS, 4, "页面背景", &LibraryCommands::OnShowBackgrounds},
};

MenuItem item(int id, const QString& text, bool enabled = true)
{
    MenuItem m;
    m.id = id;
    m.text = text;
    m.enabled = enabled;
    return m;
}

} // namespace

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers.
const std::vector<int>& LibraryCommands::Ids()
{
    static const std::vector<int> ids = commands::ViewIds(commands::ViewHandler::Library);
    return ids;
}

// Gives 0 for a command outside the table; no row uses 0 as its kind.
int LibraryCommands::KindOfCommand(int command)
{
    for (const ShowCommand& c : kShowCommands) {
        if (c.command == command)
            return c.kind;
    }
    return 0;
}

// The reverse lookup, used to mark the list button of the kind shown. A kind without a row, such
// as 7, gives 0.
int LibraryCommands::CommandOfKind(int kind)
{
    for (const ShowCommand& c : kShowCommands) {
        if (c.kind == kind)
            return c.command;
    }
    return 0;
}

// Returns false for an id that is neither in the table nor in the switch, so the caller can tell
// it was not handled.
bool LibraryCommands::Run(int id)
{
    for (const ShowCommand& c : kShowCommands) {
        if (c.command == id) {
            (this->*c.run)();
            return true;
        }
    }
    switch (id) {
    case VIEW_CHOOSE_PHOTO_FOLDER_BUTTON:
    case VIEW_CHOOSE_PHOTO_FOLDER:
        OnChoosePhotoFolder(id == VIEW_CHOOSE_PHOTO_FOLDER_BUTTON);
        return true;
    case VIEW_CATEGORY_MENU:
        OnLibraryCategoryMenu();
        return true;
    case VIEW_LIBRARY_MENU:
        OnLibraryMenu();
        return true;
    case VIEW_DELETE_BUTTON:
        OnDeleteMenu();
        return true;
    default:
        return false;
    }
}

// Does nothing when the main view has no canvas, so handlers can call it without checking first.
void LibraryCommands::toolModeSelect()
{
    if (CanvasController* canvas = m_host.Controller())
        canvas->SetToolMode(0);
}

// Collects what PlaceOf needs to find a folder. Without a document or album, the template set name
// and page size keep the defaults of Context.
library_folders::Context LibraryCommands::context() const
{
    library_folders::Context c;
    const CEnvParam& env = Env();
    c.photoFolder = library_folders::RememberedToLocal(env.m_folders[RememberedPhotos]);
    const CFolvexDoc* doc = m_host.Document();
    if (const CAlbumData* album = doc ? doc->GetAlbum() : nullptr) {
        c.templateSetName = GetTemplateSetName(env.m_templateSet, album->m_typeName);
        c.pageWidth = album->m_pageWidth;
        c.pageHeight = album->m_pageHeight;
    }
    return c;
}

void LibraryCommands::remember(int kind, const QString& folder)
{
    // A negative slot means the kind has no remembered folder, and the call then stores nothing.
    const int slot = LibraryCategories::RememberedSlot(kind);
    if (slot >= 0)
        Env().m_folders[size_t(slot)] = platform::LocalPathToStored(folder);
}

// Without force, asking for the kind already listed only resets the tool. Callers that changed the
// category or template must pass force, because the kind alone would look unchanged and the old
// list would stay.
void LibraryCommands::Show(int kind, bool force)
{
    if (!force && m_host.ListKind() == kind) {
        toolModeSelect();
        return;
    }
    if (kind == 5) {
        m_host.ShowAlbumPageList();
    } else {
        // Kinds without categories are looked up as category 0.
        const int category = LibraryCategories::HasCategories(kind) ? m_categories.Current(kind) : 0;
        const library_folders::Place place = library_folders::PlaceOf(kind, category, m_categories, context());
        if (place.create)
            (void)CreateFolderPath(place.folder); // a folder that cannot be made lists as empty
        // Written only when the place names a mode; a zero leaves the previous picture mode in
        // force.
        if (place.pictureMode)
            Env().m_libraryPictureMode = place.pictureMode;
        m_host.ListFolder(kind, place.paneCategory, place.folder, place.deletable, false);
    }
    m_host.SetListKind(kind);
    m_host.MarkListButtons(CommandOfKind(kind));
    toolModeSelect();
}

void LibraryCommands::OnLibraryMenu()
{
    Menu menu;
    menu.title = QStringLiteral("资源设置");
    for (const ShowCommand& c : kShowCommands)
        menu.items.push_back(item(c.command, QString::fromUtf8(c.text)));
    const IntRect& pane = Env().m_thumbPaneArea;
    if (const int id = m_host.ShowMenu(menu, QPoint(pane.left + 10, 78)))
        Run(id);
    // Reached whether or not an entry was chosen, so closing the menu also resets the tool.
    toolModeSelect();
}

// Builds the menu whose ids ChooseCategory decodes, so the two must agree on the numbering. Kind 6
// gets a fixed arrangement with a layouts submenu; other kinds list their categories in order. An
// empty category list gives an empty menu, which the caller does not show.
Menu LibraryCommands::CategoryMenuOf(int kind) const
{
    Menu menu;
    const std::vector<LibraryCategory>& list = m_categories.Of(kind);
    if (list.empty())
        return menu;
    const QString blanks(5, QLatin1Char(' '));
    if (kind == 6) {
        menu.items.push_back(item(kFirstCategoryId, platform::FromGbk(list[0].name) + blanks));
        // The submenu's own entry has id 0, which stands for no category; only its children carry
        // category ids.
        MenuItem layouts = item(0, QStringLiteral("布置模板"));
        layouts.items.push_back(item(kFirstCategoryId + LibraryCategories::kAllLayouts, QStringLiteral("全部模板")));
        // Entries for 1 to 9 photos take the ids after kAllLayouts, the same range ChooseCategory
        // accepts as layouts.
        for (int n = 1; n <= 9; ++n)
            layouts.items.push_back(
                item(kFirstCategoryId + LibraryCategories::kAllLayouts + n, QStringLiteral("%1张照片").arg(n)));
        menu.items.push_back(layouts);
        // The upper bound is inclusive, so the kind 6 list must have entries up to kOtherPlace.
        for (int i = LibraryCategories::kUserTemplates; i <= LibraryCategories::kOtherPlace; ++i)
            menu.items.push_back(item(kFirstCategoryId + i, platform::FromGbk(list[size_t(i)].name)));
        return menu;
    }
    menu.items.push_back(item(kFirstCategoryId, platform::FromGbk(list[0].name) + blanks));
    for (size_t i = 1; i < list.size(); ++i)
        menu.items.push_back(item(kFirstCategoryId + int(i), platform::FromGbk(list[i].name)));
    return menu;
}

void LibraryCommands::OnLibraryCategoryMenu()
{
    // Reloaded before the menu is built, so that it shows the categories as the files now give
    // them.
    m_categories.LoadFromFiles();
    const int kind = m_host.ListKind();
    const Menu menu = CategoryMenuOf(kind);
    if (!menu.items.empty()) {
        const CEnvParam& env = Env();
        const IntRect& pane = env.m_thumbPaneArea;
        const QPoint at = env.m_thumbListAtTop == 1 ? QPoint(pane.right - 102, pane.top + 23)
                                                    : QPoint(pane.left + 57, pane.top + 24);
        ChooseCategory(kind, m_host.ShowMenu(menu, at));
    }
    toolModeSelect();
}

// Turns a menu id into a category index f and acts on it. With 5 categories, id 2004 gives f = 4,
// the last one, which for kinds other than 6 opens a dialog instead of naming a fixed place; id
// 2005 is dropped.
void LibraryCommands::ChooseCategory(int kind, int id)
{
    if (id < kFirstCategoryId || !LibraryCategories::HasCategories(kind))
        return;
    const int f = id - kFirstCategoryId;
    const int count = int(m_categories.Of(kind).size());
    // Layout indexes are exempt from the count check below, since they may lie beyond the end of
    // the category list.
    const bool layouts = kind == 6 && f >= LibraryCategories::kAllLayouts && f <= LibraryCategories::kAllLayouts + 9;
    if (!layouts && f >= count)
        return;
    const int last = count - 1;
    const int current = m_categories.Current(kind);
    // The slot indexes the folder array directly, so every kind that HasCategories accepts needs a
    // remembered slot.
    const int slot = LibraryCategories::RememberedSlot(kind);
    const QString remembered = library_folders::RememberedToLocal(Env().m_folders[size_t(slot)]);
    switch (kind) {
    case 4:
        // The last background entry sets one picture on the canvas and leaves both the current
        // category and the list alone. Cancelling changes nothing.
        if (f == last) {
            CanvasController* canvas = m_host.Controller();
            if (!canvas)
                return;
            const std::optional<BackgroundChoice> choice = m_host.ChooseBackground(canvas->BasePictureLayout(), remembered);
            if (!choice)
                return;
            remember(4, choice->folder);
            canvas->SetBasePictureFile(platform::LocalPathToStored(choice->file), choice->position);
            return;
        }
        if (f != current) {
            m_categories.SetCurrent(kind, f);
            Show(kind, true);
        }
        return;
    case 6:
        // kOtherPlace passes even when it is current, so that another folder can be picked for it.
        if (f == current && f != LibraryCategories::kOtherPlace)
            return;
        // Returns before SetCurrent, so the web page does not replace the current category.
        if (f == LibraryCategories::kWebSamples) {
            m_host.ShowWebTemplatePage();
            return;
        }
        if (f == LibraryCategories::kOtherPlace) {
            // A cancelled dialog keeps the remembered folder, but the category still switches to
            // kOtherPlace and the list is shown again.
            if (const std::optional<QString> folder = m_host.ChooseFolder(6, remembered)) {
                remember(6, *folder);
                m_categories.LoadFromFiles();
            }
        }
        m_categories.SetCurrent(kind, f);
        Show(kind, true);
        return;
    default:
        // The last entry is tested before the comparison with the current one, so choosing it
        // again reopens the folder dialog, while any other current entry is ignored.
        if (f == last) {
            if (const std::optional<QString> folder = m_host.ChooseFolder(kind, remembered)) {
                remember(kind, *folder);
                m_categories.LoadFromFiles();
            }
        } else if (f == current) {
            return;
        }
        m_categories.SetCurrent(kind, f);
        Show(kind, true);
        return;
    }
}

// Takes the name in GBK. The template and category are set before the forced Show, which reads the
// category and must rebuild the list even if kind 6 is already on display.
void LibraryCommands::ShowCurrentTemplate(const std::string& gbkTemplateName)
{
    m_categories.SetCurrentTemplate(gbkTemplateName);
    m_categories.SetCurrent(6, LibraryCategories::kCurrentTemplate);
    Show(6, true);
}

void LibraryCommands::OnChoosePhotoFolder(bool fromListButton)
{
    const int kind = m_host.ListKind();
    // The list button asks for a photo folder only while kind 1 or 5 is listed; with kind 3, for
    // example, it opens the category menu instead.
    if (fromListButton && kind != 1 && kind != 5) {
        OnLibraryCategoryMenu();
        return;
    }
    const QString start = library_folders::RememberedToLocal(Env().m_folders[RememberedPhotos]);
    if (const std::optional<QString> folder = m_host.ChooseFolder(1, start)) {
        remember(1, *folder);
        // Lists the chosen folder directly instead of through Show, so the list kind and the
        // marked button have to be set here as well.
        m_host.ListFolder(1, 0, *folder, false, true);
        m_host.SetListKind(1);
        m_host.MarkListButtons(CommandOfKind(1));
    }
    toolModeSelect();
}

// Entries that do not apply are disabled, not left out. The ids are canvas commands, which
// OnDeleteMenu passes on unchanged.
Menu LibraryCommands::DeleteMenuFor(const CanvasController& canvas)
{
    const CRendImage* e = canvas.GetSelectedElement();
    const bool editable = e && e->IsEditable();
    // True only with a non-null editable element and at most one entry in the multi-selection. The
    // dereferences of e below rely on it.
    const bool single = editable && canvas.MultiSelection().size() <= 1;
    bool shadow = false;
    bool frameLine = false;
    bool balloonNode = false;
    if (single) {
        shadow = std::any_of(e->m_styles.begin(), e->m_styles.end(), [](const auto& s) { return s && s->m_shadowOn; });
        // A photo counts as having a border line when it has an outline, or when its first style
        // exists and has a fill.
        frameLine = e->m_kind == kElementPhoto &&
                    (!e->m_outline.empty() ||
                     (!e->m_styles.empty() && e->m_styles[0] && e->m_styles[0]->m_fillMode != CFontstyle::kNoFill));
    }
    // Tested apart from editable and single: a node can be deleted only while the balloon's text
    // is being edited and one of its outlines is active.
    if (e && e->m_kind == kElementBalloon) {
        if (const auto* comic = dynamic_cast<const CCartoonImage*>(e))
            balloonNode = comic->m_activeOutline != -1 && comic->m_editState == CCartoonImage::kEditText;
    }
    Menu menu;
    menu.title = QStringLiteral("删除照片");
    menu.items = {
        item(IDC_DELETEIMAGE, QStringLiteral("删除选中图片"), editable),
        item(32777, QStringLiteral("删除照片蒙板"), single && e->HasMask()),
        item(34026, QStringLiteral("删除照片镶边"), single && e->HasFrame()),
        item(32805, QStringLiteral("删除照片边框"), frameLine),
        item(32806, QStringLiteral("删除阴影"), shadow),
        item(32833, QStringLiteral("保存图片模板"), single && (e->HasMask() || e->HasFrame())),
        item(32913, QStringLiteral("删除卡通节点"), balloonNode),
        item(32779, QStringLiteral("删除背景拼图"), !canvas.BasePicture().m_name.empty()),
        item(32778, QStringLiteral("删除布置模板"), !canvas.Slots().empty()),
        item(32825, QStringLiteral("删除左背景"), canvas.Backgrounds()[0] != nullptr),
        item(32827, QStringLiteral("删除右背景"), canvas.Backgrounds()[1] != nullptr),
    };
    return menu;
}

void LibraryCommands::OnDeleteMenu()
{
    CanvasController* canvas = m_host.Controller();
    if (!canvas)
        return;
    // Zone 1 of the button deletes the selected element at once, if it is editable; a click
    // elsewhere on it opens the menu.
    if (m_host.ButtonZone(VIEW_DELETE_BUTTON) == 1) {
        if (const CRendImage* e = canvas->GetSelectedElement(); e && e->IsEditable())
            m_host.CanvasCommand(IDC_DELETEIMAGE);
        return;
    }
    if (const int id = m_host.ShowMenu(DeleteMenuFor(*canvas), QPoint(95, m_host.ClientHeight() - 22)))
        m_host.CanvasCommand(id);
}
