#pragma once

#include "platform/StorageNameIndex.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A storage of named streams and sub-storages (the album's working storage).
// Backed by one folder: each stream is a file, each sub-storage a folder,
// named by the hex form of the stream's GBK name so that no name can reach
// outside the folder. Many streams written at once (an album's pictures as
// it is opened) go one after another into one pack file instead, listed
// with their places in the folder's pack list. It survives a crash of the
// program, so a later run can reopen it by path.
namespace platform {

class NamedStorage {
public:
    ~NamedStorage();
    NamedStorage(const NamedStorage&) = delete;
    NamedStorage& operator=(const NamedStorage&) = delete;

    // A new, empty storage in the private temporary folder, deleted on
    // release, in a folder named prefix + "-" + six random characters.
    // beforeMarker runs once the folder exists and before it is marked as a
    // storage (an owner takes its lock there); false gives up.
    static std::unique_ptr<NamedStorage> CreateTemporary(
        const QString& prefix = QStringLiteral("scratch"),
        const std::function<bool(const QString& path)>& beforeMarker = {});
    // An existing storage folder (crash recovery); nullptr when it is not one.
    static std::unique_ptr<NamedStorage> Open(const QString& path, bool deleteOnRelease);

    QString Path() const { return m_path; }
    void SetDeleteOnRelease(bool on) { m_deleteOnRelease = on; }
    // A storage deleted on release is first renamed to its path + suffix,
    // and deleted on a thread of its own (platform::DeleteFolderInBackground).
    void SetReleaseAside(const QString& suffix) { m_releaseSuffix = suffix; }

    // Stream names are GBK bytes, compared case-sensitively.
    [[nodiscard]] bool StreamExists(std::string_view name) const;
    // Creates a stream, replacing one of that name; opened for reading and writing.
    std::unique_ptr<QFile> CreateStream(std::string_view name);
    // A stream opened for reading (a packed stream reads its part of the pack).
    std::unique_ptr<QIODevice> OpenStream(std::string_view name) const;
    // A stream as a file of its own, opened with mode; a packed stream is
    // first copied out of its pack.
    std::unique_ptr<QFile> OpenStreamFile(std::string_view name, QIODevice::OpenMode mode);
    int64_t StreamSize(std::string_view name) const; // -1 when missing
    [[nodiscard]] bool DeleteStream(std::string_view name);
    [[nodiscard]] bool RenameStream(std::string_view from, std::string_view to);
    // Puts the stream from in the place of to in one step: at every moment
    // one of the two complete streams is there under the name to.
    [[nodiscard]] bool ReplaceStream(std::string_view from, std::string_view to);
    // Flushes a stream of this storage to the disk.
    [[nodiscard]] static bool SyncStream(QFile& stream);
    std::vector<std::string> StreamNames() const;

    [[nodiscard]] bool StorageExists(std::string_view name) const;
    std::unique_ptr<NamedStorage> CreateStorage(std::string_view name);
    std::unique_ptr<NamedStorage> OpenStorage(std::string_view name) const;
    [[nodiscard]] bool DeleteStorage(std::string_view name);
    std::vector<std::string> StorageNames() const;

    // A name that no stream or sub-storage has (the rule of
    // StorageNameIndex::MakeUnique), found in the storage's index of names:
    // one listing of the folder when first asked, then no file-system call
    // per candidate. Empty when maxTries numbers were all taken.
    std::string MakeUniqueName(const std::string& name, int maxTries) const;
    const StorageNameIndex& NameIndex() const { return m_index; }

    // The file a stream of its own has (not a packed one); empty for a name
    // that cannot be a stream.
    QString StreamFilePath(std::string_view name) const;
    // The file behind a stream and where in it the stream lies, for caches
    // that check its identity (size, change time, place); file is empty for
    // a name that cannot be a stream. A packed stream never changes in place.
    struct StreamLocation {
        QString file;
        int64_t offset = 0;
        int64_t length = -1; // -1: the whole file
        bool packed = false;
    };
    StreamLocation LocateStream(std::string_view name) const;

    // Streams written one after another into one new pack file of the
    // storage. Each is there from its Finish on; Close (or the destructor)
    // writes the pack list, which a reopened storage reads.
    class Pack {
    public:
        ~Pack();
        Pack(const Pack&) = delete;
        Pack& operator=(const Pack&) = delete;
        // Takes the bytes of the stream being written.
        QIODevice& Device() { return m_file; }
        // The bytes written since the last Finish become the stream name,
        // replacing one of that name; false when they could not be written.
        [[nodiscard]] bool Finish(std::string_view name);
        // Forgets the bytes written since the last Finish.
        void DropUnfinished();
        [[nodiscard]] bool Close();

    private:
        friend class NamedStorage;
        Pack(NamedStorage& storage, QString fileName);
        NamedStorage& m_storage;
        QString m_fileName;
        QFile m_file;
        int64_t m_start = 0;
        bool m_closed = false;
    };
    std::unique_ptr<Pack> CreatePack();

    // A file outside the storage whose parts are streams until they are
    // copied in (an album file as it is opened). It is held open, so that a
    // save over its path or its removal changes nothing read from it.
    class OutsideFile {
    public:
        ~OutsideFile();
        OutsideFile(const OutsideFile&) = delete;
        OutsideFile& operator=(const OutsideFile&) = delete;
        int Handle() const { return m_fd; }

    private:
        friend class NamedStorage;
        explicit OutsideFile(int fd) : m_fd(fd) {}
        int m_fd;
    };
    // A handle of its own on the open file fd; nullptr (errno set) when
    // none can be had.
    [[nodiscard]] static std::shared_ptr<const OutsideFile> HoldOutsideFile(int fd);
    // The stream name is the length bytes at offset of file, read there in
    // place until TakeInOutsideStreams copies it in; it replaces a stream of
    // that name. false for a name that cannot be a stream.
    [[nodiscard]] bool AddOutsideStream(std::string_view name, const std::shared_ptr<const OutsideFile>& file,
                                        int64_t offset, int64_t length);
    // Copies the outside streams, in the order of their places, into a new
    // pack on a thread of its own; each is read from the pack once copied.
    // done runs on that thread when the copy has ended by itself (not when
    // the storage is let go first): 0, or the errno of the failure that
    // stopped it; what was not copied is still read in place. No effect
    // while a copy runs.
    void TakeInOutsideStreams(std::function<void(int error)> done = {});
    // Copies the whole of file, as it lies, into a new pack on a thread of
    // its own while its streams are still being listed (AddOutsideStream):
    // one sequential copy, like a copy of the file, that need not wait for
    // the listing. Once FinishOutsideListing(true) has said every stream is
    // listed, each outside stream of file that is still where it was listed
    // is read from the same place in the pack (one renamed meanwhile is
    // followed, one deleted or written over is left alone); then done runs
    // on that thread as for TakeInOutsideStreams. FinishOutsideListing(false)
    // drops the copy: the streams stay where they are, done never runs.
    // No effect while a copy runs.
    void CopyInOutsideFile(const std::shared_ptr<const OutsideFile>& file, std::function<void(int error)> done = {});
    void FinishOutsideListing(bool keep);
    // Whether a copy runs, and waiting for its end (the storage's owner;
    // after FinishOutsideListing for a CopyInOutsideFile).
    bool TakingIn() const { return m_takingIn.load(); }
    void WaitForTakeIn();
    // Stops a copy that runs and waits for it; what it did not copy is still
    // read in place.
    void StopTakeIn();

    // Told of every stream created (so rewritten), deleted or renamed, by its
    // storage's path and name, and of a storage deleted on release (empty
    // name), on the thread that did it: caches of decoded streams drop
    // what they hold of it.
    using ChangeObserver = void (*)(const QString& storagePath, std::string_view name);
    static void SetChangeObserver(ChangeObserver observer);

    // Makes what was written durable.
    [[nodiscard]] bool Commit();

    // Longest stream name the backing can hold, in bytes.
    static constexpr size_t kMaxNameLength = 120;

private:
    struct Packed {
        QString file; // within the storage's folder
        int64_t offset = 0;
        int64_t length = 0;
        // Set for a stream outside the storage (not in the pack list).
        std::shared_ptr<const OutsideFile> outside;
    };
    struct TakeInJob {
        std::string name;
        Packed where;
    };

    NamedStorage(QString path, bool deleteOnRelease);
    std::optional<Packed> packed(std::string_view name) const;
    // Drops a packed stream from the list, which is written again; true when
    // it was packed. A list that could not be written keeps the entry for a
    // reopened storage, where a stream file of its own wins over it and a
    // deleted stream comes back only as one that nothing names.
    bool unpack(std::string_view name);
    [[nodiscard]] bool writePackList() const;
    // False, and nothing moved, when the list could not be written.
    [[nodiscard]] bool moveInPackList(std::string_view from, std::string_view to);
    void readPackList();
    void takeIn(std::unique_ptr<Pack> pack, std::vector<TakeInJob> jobs, const std::function<void(int)>& done);
    void copyIn(std::unique_ptr<Pack> pack, int createError, const std::shared_ptr<const OutsideFile>& file,
                const std::function<void(int)>& done);
    // Waits for FinishOutsideListing (or a stop); whether the copy is kept.
    bool waitForListing();
    // Moves an outside stream that is still where the job found it (under
    // its name or, renamed, under another) into the pack.
    bool adopt(const TakeInJob& job, const Packed& packed);
    QString entryPath(char kind, std::string_view name) const;
    std::vector<std::string> names(char kind) const;
    // Tells the index and the change observer that a stream moved.
    void streamMoved(std::string_view from, std::string_view to);
    // The handles open on each folder of this process (see m_soleHandle).
    void registerHandle();
    void unregisterHandle();
    // Called by the handle that has just made its folder empty.
    void claimSoleHandle();

    QString m_path;
    bool m_deleteOnRelease;
    QString m_releaseSuffix;
    mutable StorageNameIndex m_index;
    // Every name in the folder was made through this handle since it made the
    // folder empty (no other handle on it has been open since; the folder's
    // lock keeps other programs out), so the index alone tells which names
    // are taken, without asking the disk.
    std::atomic<bool> m_soleHandle{false};
    // The folder's device and inode, by which handles on it are told apart
    // whatever path they were opened by; unregistered when it could not be
    // read (the handle then never counts as sole).
    bool m_registered = false;
    uint64_t m_folderDevice = 0;
    uint64_t m_folderInode = 0;
    // Packed streams by name; readers on other threads look them up.
    mutable std::mutex m_packedMutex;
    std::map<std::string, Packed, std::less<>> m_packed;
    // One writer of the pack list at a time, so the last one written is the
    // last one listed.
    mutable std::mutex m_listWriteMutex;
    int m_packs = 0;
    // Every outside file, held as long as the storage: a cache that located
    // an outside stream by its handle finds that file there, even when the
    // stream has been taken in meanwhile.
    std::vector<std::shared_ptr<const OutsideFile>> m_outsideFiles;
    std::thread m_takeIn;
    std::atomic<bool> m_takingIn{false};
    std::atomic<bool> m_stopTakeIn{false};
    // While CopyInOutsideFile's streams are being listed.
    std::mutex m_listingMutex;
    std::condition_variable m_listingEnded;
    bool m_listing = false;
    bool m_listingKept = false;
};

} // namespace platform
