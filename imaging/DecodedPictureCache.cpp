/*
 * Keeps decoded pictures in memory within a byte budget, discarding the least recently used first.
 * A request is located as a file or a storage stream, stamped with an identity taken from the file
 * system, and looked up by storage path, name and reduction; a miss is decoded and kept under the
 * same identity. A list holds the entries in order of use, a map finds them by key, and a count
 * per storage lets change notices return early. These change together under one mutex, which the
 * methods ending in Locked expect to be held already.
 */
#include "imaging/DecodedPictureCache.h"

#include "imaging/ImageSourceKind.h"
#include "imaging/PictureDecoding.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QFile>

#include <memory>

#include <sys/stat.h>

namespace {

// A depth rather than a flag, so nested NotKeptHere objects work: the inner one ending leaves the
// outer one in force. Being per thread, it does not stop other threads from keeping what they
// decode.
thread_local int t_notKept = 0;

void dropFromProgramCache(const QString& storagePath, std::string_view name)
{
    DecodedPictureCache::Instance().DropStream(storagePath, name);
}

} // namespace

DecodedPictureCache::DecodedPictureCache(int64_t budgetBytes) : m_budget(budgetBytes) {}

DecodedPictureCache::NotKeptHere::NotKeptHere()
{
    ++t_notKept;
}

DecodedPictureCache::NotKeptHere::~NotKeptHere()
{
    --t_notKept;
}

bool DecodedPictureCache::NotKeptHere::Active()
{
    return t_notKept > 0;
}

DecodedPictureCache& DecodedPictureCache::Instance()
{
    // Never destroyed: storages released at exit still report to it.
    static DecodedPictureCache* cache = [] {
        // The observer is registered inside the static initialiser, so this happens once even when
        // several threads make the first call together.
        auto* c = new DecodedPictureCache();
        platform::NamedStorage::SetChangeObserver(&dropFromProgramCache);
        return c;
    }();
    return *cache;
}

// The zero bytes keep path and name from running into each other: "ab" with "c" differs from "a"
// with "bc". The reduction must stay a single last character, because DropStream overwrites just
// that one to step through the reductions.
std::string DecodedPictureCache::makeKey(const QString& storagePath, const std::string& name, int reduction)
{
    std::string key = storagePath.toStdString();
    key += '\0';
    key += name;
    key += '\0';
    key += char('0' + reduction);
    return key;
}

// Callers take a negative size as nothing to read, which is how a missing file or a directory is
// turned away before any decoding.
DecodedPictureCache::FileIdentity DecodedPictureCache::identityOf(const platform::NamedStorage::StreamLocation& where)
{
    FileIdentity id;
    struct stat st {};
    if (where.file.isEmpty() || ::stat(QFile::encodeName(where.file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.inode = uint64_t(st.st_ino);
    if (where.packed) {
        // A packed stream never changes in place: its place in the pack
        // stands for it, while the pack itself may still grow.
        id.size = where.length;
        id.changed = where.offset;
        return id;
    }
    id.size = int64_t(st.st_size);
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. Status change time also moves
    // when a tool sets the modification time back.
    id.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// The storage path is left empty for plain files, so their keys begin with the separator. A
// storage kind without a storage yields a location with no file filled in.
platform::NamedStorage::StreamLocation DecodedPictureCache::locate(const std::string& name, int storageKind,
                                                                   const platform::NamedStorage* storage,
                                                                   QString* storagePath)
{
    platform::NamedStorage::StreamLocation where;
    if (storageKind == kImageFromFile) {
        where.file = platform::StoredPathToLocal(name);
    } else if (storageKind == kImageFromStorage && storage) {
        *storagePath = storage->Path();
        where = storage->LocateStream(name);
    }
    return where;
}

std::unique_ptr<QIODevice> DecodedPictureCache::open(const platform::NamedStorage::StreamLocation& where,
                                                     const platform::NamedStorage* storage, const std::string& name)
{
    if (where.packed)
        return storage->OpenStream(name);
    auto file = std::make_unique<QFile>(where.file);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

// The returned pointer is good only while the mutex is held, since a later insert or drop may
// erase the entry. A miss is counted as a decode here, before the stream is opened.
const DecodedPictureCache::Entry* DecodedPictureCache::findForLocked(const QString& storagePath,
                                                                     const std::string& name,
                                                                     const FileIdentity& identity, int reduction)
{
    const Entry* e = findLocked(makeKey(storagePath, name, reduction), identity);
    // Only JPEGs decode reduced: other pictures are held once, whole.
    if (!e && reduction > 1) {
        e = findLocked(makeKey(storagePath, name, 1), identity);
        // A whole JPEG must not answer a request for a reduced one, whereas a PNG asked for at
        // reduction 4 is served from its entry under 1.
        if (e && e->picture.format == "jpeg")
            e = nullptr;
    }
    if (e)
        ++m_counters.hits;
    else
        ++m_counters.decodes;
    return e;
}

// Null means either that the picture is already held or that it cannot be read; the caller cannot
// tell which from the result.
std::unique_ptr<QIODevice> DecodedPictureCache::OpenNotHeld(const std::string& name, int storageKind,
                                                            const platform::NamedStorage* storage, int reduction)
{
    QString storagePath;
    const platform::NamedStorage::StreamLocation where = locate(name, storageKind, storage, &storagePath);
    const FileIdentity identity = identityOf(where);
    if (identity.size < 0)
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (findForLocked(storagePath, name, identity, reduction))
            return nullptr;
    }
    return open(where, storage, name);
}

DecodedPictureCache::Picture DecodedPictureCache::Load(const std::string& name, int storageKind,
                                                       const platform::NamedStorage* storage, int reduction)
{
    QString storagePath;
    const platform::NamedStorage::StreamLocation where = locate(name, storageKind, storage, &storagePath);
    const FileIdentity identity = identityOf(where);
    if (identity.size < 0)
        return {};

    const std::string key = makeKey(storagePath, name, reduction);
    const std::string wholeKey = makeKey(storagePath, name, 1);
    {
        std::lock_guard lock(m_mutex);
        if (const Entry* e = findForLocked(storagePath, name, identity, reduction))
            return e->picture;
    }

    // Opening and decoding run without the mutex, so other threads can use the cache meanwhile.
    // Two threads may decode the same picture at once; insertLocked then replaces the first entry
    // with the second.
    Picture picture;
    {
        std::unique_ptr<QIODevice> device = open(where, storage, name);
        if (!device)
            return {};
        DecodeOptions options;
        options.reduction = reduction;
        options.format = &picture.format;
        options.fullSize = &picture.fullSize;
        picture.image = DecodePicture(*device, options);
    }
    // Failures are not kept (an unplugged drive may come back), nor a
    // picture whose file changed while it was decoded.
    if (picture.image.isNull() || identityOf(where) != identity || NotKeptHere::Active())
        return picture;

    Entry entry;
    // The format is known only after decoding. Filing other formats under the whole key is what
    // lets findForLocked find them for any reduction.
    entry.key = picture.format == "jpeg" ? key : wholeKey;
    entry.storagePath = storagePath;
    entry.name = name;
    entry.identity = identity;
    entry.picture = picture;
    entry.bytes = int64_t(picture.image.sizeInBytes());
    std::lock_guard lock(m_mutex);
    insertLocked(std::move(entry));
    return picture;
}

const DecodedPictureCache::Entry* DecodedPictureCache::findLocked(const std::string& key, const FileIdentity& identity)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    // The file has changed since this entry was decoded, so the entry is dropped and the caller
    // sees a plain miss.
    if (it->second->identity != identity) {
        eraseLocked(it->second);
        return nullptr;
    }
    // Splicing moves the node without copying it, so the iterators stored in the map stay valid.
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return &*it->second;
}

void DecodedPictureCache::insertLocked(Entry entry)
{
    // Letting in a picture larger than the whole budget would make trimLocked empty the cache, the
    // new picture included.
    if (entry.bytes > m_budget)
        return;
    if (const auto it = m_entries.find(entry.key); it != m_entries.end())
        eraseLocked(it->second);
    m_bytes += entry.bytes;
    m_lru.push_front(std::move(entry));
    // The key is read from the list node because entry has been moved from by now.
    m_entries.emplace(m_lru.front().key, m_lru.begin());
    ++m_entriesPerStorage[m_lru.front().storagePath];
    trimLocked();
}

// The list node goes last, as its key and storage path are needed for the other two structures.
// The iterator is passed by value, so callers may hand over the one stored in the map element that
// is erased here.
void DecodedPictureCache::eraseLocked(Lru::iterator it)
{
    m_bytes -= it->bytes;
    m_entries.erase(it->key);
    if (const auto count = m_entriesPerStorage.find(it->storagePath); count != m_entriesPerStorage.end() && --*count == 0)
        m_entriesPerStorage.erase(count);
    m_lru.erase(it);
}

void DecodedPictureCache::trimLocked()
{
    // With a budget of 100 and pictures of 60 and 30 held, adding 40 makes 130; dropping the 60,
    // if it is the oldest, leaves 70 and the loop ends.
    while (m_bytes > m_budget && !m_lru.empty())
        eraseLocked(std::prev(m_lru.end()));
}

void DecodedPictureCache::SetBudget(int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    // A negative budget counts as zero, which empties the cache at once.
    m_budget = std::max<int64_t>(0, bytes);
    trimLocked();
}

int64_t DecodedPictureCache::Budget() const
{
    std::lock_guard lock(m_mutex);
    return m_budget;
}

int64_t DecodedPictureCache::Bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

// The budget and the hit and decode counters survive.
void DecodedPictureCache::Clear()
{
    std::lock_guard lock(m_mutex);
    m_lru.clear();
    m_entries.clear();
    m_entriesPerStorage.clear();
    m_bytes = 0;
}

void DecodedPictureCache::DropStream(const QString& storagePath, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // An empty name stands for the whole storage, so every entry with this path goes.
    if (name.empty()) {
        for (auto it = m_lru.begin(); it != m_lru.end();) {
            // Taken before the erase, which invalidates the current iterator.
            const auto next = std::next(it);
            if (it->storagePath == storagePath)
                eraseLocked(it);
            it = next;
        }
        return;
    }
    // Called for every stream written: a look-up per reduction step, not a
    // walk, and none while nothing of the storage is kept (an album's
    // pictures listed as it is opened).
    if (!m_entriesPerStorage.contains(storagePath))
        return;
    // Built once; the loop then changes just the last character, so an entry kept at a reduction
    // outside kReductions is not reached.
    std::string key = makeKey(storagePath, std::string(name), kReductions[0]);
    for (int reduction : kReductions) {
        key.back() = char('0' + reduction);
        if (const auto it = m_entries.find(key); it != m_entries.end())
            eraseLocked(it->second);
    }
}

DecodedPictureCache::Counters DecodedPictureCache::Statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}
