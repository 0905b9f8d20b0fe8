/*
 * Fetches the listed resources over FTP, one record after the other, and notes each finished one
 * in "Resource.ini". Run completes the records and the server list where needed, then hands over
 * to a DownloadRun, which keeps one FTP login open as long as consecutive records name the same
 * server slot. For each record it enters the server folder, fetches a file or a package, unpacks
 * it where the folder attribute asks for it, and records the version last. A record that fails is
 * listed and the run goes on; a failed login ends it.
 */
#include "online/ResourceDownloadJob.h"

#include "library/LibraryNames.h"
#include "library/PackFile.h"
#include "online/CftpOp.h"
#include "online/ResourceIni.h"
#include "online/ResourceUpdates.h"
#include "online/SystemInfoQueries.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <memory>

namespace {

const char kExpandable[] = "可展开";
const char kCompound[] = "复合文件";

// One address is enough; the list counts as empty only when both are missing.
[[nodiscard]] bool hasServers(const tagSYSTEMINFO& info)
{
    return !info.server0Address.empty() || !info.server1Address.empty();
}

// A server folder goes into a command line: no control characters.
[[nodiscard]] bool isSafeRemoteFolder(const std::string& folder)
{
    for (const unsigned char c : folder)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Category, folder and file names from the records become parts of local paths, so each must be a
// single path component.
[[nodiscard]] bool isOneComponent(const std::string& gbk)
{
    return library_names::IsOneComponent(platform::FromGbk(gbk));
}

// The state of one run: the FTP login, the slot and folder it is in, and the packages already
// dealt with. Go is meant for one call per object, and the job and progress must outlive it
// because they are held by reference.
class DownloadRun {
public:
    DownloadRun(ResourceDownloadJob& job, platform::ProgressState& progress)
        : m_job(job), m_progress(progress), m_ftp(&progress)
    {
        m_ftp.m_timeoutMs = job.timeoutMs;
    }
    ~DownloadRun()
    {
        if (m_slot >= 0)
            (void)m_ftp.Quit(); // closing: the answer changes nothing
    }

    ResourceDownloadJob::Outcome Go()
    {
        // What goes wrong on the way (an unpacker's message) is told once,
        // with the others, at the end.
        const platform::ScopedMessageCapture quiet;
        ResourceDownloadJob::Outcome outcome;
        std::vector<tagRESPARAM>& records = m_job.records;
        const size_t n = records.size();
        m_progress.bytesTotal = 0; // transfers leave the position to the record count
        m_progress.SetPosition(0);
        for (size_t i = 0; i < n && m_progress.keepGoing; ++i) {
            const tagRESPARAM& record = records[i];
            const int slot = record.numbers[1];
            // Only a change of slot costs a new login, so records grouped by server need the
            // fewest.
            if (slot != m_slot) {
                if (m_slot >= 0)
                    (void)m_ftp.Quit(); // closing: the answer changes nothing
                m_slot = slot;
                m_folder.clear(); // a new login starts in the login folder
                if (m_ftp.Connect(m_job.servers, slot) != 0 || m_ftp.CurrentDirectory(m_loginFolder) != 0) {
                    // With -1 the destructor sends no Quit over a login that did not succeed.
                    m_slot = -1;
                    outcome.unreachable = true;
                    // This record and all after it are listed as failed, including those that name
                    // another server.
                    for (size_t j = i; j < n; ++j)
                        outcome.failed << platform::FromGbk(records[j].strings[2]);
                    return outcome;
                }
            }
            if (!fetchRecord(i, record)) {
                outcome.failed << platform::FromGbk(record.strings[2]);
                continue;
            }
            // This comes after the fetch and any unpacking have succeeded. Recorded earlier, a
            // resource that then failed would pass for current at the next check.
            RecordResourceVersion(record);
            ++outcome.recorded;
            // The position follows the record's index: the second of four records sets it to half
            // of kMaxPosition. A failed record leaves it where it was.
            m_progress.SetPosition(static_cast<int>(double(i + 1) * platform::ProgressState::kMaxPosition / double(n)));
        }
        return outcome;
    }

private:
    bool changeFolder(const std::string& folder)
    {
        // After a login m_folder is empty, so a record with an empty server folder needs no
        // command: the session is already in the login folder.
        if (folder == m_folder)
            return true;
        // Server folders are below the login folder, whatever folder the
        // record before went to.
        std::string target = folder;
        // With login folder "/home", "res" gives "/home/res" and an empty folder gives "/home";
        // with "/" as login folder, "res" gives "/res". A folder that begins with "/" is taken as
        // it is.
        if (target.empty() || target.front() != '/')
            target = m_loginFolder + (m_loginFolder.ends_with('/') || target.empty() ? "" : "/") + target;
        if (!isSafeRemoteFolder(folder) || m_ftp.ChangeDirectory(target) != 0)
            return false;
        // Remembered only once entered, so that the next record of this
        // folder tries again.
        m_folder = folder;
        return true;
    }

    // The remote file into target, through "<target>.part" so that a
    // stopped or failed transfer leaves nothing under the real name.
    bool fetch(const std::string& remoteName, const QString& target)
    {
        const QString part = target + QStringLiteral(".part");
        // A leftover of an earlier run must go, or the existence test below could take it for the
        // result of this transfer.
        QFile::remove(part);
        // The flag is looked at again after the transfer: one that was cancelled counts as failed
        // even if RetrieveFile returned 0.
        const bool whole = m_ftp.RetrieveFile(remoteName, part, true) == 0 && m_progress.keepGoing;
        if (!whole || !QFile::exists(part)) {
            QFile::remove(part);
            return false;
        }
        // QFile::rename does not overwrite, so an older copy has to be removed first. This happens
        // only once the new file is whole.
        QFile::remove(target);
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            return false;
        }
        return true;
    }

    bool fetchRecord(size_t index, const tagRESPARAM& record)
    {
        const auto& s = record.strings;
        if (!isOneComponent(s[0]) || !isOneComponent(s[3]))
            return false;
        if (!changeFolder(s[8]))
            return false;
        const QString folder = m_library + QLatin1Char('/') + platform::FromGbk(s[0]) + QLatin1Char('/') +
                               platform::FromGbk(s[3]);
        if (s[5] == platform::Gbk(kCompound)) {
            // Several records can share one package. The first of a category and local folder
            // fetches it, and the later ones take over its result, a failure included, without a
            // second transfer.
            for (const auto& [position, fetched] : m_compounds) {
                const tagRESPARAM& done = m_job.records[position];
                if (done.strings[0] == s[0] && done.strings[3] == s[3])
                    return fetched;
            }
            const bool fetched = QDir().mkpath(folder) && fetchPackage(s[6], folder);
            m_compounds.emplace_back(index, fetched);
            return fetched;
        }
        if (!isOneComponent(s[2]) || !QDir().mkpath(folder))
            return false;
        const QString target = folder + QLatin1Char('/') + platform::FromGbk(s[2]);
        if (!fetch(s[2], target))
            return false;
        // The size test keeps size() - 3 from wrapping below zero. The comparison is
        // case-sensitive: "a.pak" is unpacked, "a.PAK" stays as an ordinary file.
        if (s[5] == platform::Gbk(kExpandable) && s[2].size() >= 3 && s[2].compare(s[2].size() - 3, 3, "pak") == 0) {
            const bool unpacked = UnpackPackFile(target, folder) == 1;
            // The pack is removed whether or not it unpacked; only its contents are wanted in the
            // folder.
            QFile::remove(target);
            return unpacked;
        }
        return true;
    }

    bool fetchPackage(const std::string& packageName, const QString& folder)
    {
        if (!isOneComponent(packageName))
            return false;
        const QString temp = platform::paths::PrivateTempDir();
        if (temp.isEmpty())
            return false;
        // One pack per run, private to it.
        QTemporaryFile pack(temp + QStringLiteral("/~tmppack-XXXXXX.pak"));
        if (!pack.open())
            return false;
        const QString path = pack.fileName();
        // Opening created the unique file; it is closed so that the transfer can write to it by
        // its path. The QTemporaryFile object still deletes it on return, so the unpacking must
        // happen before that.
        pack.close();
        const bool fetched = m_ftp.RetrieveFile(packageName, path, true) == 0 && m_progress.keepGoing;
        return fetched && UnpackPackFile(path, folder) == 1;
    }

    ResourceDownloadJob& m_job;
    platform::ProgressState& m_progress;
    CftpOp m_ftp;
    // This initializer reads m_job, so m_job must stay declared above it.
    QString m_library = m_job.libraryFolder.isEmpty() ? platform::paths::UserDataDir() : m_job.libraryFolder;
    int m_slot = -1;
    // The folder as the record spells it, not the absolute path, since changeFolder compares it
    // with the next record's text.
    std::string m_folder;
    std::string m_loginFolder;
    // Holds positions in m_job.records, so the records must not be reordered or removed during the
    // run.
    std::vector<std::pair<size_t, bool>> m_compounds; // handled compound records and whether they arrived
};

} // namespace

QString ResourceDownloadJob::Outcome::Message() const
{
    // An unreachable server takes precedence: the failed names, though filled in, are then not
    // listed.
    if (unreachable)
        return QString::fromUtf8("文件服务器无法连接!");
    if (failed.isEmpty())
        return {};
    return QString::fromUtf8("以下资源文件未能获取:\n") + failed.join(QLatin1Char('\n'));
}

ResourceDownloadJob::Outcome ResourceDownloadJob::Run(platform::ProgressState& progress)
{
    if (records.empty())
        return {};
    // This must come before the run, because it can change the server slot, server folder, package
    // name and date the run works with.
    if (completeFromService)
        CompleteResourceRecords(records);
    if (!hasServers(servers))
        servers = ReadSystemInfo(kSystemInfoConfigurationRow);
    return DownloadRun(*this, progress).Go();
}
