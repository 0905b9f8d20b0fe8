#include "platform/NamedStorage.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr char kStream = 's';
constexpr char kStorage = 'd';
const char kMarker[] = ".velmora-storage";

std::atomic<NamedStorage::ChangeObserver> g_observer{nullptr};

void notifyChange(const QString& path, std::string_view name)
{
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

NamedStorage::NamedStorage(QString path, bool deleteOnRelease)
    : m_path(std::move(path)), m_deleteOnRelease(deleteOnRelease)
{
}

NamedStorage::~NamedStorage()
{
    if (m_deleteOnRelease && !m_path.isEmpty()) {
        QDir(m_path).removeRecursively();
        notifyChange(m_path, {});
    }
}

std::unique_ptr<NamedStorage> NamedStorage::CreateTemporary(const QString& prefix,
                                                           const std::function<bool(const QString&)>& beforeMarker)
{
    const QString folder = paths::PrivateTempDir();
    if (folder.isEmpty())
        return nullptr;
    QByteArray templ = QFile::encodeName(folder + '/' + prefix + "-XXXXXX");
    if (!::mkdtemp(templ.data()))
        return nullptr;
    const QString path = QFile::decodeName(templ);
    QFile marker(path + '/' + kMarker);
    if ((beforeMarker && !beforeMarker(path)) || !marker.open(QIODevice::WriteOnly)) {
        QDir(path).removeRecursively();
        return nullptr;
    }
    return std::unique_ptr<NamedStorage>(new NamedStorage(path, true));
}

std::unique_ptr<NamedStorage> NamedStorage::Open(const QString& path, bool deleteOnRelease)
{
    if (!QFileInfo::exists(path + '/' + kMarker))
        return nullptr;
    return std::unique_ptr<NamedStorage>(new NamedStorage(QDir::cleanPath(path), deleteOnRelease));
}

QString NamedStorage::entryPath(char kind, std::string_view name) const
{
    if (name.empty() || name.size() > kMaxNameLength)
        return {};
    const QByteArray hex = QByteArray(name.data(), static_cast<qsizetype>(name.size())).toHex();
    return m_path + '/' + QLatin1Char(kind) + QString::fromLatin1(hex);
}

bool NamedStorage::StreamExists(std::string_view name) const
{
    const QString p = entryPath(kStream, name);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

std::unique_ptr<QFile> NamedStorage::CreateStream(std::string_view name)
{
    const QString p = entryPath(kStream, name);
    if (p.isEmpty())
        return nullptr;
    notifyChange(m_path, name);
    auto file = std::make_unique<QFile>(p);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        // The caller tells a full disk from other causes by it.
        const int cause = errno;
        file.reset();
        errno = cause;
        return nullptr;
    }
    m_index.Add(name, StorageNameIndex::kStream);
    return file;
}

std::unique_ptr<QFile> NamedStorage::OpenStream(std::string_view name, QIODevice::OpenMode mode) const
{
    const QString p = entryPath(kStream, name);
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(p);
    if (!file->open(mode | QIODevice::ExistingOnly))
        return nullptr;
    return file;
}

int64_t NamedStorage::StreamSize(std::string_view name) const
{
    const QString p = entryPath(kStream, name);
    QFileInfo info(p);
    return !p.isEmpty() && info.isFile() ? info.size() : -1;
}

bool NamedStorage::DeleteStream(std::string_view name)
{
    const QString p = entryPath(kStream, name);
    if (p.isEmpty() || !QFile::remove(p))
        return false;
    notifyChange(m_path, name);
    m_index.Remove(name, StorageNameIndex::kStream);
    return true;
}

bool NamedStorage::RenameStream(std::string_view from, std::string_view to)
{
    const QString a = entryPath(kStream, from);
    const QString b = entryPath(kStream, to);
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile() || QFileInfo::exists(b) || !QFile::rename(a, b))
        return false;
    streamMoved(from, to);
    return true;
}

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
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile())
        return false;
    // rename(2) replaces the target atomically; QFile::rename refuses an existing one.
    if (::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) != 0)
        return false;
    streamMoved(from, to);
    return true;
}

bool NamedStorage::SyncStream(QFile& stream)
{
    return stream.flush() && ::fsync(stream.handle()) == 0;
}

std::vector<std::string> NamedStorage::names(char kind) const
{
    std::vector<std::string> out;
    const QDir dir(m_path);
    const auto filter = kind == kStream ? QDir::Files : (QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : dir.entryList(filter | QDir::Hidden, QDir::Name)) {
        if (entry.size() < 2 || entry[0] != QLatin1Char(kind))
            continue;
        const QByteArray raw = QByteArray::fromHex(entry.mid(1).toLatin1());
        out.emplace_back(raw.constData(), static_cast<size_t>(raw.size()));
    }
    return out;
}

std::vector<std::string> NamedStorage::StreamNames() const { return names(kStream); }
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
    QDir(p).removeRecursively();
    if (!QDir().mkpath(p))
        return nullptr;
    m_index.Add(name, StorageNameIndex::kStorage);
    QFile marker(p + '/' + kMarker);
    if (!marker.open(QIODevice::WriteOnly))
        return nullptr;
    return std::unique_ptr<NamedStorage>(new NamedStorage(p, false));
}

std::unique_ptr<NamedStorage> NamedStorage::OpenStorage(std::string_view name) const
{
    const QString p = entryPath(kStorage, name);
    if (p.isEmpty() || !QFileInfo(p).isDir())
        return nullptr;
    return std::unique_ptr<NamedStorage>(new NamedStorage(p, false));
}

bool NamedStorage::DeleteStorage(std::string_view name)
{
    const QString p = entryPath(kStorage, name);
    if (p.isEmpty() || !QFileInfo(p).isDir() || !QDir(p).removeRecursively())
        return false;
    notifyChange(p, {});
    m_index.Remove(name, StorageNameIndex::kStorage);
    return true;
}

std::string NamedStorage::MakeUniqueName(const std::string& name, int maxTries) const
{
    if (!m_index.IsFilled())
        m_index.Fill(StreamNames(), StorageNames());
    // The folder is ours, but another handle on it may have added a name the
    // index has not seen: the chosen name is checked once on disk.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string candidate = m_index.MakeUnique(name, maxTries);
        if (candidate.empty())
            return candidate;
        const bool stream = StreamExists(candidate);
        const bool storage = StorageExists(candidate);
        if (!stream && !storage)
            return candidate;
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
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace platform
