/*
 * Keeps a folder on disk as a set of named byte streams and nested sub-folders of the same kind. A
 * stream is a file of its own, a range inside a pack file, or a range of an outside file held open
 * by descriptor; m_packed maps names to such ranges, is guarded by m_packedMutex and is looked up
 * before the stream files. Writers append to a Pack, list each stream with Finish and save the
 * list with Close, and the constructor reads that list back. One worker thread, m_takeIn, copies
 * outside ranges into a pack and then redirects their entries, and the destructor joins it before
 * the folder may go. A process-wide table of handles per folder tells MakeUniqueName whether it
 * can rely on its name index alone.
 */
#include "platform/NamedStorage.h"

#include "platform/AppPaths.h"
#include "platform/BackgroundDelete.h"
#include "platform/CrashPoint.h"
#include "platform/ReplaceFile.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <vector>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// The first letter of an entry's file name gives its kind; entryPath puts the hex of the name
// after it and names() filters by it.
constexpr char kStream = 's';
constexpr char kStorage = 'd';
// Open accepts a folder only if this file is in it. CreateTemporary makes it last, after
// beforeMarker has succeeded, so a half-prepared folder is not taken for a storage.
const char kMarker[] = ".velmora-storage";
// The list of packed streams, and the pack files' names: neither starts
// with a stream's or a sub-storage's letter.
const char kPackList[] = ".velmora-packs";
// The first value in the list file; readPackList ignores the whole list if it differs.
const char kPackListMagic[] = "velmora packed streams 1";
const QString kPackPrefix = QStringLiteral("pack-");

// The name comes from the list file and is joined to the folder's path, so only digits may follow
// the prefix: "pack-12" passes, while "pack-" and "pack-../x" do not.
bool isPackFileName(const QString& name)
{
    if (!name.startsWith(kPackPrefix) || name.size() == kPackPrefix.size())
        return false;
    return std::all_of(name.begin() + kPackPrefix.size(), name.end(), [](QChar c) { return c.isDigit(); });
}

// Up to n bytes at offset; fewer only at the file's end; -1 on failure.
ssize_t preadFully(int fd, char* data, int64_t n, int64_t offset)
{
    // pread may return fewer bytes than asked for, so the loop goes on from where it got to. It
    // leaves the descriptor's own position alone, which lets several readers share one.
    int64_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, data + done, size_t(n - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return ssize_t(done);
}

// True only once all n bytes are written. A write of 0 bytes counts as a failure, since the loop
// would otherwise never advance.
bool pwriteFully(int fd, const char* data, int64_t n, int64_t offset)
{
    int64_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd, data + done, size_t(n - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// Bytes [0, size) of in to the same places of out: shared with in where the
// file system can (a clone costs no copy), else through a buffer (on ext4
// a read and write loop beats the in-kernel copy_file_range). Stops at
// stop, at the end of in, or at a failure (error set); returns how far it
// came.
int64_t copyWholeFile(int in, int out, int64_t size, const std::atomic<bool>& stop, int& error)
{
    // A clone takes in the whole file at once, so stop is not looked at on this path. Where
    // cloning is not possible the ioctl fails and the loop below starts from byte 0.
    if (::ioctl(out, FICLONE, in) == 0)
        return size;
    std::vector<char> buffer(size_t(256) * 1024);
    int64_t done = 0;
    while (done < size && !stop.load()) {
        // Cleared so that a failure that sets no errno is reported as EIO and not as some older
        // error.
        errno = 0;
        const ssize_t got =
            preadFully(in, buffer.data(), std::min<int64_t>(size - done, int64_t(buffer.size())), done);
        // Reading 0 bytes means the input ended before size: no error is set, and the smaller
        // return value tells the caller how much is there.
        if (got <= 0) {
            if (got < 0)
                error = errno ? errno : EIO;
            break;
        }
        // A block that fails part way is not counted in done, so the returned length covers only
        // bytes known to be written.
        if (!pwriteFully(out, buffer.data(), got, done)) {
            error = errno ? errno : EIO;
            break;
        }
        done += got;
    }
    return done;
}

// A stream's part of its pack (or of a file outside the storage), read with
// pread: each reader its own place.
class PackedStream final : public QIODevice {
public:
    // Both values are in bytes of the underlying file, while positions seen by the user of this
    // device start at 0 for the stream's first byte.
    PackedStream(int64_t offset, int64_t length) : m_offset(offset), m_length(length) {}

    bool Open(const QString& path) { return openPath(path); }
    // A handle of its own on an open file.
    bool Open(int fd)
    {
        // The duplicate can be closed without closing the caller's descriptor. The two share a
        // file position, but pread is given its offset each time and does not use it.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return false;
        // AutoCloseHandle makes m_file the owner of the duplicate once the open succeeds; before
        // that it has to be closed by hand.
        if (!m_file.open(own, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(own);
            return false;
        }
        return finishOpen();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override
    {
        // The position just past the last byte is allowed, and a read there gives 0 bytes. The
        // base class keeps a position of its own, so it has to be moved along with m_pos.
        if (pos < 0 || pos > m_length || !QIODevice::seek(pos))
            return false;
        m_pos = pos;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Cuts the read at the stream's end so that it never runs into the next stream of the
        // pack. With offset 100 and length 50, a read of 40 bytes at position 30 gives 20 bytes,
        // taken from file byte 130 on.
        const qint64 n = std::min<qint64>(maxSize, m_length - m_pos);
        if (n <= 0)
            return 0;
        const ssize_t got = preadFully(m_file.handle(), data, n, m_offset + m_pos);
        if (got < 0)
            return -1;
        m_pos += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool openPath(const QString& path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && finishOpen();
    }
    bool finishOpen()
    {
        // A file too short for the range fails here, at opening, and not later as a short read in
        // the middle of the data.
        return m_file.size() >= m_offset + m_length && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    QFile m_file;
    int64_t m_offset;
    int64_t m_length;
    int64_t m_pos = 0;
};

// One observer serves all storages of the process; null means that nobody is told.
std::atomic<NamedStorage::ChangeObserver> g_observer{nullptr};

void notifyChange(const QString& path, std::string_view name)
{
    // Loaded once into a local, so that an observer taken away by another thread between the test
    // and the call cannot lead to a call through null. An empty name stands for the folder as a
    // whole, as the destructor and DeleteStorage pass it.
    if (const NamedStorage::ChangeObserver observer = g_observer.load())
        observer(path, name);
}
} // namespace

void NamedStorage::SetChangeObserver(ChangeObserver observer)
{
    g_observer.store(observer);
}

QString NamedStorage::StreamFilePath(std::string_view name) const
{
    return entryPath(kStream, name);
}

NamedStorage::StreamLocation NamedStorage::LocateStream(std::string_view name) const
{
    if (const std::optional<Packed> p = packed(name)) {
        // An outside file is named by this run's handle on it, which stays
        // that file whatever becomes of its path.
        if (p->outside)
            return {QStringLiteral("/proc/self/fd/%1").arg(p->outside->Handle()), p->offset, p->length, true};
        return {m_path + '/' + p->file, p->offset, p->length, true};
    }
    // A length of -1 means the whole file. Whether the file exists is not checked here.
    return {entryPath(kStream, name), 0, -1, false};
}

// With deleteOnRelease the destructor removes the folder and everything in it. A folder without a
// pack list is normal and leaves m_packed empty.
NamedStorage::NamedStorage(QString path, bool deleteOnRelease)
    : m_path(std::move(path)), m_deleteOnRelease(deleteOnRelease)
{
    registerHandle();
    readPackList();
}

namespace {
// Keyed by device and inode rather than by path, so that two handles that reached the same folder
// by different paths still find each other.
struct OpenHandles {
    std::mutex mutex;
    std::multimap<std::pair<uint64_t, uint64_t>, NamedStorage*> byFolder;
};
OpenHandles& openHandles()
{
    static OpenHandles* handles = new OpenHandles; // outlives every static handle
    return *handles;
}
} // namespace

// A new handle clears m_soleHandle on every earlier handle of the folder. The flag does not come
// back when the other handle closes, because names added through that one may be missing from this
// one's index.
void NamedStorage::registerHandle()
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return;
    m_folderDevice = uint64_t(st.st_dev);
    m_folderInode = uint64_t(st.st_ino);
    OpenHandles& handles = openHandles();
    std::lock_guard lock(handles.mutex);
    const auto key = std::make_pair(m_folderDevice, m_folderInode);
    const auto [from, to] = handles.byFolder.equal_range(key);
    for (auto it = from; it != to; ++it)
        it->second->m_soleHandle.store(false);
    handles.byFolder.emplace(key, this);
    m_registered = true;
}

void NamedStorage::unregisterHandle()
{
    if (!m_registered)
        return;
    OpenHandles& handles = openHandles();
    std::lock_guard lock(handles.mutex);
    // Uses the device and inode saved at registration, so the entry is found even if the path no
    // longer leads to the folder. Several handles may share the key, hence the comparison by
    // pointer.
    const auto [from, to] = handles.byFolder.equal_range(std::make_pair(m_folderDevice, m_folderInode));
    for (auto it = from; it != to; ++it)
        if (it->second == this) {
            handles.byFolder.erase(it);
            break;
        }
    m_registered = false;
}

// Called only by CreateTemporary and CreateStorage, right after they make the folder. Open and
// OpenStorage do not claim, since their folder may already hold names the index has not seen.
void NamedStorage::claimSoleHandle()
{
    if (!m_registered)
        return;
    OpenHandles& handles = openHandles();
    std::lock_guard lock(handles.mutex);
    m_soleHandle.store(handles.byFolder.count(std::make_pair(m_folderDevice, m_folderInode)) == 1);
}

// Returns a copy, so callers can use it after the lock is gone. For an outside stream the copy
// also shares ownership of the descriptor, which stays open even if the entry is removed
// meanwhile.
std::optional<NamedStorage::Packed> NamedStorage::packed(std::string_view name) const
{
    std::lock_guard lock(m_packedMutex);
    const auto it = m_packed.find(name);
    if (it == m_packed.end())
        return std::nullopt;
    return it->second;
}

bool NamedStorage::unpack(std::string_view name)
{
    {
        // Held only for the erase, because writePackList takes the same mutex. The return value
        // says whether the stream was listed, not whether the list could be saved.
        std::lock_guard lock(m_packedMutex);
        const auto it = m_packed.find(name);
        if (it == m_packed.end())
            return false;
        m_packed.erase(it);
    }
    (void)writePackList(); // see unpack's declaration
    return true;
}

// Written beside and renamed over the old list: a crash leaves the one or
// the other. Not flushed, like the pack's own bytes: a killed run leaves
// both in the page cache.
bool NamedStorage::writePackList() const
{
    // Held from the snapshot to the replacement of the file, so that of two threads saving at once
    // the one with the older snapshot cannot overwrite the newer list. It is taken before
    // m_packedMutex.
    const std::lock_guard writing(m_listWriteMutex);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        std::lock_guard lock(m_packedMutex);
        // Outside streams are this run's only: a later run reads no file of
        // this one's.
        const auto inPack =
            std::count_if(m_packed.begin(), m_packed.end(), [](const auto& e) { return !e.second.outside; });
        // The count has to leave out the same entries as the loop below, since the reader takes it
        // as the number of entries to expect; both run under one lock.
        out << QByteArray(kPackListMagic) << quint32(inPack);
        for (const auto& [name, p] : m_packed)
            if (!p.outside)
                out << QByteArray(name.data(), qsizetype(name.size())) << p.file << qint64(p.offset)
                    << qint64(p.length);
        if (out.status() != QDataStream::Ok)
            return false;
    }
    return ReplaceFileContents(m_path + '/' + kPackList, bytes, false);
}

// A damaged list loses the streams it can't name; an entry beyond its pack's
// end, or whose stream has a file of its own (written after it), is left out.
void NamedStorage::readPackList()
{
    QFile file(m_path + '/' + kPackList);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic;
    quint32 count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kPackListMagic)
        return;
    std::map<QString, int64_t> packSizes;
    std::lock_guard lock(m_packedMutex);
    // The count is only an upper bound: the loop also ends at the first read error, so a wrong
    // count does not keep it going past the data. Entries read before that stay.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray name;
        Packed p;
        qint64 offset = 0, length = 0;
        in >> name >> p.file >> offset >> length;
        // Ends the reading, as nothing after a damaged entry can be relied on to start in the
        // right place. An entry that is whole but unusable is merely skipped further down.
        if (in.status() != QDataStream::Ok || !isPackFileName(p.file) || offset < 0 || length < 0)
            break;
        p.offset = offset;
        p.length = length;
        // Each pack's size is asked for once. A pack that is missing has size 0, so any entry that
        // reaches past byte 0 is left out.
        auto size = packSizes.find(p.file);
        if (size == packSizes.end())
            size = packSizes.emplace(p.file, QFileInfo(m_path + '/' + p.file).size()).first;
        const std::string key(name.constData(), size_t(name.size()));
        if (key.empty() || key.size() > kMaxNameLength || p.offset + p.length > size->second
            || QFileInfo(entryPath(kStream, key)).isFile())
            continue;
        // Keeps the highest number in the list, so that CreatePack goes on after it: with pack-7
        // listed, the next name tried is pack-8.
        m_packs = std::max(m_packs, p.file.mid(kPackPrefix.size()).toInt());
        m_packed[key] = p;
    }
}

// Keeps a reference to the storage and uses it up to its own destructor, so a pack must not
// outlive its storage. The file is opened by CreatePack, not here.
NamedStorage::Pack::Pack(NamedStorage& storage, QString fileName)
    : m_storage(storage), m_fileName(std::move(fileName)), m_file(storage.m_path + '/' + m_fileName)
{
}

NamedStorage::Pack::~Pack()
{
    // A destructor cannot tell; whoever needs the list written calls Close.
    (void)Close();
}

// Everything written since m_start becomes the named stream. With m_start at 100 and the file
// position at 350, the entry gets offset 100 and length 250, and the next stream starts at 350.
// The flush comes first because readers open the file separately and would miss bytes still in
// this QFile's buffer.
bool NamedStorage::Pack::Finish(std::string_view name)
{
    if (m_closed || name.empty() || name.size() > kMaxNameLength || !m_file.flush())
        return false;
    const int64_t end = m_file.pos();
    const QString loose = m_storage.entryPath(kStream, name);
    // readPackList leaves out an entry whose name also has a file of its own, so an old file left
    // here would come back in place of this stream when the storage is reopened.
    if (QFileInfo(loose).isFile())
        QFile::remove(loose);
    notifyChange(m_storage.m_path, name);
    {
        std::lock_guard lock(m_storage.m_packedMutex);
        // An earlier entry of that name is replaced, while its bytes stay unused in their pack.
        // The null last field marks a range in a pack and not in an outside file.
        m_storage.m_packed[std::string(name)] = Packed{m_fileName, m_start, end - m_start, nullptr};
    }
    m_storage.m_index.Add(name, StorageNameIndex::kStream);
    m_start = end;
    return true;
}

void NamedStorage::Pack::DropUnfinished()
{
    if (m_closed)
        return;
    // Flushed before the cut, or bytes still buffered would be written after it. The seek then
    // puts the next write at the new end; from the old position it would leave a gap.
    m_file.flush();
    m_file.resize(m_start);
    m_file.seek(m_start);
}

// Only the first call writes the list and can report a failure; later calls, the destructor's
// among them, return true at once.
bool NamedStorage::Pack::Close()
{
    if (m_closed)
        return true;
    m_closed = true;
    m_file.close();
    return m_storage.writePackList();
}

std::unique_ptr<NamedStorage::Pack> NamedStorage::CreatePack()
{
    QString name;
    // Skips numbers whose file already exists, such as a pack that no list names.
    do
        name = kPackPrefix + QString::number(++m_packs);
    while (QFileInfo::exists(m_path + '/' + name));
    std::unique_ptr<Pack> pack(new Pack(*this, name));
    // NewOnly makes the open fail if the name was taken since the check above, instead of cutting
    // off a pack someone else is writing.
    if (!pack->m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Destroying the pack runs Close, which writes the list and may change errno, and callers
        // read the cause from errno.
        const int cause = errno;
        pack.reset();
        errno = cause;
        return nullptr;
    }
    return pack;
}

// Runs when the last entry, job or caller sharing the file lets go of it.
NamedStorage::OutsideFile::~OutsideFile()
{
    ::close(m_fd);
}

std::shared_ptr<const NamedStorage::OutsideFile> NamedStorage::HoldOutsideFile(int fd)
{
    // The duplicate lets the caller close its own descriptor whenever it likes. A negative fd
    // gives null, as does a failed duplication.
    const int own = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    return std::shared_ptr<const OutsideFile>(new OutsideFile(own));
}

// Lists a range of an outside file as a stream without reading a byte of it. The range is not
// compared with the file's size here; PackedStream does that on opening. The entry lives only in
// memory until a worker has copied it into a pack.
bool NamedStorage::AddOutsideStream(std::string_view name, const std::shared_ptr<const OutsideFile>& file,
                                    int64_t offset, int64_t length)
{
    if (!file || name.empty() || name.size() > kMaxNameLength || offset < 0 || length < 0)
        return false;
    // A sole handle's index knows every stream file there is.
    if (!m_soleHandle.load() || m_index.Contains(name)) {
        const QString loose = entryPath(kStream, name);
        if (QFileInfo(loose).isFile())
            QFile::remove(loose);
    }
    notifyChange(m_path, name);
    {
        std::lock_guard lock(m_packedMutex);
        m_packed[std::string(name)] = Packed{QString(), offset, length, file};
        // Kept here as well as in the entry, so that a /proc/self/fd path given out by
        // LocateStream still leads to the file after its entries have been redirected to a pack.
        if (std::find(m_outsideFiles.begin(), m_outsideFiles.end(), file) == m_outsideFiles.end())
            m_outsideFiles.push_back(file);
    }
    m_index.Add(name, StorageNameIndex::kStream);
    return true;
}

// Copies all outside streams into one new pack on a worker thread. If a copy is already running it
// returns without calling done. With nothing to copy, done runs on the calling thread, otherwise
// on the worker, so it must not do anything that joins m_takeIn, such as WaitForTakeIn.
void NamedStorage::TakeInOutsideStreams(std::function<void(int error)> done)
{
    if (m_takingIn.load())
        return;
    // A thread that has finished still has to be joined: assigning over a joinable std::thread
    // ends the program.
    if (m_takeIn.joinable())
        m_takeIn.join();
    // A snapshot taken under the lock. Streams may be renamed, replaced or deleted while the
    // worker runs, which adopt sorts out one by one.
    std::vector<TakeInJob> jobs;
    {
        std::lock_guard lock(m_packedMutex);
        for (const auto& [name, p] : m_packed)
            if (p.outside)
                jobs.push_back({name, p});
    }
    if (jobs.empty()) {
        if (done)
            done(0);
        return;
    }
    // Read front to back, as the file lies on the disk.
    std::sort(jobs.begin(), jobs.end(), [](const TakeInJob& a, const TakeInJob& b) {
        return a.where.outside != b.where.outside ? a.where.outside < b.where.outside : a.where.offset < b.where.offset;
    });
    errno = 0;
    std::unique_ptr<Pack> pack = CreatePack();
    // errno belongs to the calling thread, so the cause is taken here and handed to the worker to
    // report.
    const int cause = errno ? errno : EIO;
    m_stopTakeIn = false;
    m_takingIn = true;
    m_takeIn =
        std::thread([this, pack = std::move(pack), jobs = std::move(jobs), done = std::move(done), cause]() mutable {
            if (!pack) {
                m_takingIn = false;
                if (done)
                    done(cause);
                return;
            }
            takeIn(std::move(pack), std::move(jobs), done);
        });
}

// Each stream is copied and flushed, and only then does adopt redirect its entry. m_start moves on
// only for an adopted stream, so DropUnfinished can cut off a failed or unwanted copy without
// touching those before it.
void NamedStorage::takeIn(std::unique_ptr<Pack> pack, std::vector<TakeInJob> jobs, const std::function<void(int)>& done)
{
    std::vector<char> buffer(256 * 1024);
    int error = 0;
    for (const TakeInJob& job : jobs) {
        // Looked at between streams only; a stream once begun is copied to its end.
        if (m_stopTakeIn.load())
            break;
        int64_t copied = 0;
        while (copied < job.where.length && !error) {
            // A stream of 600 KiB goes in pieces of 256, 256 and 88 KiB.
            const int64_t want = std::min<int64_t>(job.where.length - copied, int64_t(buffer.size()));
            errno = 0;
            const ssize_t got = preadFully(job.where.outside->Handle(), buffer.data(), want, job.where.offset + copied);
            // A short read means the outside file ends before the listed range does, which is
            // reported as EIO.
            if (got != want)
                error = got < 0 && errno ? errno : EIO;
            else if (pack->m_file.write(buffer.data(), got) != got)
                error = errno ? errno : EIO;
            copied += got > 0 ? got : 0;
        }
        if (!error && !pack->m_file.flush())
            error = errno ? errno : EIO;
        if (error) {
            pack->DropUnfinished();
            break;
        }
        const int64_t end = pack->m_file.pos();
        if (adopt(job, Packed{pack->m_fileName, pack->m_start, end - pack->m_start, nullptr}))
            pack->m_start = end;
        else
            // Replaced or deleted meanwhile: its copy is not wanted.
            pack->DropUnfinished();
    }
    errno = 0;
    // The list is saved after an error or a stop too, so that streams adopted until then are found
    // when the storage is reopened. An earlier error is not overwritten by this one.
    if (!pack->Close() && !error)
        error = errno ? errno : EIO;
    pack.reset();
    const bool stopped = m_stopTakeIn.load();
    m_takingIn = false;
    // A stopped run reports nothing, not even an error it met.
    if (done && !stopped)
        done(error);
}

// Tells by file, offset and length whether the job's stream is still there, since its name may
// have changed. If "a" was renamed to "b" during the copy, "a" is missing or holds something else,
// and the search by range finds "b". False means the stream was replaced or deleted. Test and
// change happen under one lock, so no replacement can slip in between.
bool NamedStorage::adopt(const TakeInJob& job, const Packed& packed)
{
    std::lock_guard lock(m_packedMutex);
    const auto same = [&](const Packed& p) {
        return p.outside == job.where.outside && p.offset == job.where.offset && p.length == job.where.length;
    };
    auto it = m_packed.find(job.name);
    if (it == m_packed.end() || !same(it->second))
        it = std::find_if(m_packed.begin(), m_packed.end(), [&](const auto& e) { return same(e.second); });
    if (it == m_packed.end())
        return false;
    it->second = packed;
    return true;
}

// Copies the whole outside file while the caller is still adding its streams with
// AddOutsideStream. The copy keeps every byte at its offset, so an entry later needs only a
// different file. The caller has to end the listing with FinishOutsideListing, as the worker waits
// for that before it redirects anything.
void NamedStorage::CopyInOutsideFile(const std::shared_ptr<const OutsideFile>& file, std::function<void(int)> done)
{
    if (!file || m_takingIn.load())
        return;
    if (m_takeIn.joinable())
        m_takeIn.join();
    errno = 0;
    std::unique_ptr<Pack> pack = CreatePack();
    const int cause = pack ? 0 : errno ? errno : EIO;
    {
        // Set before the thread starts, so that the worker cannot take the end of an earlier
        // listing for the end of this one.
        std::lock_guard lock(m_listingMutex);
        m_listing = true;
        m_listingKept = false;
        m_stopTakeIn = false;
    }
    m_takingIn = true;
    m_takeIn = std::thread([this, pack = std::move(pack), cause, file, done = std::move(done)]() mutable {
        copyIn(std::move(pack), cause, file, done);
    });
}

// With keep false the worker discards its copy and does not call done. A call while no listing is
// open does nothing.
void NamedStorage::FinishOutsideListing(bool keep)
{
    {
        std::lock_guard lock(m_listingMutex);
        if (!m_listing)
            return;
        m_listing = false;
        m_listingKept = keep;
    }
    m_listingEnded.notify_all();
}

bool NamedStorage::waitForListing()
{
    std::unique_lock lock(m_listingMutex);
    // The condition is tested before sleeping too, so a listing that ended while the copy was
    // still running is not missed.
    m_listingEnded.wait(lock, [this] { return !m_listing || m_stopTakeIn.load(); });
    return !m_listing && m_listingKept && !m_stopTakeIn.load();
}

void NamedStorage::copyIn(std::unique_ptr<Pack> pack, int createError, const std::shared_ptr<const OutsideFile>& file,
                          const std::function<void(int)>& done)
{
    int error = createError;
    int64_t copied = 0;
    if (pack) {
        // A file description of its own: the reader's seeks through the
        // same file leave this copy's read-ahead alone.
        const QByteArray own = "/proc/self/fd/" + QByteArray::number(file->Handle());
        int in = ::open(own.constData(), O_RDONLY | O_CLOEXEC);
        const bool opened = in >= 0;
        // If the file cannot be opened anew, the held descriptor serves instead. It belongs to the
        // OutsideFile, so it must not be closed below, which is what opened is for.
        if (!opened)
            in = file->Handle();
        struct stat st {};
        if (::fstat(in, &st) != 0) {
            error = errno ? errno : EIO;
        } else {
            (void)::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL); // a hint only
            copied = copyWholeFile(in, pack->m_file.handle(), int64_t(st.st_size), m_stopTakeIn, error);
        }
        if (opened)
            ::close(in);
    }
    // Waited for even when the copy failed or there is no pack, because done is called only for a
    // listing that is kept.
    const bool keep = waitForListing();
    int adopted = 0;
    if (keep && pack) {
        std::lock_guard lock(m_packedMutex);
        for (auto& entry : m_packed) {
            Packed& p = entry.second;
            // Only streams wholly inside the copied part move. With 1000 bytes copied, a stream at
            // 900 of length 100 moves, while one at 950 of length 100 goes on being read from the
            // outside file.
            if (p.outside == file && p.offset + p.length <= copied) {
                p = Packed{pack->m_fileName, p.offset, p.length, nullptr};
                ++adopted;
            }
        }
    }
    if (pack && adopted == 0) {
        // Nothing reads from it.
        pack->m_closed = true;
        pack->m_file.close();
        QFile::remove(m_path + '/' + pack->m_fileName);
    }
    errno = 0;
    if (pack && !pack->Close() && !error)
        error = errno ? errno : EIO;
    pack.reset();
    m_takingIn = false;
    if (done && keep)
        done(error);
}

// After CopyInOutsideFile the worker ends only once the listing has ended, so a thread that waits
// here before calling FinishOutsideListing itself would block.
void NamedStorage::WaitForTakeIn()
{
    if (m_takeIn.joinable())
        m_takeIn.join();
}

void NamedStorage::StopTakeIn()
{
    {
        // The flag changes under the mutex the worker waits with. Otherwise the worker could test
        // it, miss the notification and then sleep, and the join would not return.
        std::lock_guard lock(m_listingMutex);
        m_stopTakeIn = true;
    }
    m_listingEnded.notify_all();
    WaitForTakeIn();
}

NamedStorage::~NamedStorage()
{
    // Comes first, because the worker uses this object's members and writes into the folder that
    // may be removed below.
    StopTakeIn();
    unregisterHandle();
    if (m_deleteOnRelease && !m_path.isEmpty()) {
        // Renaming frees the path at once and leaves the slow deletion to the background. Without
        // a suffix, or if the rename fails, the folder is deleted in place and the destructor
        // waits for it.
        const QString aside = m_releaseSuffix.isEmpty() ? QString() : m_path + m_releaseSuffix;
        // A folder of that name still being deleted is not renamed over.
        if (!aside.isEmpty() && QDir().rename(m_path, aside)) {
            CrashPoint("storage release: set aside");
            DeleteFolderInBackground(aside);
        } else {
            QDir(m_path).removeRecursively();
        }
        notifyChange(m_path, {});
    }
}

std::unique_ptr<NamedStorage> NamedStorage::CreateTemporary(const QString& prefix,
                                                           const std::function<bool(const QString&)>& beforeMarker)
{
    const QString folder = paths::PrivateTempDir();
    if (folder.isEmpty())
        return nullptr;
    // mkdtemp replaces the six X in this buffer with the characters it chose, so the real path is
    // read back from templ.
    QByteArray templ = QFile::encodeName(folder + '/' + prefix + "-XXXXXX");
    if (!::mkdtemp(templ.data()))
        return nullptr;
    const QString path = QFile::decodeName(templ);
    QFile marker(path + '/' + kMarker);
    // A refusal by beforeMarker or a failure to create the marker removes the new folder with
    // whatever was put into it.
    if ((beforeMarker && !beforeMarker(path)) || !marker.open(QIODevice::WriteOnly)) {
        QDir(path).removeRecursively();
        return nullptr;
    }
    std::unique_ptr<NamedStorage> storage(new NamedStorage(path, true));
    storage->claimSoleHandle();
    return storage;
}

std::unique_ptr<NamedStorage> NamedStorage::Open(const QString& path, bool deleteOnRelease)
{
    if (!QFileInfo::exists(path + '/' + kMarker))
        return nullptr;
    // cleanPath drops a trailing slash. With one left on, a suffix added to the path by the
    // destructor would name a place inside the folder, not beside it.
    return std::unique_ptr<NamedStorage>(new NamedStorage(QDir::cleanPath(path), deleteOnRelease));
}

// Hex allows any byte in a name, a slash or a zero byte included, and doubles its length: the
// stream "ab" is the file s6162. An empty or overlong name gives an empty path, which callers test
// for before they touch the disk.
QString NamedStorage::entryPath(char kind, std::string_view name) const
{
    if (name.empty() || name.size() > kMaxNameLength)
        return {};
    const QByteArray hex = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toHex();
    return m_path + '/' + QLatin1Char(kind) + QString::fromLatin1(hex);
}

bool NamedStorage::StreamExists(std::string_view name) const
{
    if (packed(name))
        return true;
    const QString p = entryPath(kStream, name);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

std::unique_ptr<QFile> NamedStorage::CreateStream(std::string_view name)
{
    const QString p = entryPath(kStream, name);
    if (p.isEmpty())
        return nullptr;
    // Lookups try m_packed before the files, so an entry left there would hide the new file from
    // readers.
    unpack(name);
    notifyChange(m_path, name);
    auto file = std::make_unique<QFile>(p);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        // The caller tells a full disk from other causes by it.
        const int cause = errno;
        file.reset();
        errno = cause;
        return nullptr;
    }
    // Added only once the file exists, so a failed creation puts no name into the index.
    m_index.Add(name, StorageNameIndex::kStream);
    return file;
}

std::unique_ptr<QIODevice> NamedStorage::OpenStream(std::string_view name) const
{
    if (const std::optional<Packed> p = packed(name)) {
        auto stream = std::make_unique<PackedStream>(p->offset, p->length);
        // Each call gives a device with a descriptor and position of its own, so readers of one
        // pack do not disturb each other.
        if (!(p->outside ? stream->Open(p->outside->Handle()) : stream->Open(m_path + '/' + p->file)))
            return nullptr;
        return stream;
    }
    const QString p = entryPath(kStream, name);
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(p);
    if (!file->open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return nullptr;
    return file;
}

// Gives a real file, so a packed stream is first turned into a file of its own, even if mode asks
// only for reading. Null means a bad name, a missing stream or a failed copy; after a failed copy
// the packed stream is still listed.
std::unique_ptr<QFile> NamedStorage::OpenStreamFile(std::string_view name, QIODevice::OpenMode mode)
{
    const QString p = entryPath(kStream, name);
    if (p.isEmpty())
        return nullptr;
    if (packed(name)) {
        // Copied out whole (beside it, under a name no listing takes for a
        // stream) before it leaves the pack list: readers find one complete
        // copy or the other.
        std::unique_ptr<QIODevice> from = OpenStream(name);
        const QString part = m_path + QStringLiteral("/.copy-out");
        QFile to(part);
        if (!from || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        std::vector<char> buffer(256 * 1024);
        bool ok = true;
        // Ends on 0 at the stream's end and on -1 after an error alike; the atEnd test below tells
        // the two apart.
        for (qint64 n; ok && (n = from->read(buffer.data(), qint64(buffer.size()))) > 0;)
            ok = to.write(buffer.data(), n) == n;
        ok = ok && from->atEnd() && to.flush();
        to.close();
        if (!ok || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(p).constData()) != 0) {
            QFile::remove(part);
            return nullptr;
        }
        unpack(name);
    }
    if (!QFileInfo(p).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(p);
    if (!file->open(mode | QIODevice::ExistingOnly))
        return nullptr;
    return file;
}

// Returns -1 for a stream that does not exist, which differs from 0 for an empty one.
int64_t NamedStorage::StreamSize(std::string_view name) const
{
    if (const std::optional<Packed> p = packed(name))
        return p->length;
    const QString p = entryPath(kStream, name);
    QFileInfo info(p);
    return !p.isEmpty() && info.isFile() ? info.size() : -1;
}

bool NamedStorage::DeleteStream(std::string_view name)
{
    const QString p = entryPath(kStream, name);
    // Both places are cleared, as a name can be in the list and have a file as well. Either one
    // counts as success. Bytes inside a pack stay there; only the entry goes.
    const bool wasPacked = unpack(name);
    if (p.isEmpty() || (!QFile::remove(p) && !wasPacked))
        return false;
    notifyChange(m_path, name);
    m_index.Remove(name, StorageNameIndex::kStream);
    return true;
}

// Refuses a target that exists, packed or not, whereas ReplaceStream overwrites it. For a packed
// stream only the list changes and no data is moved.
bool NamedStorage::RenameStream(std::string_view from, std::string_view to)
{
    const QString a = entryPath(kStream, from);
    const QString b = entryPath(kStream, to);
    if (packed(from)) {
        if (a.isEmpty() || b.isEmpty() || StreamExists(to) || !moveInPackList(from, to))
            return false;
        streamMoved(from, to);
        return true;
    }
    if (packed(to))
        return false;
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile() || QFileInfo::exists(b) || !QFile::rename(a, b))
        return false;
    streamMoved(from, to);
    return true;
}

// Observers hear of both names, since the old one no longer has its contents and the new one has
// different ones. Called after the move has succeeded.
void NamedStorage::streamMoved(std::string_view from, std::string_view to)
{
    notifyChange(m_path, from);
    notifyChange(m_path, to);
    m_index.Remove(from, StorageNameIndex::kStream);
    m_index.Add(to, StorageNameIndex::kStream);
}

bool NamedStorage::ReplaceStream(std::string_view from, std::string_view to)
{
    const QString a = entryPath(kStream, from);
    const QString b = entryPath(kStream, to);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (packed(from)) {
        // Listed under the new name first: a file of its own under that
        // name still wins until it is removed.
        if (!moveInPackList(from, to))
            return false;
        // Removed only after the list has been saved: if that fails, the old target is still
        // there.
        QFile::remove(b);
        streamMoved(from, to);
        return true;
    }
    if (!QFileInfo(a).isFile())
        return false;
    // rename(2) replaces the target atomically; QFile::rename refuses an
    // existing one. A file of its own wins over a packed stream of its name.
    if (::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) != 0)
        return false;
    // The target's old packed entry would be found before the file just renamed. If the program
    // ends before this line, readPackList drops the entry, because the name now has a file.
    unpack(to);
    streamMoved(from, to);
    return true;
}

bool NamedStorage::moveInPackList(std::string_view from, std::string_view to)
{
    // A move the list does not keep would give a reopened storage the stream
    // under its old name: it is undone instead.
    std::optional<Packed> replaced;
    Packed moved;
    {
        std::lock_guard lock(m_packedMutex);
        const auto it = m_packed.find(from);
        if (it == m_packed.end())
            return false;
        moved = it->second;
        // Erased before the target is looked up, so that moving a name onto itself does not record
        // the stream as one it replaced.
        m_packed.erase(it);
        if (const auto old = m_packed.find(to); old != m_packed.end())
            replaced = old->second;
        m_packed[std::string(to)] = moved;
    }
    if (writePackList())
        return true;
    // Puts back both the moved entry and the one it displaced, as if nothing had happened. Until
    // then other threads could already see the stream under its new name.
    std::lock_guard lock(m_packedMutex);
    m_packed.erase(std::string(to));
    if (replaced)
        m_packed[std::string(to)] = *replaced;
    m_packed[std::string(from)] = moved;
    return false;
}

bool NamedStorage::SyncStream(QFile& stream)
{
    // flush hands Qt's buffer to the kernel and fsync forces it to the disk; in the other order
    // the buffered bytes would be missed.
    return stream.flush() && ::fsync(stream.handle()) == 0;
}

std::vector<std::string> NamedStorage::names(char kind) const
{
    std::vector<std::string> out;
    const QDir dir(m_path);
    const auto filter = kind == kStream ? QDir::Files : (QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : dir.entryList(filter | QDir::Hidden, QDir::Name)) {
        // Skips the marker, the pack list and the packs, whose names start with other letters, as
        // well as a lone kind letter with no name after it.
        if (entry.size() < 2 || entry[0] != QLatin1Char(kind))
            continue;
        const QByteArray raw = QByteArray::fromHex(entry.mid(1).toLatin1());
        out.emplace_back(raw.constData(), static_cast<size_t>(raw.size()));
    }
    return out;
}

std::vector<std::string> NamedStorage::StreamNames() const
{
    std::vector<std::string> out = names(kStream);
    {
        std::lock_guard lock(m_packedMutex);
        for (const auto& entry : m_packed)
            out.push_back(entry.first);
    }
    // unique drops only neighbours that are equal, so the list is sorted first. A name occurs
    // twice when it has both a file and a packed entry, as it can midway through ReplaceStream.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
std::vector<std::string> NamedStorage::StorageNames() const { return names(kStorage); }

bool NamedStorage::StorageExists(std::string_view name) const
{
    const QString p = entryPath(kStorage, name);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

std::unique_ptr<NamedStorage> NamedStorage::CreateStorage(std::string_view name)
{
    const QString p = entryPath(kStorage, name);
    if (p.isEmpty())
        return nullptr;
    // An earlier storage of that name goes with all its contents; a missing folder is no error
    // here.
    QDir(p).removeRecursively();
    if (!QDir().mkpath(p))
        return nullptr;
    m_index.Add(name, StorageNameIndex::kStorage);
    QFile marker(p + '/' + kMarker);
    if (!marker.open(QIODevice::WriteOnly))
        return nullptr;
    std::unique_ptr<NamedStorage> storage(new NamedStorage(p, false));
    storage->claimSoleHandle();
    return storage;
}

std::unique_ptr<NamedStorage> NamedStorage::OpenStorage(std::string_view name) const
{
    const QString p = entryPath(kStorage, name);
    if (p.isEmpty() || !QFileInfo(p).isDir())
        return nullptr;
    // This handle leaves the folder in place when it is released. It never claims sole use, so
    // names chosen through it are checked on disk.
    return std::unique_ptr<NamedStorage>(new NamedStorage(p, false));
}

bool NamedStorage::DeleteStorage(std::string_view name)
{
    const QString p = entryPath(kStorage, name);
    if (p.isEmpty() || !QFileInfo(p).isDir() || !QDir(p).removeRecursively())
        return false;
    // The observer gets the sub-storage's own path with an empty name, not this storage's path
    // with the name of the sub-storage.
    notifyChange(p, {});
    m_index.Remove(name, StorageNameIndex::kStorage);
    return true;
}

std::string NamedStorage::MakeUniqueName(const std::string& name, int maxTries) const
{
    // The disk is listed once, on first use; afterwards the methods that add, move or delete
    // entries keep the index up to date.
    if (!m_index.IsFilled())
        m_index.Fill(StreamNames(), StorageNames());
    // The folder is ours, but another handle on it may have added a name the
    // index has not seen: the chosen name is checked once on disk, unless no
    // other handle was ever open on it.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string candidate = m_index.MakeUnique(name, maxTries);
        // An empty candidate means the index found no free name within maxTries, and a check on
        // disk would add nothing.
        if (candidate.empty() || m_soleHandle.load())
            return candidate;
        const bool stream = StreamExists(candidate);
        const bool storage = StorageExists(candidate);
        if (!stream && !storage)
            return candidate;
        // Teaches the index the name found on disk, so that the next round proposes another. After
        // 64 such clashes the result is empty.
        if (stream)
            m_index.Add(candidate, StorageNameIndex::kStream);
        if (storage)
            m_index.Add(candidate, StorageNameIndex::kStorage);
    }
    return {};
}

bool NamedStorage::Commit()
{
    // Streams are written in place; what remains is to flush the folder.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Syncing the folder makes creations, renames and removals in it last through a power loss.
    // The streams' contents are not covered; SyncStream does that for each file.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace platform
