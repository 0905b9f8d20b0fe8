#pragma once

#include <QByteArray>

#include <string>

namespace velmora::test {

// "01 ff 0a" (spaces and newlines ignored) to bytes, and back.
QByteArray FromHex(const char* hex);
std::string ToHex(const QByteArray& bytes);

} // namespace velmora::test
