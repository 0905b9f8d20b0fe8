#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class WorkingStorage;

// The crash-recovery list "~tempcompfile.~tdl" of the private temporary
// folder: one stored string array whose entries read "storage,document,flag".
// Flag 1 says the storage holds an autosave of a modified album. The storage
// path is the program's own and has no comma; the flag is the last field, so
// a document path with commas survives.
class RecoveryList {
public:
    struct Entry {
        QString storagePath;
        QString documentPath;
        int flag = 0;
    };
    // A storage taken for recovery: held by this run from now on.
    struct Restorable {
        Entry entry;
        std::unique_ptr<WorkingStorage> storage;
        Restorable(Entry e, std::unique_ptr<WorkingStorage> s);
        Restorable(Restorable&&) noexcept;
        ~Restorable();
    };

    explicit RecoveryList(QString path = DefaultPath());
    // Empty when there is no private temporary folder: no list is kept then.
    static QString DefaultPath();

    // A missing or damaged list reads as empty.
    std::vector<std::string> ReadEntries() const;
    // Written beside the list and renamed over it; false on failure.
    [[nodiscard]] bool WriteEntries(const std::vector<std::string>& entries) const;

    static std::string FormatEntry(const Entry& entry);
    static Entry ParseEntry(const std::string& text);

    // Adds or replaces the entry of that storage (SetRecoveryListEntry);
    // false when the list's lock could not be taken or the list not written.
    [[nodiscard]] bool SetEntry(const QString& storagePath, const QString& documentPath, int flag) const;
    // Drops the entry of that storage (released by its run).
    void RemoveEntry(const QString& storagePath) const;

    // The recovery scan of a new document, over the list and the working
    // storages in the list's folder. A storage that no living run holds is
    // restorable when its entry is flagged or it holds an autosave stream;
    // any other such storage is deleted. Entries of storages that are gone
    // are dropped, and a restorable storage missing from the list is listed.
    // The last restorable storage is taken (held by this run); the others
    // stay listed for later starts.
    std::optional<Restorable> TakeRestorable() const;

    QString Path() const { return m_path; }

private:
    QString m_path;
};

[[nodiscard]] bool SetRecoveryListEntry(const QString& storagePath, const QString& documentPath, int flag);
void RemoveRecoveryListEntry(const QString& storagePath);
