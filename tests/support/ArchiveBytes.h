#pragma once

#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>

namespace velmora::test {

// The bytes a writer puts down.
template <class F> QByteArray WrittenBytes(F&& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter writer(buffer);
    write(writer);
    return bytes;
}

// Runs a reader over the bytes; returns how many bytes were left unread.
template <class F> qint64 ReadBytes(const QByteArray& bytes, F&& read)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader reader(buffer);
    read(reader);
    return reader.Remaining();
}

// The same, as part of a read whose context the caller keeps.
template <class F> qint64 ReadBytes(const QByteArray& bytes, platform::ReadContext& context, F&& read)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader reader(buffer, context);
    read(reader);
    return reader.Remaining();
}

} // namespace velmora::test
