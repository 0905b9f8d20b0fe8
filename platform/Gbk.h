#pragma once

#include <QString>

#include <string>
#include <string_view>

// Document text is held as GBK (code page 936) bytes in std::string; these
// are the only conversions between it and Qt's text.
namespace platform {

std::string ToGbk(const QString& text);
QString FromGbk(std::string_view gbk);
// Shorthand for literals in the source (UTF-8) that the model needs as GBK.
std::string Gbk(const char* utf8);
std::string Utf16ToGbk(std::u16string_view text);

// A byte that starts a double-byte GBK character.
[[nodiscard]] constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A stored path (GBK, backslashes) as a file system path, and back. A stored
// path with a NUL in it names no file: empty.
QString StoredPathToLocal(std::string_view storedGbk);
std::string LocalPathToStored(const QString& path);

} // namespace platform
