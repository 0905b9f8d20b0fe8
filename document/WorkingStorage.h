#pragma once

#include "platform/NamedStorage.h"

#include <QLockFile>
#include <QString>

#include <memory>

// The document's working storage: the named-stream storage that holds the
// album's pictures, the file thumbnail and the autosave stream. It is held
// exclusively, so a second run of the program can't recover (and then
// delete) a storage that a living run still uses; the lock of a killed run
// is recognised as stale.
class WorkingStorage {
public:
    ~WorkingStorage();
    WorkingStorage(const WorkingStorage&) = delete;
    WorkingStorage& operator=(const WorkingStorage&) = delete;

    // A new storage in the private temporary folder, deleted on release.
    static std::unique_ptr<WorkingStorage> Create();
    // The storage of an earlier run (crash recovery), deleted on release;
    // nullptr when it is missing or still held.
    static std::unique_ptr<WorkingStorage> OpenExisting(const QString& path);

    // Whether a living run holds the storage at that path.
    static bool IsHeld(const QString& path);

    QString Path() const { return m_storage->Path(); }
    platform::NamedStorage* Storage() const { return m_storage.get(); }

private:
    WorkingStorage(std::unique_ptr<platform::NamedStorage> storage, std::unique_ptr<QLockFile> lock);
    static std::unique_ptr<QLockFile> lockFor(const QString& storagePath);

    std::unique_ptr<platform::NamedStorage> m_storage;
    std::unique_ptr<QLockFile> m_lock;
};
