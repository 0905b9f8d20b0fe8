#include "document/WorkingStorage.h"

#include "platform/BackgroundDelete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString kStoragePrefix = QStringLiteral("storage");
const QString kStorageNameStart = kStoragePrefix + QLatin1Char('-'); // then six letters or digits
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
    if (name.size() != kStorageNameStart.size() + 6 || !name.startsWith(kStorageNameStart))
        return false;
    return std::all_of(name.cbegin() + kStorageNameStart.size(), name.cend(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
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
    // Names are tested as they are: a wildcard filter would compile a
    // pattern for every listing, at every start.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        if (name.startsWith(kStorageNameStart) && name.endsWith(kReclaimSuffix) &&
            !platform::IsBeingDeletedInBackground(path)) // this run's own, on its way
            QDir(path).removeRecursively();
    }
    // Locks of storages that are gone: taking a free one and letting it go removes it.
    const QString lockSuffix = QStringLiteral(".lock");
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(kStorageNameStart) || !name.endsWith(lockSuffix))
            continue;
        const QString storage = dir.filePath(name.chopped(lockSuffix.size()));
        if (!QFileInfo::exists(storage))
            lockFor(storage);
    }
    // Guards that older runs' lock files took while removing a stale lock.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QString guard = dir.filePath(name);
        if (name.endsWith(QStringLiteral(".lock.rmlock")) && !platform::ProcessLock::IsHeld(guard))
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
