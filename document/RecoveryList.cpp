#include "document/RecoveryList.h"

#include "document/CFolvexDoc.h"
#include "document/WorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/CrashPoint.h"
#include "platform/Gbk.h"
#include "platform/ProcessLock.h"
#include "platform/ReplaceFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <deque>

namespace {
// Two runs may register storages at once; the list is read, changed and
// written under this lock so that no registration is lost.
class ListLock {
public:
    explicit ListLock(const QString& listPath) : m_lock(listPath + QStringLiteral(".lock"))
    {
        m_locked = !listPath.isEmpty() && m_lock.TryLock(2000);
    }
    bool Locked() const { return m_locked; }

private:
    bool m_locked = false;
    platform::ProcessLock m_lock;
};
// Whether a storage of a run that is gone may hold an unsaved album: also
// when the run was killed before its autosave was registered.
bool holdsAutosave(const RecoveryList::Entry& entry, const WorkingStorage& storage)
{
    const platform::NamedStorage& s = *storage.Storage();
    return entry.flag != 0 || s.StreamExists(CFolvexDoc::kAutosaveStream) ||
           s.StreamExists(CFolvexDoc::kAutosavePendingStream);
}

// Working storages are the only entries the scan may take or delete.
bool isWorkingStorage(const QString& path)
{
    return !path.isEmpty() && WorkingStorage::IsStorageName(QFileInfo(path).fileName());
}
} // namespace

RecoveryList::Restorable::Restorable(Entry e, std::unique_ptr<WorkingStorage> s)
    : entry(std::move(e)), storage(std::move(s))
{
}
RecoveryList::Restorable::Restorable(Restorable&&) noexcept = default;
RecoveryList::Restorable::~Restorable() = default;

RecoveryList::RecoveryList(QString path) : m_path(std::move(path)) {}

QString RecoveryList::DefaultPath()
{
    const QString folder = platform::paths::PrivateTempDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("~tempcompfile.~tdl"));
}

std::vector<std::string> RecoveryList::ReadEntries() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        platform::ArchiveReader ar(file);
        const uint32_t count = ar.ReadCount(1);
        std::vector<std::string> entries;
        entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            entries.push_back(ar.ReadString());
        return entries;
    } catch (const platform::ArchiveError&) {
        return {};
    }
}

// Flushed to the disk only while an entry names an autosave: a storage
// that holds none is found by the scan beside the list whether listed or
// not, so losing such an entry to a power cut loses nothing.
bool RecoveryList::WriteEntries(const std::vector<std::string>& entries) const
{
    if (m_path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool namesAutosave = false;
    try {
        platform::ArchiveWriter ar(buffer);
        ar.WriteCount(static_cast<uint32_t>(entries.size()));
        for (const std::string& e : entries) {
            ar.WriteString(e);
            namesAutosave = namesAutosave || ParseEntry(e).flag != 0;
        }
    } catch (const platform::ArchiveError&) {
        return false;
    }
    return platform::ReplaceFileContents(m_path, buffer.data(), namesAutosave);
}

std::string RecoveryList::FormatEntry(const Entry& entry)
{
    return platform::ToGbk(entry.storagePath) + ',' + platform::ToGbk(entry.documentPath) + ',' +
           std::to_string(entry.flag);
}

RecoveryList::Entry RecoveryList::ParseEntry(const std::string& text)
{
    Entry e;
    const size_t first = text.find(',');
    if (first == std::string::npos) {
        e.storagePath = platform::FromGbk(text);
        return e;
    }
    const size_t last = text.rfind(',');
    e.storagePath = platform::FromGbk(std::string_view(text).substr(0, first));
    if (last > first)
        e.documentPath = platform::FromGbk(std::string_view(text).substr(first + 1, last - first - 1));
    e.flag = std::atoi(text.c_str() + last + 1);
    return e;
}

bool RecoveryList::SetEntry(const QString& storagePath, const QString& documentPath, int flag) const
{
    // Without the lock another run's registration could be overwritten.
    ListLock lock(m_path);
    if (!lock.Locked())
        return false;
    std::vector<std::string> entries = ReadEntries();
    const std::string text = FormatEntry({storagePath, documentPath, flag});
    bool replaced = false;
    for (std::string& e : entries) {
        if (ParseEntry(e).storagePath == storagePath) {
            e = text;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries.push_back(text);
    return WriteEntries(entries);
}

void RecoveryList::RemoveEntry(const QString& storagePath) const
{
    ListLock lock(m_path);
    if (!lock.Locked())
        return;
    std::vector<std::string> entries = ReadEntries();
    const auto gone = std::remove_if(entries.begin(), entries.end(), [&](const std::string& e) {
        return ParseEntry(e).storagePath == storagePath;
    });
    if (gone == entries.end())
        return;
    entries.erase(gone, entries.end());
    // An entry left behind names a storage that is gone: the next scan drops it.
    (void)WriteEntries(entries);
}

std::optional<RecoveryList::Restorable> RecoveryList::TakeRestorable() const
{
    ListLock lock(m_path);
    std::vector<std::string> entries = ReadEntries();
    bool changed = false;
    // Without the list's lock another run may be scanning too: nothing is
    // deleted and the list is left as it is.
    if (lock.Locked()) {
        const QDir folder(QFileInfo(m_path).absolutePath());
        WorkingStorage::FinishReclaims(folder.path());
        // Temporary siblings of a list write that a kill cut short.
        const QString siblingPrefix = QFileInfo(m_path).fileName() + QLatin1Char('.');
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith(siblingPrefix) && !name.endsWith(QStringLiteral(".lock")) &&
                !name.endsWith(QStringLiteral(".rmlock")))
                QFile::remove(folder.filePath(name));
        }
        QSet<QString> listed;
        for (const std::string& e : entries)
            listed.insert(QDir::cleanPath(ParseEntry(e).storagePath));
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString path = folder.filePath(name);
            if (WorkingStorage::IsStorageName(name) && !listed.contains(path))
                entries.insert(entries.begin(), FormatEntry({path, QString(), 0}));
        }
    }

    std::optional<Restorable> taken;
    std::deque<std::string> kept;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Entry e = ParseEntry(*it);
        if (e.storagePath.isEmpty() || !QFileInfo(e.storagePath).isDir()) {
            changed = true;
            continue;
        }
        // A storage that a living run still uses is that run's to recover.
        std::unique_ptr<WorkingStorage> leftover =
            isWorkingStorage(e.storagePath) ? WorkingStorage::TakeLeftover(e.storagePath) : nullptr;
        if (!leftover) {
            kept.push_front(*it);
            continue;
        }
        if (holdsAutosave(e, *leftover)) {
            if (!taken) {
                leftover->Storage()->SetDeleteOnRelease(true);
                taken.emplace(e, std::move(leftover));
            }
            // Listed as restorable, also when found beside the list.
            e.flag = 1;
            const std::string text = FormatEntry(e);
            changed = changed || text != *it;
            kept.push_front(text);
            continue;
        }
        if (lock.Locked() && leftover->Discard()) {
            platform::CrashPoint("recovery scan: storage reclaimed");
            changed = true;
            continue;
        }
        kept.push_front(*it);
    }
    if (changed && lock.Locked()) {
        // A list not written is scanned the same way again at the next start.
        (void)WriteEntries(std::vector<std::string>(kept.begin(), kept.end()));
        platform::CrashPoint("recovery scan: list written");
    }
    return taken;
}

bool SetRecoveryListEntry(const QString& storagePath, const QString& documentPath, int flag)
{
    return RecoveryList().SetEntry(storagePath, documentPath, flag);
}

void RemoveRecoveryListEntry(const QString& storagePath)
{
    RecoveryList().RemoveEntry(storagePath);
}
