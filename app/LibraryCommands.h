#pragma once

#include "library/LibraryCategories.h"
#include "library/LibraryFolders.h"

#include <QPoint>
#include <QString>

#include <optional>

class CanvasController;
class CFolvexDoc;
struct Menu;

// A picture chosen in the background chooser.
struct BackgroundChoice {
    QString file;
    int position = 1; // 1 centred, 2 stretched, 3 tiled
    QString folder;
};

// What the library commands need of the main view and its panes; the view
// implements it, tests record the calls.
class LibraryCommandHost {
public:
    virtual ~LibraryCommandHost() = default;
    virtual CanvasController* Controller() const = 0;
    virtual CFolvexDoc* Document() const = 0;
    virtual int ListKind() const = 0;
    virtual void SetListKind(int kind) = 0;
    // The thumbnail pane lists a folder for a kind and category, starting
    // at the first item remembered for them (or at the top when reset).
    virtual void ListFolder(int kind, int category, const QString& folder, bool deletable, bool resetScroll) = 0;
    virtual void ShowAlbumPageList() = 0;
    // The eight list-kind buttons and category tabs back to normal, then the
    // command's own marked as selected.
    virtual void MarkListButtons(int command) = 0;
    // A menu at a client point: the chosen id, 0 when dismissed.
    virtual int ShowMenu(const Menu& menu, QPoint at) = 0;
    // The folder and background choosers; nothing when cancelled.
    virtual std::optional<QString> ChooseFolder(int kind, const QString& start) = 0;
    virtual std::optional<BackgroundChoice> ChooseBackground(int position, const QString& folder) = 0;
    // The service's template page in the HTML pane.
    virtual void ShowWebTemplatePage() = 0;
    virtual void CanvasCommand(int id) = 0;
    // Where the last click on a split button fell: 1 its main part.
    virtual int ButtonZone(int id) const = 0;
    virtual int ClientHeight() const = 0;
};

// The resource library commands of the main view: the eight list kinds and
// their categories, the category and list-kind menus, the photo folder, the
// delete menu. Plain logic over LibraryCommandHost.
class LibraryCommands {
public:
    explicit LibraryCommands(LibraryCommandHost& host) : m_host(host) {}

    // Every command id Run handles, and running one; false for other ids.
    static const std::vector<int>& Ids();
    bool Run(int id);

    // The list kind of a show command (102 → 1, ...), 0 for other ids.
    static int KindOfCommand(int command);
    static int CommandOfKind(int kind);
    // Shows a list kind (its show command); reloads when force.
    void Show(int kind, bool force = false);
    // The show commands 102, 114, 115, 106, 107, 137, 158 and 109.
    void OnShowPhotos() { Show(1); }
    void OnShowAlbumPages() { Show(5); }
    void OnShowPageTemplates() { Show(6); }
    void OnShowMasks() { Show(3); }
    void OnShowClipart() { Show(2); }
    void OnShowBorders() { Show(8); }
    void OnShowPictureTemplates() { Show(9); }
    void OnShowBackgrounds() { Show(4); }
    // Command 139: the category popup of the current list kind.
    void OnLibraryCategoryMenu();
    // Command 160: the menu of list kinds.
    void OnLibraryMenu();
    // Commands 33930 (fromListButton) and 120: the photo folder chooser.
    void OnChoosePhotoFolder(bool fromListButton);
    // Command 136: the delete button and its menu.
    void OnDeleteMenu();
    // Message 1244 with 6: the page templates of the current template.
    void ShowCurrentTemplate(const std::string& gbkTemplateName);

    // The category menu of a kind, as data (kinds without categories: empty).
    Menu CategoryMenuOf(int kind) const;
    // The delete menu 483 with its items enabled for the canvas's state.
    static Menu DeleteMenuFor(const CanvasController& canvas);
    // Acts on a category menu choice (the menu's id; below 2000 nothing).
    void ChooseCategory(int kind, int id);

    LibraryCategories& Categories() { return m_categories; }

private:
    void toolModeSelect();
    library_folders::Context context() const;
    void remember(int kind, const QString& folder);

    LibraryCommandHost& m_host;
    LibraryCategories m_categories;
};
