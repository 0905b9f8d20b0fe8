#pragma once

#include "document/DocumentSettingsSource.h"
#include "document/tagPAGETEMPLATE.h"

#include <QString>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAlbumData;
class PreparedAlbumRead;
class WorkingStorage;
struct tagRESPARAM;

namespace platform {
class NamedStorage;
}

// The document: the album, the working storage that holds its pictures, the
// seven document properties, new albums, crash recovery, opening album files
// and photo lists, and saving. A plain class: the windows reach it through
// the environment's current document.
class CFolvexDoc : public DocumentSettingsSource {
public:
    static constexpr char kFormatId[] = "110000AA-FF00-FF00-F000-100000006688";
    static constexpr char kOtherFormatId[] = "110000AA-FF00-FF00-F000-100000006699";
    static constexpr char kAutosaveStream[] = "album_streamfile.~tmp";
    // The next autosave, written whole before it replaces the current one.
    static constexpr char kAutosavePendingStream[] = "album_streamfile.~new";
    static constexpr char kThumbnailStream[] = "~thumbnailtmpfile";
    static constexpr int kPropertyCount = 7;

    // The document's state: what the main view still has to do with the pages.
    enum State : int32_t {
        StateConstructed = -2,
        StateReady = -1,
        StateNewAlbum = 1,   // the main view makes the pages
        StateOpened = 2,     // opened or recovered; pages to be initialised
        StatePhotoList = 6,  // built from a photo list; pages to be filled from the pairs
    };

    CFolvexDoc();
    ~CFolvexDoc() override;
    CFolvexDoc(const CFolvexDoc&) = delete;
    CFolvexDoc& operator=(const CFolvexDoc&) = delete;

    // New document: recovery first, then the album type dialogs, else the
    // default album. false when the user cancelled.
    [[nodiscard]] bool OnNewDocument();
    // Opens an album file or a photo list into a fresh album and storage; on
    // failure the previous album and storage stay. showFirstPage, when given,
    // runs once the album has replaced the previous one and its first page
    // (slot 0) names its pictures, and before the other pages do: it may
    // show that page and nothing else, and let no event through.
    [[nodiscard]] bool OpenAlbumFile(const QString& path, bool isPhotoList,
                                     const std::function<void()>& showFirstPage = {});
    // Fills a fresh album and working storage (an import) while the document
    // keeps its own; they replace the document's only when fill returns true,
    // else the previous album and storage stay as they were. The filled
    // album's pages are then to be initialised.
    [[nodiscard]] bool ReplaceAlbum(const std::function<bool(CAlbumData& album, platform::NamedStorage& storage)>& fill);
    // Opens the album file a PreparedAlbumRead has read (or is reading), as
    // OpenAlbumFile opens it: once the read has ended (behind the open's
    // progress dialog while it has not), its album and storage replace the
    // document's; after a failed or cancelled read the document keeps its
    // own. The read is left empty or, after a failure, as it was.
    [[nodiscard]] bool OpenPreparedAlbum(PreparedAlbumRead& read);
    // The framework's open and save: OpenAlbumFile (OpenPreparedAlbum when
    // a read of that path was prepared) or the save dialog, then the
    // document's path, title and modified flag.
    [[nodiscard]] bool OnOpenDocument(const QString& path, PreparedAlbumRead* prepared = nullptr);
    [[nodiscard]] bool OnSaveDocument(const QString& path);
    void OnFinalRelease();

    // The autosave of a run that is gone, read into the document's album.
    // An autosave that reads damaged is kept with the pages it gave and the
    // user is told; a storage with no readable autosave is set aside (moved
    // out of the temporary folder, never deleted) and the user told where.
    std::unique_ptr<WorkingStorage> RecoverUnsavedAlbum();
    // Writes the album into the autosave stream and registers the storage
    // as restorable with the album file path (the main view's timer);
    // false, and nothing touched, while a progress worker is running. The
    // stream is replaced in one step by a complete new one, so a crash at
    // any moment leaves the previous autosave or the new one.
    [[nodiscard]] bool WriteAutosave(const QString& albumPath);

    // The storage's autosave no longer stands for unsaved work (the album was
    // saved or replaced): it is deleted and the recovery entry unflagged.
    void DiscardAutosave();

    // Deletes a storage this run made and takes it off the recovery list.
    static void ReleaseStorage(std::unique_ptr<WorkingStorage>& storage);

    // The slot whose page uses a picture or resource name, else -1.
    int FindPageByResource(const std::string& name) const;

    CAlbumData* GetAlbum() const { return m_pAlbum.get(); }
    // Replaces the album (a new blank album of a chosen type); the previous
    // one is freed with its pages.
    void SetAlbum(std::unique_ptr<CAlbumData> album);
    platform::NamedStorage* GetWorkingStorage() const;
    QString GetWorkingStoragePath() const;

    QString GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }
    QString GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    [[nodiscard]] bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    // True while a worker reads or writes the album: what runs meanwhile in
    // the progress dialog's event loop (posted calls, timers) must leave the
    // album alone.
    [[nodiscard]] bool IsAlbumFileBusy() const { return m_fileWork > 0; }

    // DocumentSettingsSource
    std::array<std::string, 7> SettingsDocumentProperties() const override { return m_properties; }
    tagALBUMTYPE SettingsAlbumType() const override;

    int32_t m_fileVersion = 0;
    std::string m_formatId = kFormatId;
    // title, subject, author, organization, category, keywords, comments (GBK)
    std::array<std::string, kPropertyCount> m_properties;
    int32_t m_saving = 0;
    int32_t m_fileWork = 0; // album reads, writes and page initialisations under way (GUI thread)
    int32_t m_currentSlot = 0;
    int32_t m_state = StateConstructed;
    // The last new document brought back the unsaved work of a run that
    // ended without closing (the shell tells the user).
    bool m_recoveredUnsaved = false;
    std::string m_copyStamp;
    std::vector<tagPAGETEMPLATE> m_pagePairs;

private:
    void installStorage(std::unique_ptr<WorkingStorage> storage);
    void publishStorage();
    // Fills a new album and working storage on the side and, on success
    // only, swaps them in for the current ones. The storage they replace is
    // released, or handed to replaced when one is given.
    [[nodiscard]] bool swapInFilled(const std::function<bool(CAlbumData& album, WorkingStorage& storage)>& fill,
                                    std::unique_ptr<WorkingStorage>* replaced = nullptr);
    // Returns the storage it replaced, for the caller to release.
    [[nodiscard]] std::unique_ptr<WorkingStorage> swapIn(std::unique_ptr<CAlbumData> album,
                                                         std::unique_ptr<WorkingStorage> storage);
    // An album file's read is over and its album in place.
    void takeOpenedFile(std::vector<tagRESPARAM> missing);
    [[nodiscard]] static bool readPhotoList(const QString& path, CAlbumData& album, std::vector<tagPAGETEMPLATE>& pagePairs);
    void offerMissingResources();
    static void freeAlbum(std::unique_ptr<CAlbumData>& album);

    std::unique_ptr<WorkingStorage> m_storage;
    std::unique_ptr<CAlbumData> m_pAlbum;
    QString m_pathName;
    QString m_title;
    bool m_modified = false;
};
