#include "platform/Messages.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <cstdio>
#include <utility>

namespace platform {

namespace {
QMutex g_handlerMutex;
MessageHandler g_handler;
thread_local ScopedMessageCapture* t_capture = nullptr;
thread_local ScopedMessageDeferral* t_deferral = nullptr;

MessageHandler& messageBox()
{
    static MessageHandler box;
    return box;
}

// Without a message box (no window layer, or no application object) the
// text goes to the error output and the box's default answer is given.
int showBox(const QString& text, unsigned type, const QString& caption)
{
    MessageHandler box;
    {
        QMutexLocker lock(&g_handlerMutex);
        box = messageBox();
    }
    if (box)
        return box(text, type, caption);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return DefaultResult(type);
}

int showOnThisThread(const QString& text, unsigned type, const QString& caption)
{
    MessageHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(text, type, caption) : showBox(text, type, caption);
}
} // namespace

int DefaultResult(unsigned type)
{
    switch (type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int ShowMessage(const QString& text, unsigned type, const QString& caption)
{
    if (t_capture) {
        t_capture->m_messages.append(text);
        return DefaultResult(type);
    }
    if (t_deferral && (type & 0x0F) == MB_OK) {
        t_deferral->m_messages.push_back({text, type, caption});
        return IDOK;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return showOnThisThread(text, type, caption);

    // A worker waits for the answer; the GUI thread keeps its loop running
    // while workers are active (progress dialogs pump events), so this cannot
    // deadlock.
    int result = DefaultResult(type);
    QMetaObject::invokeMethod(
        app, [&] { result = showOnThisThread(text, type, caption); }, Qt::BlockingQueuedConnection);
    return result;
}

void SetMessageHandler(MessageHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(handler);
}

void SetMessageBox(MessageHandler box)
{
    QMutexLocker lock(&g_handlerMutex);
    messageBox() = std::move(box);
}

ScopedMessageCapture::ScopedMessageCapture() : m_outer(t_capture) { t_capture = this; }

ScopedMessageCapture::~ScopedMessageCapture() { t_capture = m_outer; }

ScopedMessageDeferral::ScopedMessageDeferral() : m_outer(t_deferral) { t_deferral = this; }

ScopedMessageDeferral::~ScopedMessageDeferral() { t_deferral = m_outer; }

std::vector<ScopedMessageDeferral::Message> ScopedMessageDeferral::Take()
{
    return std::exchange(m_messages, {});
}

} // namespace platform
