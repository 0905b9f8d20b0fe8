#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

namespace velmora::test {

// Records messages that the program would show in message boxes. While one
// is alive, it answers with queued replies (else the box's default).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    // A fallback recorder for the whole test program, so no box ever blocks.
    static void InstallGlobal();

    void QueueReply(int result);
    QStringList Messages() const;
    void Clear();

private:
    int onMessage(const QString& text, unsigned type);

    mutable std::mutex m_mutex;
    QStringList m_messages;
    std::deque<int> m_replies;
};

} // namespace velmora::test
