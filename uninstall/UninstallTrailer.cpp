/*
 * Converts the trailer between four integers and 16 little-endian bytes, and finds it at the end
 * of a file. Reading goes from ReadFrom through FromBytes; neither judges the values, so a caller
 * must ask IsValid before using listOffset. Writing goes from ForCopy to ToBytes.
 */
#include "uninstall/UninstallTrailer.h"

#include <QFile>

namespace uninstall {

namespace {
uint32_t readLe32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    // Starts at the highest byte: 10 04 00 00 gives 0x410, or 1040. The cast keeps bytes above 127
    // from sign-extending.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

void appendLe32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
} // namespace

bool UninstallTrailer::IsValid() const
{
    // Summed in 64 bits so that a wrapped sum cannot pass.
    return uint64_t(listOffset) + listSize + kSize == total && fileCount != 0;
}

QByteArray UninstallTrailer::ToBytes() const
{
    QByteArray b;
    appendLe32(b, listSize);
    appendLe32(b, listOffset);
    appendLe32(b, total);
    appendLe32(b, fileCount);
    return b;
}

UninstallTrailer UninstallTrailer::FromBytes(const QByteArray& bytes)
{
    UninstallTrailer t;
    // Too few bytes give an all-zero trailer, which IsValid rejects.
    if (bytes.size() < kSize)
        return t;
    t.listSize = readLe32(bytes, 0);
    t.listOffset = readLe32(bytes, 4);
    t.total = readLe32(bytes, 8);
    t.fileCount = readLe32(bytes, 12);
    return t;
}

std::optional<UninstallTrailer> UninstallTrailer::ReadFrom(QFile& file)
{
    const qint64 size = file.size();
    if (size < kSize || !file.seek(size - kSize))
        return std::nullopt;
    const QByteArray bytes = file.read(kSize);
    if (bytes.size() != kSize)
        return std::nullopt;
    return FromBytes(bytes);
}

UninstallTrailer UninstallTrailer::ForCopy(uint32_t listOffset, uint32_t fileCount)
{
    UninstallTrailer t;
    t.listSize = 1024;
    t.listOffset = listOffset;
    // With listOffset 5000 this is 6040, the sum IsValid expects.
    t.total = listOffset + 1024 + kSize;
    t.fileCount = fileCount;
    return t;
}

} // namespace uninstall
