/*
 * Runs a job on a thread of its own and hands the result back through atomic fields and a posted
 * call. Start resets the state and launches the thread, whose wrapper records the command, clears
 * running and posts the end. Cancel and the destructor pump events until running is cleared, then
 * join.
 */
#include "document/ProgressWorker.h"

#include "platform/ArchiveError.h"
#include "platform/CrossThread.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {
constexpr char kFailureMessage[] = "出现错误，无法完成操作!";
}

ProgressWorker::ProgressWorker(platform::ProgressState& state) : m_state(state) {}

ProgressWorker::~ProgressWorker()
{
    if (m_thread.joinable()) {
        WaitForProgressThread();
        join();
    }
    m_relay.reset();
}

void ProgressWorker::Start(Job job, Finished finished)
{
    // Assigning over a joinable std::thread would terminate the program.
    join();
    if (!m_relay)
        m_relay = std::make_unique<QObject>();
    m_waiting = false;
    m_command = 0;
    m_state.SetPosition(kStartPosition);
    m_keepGoing = true;
    // Set before the thread exists; set later, it could overwrite the end of a quick job.
    m_running = true;
    m_state.keepGoing = true;
    m_state.failed = false;
    m_state.running = true;

    QObject* relay = m_relay.get();
    m_thread = std::thread([this, job = std::move(job), relay, finished = std::move(finished)] {
        int command = platform::IDCANCEL;
        try {
            command = job(*this);
        } catch (...) {
            fail(FailureCause(std::current_exception()));
        }
        m_command = command;
        m_running = false;
        m_waiting = false;
        m_state.running = false;
        if (finished)
            platform::PostTo(relay, [finished, command] { finished(command); });
    });
}

QString ProgressWorker::FailureCause(const std::exception_ptr& thrown)
{
    // Rethrown so that the handlers can tell its type.
    try {
        std::rethrow_exception(thrown);
    } catch (const platform::ArchiveError& e) {
        return QString::fromUtf8(e.userMessage());
    } catch (const std::exception& e) {
        return QString::fromUtf8(kFailureMessage) + QLatin1Char('\n') + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QString::fromUtf8(kFailureMessage);
    }
}

void ProgressWorker::fail(const QString& cause)
{
    // A job that throws has failed, which is no cancel: the user learns why.
    m_state.failed = true;
    platform::ShowMessage(cause);
}

void ProgressWorker::Cancel()
{
    if (!m_running)
        return;
    m_keepGoing = false;
    m_state.keepGoing = false;
    // Nothing interrupts the job: this returns only once it has ended by itself.
    WaitForProgressThread();
}

bool ProgressWorker::WaitForProgressThread()
{
    if (!m_running) {
        // The thread may still be posting its end, so it is joined here too.
        join();
        return true;
    }
    m_waiting = true;
    // The job clears running before it posts its end, which wakes this loop.
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    join();
    return true;
}

void ProgressWorker::join()
{
    // A thread cannot join itself, so a call from the job's own thread is passed over.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
