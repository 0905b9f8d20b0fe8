/*
 * Checks where a message goes and which answer comes back: it goes to the innermost capture of the
 * calling thread if there is one, otherwise to the handler, which runs on the application's thread
 * even for a worker's message. MessageRecorder stands in for the user and supplies the answers.
 * One more test covers the limits and the reset of ProgressState.
 */
#include "MessageRecorder.h"

#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

TEST(Messages, RecorderTakesMessagesAndAnswers)
{
    velmora::test::MessageRecorder recorder;
    EXPECT_EQ(ShowMessage(QStringLiteral("文件格式错误!")), IDOK);
    recorder.QueueReply(IDNO);
    EXPECT_EQ(ShowMessage("Save?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(recorder.Messages(), (QStringList{QStringLiteral("文件格式错误!"), "Save?"}));
}

TEST(Messages, ACaptureCollectsThisThreadsMessagesOnly)
{
    velmora::test::MessageRecorder recorder;
    {
        ScopedMessageCapture outer;
        {
            ScopedMessageCapture inner;
            // The capture answers by itself: IDYES comes back with no reply queued, and the
            // recorder does not see the text.
            EXPECT_EQ(ShowMessage("Keep?", MB_YESNO), IDYES);
            std::atomic<bool> done{false};
            std::thread worker([&] {
                ShowMessage("other thread");
                done = true;
            });
            // The worker waits in ShowMessage until this thread has handled the message, so
            // joining without running events first would hang.
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            worker.join();
            EXPECT_EQ(inner.Messages(), QStringList{"Keep?"});
        }
        ShowMessage("outer");
        // "Keep?" is absent because the inner capture does not hand its messages on when it ends.
        EXPECT_EQ(outer.Messages(), QStringList{"outer"});
    }
    ShowMessage("shown");
    EXPECT_EQ(recorder.Messages(), (QStringList{"other thread", "shown"}));
}

TEST(Messages, WorkerMessagesReachTheGuiThread)
{
    velmora::test::MessageRecorder recorder;
    QThread* shownOn = nullptr;
    platform::SetMessageHandler([&](const QString&, unsigned, const QString&) {
        shownOn = QThread::currentThread();
        return IDYES;
    });
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ShowMessage("from worker", MB_YESNO);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result.load(), IDYES);
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
}

TEST(ProgressState, ClampsPositionAndResets)
{
    ProgressState p;
    p.SetPosition(250);
    EXPECT_EQ(p.position.load(), ProgressState::kMaxPosition);
    p.SetPosition(-3);
    EXPECT_EQ(p.position.load(), 0);
    p.SetStatus("reading");
    p.keepGoing = false;
    p.Reset();
    EXPECT_TRUE(p.keepGoing);
    EXPECT_TRUE(p.Status().isEmpty());
}
