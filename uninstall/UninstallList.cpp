#include "uninstall/UninstallList.h"

#include "platform/Archive.h"

#include <QBuffer>
#include <QFile>

namespace uninstall {

namespace {
// A count stored as a signed 32-bit integer; each entry takes at least one
// byte, so a count beyond what remains is damage, not a reason to allocate.
uint32_t readListCount(platform::ArchiveReader& in)
{
    const int32_t n = in.ReadI32();
    if (n < 0 || n > in.Remaining())
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "bad count in the installation list");
    return static_cast<uint32_t>(n);
}
} // namespace

void UninstallList::Read(platform::ArchiveReader& in)
{
    groupName = in.ReadString();
    installFolder = in.ReadString();
    extraFile = in.ReadString();
    directories.clear();
    const uint32_t count = readListCount(in);
    for (uint32_t i = 0; i < count; ++i) {
        Directory d;
        d.path = in.ReadString();
        const uint32_t files = readListCount(in);
        for (uint32_t f = 0; f < files; ++f)
            d.files.push_back(in.ReadString());
        directories.push_back(std::move(d));
    }
}

void UninstallList::Write(platform::ArchiveWriter& out) const
{
    out.WriteString(groupName);
    out.WriteString(installFolder);
    out.WriteString(extraFile);
    out.WriteI32(static_cast<int32_t>(directories.size()));
    for (const Directory& d : directories) {
        out.WriteString(d.path);
        out.WriteI32(static_cast<int32_t>(d.files.size()));
        for (const std::string& f : d.files)
            out.WriteString(f);
    }
}

UninstallList UninstallList::ReadAt(QFile& file, int64_t offset)
{
    // The list ends where the trailer begins: a list that would run into
    // the trailer is cut short, not read from the trailer's bytes.
    const int64_t end = file.size() - 16;
    if (offset < 0 || offset > end || !file.seek(offset))
        throw platform::ArchiveError(platform::ArchiveCause::EndOfFile, "list offset beyond the file");
    QBuffer region;
    region.setData(file.read(end - offset));
    region.open(QIODevice::ReadOnly);
    platform::ArchiveReader in(region);
    UninstallList list;
    list.Read(in);
    return list;
}

} // namespace uninstall
