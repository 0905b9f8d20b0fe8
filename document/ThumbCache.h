#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <string>
#include <vector>

namespace platform {
class NamedStorage;
}

// The thumbnail cache files (tag ".thumbfile2.0") that the resource library
// and the thumbnail pane keep beside their folders: a count, the tag, then
// per entry a key, an int32 length and the picture's bytes.

// Reads the entries whose keys are wanted into new streams "loadthumbfile%d.jpg"
// (%d = the entry's index in the file); keys, missing flags and stream names are
// the caller's parallel arrays. False when the file is missing, of another tag
// or damaged (streams made so far remain).
[[nodiscard]] bool ReadThumbCacheFile(const QString& path, const std::vector<std::string>& keys, std::vector<int>& missing,
                        std::vector<std::string>& streamNames, platform::NamedStorage* storage);

// Writes a cache file of the keys whose streams can be read. The file is
// written beside its target and renamed over it only when complete, so a
// failure leaves the previous cache (or none).
void WriteThumbCacheFile(const QString& path, const std::vector<std::string>& keys,
                         const std::vector<std::string>& streamNames, const platform::NamedStorage* storage);

// The same file read into memory in one pass: per key, the bytes of its
// picture (empty where the file has none). Nothing when the file is
// missing, of another tag or damaged.
std::optional<std::vector<QByteArray>> ReadThumbCacheEntries(const QString& path, const std::vector<std::string>& keys);

// Writes a cache file of the keys whose pictures are not empty, as
// WriteThumbCacheFile does.
void WriteThumbCacheEntries(const QString& path, const std::vector<std::string>& keys,
                            const std::vector<QByteArray>& pictures);

inline constexpr char kThumbCacheTag[] = ".thumbfile2.0";
