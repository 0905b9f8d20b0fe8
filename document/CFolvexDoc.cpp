#include "document/CFolvexDoc.h"

#include "document/AlbumFileDialogs.h"
#include "document/AlbumFileWriter.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/CanvasServices.h"
#include "document/LibraryServices.h"
#include "document/MainViewServices.h"
#include "document/OnlineServices.h"
#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QFile>
#include <QFileInfo>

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
    if (!element || element->m_disabled)
        return false;
    return element->m_name == name;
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
    m_storage.reset();
    if (env.m_pDocumentSettings == this)
        env.m_pDocumentSettings = nullptr;
}

void CFolvexDoc::freeAlbum(std::unique_ptr<CAlbumData>& album)
{
    if (album)
        album->FreePages();
    album.reset();
}

void CFolvexDoc::installStorage(std::unique_ptr<WorkingStorage> storage)
{
    m_storage = std::move(storage);
    publishStorage();
    const QString path = GetWorkingStoragePath();
    if (!path.isEmpty())
        SetRecoveryListEntry(path, QString(), 0);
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

    if (std::unique_ptr<WorkingStorage> recovered = RecoverUnsavedAlbum()) {
        installStorage(std::move(recovered));
        m_state = StateOpened;
        return true;
    }
    // The storage's autosave is of the album being replaced.
    if (const QString path = GetWorkingStoragePath(); !path.isEmpty())
        SetRecoveryListEntry(path, QString(), 0);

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
    const std::optional<RecoveryList::Entry> entry = RecoveryList().TakeRestorable();
    if (!entry)
        return nullptr;
    std::unique_ptr<WorkingStorage> storage = WorkingStorage::OpenExisting(entry->storagePath);
    if (!storage)
        return nullptr;
    std::unique_ptr<QFile> stream = storage->Storage()->OpenStream(kAutosaveStream);
    if (!stream)
        return nullptr;

    CEnvParam& env = Env();
    env.m_progress.keepGoing = true;
    env.m_progress.running = true;
    env.m_loadFailed = false;
    {
        platform::ArchiveReader ar(*stream);
        m_pAlbum->ReadRecord(ar, CAlbumData::kClassInfo.schema);
    }
    env.m_progress.keepGoing = false;
    env.m_progress.running = false;

    m_pathName = entry->documentPath;
    m_title = platform::FromGbk(m_pAlbum->m_albumName);
    m_modified = true;
    return storage;
}

bool CFolvexDoc::WriteAutosave(const QString& albumPath)
{
    platform::NamedStorage* storage = GetWorkingStorage();
    if (!storage || !m_pAlbum)
        return false;
    CEnvParam& env = Env();
    // A worker behind a progress dialog owns the album and the shared flags
    // (the autosave timer fires inside the dialog's modal loop too): the
    // next tick tries again.
    if (env.m_progress.running)
        return false;
    // Written under another name first, so that a crash during the write
    // leaves the previous autosave readable.
    static constexpr char kPending[] = "album_streamfile.~new";
    bool ok = false;
    if (std::unique_ptr<QFile> stream = storage->CreateStream(kPending)) {
        env.m_progress.keepGoing = true;
        env.m_progress.running = true;
        env.m_loadFailed = false;
        try {
            platform::ArchiveWriter ar(*stream);
            m_pAlbum->WriteRecord(ar);
            ok = !env.m_loadFailed && stream->flush();
        } catch (const platform::ArchiveError&) {
            ok = false;
        }
        env.m_progress.keepGoing = false;
        env.m_progress.running = false;
        env.m_loadFailed = false;
    }
    if (ok && storage->Commit()) {
        storage->DeleteStream(kAutosaveStream);
        ok = storage->RenameStream(kPending, kAutosaveStream) && storage->Commit();
    } else {
        ok = false;
    }
    if (!ok) {
        storage->DeleteStream(kPending);
        return false;
    }
    SetRecoveryListEntry(GetWorkingStoragePath(), albumPath, 1);
    return true;
}

bool CFolvexDoc::OpenAlbumFile(const QString& path, bool isPhotoList)
{
    CEnvParam& env = Env();
    std::unique_ptr<CAlbumData> previousAlbum = std::move(m_pAlbum);
    std::unique_ptr<WorkingStorage> previousStorage = std::move(m_storage);
    const auto previousProperties = m_properties;
    const int32_t previousVersion = m_fileVersion;
    m_pAlbum = std::make_unique<CAlbumData>();
    installStorage(WorkingStorage::Create());

    bool ok = false;
    if (!m_storage) {
        ok = false;
    } else if (isPhotoList) {
        ok = readPhotoList(path);
    } else {
        ok = ReadAlbumWithProgress(*this, path) == platform::IDOK && !env.m_loadFailed;
        if (ok) {
            offerMissingResources();
            m_state = StateOpened;
        }
    }

    if (ok) {
        freeAlbum(previousAlbum);
        if (previousStorage)
            SetRecoveryListEntry(previousStorage->Path(), QString(), 0);
        previousStorage.reset();
        return true;
    }
    freeAlbum(m_pAlbum);
    m_storage.reset();
    m_pAlbum = std::move(previousAlbum);
    m_storage = std::move(previousStorage);
    m_properties = previousProperties;
    m_fileVersion = previousVersion;
    publishStorage();
    return false;
}

bool CFolvexDoc::readPhotoList(const QString& path)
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
                    m_pAlbum->FromAlbumType(type);
                    break;
                }
            }
        }
    }

    std::string folder = platform::LocalPathToStored(QFileInfo(path).absoluteFilePath());
    folder.erase(folder.rfind('\\') + 1);
    m_pagePairs.clear();
    for (size_t i = 1; i < lines.size(); ++i) {
        auto [left, right] = splitPair(lines[i]);
        if (!left.empty())
            left = folder + left;
        if (!right.empty())
            right = folder + right;
        m_pagePairs.push_back({std::move(left), std::move(right)});
    }

    const int pairs = static_cast<int>(m_pagePairs.size());
    const int needed = m_pAlbum->m_singlePage ? pairs : pairs * 2 - 4;
    if (m_pAlbum->m_pageCount < needed)
        m_pAlbum->SetPageCount(needed);
    m_pAlbum->ResetPages();
    m_state = StatePhotoList;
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
    CEnvParam& env = Env();
    std::vector<tagRESPARAM> downloads;
    for (const tagRESPARAM& record : missing)
        downloads.push_back(env.m_pOnlineServices ? env.m_pOnlineServices->ReadResourceInfo(record) : record);
    if (env.m_pLibraryServices)
        env.m_pLibraryServices->RunResourceDownload(downloads);
}

bool CFolvexDoc::OnOpenDocument(const QString& path)
{
    if (!OpenAlbumFile(path, false))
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
    return true;
}

void CFolvexDoc::OnFinalRelease()
{
    QStringList& files = Env().m_tempFiles;
    for (const QString& file : files)
        QFile::remove(file);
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
