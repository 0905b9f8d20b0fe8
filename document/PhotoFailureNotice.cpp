/*
 * Lets one caller at a time through an atomic flag, then shows the message directly on the
 * application's thread or posts it there.
 */
#include "document/PhotoFailureNotice.h"

#include "platform/CrossThread.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<bool> g_pending{false};

void show()
{
    platform::ShowMessage(QStringLiteral("照片文件出现异常，本画册将有部分照片未载入"));
    // Cleared after ShowMessage returns; failures reported before then are dropped.
    g_pending = false;
}
} // namespace

void NotifyPhotoLoadFailure()
{
    if (g_pending.exchange(true))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        show();
        return;
    }
    platform::PostTo(app, &show);
}
