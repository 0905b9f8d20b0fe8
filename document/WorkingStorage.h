#pragma once

#include "platform/NamedStorage.h"
#include "platform/ProcessLock.h"

#include <QString>

#include <memory>

// The document's working storage: the named-stream storage that holds the
// album's pictures, the file thumbnail and the autosave stream. It is held
// exclusively, so a second run of the program can't recover (and then
// delete) a storage that a living run still uses; a killed run holds
// nothing, whatever its lock file says.
class WorkingStorage {
public:
    ~WorkingStorage();
    WorkingStorage(const WorkingStorage&) = delete;
    WorkingStorage& operator=(const WorkingStorage&) = delete;

    // A new storage in the private temporary folder, deleted on release: it
    // is renamed to "….reclaim" and deleted on a thread (what a crash leaves
    // of it, FinishReclaims removes).
    static std::unique_ptr<WorkingStorage> Create();
    // The storage of an earlier run (crash recovery), deleted on release;
    // nullptr when it is missing or still held.
    static std::unique_ptr<WorkingStorage> OpenExisting(const QString& path);

    // Whether a living run holds the storage at that path.
    [[nodiscard]] static bool IsHeld(const QString& path);
    // The storage of a run that is gone, held for the recovery scan and kept
    // on release; nullptr while a living run holds it or while it is being
    // made (not marked as a storage yet).
    static std::unique_ptr<WorkingStorage> TakeLeftover(const QString& path);
    // Deletes the storage now. A delete cut short by a crash leaves a folder
    // that FinishReclaims removes.
    [[nodiscard]] bool Discard();
    // Removes what interrupted discards and runs that are gone left in
    // folder: half-deleted storages, their locks, lock guards of older runs.
    static void FinishReclaims(const QString& folder);
    // Whether the folder name is that of a working storage.
    [[nodiscard]] static bool IsStorageName(const QString& name);

    // Moves the storage into folder and keeps it there on release: the new
    // path, or empty when it could not be moved.
    QString SetAside(const QString& folder);

    QString Path() const { return m_storage->Path(); }
    platform::NamedStorage* Storage() const { return m_storage.get(); }

private:
    WorkingStorage(std::unique_ptr<platform::NamedStorage> storage, std::unique_ptr<platform::ProcessLock> lock);
    static std::unique_ptr<platform::ProcessLock> lockFor(const QString& storagePath);

    std::unique_ptr<platform::NamedStorage> m_storage;
    std::unique_ptr<platform::ProcessLock> m_lock;
};
