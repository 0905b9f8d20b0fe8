#pragma once

#include "uninstall/UninstallPlaces.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace uninstall {

// Removes an installation after the list appended to the program's own
// file. Run is the worker's part; the dialog polls Progress and Status and
// calls RemoveSettings on its own thread after a complete run.
class Uninstaller {
public:
    enum class [[nodiscard]] Outcome {
        Complete,
        ListUnreadable, // nothing was removed
    };

    static constexpr int kProgressMax = 200;

    Uninstaller(QString ownFile, UninstallPlaces places);

    void SetDeleteAll(bool deleteAll) { m_deleteAll = deleteAll; }
    [[nodiscard]] Outcome Run();
    // The settings group of the installation and the album file type.
    void RemoveSettings();

    int Progress() const { return m_progress.load(); }
    QString Status() const;
    // Entries that were passed over because they are unsafe or outside the
    // installation folder.
    QStringList Skipped() const;

private:
    void setStatus(const QString& text);
    void skip(const QString& what);
    void removeResourceFolders(const class InstallTree& tree);
    void removeShortcuts(const QString& groupName);

    QString m_ownFile;
    UninstallPlaces m_places;
    bool m_deleteAll = false;
    std::atomic<int> m_progress{0};
    mutable std::mutex m_mutex;
    QString m_status;
    QStringList m_skipped;
};

} // namespace uninstall
