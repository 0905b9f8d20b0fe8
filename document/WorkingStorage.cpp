#include "document/WorkingStorage.h"

#include "platform/BackgroundDelete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kStoragePrefix = QStringLiteral("storage");
const QString kReclaimSuffix = QStringLiteral(".reclaim");
} // namespace

WorkingStorage::WorkingStorage(std::unique_ptr<platform::NamedStorage> storage, std::unique_ptr<platform::ProcessLock> lock)
    : m_storage(std::move(storage)), m_lock(std::move(lock))
{
    // Renamed before the lock goes, so no scan ever takes it for a storage.
    m_storage->SetReleaseAside(kReclaimSuffix);
}

WorkingStorage::~WorkingStorage()
{
    m_storage.reset(); // sets the storage aside for deletion before its lock goes
    m_lock.reset();
}

std::unique_ptr<platform::ProcessLock> WorkingStorage::lockFor(const QString& storagePath)
{
    auto lock = std::make_unique<platform::ProcessLock>(storagePath + QStringLiteral(".lock"));
    if (!lock->TryLock(0))
        return nullptr;
    return lock;
}

std::unique_ptr<WorkingStorage> WorkingStorage::Create()
{
    // Locked before it is marked as a storage: the recovery scan of another
    // run takes only marked storages whose lock it can take, so it never
    // deletes one being made. The scan may hold the lock of a new folder
    // for a moment: then another name is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<platform::ProcessLock> lock;
        std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary(
            kStoragePrefix, [&](const QString& path) { return (lock = lockFor(path)) != nullptr; });
        if (storage)
            return std::unique_ptr<WorkingStorage>(new WorkingStorage(std::move(storage), std::move(lock)));
    }
    return nullptr;
}

std::unique_ptr<WorkingStorage> WorkingStorage::OpenExisting(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return nullptr;
    std::unique_ptr<platform::ProcessLock> lock = lockFor(path);
    if (!lock)
        return nullptr;
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::Open(path, true);
    if (!storage)
        return nullptr;
    return std::unique_ptr<WorkingStorage>(new WorkingStorage(std::move(storage), std::move(lock)));
}

bool WorkingStorage::IsHeld(const QString& path)
{
    return QFileInfo(path).isDir() && platform::ProcessLock::IsHeld(path + QStringLiteral(".lock"));
}

bool WorkingStorage::IsStorageName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^storage-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

std::unique_ptr<WorkingStorage> WorkingStorage::TakeLeftover(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return nullptr;
    std::unique_ptr<platform::ProcessLock> lock = lockFor(path);
    if (!lock)
        return nullptr;
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::Open(path, false);
    if (!storage)
        return nullptr;
    return std::unique_ptr<WorkingStorage>(new WorkingStorage(std::move(storage), std::move(lock)));
}

bool WorkingStorage::Discard()
{
    m_storage->StopTakeIn();
    // Renamed first, so that a delete cut short never looks like a storage.
    const QString doomed = Path() + kReclaimSuffix;
    if (!QDir().rename(Path(), doomed))
        return false;
    m_storage->SetDeleteOnRelease(false);
    QDir(doomed).removeRecursively();
    return true;
}

void WorkingStorage::FinishReclaims(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("storage-*") + kReclaimSuffix}, QDir::Dirs | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        if (!platform::IsBeingDeletedInBackground(path)) // this run's own, on its way
            QDir(path).removeRecursively();
    }
    // Locks of storages that are gone: taking a free one and letting it go removes it.
    for (const QString& name : dir.entryList({QStringLiteral("storage-*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString storage = dir.filePath(name.chopped(5));
        if (!QFileInfo::exists(storage))
            lockFor(storage);
    }
    // Guards that older runs' lock files took while removing a stale lock.
    for (const QString& name : dir.entryList({QStringLiteral("*.lock.rmlock")}, QDir::Files | QDir::Hidden)) {
        const QString guard = dir.filePath(name);
        if (!platform::ProcessLock::IsHeld(guard))
            QFile::remove(guard);
    }
}

QString WorkingStorage::SetAside(const QString& folder)
{
    m_storage->WaitForTakeIn();
    if (!QDir().mkpath(folder))
        return {};
    const QString target = QDir(folder).filePath(QFileInfo(Path()).fileName());
    if (!QDir().rename(Path(), target))
        return {};
    m_storage->SetDeleteOnRelease(false);
    return target;
}
