#include "online/ServiceWorker.h"

#include "platform/Messages.h"

#include <QCoreApplication>

ServiceWorker::ServiceWorker(QObject* parent) : QObject(parent) {}

ServiceWorker::~ServiceWorker()
{
    wait();
}

void ServiceWorker::wait()
{
    if (!m_thread.joinable())
        return;
    // A worker that shows a database message waits for the GUI thread to
    // show it: keep showing them until the worker is done.
    platform::WaitShowingWorkerMessages([this] { return m_finished.load(); });
    m_thread.join();
}

void ServiceWorker::start(std::function<void()> body)
{
    wait();
    m_finished = false;
    m_thread = std::thread([this, body = std::move(body)] {
        body();
        m_finished = true;
        platform::WakeMessageWaiters();
    });
}

int ServiceWorker::DetachedCount()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? int(app->findChildren<QObject*>(QString::fromLatin1(kDetachedName), Qt::FindDirectChildrenOnly).size())
               : 0;
}
