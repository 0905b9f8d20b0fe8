#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

#include <cstdio>

namespace platform {

namespace {
QMutex g_handlerMutex;
MessageHandler g_handler;

int showBox(const QString& text, unsigned type, const QString& caption)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return DefaultResult(type);
    }
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Velmora") : caption);
    box.setText(text);
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDCANCEL;
    }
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

} // namespace platform
