#include "app/AlbumLock.h"

#include "platform/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

QString absoluteAlbum(const QString& albumPath)
{
    const QFileInfo info(albumPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

AlbumLock::AlbumLock() = default;
AlbumLock::~AlbumLock() = default;
AlbumLock::AlbumLock(AlbumLock&&) noexcept = default;
AlbumLock& AlbumLock::operator=(AlbumLock&&) noexcept = default;

QString AlbumLock::LockFilePath(const QString& albumPath)
{
    const QByteArray key = QCryptographicHash::hash(absoluteAlbum(albumPath).toUtf8(), QCryptographicHash::Sha1);
    return QDir(platform::paths::PrivateTempDir()).filePath(QStringLiteral("album-%1.lock").arg(QString::fromLatin1(key.toHex())));
}

bool AlbumLock::Holds(const QString& albumPath) const
{
    return m_lock && m_album == absoluteAlbum(albumPath);
}

bool AlbumLock::Take(const QString& albumPath)
{
    if (Holds(albumPath))
        return true;
    Release();
    auto lock = std::make_unique<QLockFile>(LockFilePath(albumPath));
    // Only a copy that is no longer running gives its lock up, however old.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // A lock that could not even be written (no temporary folder) does
        // not keep the user from the album.
        return lock->error() != QLockFile::LockFailedError;
    }
    m_lock = std::move(lock);
    m_album = absoluteAlbum(albumPath);
    return true;
}

void AlbumLock::Release()
{
    m_lock.reset();
    m_album.clear();
}
