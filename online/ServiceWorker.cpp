#include "online/ServiceWorker.h"

#include <QCoreApplication>

#include <chrono>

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
    // show it: keep those calls flowing until the worker is done.
    while (!m_finished) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_thread.join();
}

void ServiceWorker::start(std::function<void()> body)
{
    wait();
    m_finished = false;
    m_thread = std::thread([this, body = std::move(body)] {
        body();
        m_finished = true;
    });
}

int ServiceWorker::DetachedCount()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? int(app->findChildren<QObject*>(QString::fromLatin1(kDetachedName), Qt::FindDirectChildrenOnly).size())
               : 0;
}
