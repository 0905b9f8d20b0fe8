/*
 * Carries out the album commands: new, open, import, sample, save, properties, fill mode and
 * autosave. Commands that replace the album bracket the change with AlbumChanging and
 * AlbumReplaced, and reset path, title and change flags after success. Both save commands meet in
 * saveTo. The host's album path decides whether a save asks for a file name, and m_albumLock keeps
 * other running copies away from the file being edited. Two change flags run side by side: the
 * document's drives the save prompt, the environment's drives autosave.
 */
#include "app/DocumentCommands.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/LibraryServices.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

DocumentCommands::DocumentCommands(CFolvexDoc& document, DocumentCommandHost& host, DocumentDialogs& dialogs)
    : m_document(document), m_host(host), m_dialogs(&dialogs)
{
}

// An empty path counts as untitled too, so an album whose path was cleared also gets the save
// dialog.
bool DocumentCommands::IsUntitled(const QString& path)
{
    return path.isEmpty() || path.contains(QString::fromUtf8(kUntitledName));
}

// Plain joining: m_startFolder has to end with a separator. The result serves as a marker that
// IsUntitled recognises, so the first save asks for a place.
QString DocumentCommands::UntitledPath()
{
    return Env().m_startFolder + QString::fromUtf8(kUntitledName) + QStringLiteral(".vlm");
}

QString DocumentCommands::SaveName(const QString& title)
{
    // One file name in the folder the dialog opens: no separators, no
    // control characters, no leading dots.
    QString name;
    for (const QChar c : title) {
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            name += c;
    }
    // Dots are stripped after the separators, since removing those can bring dots to the front:
    // "/../Trip" becomes "..Trip" and then "Trip".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.isEmpty() || name == QString::fromUtf8(kUntitledName))
        return QString::fromUtf8(kDefaultSaveName);
    return name;
}

QString DocumentCommands::DefaultSavePath(const QString& title)
{
    // A fresh account may have no documents folder; its home is the next
    // place a user would look for the album.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(SaveName(title) + QStringLiteral(".vlm"));
}

// Drops the album suffix alone: "trip.2.vlm" gives "trip.2", while "trip.txt" keeps its full name.
QString DocumentCommands::FileTitle(const QString& path)
{
    const QFileInfo info(path);
    return info.suffix().compare(QStringLiteral("vlm"), Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                                   : info.fileName();
}

// True means that the caller may go on and replace the album. After a yes the save's own result
// counts, so a cancelled file dialog or a failed write stops the caller as well.
bool DocumentCommands::SavePrompt()
{
    if (!m_document.IsModified())
        return true;
    const int answer =
        platform::ShowMessage(QStringLiteral("文件已修改，是否保存(Y/N)?"), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDNO)
        return true;
    // Whatever is neither yes nor no, such as closing the box, counts as cancel.
    if (answer != platform::IDYES)
        return false;
    return OnSaveAlbum();
}

bool DocumentCommands::OnNewAlbum()
{
    if (!SavePrompt())
        return false;
    CEnvParam& env = Env();
    LibraryServices* library = env.m_pLibraryServices;
    if (!library)
        return false;
    m_host.AlbumChanging();
    const int result =
        env.m_templateSet <= 1 ? library->RunAlbumTypeChooser(m_document) : library->RunTemplateGallery(m_document);
    // Called before the result is looked at, so that AlbumChanging gets its counterpart after a
    // cancelled dialog too.
    m_host.AlbumReplaced();
    if (result != platform::IDOK)
        return false;
    m_document.SetModifiedFlag(false);
    // The new album has no file yet: a save must not write over the file of
    // the album it replaced, and a crash must not bring that album back.
    m_document.SetPathName(QString());
    m_albumLock.Release();
    m_document.DiscardAutosave();
    env.SetChangedSinceAutosave(false);
    m_host.SetAlbumPath(UntitledPath());
    if (m_document.m_state == CFolvexDoc::StateNewAlbum) {
        // Keeps the undo depth within 1 to 50: a setting of 0 gives 1, and 80 gives 50.
        env.m_undoDepth = std::clamp(env.m_undoCount, 1, 50);
        m_host.RefillThumbnailPane();
    }
    m_host.PostInitPages();
    return true;
}

// If the current lock already covers the path, the function succeeds and leaves the given lock
// unused. Callers must therefore ask Holds again before they move that lock into m_albumLock.
bool DocumentCommands::TakeAlbumLock(const QString& path, AlbumLock& lock) const
{
    if (m_albumLock.Holds(path) || lock.Take(path))
        return true;
    platform::ShowMessage(QStringLiteral("画册“%1”已在另一个运行的程序中打开，请在那里编辑它。").arg(QFileInfo(path).fileName()),
                          platform::MB_ICONWARNING);
    return false;
}

bool DocumentCommands::OnOpenAlbum()
{
    if (!SavePrompt())
        return false;
    const QString path = m_dialogs->GetOpenPath();
    if (path.isEmpty())
        return false;
    // A local lock first: if the open fails, the present album still has its own lock.
    AlbumLock lock;
    if (!TakeAlbumLock(path, lock))
        return false;
    m_host.AlbumChanging();
    const bool opened = m_document.OpenAlbumFile(path, false, [this] { m_host.ShowOpenedFirstPage(); });
    m_host.AlbumReplaced();
    if (!opened)
        return false;
    // When the same file is opened again, the local lock was never taken, and moving it would
    // replace the held lock with an empty one.
    if (!m_albumLock.Holds(path))
        m_albumLock = std::move(lock);
    m_host.SetAlbumPath(path);
    m_document.SetTitle(FileTitle(path));
    m_document.SetPathName(path);
    m_host.AddRecentFile(path);
    m_document.SetModifiedFlag(false);
    Env().SetChangedSinceAutosave(false);
    m_host.RefillThumbnailPane();
    m_host.PostInitPages();
    return true;
}

// Does not ask about unsaved changes, so a caller that wants the prompt must run it first.
bool DocumentCommands::ReplaceByImport(
    const QString& title, const std::function<bool(CAlbumData&, platform::NamedStorage&)>& fill)
{
    m_host.AlbumChanging();
    const bool replaced = m_document.ReplaceAlbum(fill);
    m_host.AlbumReplaced();
    if (!replaced)
        return false;
    // Never the file of an album of that name: the first save asks.
    m_host.SetAlbumPath(UntitledPath());
    m_document.SetPathName(QString());
    m_document.SetTitle(title);
    // The imported album exists in no file yet: both flags are set so that closing asks and the
    // next autosave writes it.
    m_document.SetModifiedFlag(true);
    Env().SetChangedSinceAutosave(true);
    m_host.RefillThumbnailPane();
    m_host.PostInitPages();
    return true;
}

// Opens an album as a starting point: path and lock are dropped afterwards, so a save asks for a
// new file and does not write over the sample.
bool DocumentCommands::OpenSampleAlbum(const QString& path)
{
    if (!SavePrompt())
        return false;
    m_host.AlbumChanging();
    const bool opened = m_document.OpenAlbumFile(path, path.endsWith(QStringLiteral("txt"), Qt::CaseInsensitive),
                                                 [this] { m_host.ShowOpenedFirstPage(); });
    m_host.AlbumReplaced();
    if (!opened)
        return false;
    m_host.SetAlbumPath(QString());
    m_document.SetPathName(QString());
    m_albumLock.Release();
    // SaveName turns this title into the default file name when the save dialog opens.
    m_document.SetTitle(QString::fromUtf8(kUntitledName));
    m_document.SetModifiedFlag(false);
    m_document.DiscardAutosave();
    Env().SetChangedSinceAutosave(false);
    m_host.RefillThumbnailPane();
    m_host.PostInitPages();
    return true;
}

bool DocumentCommands::OnSaveAlbum()
{
    QString path = m_host.AlbumPath();
    QString title;
    // For an album that has a file, title stays empty, which tells saveTo to leave the stored
    // album name alone.
    if (IsUntitled(path)) {
        path = m_dialogs->GetSavePath(DefaultSavePath(m_document.GetTitle()));
        if (path.isEmpty())
            return false;
        title = FileTitle(path);
    }
    return saveTo(path, title);
}

bool DocumentCommands::OnSaveAlbumAs()
{
    const QString path = m_dialogs->GetSavePath(m_host.AlbumPath());
    if (path.isEmpty())
        return false;
    return saveTo(path, FileTitle(path));
}

bool DocumentCommands::saveTo(const QString& path, const QString& title)
{
    // Never over an album that another running copy has open.
    AlbumLock lock;
    if (!TakeAlbumLock(path, lock))
        return false;
    // The page on the canvas has to go back into the album before the document is written, or its
    // latest edits would miss the file.
    m_host.StoreCanvasPage();
    // The file carries the name it is saved under; the writer leaves the old
    // file as it was when it is cancelled or fails, and so is the name.
    std::string& albumName = m_document.GetAlbum()->m_albumName;
    const std::string previousName = albumName;
    if (!title.isEmpty())
        albumName = platform::ToGbk(title);
    const QString previousTitle = m_document.GetTitle();
    if (!m_document.OnSaveDocument(path)) {
        albumName = previousName;
        m_document.SetTitle(previousTitle);
        return false;
    }
    // Taken over after the write succeeded: a failed save under another name keeps the lock on the
    // current file.
    if (!m_albumLock.Holds(path))
        m_albumLock = std::move(lock);
    m_host.SetAlbumPath(path);
    m_host.AddRecentFile(path);
    m_document.SetTitle(title.isEmpty() ? FileTitle(path) : title);
    m_host.UpdatePageLabel();
    return true;
}

bool DocumentCommands::OnAlbumProperties()
{
    // The dialog edits a copy, so cancelling leaves the document's properties and its modified
    // flag untouched.
    std::array<std::string, CFolvexDoc::kPropertyCount> properties = m_document.m_properties;
    if (!m_dialogs->EditProperties(properties))
        return false;
    m_document.m_properties = properties;
    m_document.SetModifiedFlag(true);
    return true;
}

void DocumentCommands::OnFillModeDialog()
{
    CEnvParam& env = Env();
    if (!env.m_pCurrentStyle)
        return;
    // The dialog may change the current style while it is open; this copy lets a cancel restore
    // it.
    CFontstyle before;
    before.CopyFrom(*env.m_pCurrentStyle);
    if (m_dialogs->RunFillMode())
        return;
    env.m_pCurrentStyle->CopyFrom(before);
    env.SetStyleChanged(false);
}

bool DocumentCommands::OnAutosave()
{
    CEnvParam& env = Env();
    // An open or save in progress holds the album; the next tick saves.
    if (!env.m_changedSinceAutosave || m_document.IsAlbumFileBusy())
        return false;
    m_host.StoreCanvasPageKeepingTyping();
    if (!m_document.WriteAutosave(m_host.AlbumPath()))
        return false;
    // Cleared after a successful write, so a failed autosave is tried again at the next tick. The
    // document's modified flag is left alone, because the album's own file is still out of date.
    env.SetChangedSinceAutosave(false);
    return true;
}
