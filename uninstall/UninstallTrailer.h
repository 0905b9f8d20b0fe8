#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

class QFile;

namespace uninstall {

// The 16 bytes at the very end of a program file that carries an
// installation list: four little-endian 32-bit integers.
struct UninstallTrailer {
    static constexpr int kSize = 16;

    uint32_t listSize = 0;
    uint32_t listOffset = 0;
    uint32_t total = 0;
    uint32_t fileCount = 0; // only drives the progress

    // The sums must agree and there must be files; total is not compared
    // with the real file length.
    [[nodiscard]] bool IsValid() const;
    QByteArray ToBytes() const;
    static UninstallTrailer FromBytes(const QByteArray& bytes);
    // The trailer of an open file, or nothing when the file is too short.
    static std::optional<UninstallTrailer> ReadFrom(QFile& file);
    // The trailer written after a list that starts at listOffset: the list
    // size is always recorded as 1024, whatever its real size.
    static UninstallTrailer ForCopy(uint32_t listOffset, uint32_t fileCount);
};

} // namespace uninstall
