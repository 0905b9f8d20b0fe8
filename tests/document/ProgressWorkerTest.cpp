/*
 * Drives jobs through ProgressWorker, first directly and then behind AlbumProgressDialog, and
 * checks how each run ends. A job runs on its own thread and shares a ProgressState with the test:
 * the job writes the position, and a cancel clears keepGoing, which the job has to poll. The job's
 * return value comes back as a command through a handler that runs on the starting thread once
 * events are processed, so the tests pump events before looking at it. The dialog does that
 * pumping inside DoModal and returns the command.
 */
#include "MessageRecorder.h"

#include "document/ProgressWorker.h"
#include "document/ui/AlbumProgressDialog.h"
#include "platform/ArchiveError.h"
#include "platform/Messages.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

TEST(ProgressWorker, JobRunsAndReportsItsEndOnTheStartingThread)
{
    platform::ProgressState state;
    // Set beforehand so that the job's check of failed proves Start clears what an earlier run
    // left in the state.
    state.failed = true;
    int ended = 0;
    std::thread::id endedOn;
    {
        ProgressWorker worker(state);
        worker.Start(
            [&](ProgressWorker& w) {
                EXPECT_EQ(w.State().position, ProgressWorker::kStartPosition);
                EXPECT_TRUE(w.State().running);
                EXPECT_FALSE(w.State().failed);
                w.State().SetPosition(120);
                return platform::IDOK;
            },
            [&](int command) {
                ended = command;
                endedOn = std::this_thread::get_id();
            });
        EXPECT_TRUE(worker.WaitForProgressThread());
        EXPECT_FALSE(worker.IsRunning());
        // Waiting for the thread doesn't deliver the end handler, which is still queued for this
        // thread. The loop ends because IDOK is nonzero, and it must finish before the worker goes
        // out of scope.
        while (!ended)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(ended, platform::IDOK);
    EXPECT_EQ(endedOn, std::this_thread::get_id());
    EXPECT_EQ(state.position, 120);
    EXPECT_FALSE(state.running);
}

TEST(ProgressWorker, CancelStopsTheJobAndItsMessagesStillArrive)
{
    velmora::test::MessageRecorder messages;
    platform::ProgressState state;
    ProgressWorker worker(state);
    std::atomic<bool> started{false};
    int ended = 0;
    worker.Start(
        [&](ProgressWorker& w) {
            started = true;
            while (w.State().keepGoing)
                std::this_thread::sleep_for(1ms);
            // A message from the worker reaches the GUI thread while it waits.
            platform::ShowMessage(QStringLiteral("stopped"));
            return w.KeepGoing() ? platform::IDOK : platform::IDCANCEL;
        },
        [&](int command) { ended = command; });
    // Without this wait Cancel could arrive before the job has begun, and the test would no longer
    // cover stopping a job in mid-run.
    while (!started)
        std::this_thread::sleep_for(1ms);
    // Cancel returns only after the job has ended. The job shows a message on its way out, so
    // Cancel has to let this thread handle it while waiting, or each thread would wait for the
    // other.
    worker.Cancel();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(state.keepGoing);
    EXPECT_EQ(messages.Messages(), QStringList{"stopped"});
    // The job is over by now and its end is already queued, so a single pass delivers the handler,
    // where the first test has to loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, platform::IDCANCEL);
}

TEST(ProgressWorker, AJobThatThrowsFailsWithItsCause)
{
    // Pairs a throw with the exact text the user should see for it.
    struct Case {
        std::function<void()> raise;
        QString message;
    };
    // A standard exception adds its what() text on a second line under the general sentence. An
    // ArchiveError shows the message for its cause instead, so "cut" must not appear. A thrown int
    // carries no text and leaves the general sentence alone.
    const Case cases[] = {
        {[] { throw std::runtime_error("no space left"); }, QStringLiteral("出现错误，无法完成操作!\nno space left")},
        {[] { throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "cut"); },
         QString::fromUtf8(platform::UserMessageFor(platform::ArchiveCause::BadFormat))},
        {[] { throw 7; }, QStringLiteral("出现错误，无法完成操作!")},
    };
    for (const Case& c : cases) {
        velmora::test::MessageRecorder messages;
        platform::ProgressState state;
        int ended = 0;
        {
            ProgressWorker worker(state);
            worker.Start(
                [&](ProgressWorker&) {
                    c.raise();
                    return platform::IDOK;
                },
                [&](int command) { ended = command; });
            worker.WaitForProgressThread();
            // The job never reached its return, so the worker supplies the command itself: a throw
            // ends like a cancel, and only state.failed tells the two apart.
            EXPECT_EQ(worker.Command(), platform::IDCANCEL);
            while (!ended)
                QCoreApplication::processEvents();
        }
        EXPECT_TRUE(state.failed);
        EXPECT_EQ(messages.Messages(), QStringList{c.message});
    }
}

TEST(AlbumProgressDialog, ShowsThePositionAndCancelEndsIt)
{
    platform::ProgressState state;
    // Proves the job left its loop because keepGoing was cleared, since DoModal returning IDCANCEL
    // alone wouldn't show that.
    std::atomic<bool> sawCancel{false};
    AlbumProgressDialog dialog(state, "/x.vlm", [&](ProgressWorker& w) {
        w.State().SetPosition(77);
        while (w.State().keepGoing)
            std::this_thread::sleep_for(1ms);
        sawCancel = true;
        return platform::IDCANCEL;
    });
    // Cancel once the dialog's timer has shown the worker's position (or after
    // a generous limit, so a loaded machine cannot make the check flaky).
    int shownPosition = -1;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    // DoModal blocks this thread in its event loop, so the click has to come from a timer that
    // fires inside that loop.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        shownPosition = dialog.ProgressBar()->value();
        if (shownPosition == 77 || waited.elapsed() > 10000) {
            poll.stop();
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        }
    });
    poll.start(10);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(shownPosition, 77);
    // Positions run up to 200 rather than 100, so 77 is not a percentage.
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 200);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("正在保存画册......"));
}

TEST(AlbumProgressDialog, EndsWithTheJobsCommand)
{
    platform::ProgressState state;
    AlbumProgressDialog ok(state, "/x.vlm", [](ProgressWorker&) { return platform::IDOK; });
    EXPECT_EQ(ok.DoModal(), platform::IDOK);
    AlbumProgressDialog cancelled(state, "/x.vlm", [](ProgressWorker&) { return platform::IDCANCEL; });
    EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);
}

TEST(AlbumProgressDialog, CancelTooLateForTheJobEndsWithTheJobsOwnCommand)
{
    // The job has ended (a save that has already renamed its file) and its
    // end is still queued when Cancel is clicked: the dialog must report what
    // the job did, not that it was cancelled.
    platform::ProgressState state;
    AlbumProgressDialog dialog(state, "/x.vlm", [](ProgressWorker&) { return platform::IDOK; });
    // Runs once DoModal's loop is turning and then blocks the GUI thread. The job's end therefore
    // can't be handled between the wait and the click.
    QTimer::singleShot(0, &dialog, [&] {
        while (dialog.Worker().IsRunning())
            std::this_thread::sleep_for(1ms);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);

    // Likewise when the job is still running at the click but past its last
    // look at keep going.
    std::atomic<bool> pastLastCheck{false};
    AlbumProgressDialog late(state, "/x.vlm", [&](ProgressWorker& w) {
        pastLastCheck = true;
        // Only the click clears keepGoing, so the job is certain to be running when Cancel
        // arrives, and it still returns IDOK.
        while (w.State().keepGoing)
            std::this_thread::sleep_for(1ms);
        return platform::IDOK;
    });
    QTimer::singleShot(0, &late, [&] {
        while (!pastLastCheck)
            std::this_thread::sleep_for(1ms);
        QTest::mouseClick(late.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(late.DoModal(), platform::IDOK);
}
