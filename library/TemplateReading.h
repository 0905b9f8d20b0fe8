#pragma once

#include "platform/ArchiveError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFile;
class ScopedWorkingStorage;

namespace platform {
class ArchiveReader;
class NamedStorage;
} // namespace platform

// What the readers of library files (page templates, picture templates,
// combined pictures) share: a read that judges damage itself, and the
// embedded picture list read into the working storage.

// How a read of a library file ended; cause is set for Damaged.
struct LibraryFileRead {
    bool opened = false;
    bool damaged = false;
    std::optional<platform::ArchiveCause> cause;
    [[nodiscard]] bool Ok() const { return opened && !damaged; }
};

// Opens the file (regular files only) and runs read over it with messages
// and record errors of the records read kept quiet: any error, thrown or
// reported by an inner record, makes the read damaged.
LibraryFileRead ReadLibraryFile(const QString& path, const std::function<void(platform::ArchiveReader&)>& read);

// The message of a damaged template: "文件格式错误!" when it ended too
// early, else "模板文件出错！".
QString TemplateDamageMessage(std::optional<platform::ArchiveCause> cause);

// The embedded picture list: every picture into a new stream of the storage
// (made unique there; a picture of a file gets a name of the current time).
// oldNames and newNames are parallel (a new name is empty where the name
// stayed); made lists the streams created, so that a failed read can take
// them back with DropStreams.
void ReadEmbeddedPictures(platform::ArchiveReader& ar, platform::NamedStorage* storage,
                          std::vector<std::string>& oldNames, std::vector<std::string>& newNames,
                          std::vector<std::string>& made);
// Thumbnails are small: a picture of a side beyond this is not drawn.
constexpr int kMaxThumbnailSide = 4096;
[[nodiscard]] bool IsThumbnailSize(int width, int height);

// A scratch storage of the call that takes a thumbnail's embedded pictures,
// and from which the thread's picture references load while it lives; the
// album's storage is never touched. Empty when it could not be made.
class ScratchPictures {
public:
    ScratchPictures();
    ~ScratchPictures();
    ScratchPictures(const ScratchPictures&) = delete;
    ScratchPictures& operator=(const ScratchPictures&) = delete;
    platform::NamedStorage* get() const { return m_storage.get(); }
    explicit operator bool() const { return m_storage != nullptr; }

private:
    std::unique_ptr<platform::NamedStorage> m_storage;
    std::unique_ptr<ScopedWorkingStorage> m_scope;
};

void DropStreams(platform::NamedStorage* storage, const std::vector<std::string>& made);
