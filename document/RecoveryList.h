#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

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

    explicit RecoveryList(QString path = DefaultPath());
    static QString DefaultPath();

    // A missing or damaged list reads as empty.
    std::vector<std::string> ReadEntries() const;
    // Written beside the list and renamed over it; false on failure.
    bool WriteEntries(const std::vector<std::string>& entries) const;

    static std::string FormatEntry(const Entry& entry);
    static Entry ParseEntry(const std::string& text);

    // Adds or replaces the entry of that storage (SetRecoveryListEntry).
    void SetEntry(const QString& storagePath, const QString& documentPath, int flag) const;
    // Picks the last entry that asks for recovery and marks every entry as
    // handled, so that the next start restores nothing; entries whose storage
    // is gone are dropped.
    std::optional<Entry> TakeRestorable() const;

    QString Path() const { return m_path; }

private:
    QString m_path;
};

void SetRecoveryListEntry(const QString& storagePath, const QString& documentPath, int flag);
