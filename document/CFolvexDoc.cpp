#include "document/CFolvexDoc.h"

#include "document/AlbumFileDialogs.h"
#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/CanvasServices.h"
#include "document/InPlacePictureList.h"
#include "document/LibraryServices.h"
#include "document/MainViewServices.h"
#include "document/OnlineServices.h"
#include "document/PreparedAlbumRead.h"
#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/CrashPoint.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace {

const std::string& customAlbumTypeName()
{
    static const std::string name = platform::Gbk("自定义画册");
    return name;
}

// The user's album type list, else the built-in one.
std::vector<tagALBUMTYPE> loadAlbumTypes()
{
    std::vector<tagALBUMTYPE> types;
    LibraryServices* library = Env().m_pLibraryServices;
    if (!library)
        return types;
    if (!library->LoadAlbumTypes(types, QString()) || types.empty())
        library->FillDefaultAlbumTypes(types);
    return types;
}

CanvasServices* canvas()
{
    MainViewServices* view = Env().m_pMainViewServices;
    return view ? view->Canvas() : nullptr;
}

// Position of the first "," or, when there is none, of the first "，" (a
// double-byte character, found on character boundaries); npos when neither.
std::pair<size_t, size_t> findPairSeparator(const std::string& line)
{
    const size_t comma = line.find(',');
    if (comma != std::string::npos)
        return {comma, 1};
    static const std::string wide = platform::Gbk("，");
    for (size_t i = 0; i < line.size();) {
        if (line.compare(i, wide.size(), wide) == 0)
            return {i, wide.size()};
        i += platform::IsGbkLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    }
    return {std::string::npos, 0};
}

std::pair<std::string, std::string> splitPair(const std::string& line)
{
    const auto [at, width] = findPairSeparator(line);
    if (at == std::string::npos)
        return {line, {}};
    return {line.substr(0, at), line.substr(at + width)};
}

bool usesName(const CRendImage* element, const std::string& name)
{
    return element && element->UsesPictureName(name);
}

platform::ArchiveCause diskFullCause(int error)
{
    return error == ENOSPC || error == EDQUOT ? platform::ArchiveCause::DiskFull : platform::ArchiveCause::ReadWrite;
}

// One autosave stream read into a fresh album.
struct AutosaveRead {
    std::unique_ptr<CAlbumData> album;
    bool clean = false;
    int pages = 0;
};

// Quietly: the recovery says once what came of its reads.
AutosaveRead readAutosave(platform::NamedStorage& storage, const char* streamName)
{
    AutosaveRead result;
    std::unique_ptr<QIODevice> stream = storage.OpenStream(streamName);
    if (!stream)
        return result;
    result.album = std::make_unique<CAlbumData>();
    {
        const platform::ScopedMessageCapture quiet;
        platform::ArchiveReader ar(*stream);
        result.album->ReadRecord(ar, CAlbumData::kClassInfo.schema);
        result.clean = !ar.Context().Failed() && !result.album->WasReadDamaged() && ar.Remaining() == 0;
    }
    for (int slot = 0; slot < result.album->GetSlotCount(); ++slot)
        result.pages += result.album->GetCurrentPage(slot) ? 1 : 0;
    return result;
}

// A storage whose autosave can't be read still holds the album's pictures,
// maybe their only copy: it is moved where the user can reach it.
void setAsideUnreadable(std::unique_ptr<WorkingStorage> storage)
{
    const QString path = storage->Path();
    QString kept = storage->SetAside(platform::paths::UserDataDir() + QStringLiteral("/recovered"));
    if (kept.isEmpty())
        kept = storage->SetAside(QFileInfo(path).absolutePath() + QStringLiteral("/kept"));
    if (kept.isEmpty()) {
        // It stays where it is, listed, and is offered again at the next start.
        storage->Storage()->SetDeleteOnRelease(false);
        kept = path;
    } else {
        RemoveRecoveryListEntry(path);
    }
    platform::ShowMessage(QStringLiteral("上次未保存的画册无法恢复，它的图片和自动保存文件已保留在：\n%1")
                              .arg(QDir::toNativeSeparators(kept)),
                          platform::MB_ICONWARNING);
}

} // namespace

CFolvexDoc::CFolvexDoc()
{
    CEnvParam& env = Env();
    installStorage(WorkingStorage::Create());
    m_pAlbum = std::make_unique<CAlbumData>();

    const tagALBUMTYPE& last = env.m_lastAlbumType;
    if (env.m_settingsRead) {
        bool known = last.name == customAlbumTypeName();
        for (const tagALBUMTYPE& type : loadAlbumTypes())
            known = known || type.name == last.name;
        if (known) {
            tagALBUMTYPE type = last;
            if (type.basePageCount > 100)
                type.basePageCount = 20;
            m_pAlbum->FromAlbumType(type);
        }
    }
    m_properties = env.m_lastDocProperties;
    env.m_pDocument = this;
    env.m_pDocumentSettings = this;
}

CFolvexDoc::~CFolvexDoc()
{
    CEnvParam& env = Env();
    freeAlbum(m_pAlbum);
    if (env.m_pDocument == this) {
        env.m_pDocument = nullptr;
        SetDocumentWorkingStorage(nullptr);
    }
    ReleaseStorage(m_storage);
    if (env.m_pDocumentSettings == this)
        env.m_pDocumentSettings = nullptr;
}

void CFolvexDoc::freeAlbum(std::unique_ptr<CAlbumData>& album)
{
    if (album)
        album->FreePages();
    album.reset();
}

void CFolvexDoc::SetAlbum(std::unique_ptr<CAlbumData> album)
{
    if (!album)
        return;
    freeAlbum(m_pAlbum);
    m_pAlbum = std::move(album);
}

void CFolvexDoc::installStorage(std::unique_ptr<WorkingStorage> storage)
{
    m_storage = std::move(storage);
    publishStorage();
    const QString path = GetWorkingStoragePath();
    // Unlisted, a storage a crash leaves is only not reclaimed: none of the user's work is in it yet.
    if (!path.isEmpty())
        (void)SetRecoveryListEntry(path, QString(), 0);
}

// Set aside for deletion first, then unlisted: a crash in between leaves an
// entry whose storage is gone, which the next scan drops. The delete itself
// (a whole album's pack) runs on a thread.
void CFolvexDoc::ReleaseStorage(std::unique_ptr<WorkingStorage>& storage)
{
    if (!storage)
        return;
    const QString path = storage->Path();
    storage.reset();
    RemoveRecoveryListEntry(path);
}

// The album the storage's autosave holds is being replaced: it is no longer
// offered after a crash.
void CFolvexDoc::DiscardAutosave()
{
    platform::NamedStorage* storage = GetWorkingStorage();
    if (!storage)
        return;
    // Still listed, the autosave is offered after a crash, where the user may refuse it.
    (void)SetRecoveryListEntry(GetWorkingStoragePath(), QString(), 0);
    // Off the recovery list, a stream left behind is never offered again.
    (void)storage->DeleteStream(kAutosaveStream);
    (void)storage->DeleteStream(kAutosavePendingStream);
}

// Picture references load from and read into the current document's storage.
void CFolvexDoc::publishStorage()
{
    Env().m_workingStoragePath = GetWorkingStoragePath();
    SetDocumentWorkingStorage(GetWorkingStorage());
}

platform::NamedStorage* CFolvexDoc::GetWorkingStorage() const
{
    return m_storage ? m_storage->Storage() : nullptr;
}

QString CFolvexDoc::GetWorkingStoragePath() const
{
    return m_storage ? m_storage->Path() : QString();
}

tagALBUMTYPE CFolvexDoc::SettingsAlbumType() const
{
    return m_pAlbum ? m_pAlbum->ToAlbumType() : tagALBUMTYPE();
}

bool CFolvexDoc::OnNewDocument()
{
    CEnvParam& env = Env();
    m_pathName.clear();
    m_modified = false;
    m_recoveredUnsaved = false;

    if (std::unique_ptr<WorkingStorage> recovered = RecoverUnsavedAlbum()) {
        m_recoveredUnsaved = true;
        std::unique_ptr<WorkingStorage> previous = std::move(m_storage);
        m_storage = std::move(recovered);
        publishStorage();
        // Still unsaved work: a crash before the next autosave offers it again.
        // Unlisted, the next autosave lists it again (and fails until it can).
        (void)SetRecoveryListEntry(GetWorkingStoragePath(), m_pathName, 1);
        platform::CrashPoint("recovery: registered");
        ReleaseStorage(previous);
        m_state = StateOpened;
        return true;
    }
    DiscardAutosave();

    if (env.m_chooseAlbumTypeAtStart && env.m_pLibraryServices) {
        LibraryServices& library = *env.m_pLibraryServices;
        const int result =
            env.m_templateSet > 1 ? library.RunTemplateGallery(*this) : library.RunAlbumTypeChooser(*this);
        return result == platform::IDOK;
    }

    m_pAlbum->m_albumName = platform::Gbk("我的画册");
    const std::string& type = m_pAlbum->m_typeName;
    if (type.find(platform::Gbk("台历")) != std::string::npos || type.find(platform::Gbk("海报")) != std::string::npos)
        m_pAlbum->m_binding = 6;
    m_pAlbum->ResetPages();
    m_state = StateNewAlbum;
    m_title = QString::fromUtf8("无标题");
    return true;
}

std::unique_ptr<WorkingStorage> CFolvexDoc::RecoverUnsavedAlbum()
{
    for (;;) {
        std::optional<RecoveryList::Restorable> taken = RecoveryList().TakeRestorable();
        if (!taken)
            return nullptr;
        platform::CrashPoint("recovery: storage taken");
        std::unique_ptr<WorkingStorage> storage = std::move(taken->storage);

        // A complete pending stream is newer than the current one; a damaged
        // read is the last resort, the one that kept more pages.
        platform::NamedStorage& named = *storage->Storage();
        AutosaveRead best = readAutosave(named, kAutosavePendingStream);
        if (best.clean) {
            // The album is read from the pending stream either way; a swap
            // that fails leaves both streams for the next recovery.
            (void)named.ReplaceStream(kAutosavePendingStream, kAutosaveStream);
        } else {
            AutosaveRead current = readAutosave(named, kAutosaveStream);
            if (current.clean || current.pages >= best.pages)
                best = std::move(current);
        }
        if (!best.album || (!best.clean && best.pages == 0)) {
            // Killed while writing its first autosave: no album was ever
            // complete there, as with a run killed before any autosave.
            if (taken->entry.flag == 0 && !named.StreamExists(kAutosaveStream)) {
                const QString path = storage->Path();
                (void)storage->Discard(); // a delete cut short is finished by FinishReclaims
                storage.reset();
                RemoveRecoveryListEntry(path);
                continue;
            }
            setAsideUnreadable(std::move(storage));
            return nullptr;
        }

        freeAlbum(m_pAlbum);
        m_pAlbum = std::move(best.album);
        if (!best.clean)
            platform::ShowMessage(QStringLiteral("自动保存的画册已损坏，只恢复了其中的 %1 页。").arg(best.pages),
                                  platform::MB_ICONWARNING);
        m_pathName = taken->entry.documentPath;
        m_title = platform::FromGbk(m_pAlbum->m_albumName);
        m_modified = true;
        platform::CrashPoint("recovery: album read");
        return storage;
    }
}

bool CFolvexDoc::WriteAutosave(const QString& albumPath)
{
    platform::NamedStorage* storage = GetWorkingStorage();
    if (!storage || !m_pAlbum)
        return false;
    // A worker behind a progress dialog owns the album (the autosave timer
    // fires inside the dialog's modal loop too): the next tick tries again.
    if (IsAlbumFileBusy())
        return false;
    // An opened album's pictures are in the storage before an autosave
    // offers it for recovery (they are read from the album file until then).
    storage->WaitForTakeIn();
    bool ok = false;
    // The records nested in the album would each say what went wrong: the
    // autosave says it once.
    std::optional<platform::ArchiveCause> cause;
    errno = 0;
    std::unique_ptr<QFile> stream = storage->CreateStream(kAutosavePendingStream);
    if (!stream)
        cause = diskFullCause(errno);
    if (stream) {
        platform::CrashPoint("autosave: pending created");
        // The autosave's own write, never cancelled, without progress.
        platform::WriteContext context;
        try {
            platform::ArchiveWriter ar(*stream, context);
            m_pAlbum->WriteRecord(ar);
            platform::CrashPoint("autosave: pending written");
            ok = !context.Failed();
            cause = context.FirstCause();
            if (ok) {
                errno = 0;
                ok = platform::NamedStorage::SyncStream(*stream);
                if (!ok)
                    cause = diskFullCause(errno);
            }
        } catch (const platform::ArchiveError& e) {
            ok = false;
            cause = context.FirstCause() ? context.FirstCause() : e.cause();
        }
    }
    if (!ok && cause)
        platform::ShowMessage(*cause == platform::ArchiveCause::DiskFull ? QStringLiteral("硬盘空间不足!")
                                                                         : QString::fromUtf8(platform::UserMessageFor(*cause)));
    if (ok) {
        platform::CrashPoint("autosave: pending synced");
        ok = storage->ReplaceStream(kAutosavePendingStream, kAutosaveStream);
    }
    if (!ok) {
        // A pending stream left behind loses to a whole current autosave at
        // recovery unless it is whole itself (then it is the newer one).
        (void)storage->DeleteStream(kAutosavePendingStream);
        return false;
    }
    platform::CrashPoint("autosave: swapped");
    // A swap the folder's flush did not make durable leaves the last
    // autosave after a crash, itself a whole one.
    (void)storage->Commit();
    platform::CrashPoint("autosave: committed");
    // An autosave the recovery list does not name would never be offered.
    if (!SetRecoveryListEntry(GetWorkingStoragePath(), albumPath, 1))
        return false;
    platform::CrashPoint("autosave: registered");
    return true;
}

bool CFolvexDoc::swapInFilled(const std::function<bool(CAlbumData& album, WorkingStorage& storage)>& fill,
                              std::unique_ptr<WorkingStorage>* replaced)
{
    auto album = std::make_unique<CAlbumData>();
    std::unique_ptr<WorkingStorage> storage = WorkingStorage::Create();
    if (!storage)
        return false;
    // Listed from the start, so that a crash while filling reclaims it.
    (void)SetRecoveryListEntry(storage->Path(), QString(), 0); // unlisted, a crash only leaves it unreclaimed
    if (!fill(*album, *storage)) {
        freeAlbum(album);
        ReleaseStorage(storage);
        return false;
    }
    std::unique_ptr<WorkingStorage> previous = swapIn(std::move(album), std::move(storage));
    if (replaced)
        *replaced = std::move(previous);
    else
        ReleaseStorage(previous);
    return true;
}

std::unique_ptr<WorkingStorage> CFolvexDoc::swapIn(std::unique_ptr<CAlbumData> album,
                                                   std::unique_ptr<WorkingStorage> storage)
{
    freeAlbum(m_pAlbum);
    m_pAlbum = std::move(album);
    std::unique_ptr<WorkingStorage> previous = std::move(m_storage);
    m_storage = std::move(storage);
    publishStorage();
    return previous;
}

bool CFolvexDoc::OpenAlbumFile(const QString& path, bool isPhotoList, const std::function<void()>& showFirstPage)
{
    // The album is read on the side and swapped in on success: while the
    // progress dialog pumps events, the GUI keeps drawing and asking the
    // album it had.
    std::array<std::string, kPropertyCount> properties = m_properties;
    int32_t fileVersion = m_fileVersion;
    std::vector<tagPAGETEMPLATE> pagePairs;
    std::vector<tagRESPARAM> missing;
    std::unique_ptr<InPlacePictureList> rest;
    // Released once the copy of the new album's pictures runs: setting the
    // old storage aside and unlisting it is file work the copy need not wait for.
    std::unique_ptr<WorkingStorage> replaced;
    const bool ok = swapInFilled([&](CAlbumData& album, WorkingStorage& storage) {
        if (isPhotoList)
            return readPhotoList(path, album, pagePairs);
        bool failed = true;
        AlbumFileContents into{album, storage.Storage(), properties, fileVersion, &failed, &missing};
        into.rest = &rest;
        if (ReadAlbumWithProgress(*this, into, path) == platform::IDOK && !failed)
            return true;
        // Before the storage it lists into goes.
        rest.reset();
        return false;
    }, &replaced);
    if (!ok)
        return false;
    m_properties = properties;
    m_fileVersion = fileVersion;
    if (rest) {
        // Nothing between the swap and the end of the list lets an event
        // through: no one else sees the pages that still name their
        // pictures as the file did.
        if (showFirstPage)
            showFirstPage();
        rest->ListRest(*m_pAlbum);
        rest.reset();
    }
    ReleaseStorage(replaced);
    if (isPhotoList) {
        m_pagePairs = std::move(pagePairs);
        m_state = StatePhotoList;
    } else {
        takeOpenedFile(std::move(missing));
    }
    return true;
}

bool CFolvexDoc::OpenPreparedAlbum(PreparedAlbumRead& read)
{
    const int command = AwaitPreparedRead(*this, read);
    // As the open's progress dialog tells them: once the wait is over.
    for (const platform::ScopedMessageDeferral::Message& m : read.TakeMessages())
        platform::ShowMessage(m.text, m.type, m.caption);
    if (command != platform::IDOK || !read.Succeeded())
        return false;
    std::unique_ptr<WorkingStorage> replaced = swapIn(read.TakeAlbum(), read.TakeStorage());
    ReleaseStorage(replaced);
    m_properties = read.m_properties;
    m_fileVersion = read.m_fileVersion;
    takeOpenedFile(std::move(read.m_missingResources));
    return true;
}

void CFolvexDoc::takeOpenedFile(std::vector<tagRESPARAM> missing)
{
    Env().m_missingResources = std::move(missing);
    offerMissingResources();
    m_state = StateOpened;
}

bool CFolvexDoc::ReplaceAlbum(const std::function<bool(CAlbumData&, platform::NamedStorage&)>& fill)
{
    // As an album file is read: the windows keep the album they had until
    // the import succeeded, and a failed one leaves it untouched.
    if (!swapInFilled([&](CAlbumData& album, WorkingStorage& storage) { return fill(album, *storage.Storage()); }))
        return false;
    m_currentSlot = 0;
    m_state = StateOpened;
    return true;
}

bool CFolvexDoc::readPhotoList(const QString& path, CAlbumData& album, std::vector<tagPAGETEMPLATE>& pagePairs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::vector<std::string> lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.emplace_back(line.constData(), static_cast<size_t>(line.size()));
    }
    if (file.error() != QFileDevice::NoError)
        return false;

    if (!lines.empty()) {
        const auto [at, width] = findPairSeparator(lines.front());
        if (at != std::string::npos) {
            const std::string typeName = lines.front().substr(0, at);
            for (const tagALBUMTYPE& type : loadAlbumTypes()) {
                if (type.name == typeName) {
                    album.FromAlbumType(type);
                    break;
                }
            }
        }
    }

    std::string folder = platform::LocalPathToStored(QFileInfo(path).absoluteFilePath());
    folder.erase(folder.rfind('\\') + 1);
    pagePairs.clear();
    for (size_t i = 1; i < lines.size(); ++i) {
        auto [left, right] = splitPair(lines[i]);
        if (!left.empty())
            left = folder + left;
        if (!right.empty())
            right = folder + right;
        pagePairs.push_back({std::move(left), std::move(right)});
    }

    const int pairs = static_cast<int>(pagePairs.size());
    const int needed = album.m_singlePage ? pairs : pairs * 2 - 4;
    if (album.m_pageCount < needed)
        album.SetPageCount(needed);
    album.ResetPages();
    return true;
}

void CFolvexDoc::offerMissingResources()
{
    std::vector<tagRESPARAM>& missing = Env().m_missingResources;
    if (missing.empty())
        return;
    if (platform::ShowMessage(QString::fromUtf8("资源文件缺失，是否从服务器上获取?(Y/N)"), platform::MB_YESNO) !=
        platform::IDYES)
        return;
    // The download completes the records from the service on its worker:
    // no query waits on this thread.
    if (LibraryServices* library = Env().m_pLibraryServices)
        library->RunResourceDownload(missing);
}

bool CFolvexDoc::OnOpenDocument(const QString& path, PreparedAlbumRead* prepared)
{
    if (!(prepared && prepared->Path() == path ? OpenPreparedAlbum(*prepared) : OpenAlbumFile(path, false)))
        return false;
    m_pathName = path;
    m_title = QFileInfo(path).fileName();
    m_modified = false;
    return true;
}

bool CFolvexDoc::OnSaveDocument(const QString& path)
{
    if (MainViewServices* view = Env().m_pMainViewServices)
        view->StoreCanvasPage();
    m_saving = 1;
    const bool saved = SaveAlbumWithProgress(*this, path) == platform::IDOK;
    m_saving = 0;
    if (!saved)
        return false;
    m_pathName = path;
    m_title = QFileInfo(path).fileName();
    m_modified = false;
    // The file now holds what the autosave held: a crash from here on must
    // not offer the older autosave as unsaved work.
    DiscardAutosave();
    Env().m_changedSinceAutosave = 0;
    return true;
}

void CFolvexDoc::OnFinalRelease()
{
    // Only the program's own temporary files go: a name in the list that
    // points anywhere else is left alone.
    const QString temp = QFileInfo(platform::paths::PrivateTempDir()).canonicalFilePath();
    QStringList& files = Env().m_tempFiles;
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        const bool inside = !temp.isEmpty() && (folder == temp || folder.startsWith(temp + '/'));
        if (inside && !info.isDir())
            QFile::remove(info.absoluteFilePath());
    }
    files.clear();
}

int CFolvexDoc::FindPageByResource(const std::string& name) const
{
    CanvasServices* view = canvas();
    if (view && view->UsesResource(name))
        return m_currentSlot;
    const int slotCount = m_pAlbum->GetSlotCount();
    for (int slot = 0; slot < slotCount; ++slot) {
        if (slot == m_currentSlot && view)
            continue;
        const CCanvasUndo* page = m_pAlbum->GetCurrentPage(slot);
        if (!page)
            continue;
        for (const auto& element : page->m_elements) {
            if (usesName(element.get(), name))
                return slot;
        }
        for (const auto& background : page->m_backgrounds) {
            if (usesName(background.get(), name))
                return slot;
        }
        if (page->m_basePicture.m_name == name)
            return slot;
    }
    return -1;
}
