/*
 * Replaces the program's message handler, which is shared by the whole process, so that messages
 * are collected and answered without a box. A mutex guards both the texts and the queued replies,
 * since messages may come from other threads than the test's.
 */
#include "MessageRecorder.h"

#include "platform/Messages.h"

#include <cstdio>

namespace velmora::test {

MessageRecorder::MessageRecorder()
{
    platform::SetMessageHandler([this](const QString& text, unsigned type, const QString&) { return onMessage(text, type); });
}

MessageRecorder::~MessageRecorder()
{
    // The installed handler holds this object's address, so it must be replaced before the object
    // goes.
    InstallGlobal();
}

void MessageRecorder::InstallGlobal()
{
    platform::SetMessageHandler([](const QString& text, unsigned type, const QString&) {
        std::fprintf(stderr, "[message] %s\n", text.toUtf8().constData());
        return platform::DefaultResult(type);
    });
}

int MessageRecorder::onMessage(const QString& text, unsigned type)
{
    std::lock_guard lock(m_mutex);
    m_messages << text;
    if (m_replies.empty())
        return platform::DefaultResult(type);
    const int r = m_replies.front();
    m_replies.pop_front();
    return r;
}

void MessageRecorder::QueueReply(int result)
{
    std::lock_guard lock(m_mutex);
    m_replies.push_back(result);
}

QStringList MessageRecorder::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

void MessageRecorder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

} // namespace velmora::test
