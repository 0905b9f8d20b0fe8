#pragma once

#include "platform/NamedStorage.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class QIODevice;

namespace platform {
class NamedStorage;
}

// Photos as decoded, shared by everything that draws them: an element and
// its clones, the album file's thumbnail, page previews and page renders.
//
// A photo is decoded once per reduction step (1, 2, 4 or 8: the JPEG
// decoder's own scaling) and kept as stored, before the element's
// orientation turns it. Entries are keyed by the storage folder and stream
// name, or by the local path for pictures on disk, and carry the file's
// identity (size, change time, inode): a rewritten stream or a replaced file
// is decoded again. Streams created, deleted or renamed in a storage, and
// storages released, drop their entries at once.
//
// The pictures held are bounded by a memory budget, least recently used
// first out. Pictures are implicitly shared QImages: handing one out copies
// nothing, and a caller that paints on its copy detaches it.
//
// Safe from any thread; decoding happens outside the lock, so two threads
// asking for one new photo may both decode it.
class DecodedPictureCache {
public:
    static constexpr int64_t kDefaultBudgetBytes = 384LL << 20;

    explicit DecodedPictureCache(int64_t budgetBytes = kDefaultBudgetBytes);
    DecodedPictureCache(const DecodedPictureCache&) = delete;
    DecodedPictureCache& operator=(const DecodedPictureCache&) = delete;

    // The program's cache. Its budget is the setting PICTURECACHEMB.
    static DecodedPictureCache& Instance();

    struct Picture {
        QImage image;     // null: the picture could not be read
        QSize fullSize;   // before any reduction
        QByteArray format; // the decoder's name for it
    };

    // A photo by its storage kind (1 a file path in stored form, 2 a stream
    // of storage), decoded reduced by the factor when it is a JPEG.
    Picture Load(const std::string& name, int storageKind, const platform::NamedStorage* storage, int reduction);

    // The file or stream a photo is read from, for a reader that takes it
    // once without keeping it (output); counted as a decode. Null when a
    // picture of it at that reduction is held (Load hands that out) or when
    // nothing opens.
    std::unique_ptr<QIODevice> OpenNotHeld(const std::string& name, int storageKind,
                                           const platform::NamedStorage* storage, int reduction);

    // While one lives, pictures this thread decodes are handed out but not
    // kept (pictures held already are still found). Output pages decode
    // their photos at print size, mostly once each: kept, they would push
    // the canvas's pictures out and hold up to the budget for nothing.
    class NotKeptHere {
    public:
        NotKeptHere();
        ~NotKeptHere();
        NotKeptHere(const NotKeptHere&) = delete;
        NotKeptHere& operator=(const NotKeptHere&) = delete;
        // Whether the calling thread is inside one.
        [[nodiscard]] static bool Active();
    };

    void SetBudget(int64_t bytes);
    int64_t Budget() const;
    // Bytes of the pictures held.
    int64_t Bytes() const;
    void Clear();

    // Drops a stream's entries (every one of a storage when name is empty).
    void DropStream(const QString& storagePath, std::string_view name);

    struct Counters {
        uint64_t hits = 0;
        uint64_t decodes = 0;
    };
    Counters Statistics() const;

private:
    struct FileIdentity {
        int64_t size = -1;
        int64_t changed = 0; // nanoseconds
        uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Entry {
        std::string key;
        QString storagePath; // empty for pictures on disk
        std::string name;
        FileIdentity identity;
        Picture picture;
        int64_t bytes = 0;
    };
    using Lru = std::list<Entry>; // most recently used first

    static constexpr int kReductions[] = {1, 2, 4, 8};
    static std::string makeKey(const QString& storagePath, const std::string& name, int reduction);
    static FileIdentity identityOf(const platform::NamedStorage::StreamLocation& where);
    static platform::NamedStorage::StreamLocation locate(const std::string& name, int storageKind,
                                                         const platform::NamedStorage* storage, QString* storagePath);
    static std::unique_ptr<QIODevice> open(const platform::NamedStorage::StreamLocation& where,
                                           const platform::NamedStorage* storage, const std::string& name);
    // A held picture for the key at that reduction (or whole, for a picture
    // that does not decode reduced); nullptr when none. Counts a hit or a decode.
    const Entry* findForLocked(const QString& storagePath, const std::string& name, const FileIdentity& identity,
                               int reduction);
    // Finds a current entry (moving it to the front); nullptr when missing or stale.
    const Entry* findLocked(const std::string& key, const FileIdentity& identity);
    void insertLocked(Entry entry);
    void eraseLocked(Lru::iterator it);
    void trimLocked();

    mutable std::mutex m_mutex;
    int64_t m_budget;
    int64_t m_bytes = 0;
    Lru m_lru;
    std::unordered_map<std::string, Lru::iterator> m_entries;
    // How many entries each storage has, so that a stream of a storage with
    // none (an album's pictures listed as it is opened) is dropped at once.
    QHash<QString, int> m_entriesPerStorage;
    Counters m_counters;
};
