#include "document/WorkingStorage.h"

#include <QFileInfo>

WorkingStorage::WorkingStorage(std::unique_ptr<platform::NamedStorage> storage, std::unique_ptr<QLockFile> lock)
    : m_storage(std::move(storage)), m_lock(std::move(lock))
{
}

WorkingStorage::~WorkingStorage()
{
    m_storage.reset(); // deletes the storage before its lock goes
    m_lock.reset();
}

std::unique_ptr<QLockFile> WorkingStorage::lockFor(const QString& storagePath)
{
    auto lock = std::make_unique<QLockFile>(storagePath + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // only a dead owner makes it stale
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

std::unique_ptr<WorkingStorage> WorkingStorage::Create()
{
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary();
    if (!storage)
        return nullptr;
    std::unique_ptr<QLockFile> lock = lockFor(storage->Path());
    if (!lock)
        return nullptr;
    return std::unique_ptr<WorkingStorage>(new WorkingStorage(std::move(storage), std::move(lock)));
}

std::unique_ptr<WorkingStorage> WorkingStorage::OpenExisting(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return nullptr;
    std::unique_ptr<QLockFile> lock = lockFor(path);
    if (!lock)
        return nullptr;
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::Open(path, true);
    if (!storage)
        return nullptr;
    return std::unique_ptr<WorkingStorage>(new WorkingStorage(std::move(storage), std::move(lock)));
}

bool WorkingStorage::IsHeld(const QString& path)
{
    return QFileInfo(path).isDir() && !lockFor(path);
}
