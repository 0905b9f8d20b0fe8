#include "document/RecoveryList.h"

#include "document/WorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cstdlib>

namespace {
// Two runs may register storages at once; the list is read, changed and
// written under this lock so that no registration is lost.
class ListLock {
public:
    explicit ListLock(const QString& listPath) : m_lock(listPath + QStringLiteral(".lock"))
    {
        m_lock.setStaleLockTime(10000);
        m_lock.tryLock(2000);
    }

private:
    QLockFile m_lock;
};
} // namespace

RecoveryList::RecoveryList(QString path) : m_path(std::move(path)) {}

QString RecoveryList::DefaultPath()
{
    return QDir(platform::paths::PrivateTempDir()).filePath(QStringLiteral("~tempcompfile.~tdl"));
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

bool RecoveryList::WriteEntries(const std::vector<std::string>& entries) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        platform::ArchiveWriter ar(file);
        ar.WriteCount(static_cast<uint32_t>(entries.size()));
        for (const std::string& e : entries)
            ar.WriteString(e);
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

void RecoveryList::SetEntry(const QString& storagePath, const QString& documentPath, int flag) const
{
    ListLock lock(m_path);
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
    WriteEntries(entries);
}

std::optional<RecoveryList::Entry> RecoveryList::TakeRestorable() const
{
    ListLock lock(m_path);
    std::vector<std::string> entries = ReadEntries();
    std::optional<Entry> chosen;
    std::vector<std::string> kept;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Entry e = ParseEntry(*it);
        // A storage that a living run still uses is that run's to recover.
        if (e.flag != 0 && WorkingStorage::IsHeld(e.storagePath)) {
            kept.insert(kept.begin(), *it);
            continue;
        }
        if (!chosen && e.flag != 0)
            chosen = e;
        if (e.storagePath.isEmpty() || !QFileInfo(e.storagePath).isDir())
            continue;
        e.flag = 0;
        kept.insert(kept.begin(), FormatEntry(e));
    }
    if (!entries.empty())
        WriteEntries(kept);
    if (chosen && chosen->storagePath.isEmpty())
        return std::nullopt;
    return chosen;
}

void SetRecoveryListEntry(const QString& storagePath, const QString& documentPath, int flag)
{
    RecoveryList().SetEntry(storagePath, documentPath, flag);
}
