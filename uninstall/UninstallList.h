#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QFile;

namespace platform {
class ArchiveReader;
class ArchiveWriter;
} // namespace platform

namespace uninstall {

// The installation list the installer appends to the launcher: GBK paths,
// read whole before anything is deleted so that a damaged list removes
// nothing.
struct UninstallList {
    struct Directory {
        std::string path;
        std::vector<std::string> files;
    };

    std::string groupName;     // program group folder of the menu
    std::string installFolder; // as stored
    std::string extraFile;     // deleted after the listed files
    std::vector<Directory> directories;

    // Throw platform::ArchiveError on a damaged or short list.
    void Read(platform::ArchiveReader& in);
    void Write(platform::ArchiveWriter& out) const;
    // The list of a program file from offset up to its 16-byte trailer.
    static UninstallList ReadAt(QFile& file, int64_t offset);
};

} // namespace uninstall
