#include "platform/NamedStorage.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr char kStream = 's';
constexpr char kStorage = 'd';
const char kMarker[] = ".velmora-storage";
} // namespace

NamedStorage::NamedStorage(QString path, bool deleteOnRelease)
    : m_path(std::move(path)), m_deleteOnRelease(deleteOnRelease)
{
}

NamedStorage::~NamedStorage()
{
    if (m_deleteOnRelease && !m_path.isEmpty())
        QDir(m_path).removeRecursively();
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
    auto file = std::make_unique<QFile>(p);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        return nullptr;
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
    return !p.isEmpty() && QFile::remove(p);
}

bool NamedStorage::RenameStream(std::string_view from, std::string_view to)
{
    const QString a = entryPath(kStream, from);
    const QString b = entryPath(kStream, to);
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile() || QFileInfo::exists(b))
        return false;
    return QFile::rename(a, b);
}

bool NamedStorage::ReplaceStream(std::string_view from, std::string_view to)
{
    const QString a = entryPath(kStream, from);
    const QString b = entryPath(kStream, to);
    if (a.isEmpty() || b.isEmpty() || !QFileInfo(a).isFile())
        return false;
    // rename(2) replaces the target atomically; QFile::rename refuses an existing one.
    return ::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0;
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
    return !p.isEmpty() && QFileInfo(p).isDir() && QDir(p).removeRecursively();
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
