#pragma once

#include "app/AlbumLock.h"

#include <QString>

#include <array>
#include <functional>
#include <string>

class CAlbumData;
class CFolvexDoc;

namespace platform {
class NamedStorage;
}

// What the album commands need of the main view.
class DocumentCommandHost {
public:
    virtual ~DocumentCommandHost() = default;
    // The canvas page and its undo ring back into the current slot, typing
    // ended first.
    virtual void StoreCanvasPage() = 0;
    // The same, the text under typing staying under typing (autosave).
    virtual void StoreCanvasPageKeepingTyping() = 0;
    // The album file's full path; the untitled one while it has no file.
    virtual QString AlbumPath() const = 0;
    virtual void SetAlbumPath(const QString& path) = 0;
    // Message 1131, posted: the pages are initialised by the document state.
    virtual void PostInitPages() = 0;
    // The album is about to be replaced: nothing may read the old one's
    // pages or pictures any more (the thumbnail pane's worker stops).
    virtual void AlbumChanging() = 0;
    // The document holds another album now (also after a failed open, which
    // puts the previous one back): nothing may keep pointers into the old one.
    virtual void AlbumReplaced() = 0;
    // An opened album has replaced the previous one and only its first page
    // may be read yet: the canvas shows that page now, on screen, ahead of
    // the rest of the open (the page initialisation shows it again).
    virtual void ShowOpenedFirstPage() = 0;
    // The thumbnail pane shows the new album (its page templates or pages).
    virtual void RefillThumbnailPane() = 0;
    // The page label of the current slot.
    virtual void UpdatePageLabel() = 0;
    virtual void AddRecentFile(const QString& path) = 0;
};

// The windows the album commands open; tests answer them.
class DocumentDialogs {
public:
    virtual ~DocumentDialogs() = default;
    // The save-file dialog offering initialName; empty when cancelled.
    virtual QString GetSavePath(const QString& initialName) = 0;
    // The open-file dialog; empty when cancelled.
    virtual QString GetOpenPath() = 0;
    // The document properties dialog; true on OK with the edited strings.
    [[nodiscard]] virtual bool EditProperties(std::array<std::string, 7>& properties) = 0;
    // The album information dialog; true on OK after the binding, the
    // spread-edit flag and the resolution were written into the album.
    [[nodiscard]] virtual bool EditAlbumInformation(CAlbumData& album) = 0;
    // The album type editor.
    virtual void EditAlbumTypes() = 0;
    // The fill-mode dialog on the environment's current style; true on OK.
    [[nodiscard]] virtual bool RunFillMode() = 0;
};

// The album-level commands of the main view without its window: new, open,
// save, save as, properties, the fill-mode dialog's undo on Cancel and the
// autosave.
class DocumentCommands {
public:
    static constexpr const char* kFileFilter = "画册文件(*.vlm);;所有文件(*.*)";
    static constexpr const char* kUntitledName = "无标题";
    static constexpr const char* kDefaultSaveName = "我的画册";

    DocumentCommands(CFolvexDoc& document, DocumentCommandHost& host, DocumentDialogs& dialogs);
    void SetDialogs(DocumentDialogs& dialogs) { m_dialogs = &dialogs; }
    DocumentDialogs& Dialogs() const { return *m_dialogs; }

    // An album path that is empty or contains "无标题" has no file yet.
    [[nodiscard]] static bool IsUntitled(const QString& path);
    // The path of an album that has no file: the start folder's "无标题.vlm".
    static QString UntitledPath();
    // The title a chosen file gives the album: its name without ".vlm".
    static QString FileTitle(const QString& path);
    // The name the first save of an album without a file offers: its title
    // as one safe file name, or "我的画册".
    static QString SaveName(const QString& title);
    // Where an untitled album's save dialog starts: SaveName(title) + ".vlm"
    // in the user's documents folder.
    static QString DefaultSavePath(const QString& title);

    // A modified album asks to be saved first: true when the command goes on.
    // A save that was cancelled or failed stops the command, so the album is
    // never dropped unsaved after the user said Yes.
    [[nodiscard]] bool SavePrompt();
    // Replaces the album by one that fill makes in a fresh album and working
    // storage (an import). The new album has no file: its first save asks,
    // offering its title. False, and the previous album kept, when fill fails.
    [[nodiscard]] bool ReplaceByImport(const QString& title,
                         const std::function<bool(CAlbumData& album, platform::NamedStorage& storage)>& fill);
    // Commands 127, 125, 124, 126 and 32773; true when they changed something.
    bool OnNewAlbum();
    bool OnOpenAlbum();
    bool OnSaveAlbum();
    bool OnSaveAlbumAs();
    // A template's sample album (".vlm", or a photo list ".txt") replaces the
    // album after the save prompt; the opened album has no file (a save asks
    // for one), so the sample is never written over.
    [[nodiscard]] bool OpenSampleAlbum(const QString& path);
    bool OnAlbumProperties();
    // Message 1133: Cancel restores the style the dialog edited.
    void OnFillModeDialog();
    // View timer 2: writes the autosave when the album changed since the
    // last one. The changed flag is cleared only after a successful write,
    // so a failed autosave is tried again at the next tick.
    [[nodiscard]] bool OnAutosave();

    // The album file is open in no other running copy of the program: its
    // lock is taken for the album about to be opened or saved there (the
    // caller keeps it with KeepAlbumLock once that worked); else the user is
    // told and false returned.
    [[nodiscard]] bool TakeAlbumLock(const QString& path, AlbumLock& lock) const;
    void KeepAlbumLock(AlbumLock lock)
    {
        if (lock.Held())
            m_albumLock = std::move(lock);
    }
    [[nodiscard]] bool HoldsAlbumLock(const QString& path) const { return m_albumLock.Holds(path); }

private:
    [[nodiscard]] bool saveTo(const QString& path, const QString& title);

    CFolvexDoc& m_document;
    DocumentCommandHost& m_host;
    DocumentDialogs* m_dialogs;
    AlbumLock m_albumLock;
};
