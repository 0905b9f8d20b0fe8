#pragma once

#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>

namespace velmora::test {

// What the last read or write through these helpers met. The helpers stand
// where the program starts a read or write: when it ends they tell the
// user the first message a record asked for, once.
struct LastWork {
    bool failed = false;
    QString message;
};
inline LastWork& LastRead()
{
    static LastWork work;
    return work;
}
inline LastWork& LastWrite()
{
    static LastWork work;
    return work;
}
inline bool LastReadFailed()
{
    return LastRead().failed;
}
inline bool LastWriteFailed()
{
    return LastWrite().failed;
}

// Ends a work at the edge, also when a reader throws.
class EdgeOfWork {
public:
    EdgeOfWork(platform::RecordContext& context, LastWork& last) : m_context(context), m_last(last) {}
    ~EdgeOfWork()
    {
        m_last.failed = m_context.Failed();
        m_last.message = m_context.Message();
        m_context.ShowMessageOnce();
    }
    EdgeOfWork(const EdgeOfWork&) = delete;
    EdgeOfWork& operator=(const EdgeOfWork&) = delete;

private:
    platform::RecordContext& m_context;
    LastWork& m_last;
};

// The bytes a writer puts down.
template <class F> QByteArray WrittenBytes(F&& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter writer(buffer);
    const EdgeOfWork edge(writer.Context(), LastWrite());
    write(writer);
    return bytes;
}

// The same, as part of a read whose context the caller keeps (and tells).
template <class F> qint64 ReadBytes(const QByteArray& bytes, platform::ReadContext& context, F&& read)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader reader(buffer, context);
    read(reader);
    return reader.Remaining();
}

// Runs a reader over the bytes; returns how many bytes were left unread.
template <class F> qint64 ReadBytes(const QByteArray& bytes, F&& read)
{
    platform::ReadContext context;
    const EdgeOfWork edge(context, LastRead());
    return ReadBytes(bytes, context, std::forward<F>(read));
}

} // namespace velmora::test
