#pragma once

#include <QString>

#include <memory>

class CAlbumData;
class CCanvasUndo;
class CFolvexDoc;

// What the page commands need of the main view.
class PageSwitcher {
public:
    virtual ~PageSwitcher() = default;
    // Message 1234: stores the canvas page into the current slot and shows
    // slot (mode 0 navigate, 1 reload with repaint, 2 reload without); the
    // slot becomes the current one.
    virtual void SwitchPage(int slot, int mode) = 0;
    // The canvas page and its undo ring back into the current slot.
    virtual void StoreCanvasPage() = 0;
};

// The album-page list's commands without its window: delete, cut, copy,
// insert a blank page, paste, and moving a page by a drag. Slot 0 is the
// cover: it is never deleted, cut or moved, and nothing goes before it.
// Every operation returns the slot to select afterwards, or -1 when the
// album was left as it was.
class PageCommands {
public:
    static constexpr int kMaxPagesForInsert = 97;
    static constexpr int kPageDragKind = 5;

    PageCommands(CFolvexDoc& document, PageSwitcher& view) : m_document(document), m_view(view) {}

    struct MenuState {
        bool deleteOrCut = false;
        bool insert = false;
        bool copy = false;
        bool paste = false;
    };
    static MenuState ContextMenu(const CAlbumData& album, int selected, bool clipboardHasPage);

    // Asks "是否永久删除该页面?" first.
    [[nodiscard]] int DeletePage(int slot);
    // false when nothing was put on the clipboard.
    [[nodiscard]] bool CopyPage(int slot);
    // Copy, then delete; nothing is deleted when the copy failed.
    [[nodiscard]] int CutPage(int slot);
    [[nodiscard]] int InsertBlankPage(int slot);
    [[nodiscard]] int PastePage(int slot);

    // The drag data of a page ("slot,5") and the slot it carries; -1 when
    // the data is not a page drag or names the cover.
    static QString PageDragText(int slot);
    static int DraggedSlot(const QString& text);
    // The insertion position of a drag over the list: along is the mouse
    // position along the list, scroll the scroll position.
    static int InsertPosition(int along, int scroll, int pitch, int margin);
    // Moves the page of slot from to the insertion position to (before the
    // page at to; the page count past the last slot). -1: nothing moved.
    [[nodiscard]] int MovePage(int from, int to);

private:
    int insertRing(int slot, std::unique_ptr<CCanvasUndo> page);
    void pagesChanged();

    CFolvexDoc& m_document;
    PageSwitcher& m_view;
};
