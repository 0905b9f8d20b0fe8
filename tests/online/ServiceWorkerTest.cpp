#include "online/ServiceWorker.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Ending the worker while its work asks questions: the questions are shown
// on this (GUI) thread, one after the other, their answers reach the work,
// and the wait ends when the work has ended.
TEST(ServiceWorker, WaitingForItsEndShowsWhatTheWorkAsks)
{
    QStringList shown;
    bool allOnGuiThread = true;
    platform::SetMessageHandler([&](const QString& text, unsigned, const QString&) {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        shown.append(text);
        return shown.size() == 1 ? int(platform::IDNO) : int(platform::IDYES);
    });
    int first = 0;
    int second = 0;
    bool workEnded = false;
    {
        ServiceWorker worker;
        worker.Run<int>(
            [&] {
                first = platform::ShowMessage(QStringLiteral("第一个问题"), platform::MB_YESNO);
                second = platform::ShowMessage(QStringLiteral("第二个问题"), platform::MB_YESNO);
                // The end comes later than the last message.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                workEnded = true;
                return 0;
            },
            [](const int&) {});
    }
    platform::SetMessageHandler({});
    EXPECT_TRUE(workEnded);
    EXPECT_EQ(shown, QStringList({QStringLiteral("第一个问题"), QStringLiteral("第二个问题")}));
    EXPECT_TRUE(allOnGuiThread);
    EXPECT_EQ(first, platform::IDNO);
    EXPECT_EQ(second, platform::IDYES);
}

} // namespace
