/*
 * Fetches gallery files one after another on the calling thread, by FTP or HTTP, and reports each
 * through a callback made on that same thread. Each transfer goes to a part file, and finish alone
 * turns that into the final file, so a file under its final name has come whole. One Transfer per
 * call carries the stop request into the running transfer through its keep-going flag, while the
 * loops test the token between files. One FTP session serves all files of a call, opened when
 * first needed and closed at the end.
 */
#include "online/TemplateDownloads.h"

#include "library/LibraryNames.h"
#include "online/CftpOp.h"
#include "online/HttpClient.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace template_downloads {

namespace {

// A transfer's own progress: its keep-going flag follows the stop request,
// so one gallery's stop never touches another transfer.
struct Transfer {
    // With a stop already requested, the callback runs inside this initializer, before the body
    // sets the fields.
    explicit Transfer(std::stop_token stop)
        : clear(stop, [this] { progress.keepGoing = false; })
    {
        progress.running = true;
        progress.keepGoing = !stop.stop_requested();
    }
    // Must be declared before the callback: members go in reverse order, so the callback is
    // unregistered while the flag it writes still exists.
    platform::ProgressState progress;
    std::stop_callback<std::function<void()>> clear;
};

// Gives the part file its final name, or removes it when the transfer broke off or the rename
// failed. The old file is removed first because QFile::rename does not overwrite.
[[nodiscard]] bool finish(bool whole, const QString& part, const QString& file)
{
    if (whole && QFileInfo(part).isFile()) {
        QFile::remove(file);
        if (QFile::rename(part, file))
            return true;
    }
    QFile::remove(part);
    return false;
}

// Connects when not connected yet and learns the login folder, which
// remote folders are relative to.
[[nodiscard]] bool connect(CftpOp& ftp, bool& connected, std::string& loginFolder, const Options& options)
{
    // Counts as connected only when the login folder is known too; after a failure the flag stays
    // false and the next call tries again.
    if (!connected)
        connected = ftp.Connect(options.servers, 0) == 0 && ftp.CurrentDirectory(loginFolder) == 0;
    return connected;
}

// Makes a full path, since the session stays in whatever folder the previous file needed.
// "/home/a" and "icons" give "/home/a/icons", "/" and "icons" give "/icons", and a folder that
// starts with "/" is taken as it is.
std::string below(const std::string& loginFolder, const std::string& folder)
{
    if (!folder.empty() && folder.front() == '/')
        return folder;
    return loginFolder + (loginFolder.ends_with('/') ? "" : "/") + folder;
}

// An empty folder means the session is already in the right one. The flag is tested again after
// the transfer, so a file that ends as the stop comes is dropped as well.
[[nodiscard]] bool fetchFtp(CftpOp& ftp, const std::string& folder, const std::string& name, const QString& file,
              platform::ProgressState& progress)
{
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    bool whole = (folder.empty() || ftp.ChangeDirectory(folder) == 0) && ftp.RetrieveFile(name, part, true) == 0;
    whole = whole && progress.keepGoing;
    return finish(whole, part, file);
}

// Refuses control characters, because a CR or LF would end an FTP command line early. The bytes
// are compared as unsigned: as signed chars, GBK bytes from 0x80 up would be negative and count as
// below 0x20.
[[nodiscard]] bool safeRemote(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

} // namespace

void FetchIcons(const std::vector<Icon>& icons, const Options& options, std::stop_token stop,
                const std::function<void(size_t entry)>& arrived)
{
    const platform::ScopedMessageCapture quiet; // background work: no boxes
    Transfer transfer(stop);
    CftpOp ftp(&transfer.progress);
    ftp.m_timeoutMs = options.timeoutMs;
    bool connected = false;
    std::string login;
    for (const Icon& icon : icons) {
        if (stop.stop_requested())
            break;
        if (!safeRemote(icon.address) || icon.file.isEmpty())
            continue;
        QDir().mkpath(QFileInfo(icon.file).absolutePath());
        bool whole = false;
        if (icon.ftp) {
            // "a/b/c.png" splits into folder "a/b" and name "c.png". Without a slash the folder is
            // empty, and below then leads back to the login folder.
            const size_t slash = icon.address.rfind('/');
            const std::string folder = slash == std::string::npos ? std::string() : icon.address.substr(0, slash);
            const std::string name = slash == std::string::npos ? icon.address : icon.address.substr(slash + 1);
            if (!library_names::IsOneComponent(platform::FromGbk(name)))
                continue;
            if (!connect(ftp, connected, login, options))
                continue;
            whole = fetchFtp(ftp, below(login, folder), name, icon.file, transfer.progress);
        } else {
            tagHTTPREQUEST request;
            request.url = icon.address;
            const QString part = icon.file + QStringLiteral(".part");
            QFile::remove(part);
            request.localPath = part;
            request.progress = &transfer.progress;
            request.timeoutMs = options.timeoutMs;
            request.retryPauseMs = options.retryPauseMs;
            request.maxAttempts = 2;
            whole = finish(HttpDownload(request) == 0 && transfer.progress.keepGoing, part, icon.file);
        }
        // A stop that comes after the rename leaves the file in place but unreported.
        if (whole && !stop.stop_requested())
            arrived(icon.entry);
    }
    if (connected)
        (void)ftp.Quit(); // closing: the answer changes nothing
}

void FetchSamples(const std::string& remoteFolder, const QString& localFolder, const Options& options,
                  std::stop_token stop, const std::function<void(const QStringList& names)>& listed,
                  const std::function<void(const QString& name)>& arrived)
{
    const platform::ScopedMessageCapture quiet;
    Transfer transfer(stop);
    CftpOp ftp(&transfer.progress);
    ftp.m_timeoutMs = options.timeoutMs;
    bool connected = false;
    std::string login;
    if (!safeRemote(remoteFolder) || !connect(ftp, connected, login, options))
        return;
    std::vector<std::string> remote;
    if (ftp.ChangeDirectory(below(login, remoteFolder)) != 0 || ftp.ListFiles(remote) != 0) {
        (void)ftp.Quit(); // closing: the answer changes nothing
        return;
    }
    QStringList names;
    for (const std::string& name : remote) {
        const QString local = platform::FromGbk(name);
        // Names ending in ".part" are left out because they could collide with the part file of
        // another sample.
        if (library_names::IsOneComponent(local) && !local.endsWith(QLatin1String(".part")))
            names << local;
    }
    names.sort();
    // Called before any transfer, with names already held locally included; those get no arrived
    // call later.
    listed(names);
    QDir().mkpath(localFolder);
    for (const QString& name : names) {
        if (stop.stop_requested())
            break;
        const QString file = localFolder + QLatin1Char('/') + name;
        if (QFileInfo(file).isFile())
            continue;
        // No folder is given because the session already stands in the remote one, entered before
        // the listing.
        if (fetchFtp(ftp, {}, platform::ToGbk(name), file, transfer.progress) &&
            !stop.stop_requested())
            arrived(name);
    }
    (void)ftp.Quit(); // closing: the answer changes nothing
}

} // namespace template_downloads
