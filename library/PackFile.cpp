#include "library/PackFile.h"

#include "document/FolderHelpers.h"
#include "library/AlbumTypeFile.h"
#include "library/AlbumTypes.h"
#include "library/LibraryFiles.h"
#include "library/LibraryNames.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int64_t kBlock = 4096;

void say(const char* utf8)
{
    platform::ShowMessage(QString::fromUtf8(utf8), platform::MB_OK | platform::MB_ICONWARNING);
}

// The pack's own read errors: a file error by its cause, the rest as a
// format error.
void reportPackError(const platform::ArchiveError& error)
{
    switch (error.cause()) {
    case platform::ArchiveCause::BadPath:
        say("文件路径不正确!");
        return;
    case platform::ArchiveCause::DiskFull:
        say("磁盘空间不足!");
        return;
    case platform::ArchiveCause::NotFound:
    case platform::ArchiveCause::InvalidFile:
    case platform::ArchiveCause::ReadWrite:
        return;
    default:
        say("文件格式错误!");
        return;
    }
}

// A name of the pack as a relative local path, or nothing when it would
// lead out of the folder it is joined to.
std::optional<QString> relativePath(const std::string& name)
{
    if (!library_names::IsRelativeBelow(name))
        return std::nullopt;
    return platform::StoredPathToLocal(name);
}

QString join(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

// Whether a folder that now exists still lies in the destination (a link
// already in the destination cannot take the pack's files elsewhere).
bool inside(const QString& folder, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !canonicalRoot.isEmpty() && !canonical.isEmpty() &&
           (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + QLatin1Char('/')));
}

// Makes a folder of the pack below root; empty when refused or not made.
QString makeFolder(const QString& root, const QString& relative)
{
    const QString folder = join(root, relative);
    if (!CreateFolderPath(folder) || !inside(folder, root))
        return {};
    return folder;
}

// Passes over a file record whose folder was refused; its name.
std::string skipRecord(platform::ArchiveReader& archive)
{
    std::string name = archive.ReadString();
    const int32_t length = archive.ReadI32();
    if (length < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative file length");
    archive.Require(length);
    archive.device().skip(length);
    return name;
}

struct Tally {
    int failed = 0;
    std::vector<std::string> refused; // names of the files not written
};

std::string unpackFile(const QString& folder, platform::ArchiveReader& archive, std::string& name);

// The user is told which files of a pack were not written.
void reportRefused(const Tally& tally)
{
    if (tally.refused.empty())
        return;
    QStringList names;
    for (const std::string& name : tally.refused)
        names << platform::FromGbk(name);
    platform::ShowMessage(QStringLiteral("以下文件未能解压：\r\n%1").arg(names.join(QStringLiteral("\r\n"))),
                          platform::MB_ICONWARNING);
}

// The sub-folder records of one folder record: made below folder (empty:
// refused, the files are passed over and count as failed).
void unpackSubFolders(platform::ArchiveReader& archive, const QString& root, const QString& folder, Tally& tally)
{
    const int32_t subFolders = archive.ReadI32();
    if (subFolders < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative folder count");
    for (int32_t s = 0; s < subFolders; ++s) {
        const std::optional<QString> name = relativePath(archive.ReadString());
        const int32_t files = archive.ReadI32();
        if (files < 0)
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative file count");
        const QString sub = folder.isEmpty() || !name ? QString() : makeFolder(root, QDir(root).relativeFilePath(join(folder, *name)));
        for (int32_t f = 0; f < files; ++f) {
            std::string fileName;
            if (sub.isEmpty())
                fileName = skipRecord(archive);
            else if (!unpackFile(sub, archive, fileName).empty())
                continue;
            ++tally.failed;
            tally.refused.push_back(fileName);
        }
    }
}

// Opens the pack and runs body over it; false when it could not be opened
// or its reading failed (reported).
bool readPack(const QString& packPath, const std::function<void(platform::ArchiveReader&)>& body)
{
    QFile pack(packPath);
    if (!QFileInfo(packPath).isFile() || !pack.open(QIODevice::ReadOnly))
        return false;
    try {
        platform::ArchiveReader archive(pack);
        body(archive);
        return true;
    } catch (const platform::ArchiveError& error) {
        reportPackError(error);
        return false;
    }
}

// The pack's album types joined to the user's list; the user's file is
// written again only when it was read (or there is none). False when the
// user's list could not be written.
bool mergeAlbumTypes(const QString& packTypes)
{
    AlbumTypeList packList;
    if (!LoadAlbumTypes(packList, 0, packTypes))
        return true; // nothing to add
    AlbumTypeList user;
    const QString userFile = library_files::FindFile(library_files::kAlbumTypeFile);
    if (!LoadAlbumTypes(user, -1, userFile) || user.empty()) {
        if (userFile == library_files::UserFilePath(library_files::kAlbumTypeFile) && QFileInfo::exists(userFile)) {
            // The user's own types are never lost: an unreadable file is
            // kept aside before the list is written anew.
            const QString aside = userFile + QStringLiteral(".unreadable");
            QFile::remove(aside);
            if (!QFile::copy(userFile, aside))
                return false;
        }
        FillDefaultAlbumTypes(user);
    }
    std::vector<size_t> added;
    for (size_t i = 0; i < packList.size(); ++i) {
        const std::string& name = packList[i].name;
        if (std::none_of(user.begin(), user.end(), [&](const tagALBUMTYPE& t) { return t.name == name; })) {
            user.push_back(packList[i]);
            added.push_back(i);
        }
    }
    std::unique_ptr<platform::NamedStorage> icons = platform::NamedStorage::CreateTemporary(QStringLiteral("packicons"));
    if (icons) {
        LoadAlbumTypeIcons(icons.get(), packTypes, packList);
        // The added types name the streams their icons were read into.
        for (size_t k = 0; k < added.size(); ++k)
            user[user.size() - added.size() + k].iconFile = packList[added[k]].iconFile;
    }
    return SaveAlbumTypes(user, icons.get());
}

} // namespace

std::string UnpackPackedFile(const QString& folder, platform::ArchiveReader& archive)
{
    std::string name;
    return unpackFile(folder, archive, name);
}

namespace {

// The record's name goes to name even when its file is not written.
std::string unpackFile(const QString& folder, platform::ArchiveReader& archive, std::string& name)
{
    name = archive.ReadString();
    const int32_t length = archive.ReadI32();
    if (length < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative file length");
    const std::optional<QString> relative = relativePath(name);
    QString target;
    if (relative && !relative->isEmpty())
        target = join(folder, *relative);
    const QString parent = QFileInfo(target).absolutePath();
    if (target.isEmpty() || !CreateFolderPath(parent) || !inside(parent, folder)) {
        archive.device().skip(std::min<int64_t>(length, archive.Remaining()));
        if (archive.Remaining() < 0)
            throw platform::ArchiveError(platform::ArchiveCause::EndOfFile, "file cut off");
        return {};
    }
    // A link at the target is replaced, never followed.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        archive.device().skip(std::min<int64_t>(length, archive.Remaining()));
        return {};
    }
    char buffer[kBlock];
    int64_t due = length;
    bool written = true;
    while (due > 0) {
        const int64_t want = std::min(kBlock, due);
        const qint64 got = archive.device().read(buffer, want);
        if (got <= 0)
            break;
        if (out.write(buffer, got) != got) {
            written = false;
            break;
        }
        due -= got;
    }
    if (!written) {
        const bool full = out.error() == QFileDevice::ResourceError;
        out.cancelWriting();
        say(full ? "磁盘空间不足!" : "无效的文件!");
        archive.device().skip(std::min<int64_t>(due, archive.Remaining()));
        return {};
    }
    if (due > 0) {
        // The pack ended inside the file: nothing of it is kept.
        out.cancelWriting();
        throw platform::ArchiveError(platform::ArchiveCause::EndOfFile, "file content cut off");
    }
    if (!platform::CommitSaveFile(out)) {
        say("无效的文件!");
        return {};
    }
    return name;
}

} // namespace

int UnpackPackFile(const QString& packPath, const QString& destination)
{
    Tally tally;
    bool older = false;
    const bool read = readPack(packPath, [&](platform::ArchiveReader& archive) {
        const QString root = QDir::cleanPath(destination);
        if (!CreateFolderPath(root))
            throw platform::ArchiveError(platform::ArchiveCause::BadPath, "destination not made");
        std::string tag;
        try {
            tag = archive.ReadString();
        } catch (const platform::ArchiveError&) {
            tag.clear();
        }
        if (tag != kPackFileTag) {
            // The older form: read again from the first byte.
            archive.device().seek(0);
            const int32_t files = archive.ReadI32();
            if (files < 0)
                throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative file count");
            for (int32_t f = 0; f < files; ++f) {
                std::string fileName;
                if (unpackFile(root, archive, fileName).empty()) {
                    ++tally.failed;
                    tally.refused.push_back(fileName);
                }
            }
            older = true;
            return;
        }
        const int32_t folders = archive.ReadI32();
        if (folders < 0)
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative folder count");
        for (int32_t i = 0; i < folders; ++i) {
            std::string name = archive.ReadString();
            if (name == "root")
                name.clear();
            const std::optional<QString> relative = relativePath(name);
            const QString folder = relative ? makeFolder(root, *relative) : QString();
            unpackSubFolders(archive, root, folder, tally);
        }
    });
    reportRefused(tally);
    // In the version-2 form single files do not decide the result.
    return read && (!older || tally.failed == 0) ? 1 : 0;
}

int InstallTemplatePack(const QString& packPath, const QString& destination, int flatten)
{
    Tally tally;
    const bool read = readPack(packPath, [&](platform::ArchiveReader& archive) {
        const QString root = QDir::cleanPath(destination);
        if (!CreateFolderPath(root))
            throw platform::ArchiveError(platform::ArchiveCause::BadPath, "destination not made");
        archive.ReadString(); // a template pack is taken to be of version 2
        const int32_t folders = archive.ReadI32();
        if (folders < 0)
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative folder count");
        for (int32_t i = 0; i < folders; ++i) {
            std::string name = archive.ReadString();
            if (name == "root" || flatten)
                name.clear();
            const std::optional<QString> relative = relativePath(name);
            const QString folder = relative ? makeFolder(root, *relative) : QString();
            unpackSubFolders(archive, root, folder, tally);
            const QString types = QDir(folder).filePath(QString::fromLatin1(library_files::kAlbumTypeFile));
            // The pack's types that could not join the user's list are told
            // like its files that could not be written.
            if (!folder.isEmpty() && QFileInfo(types).isFile() && !mergeAlbumTypes(types))
                tally.refused.push_back(library_files::kAlbumTypeFile);
        }
    });
    reportRefused(tally);
    return read ? 1 : 0;
}

bool CanOpenPackOrTell(const QString& packPath)
{
    QFile pack;
    if (platform::OpenRegularFile(pack, packPath))
        return true;
    const QFileInfo info(packPath);
    say(info.exists() || info.isSymLink() ? "无效的文件!" : "文件并不存在!");
    return false;
}
