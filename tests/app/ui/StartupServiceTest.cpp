/*
 * Starts the whole program offscreen against a database server that stays silent, then against one
 * that answers, and checks that the main window never waits for either. The fixture installs the
 * online client before each test. The application lives in an inner block, where the event loop is
 * run until the service counts as answered, and the recorded messages are checked once it is
 * destroyed.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"

#include "document/CEnvParam.h"
#include "online/DatabaseSettings.h"
#include "online/OnlineServiceClient.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CMainFrame.h"

#include <QTest>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SilentListener;

namespace {

class StartupService : public ::testing::Test {
protected:
    void SetUp() override
    {
        OnlineServiceClient::Install();
    }
    void TearDown() override
    {
        // The pointer sits in the global environment and would otherwise carry over into the next
        // test.
        Env().m_pOnlineServices = nullptr;
        EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
    }
    MessageRecorder messages;
};

} // namespace

TEST_F(StartupService, AnUnansweringServiceDoesNotHoldTheWindowUp)
{
    // A server that takes the connection and never answers, as an
    // unreachable host does until the connect time-out.
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        ASSERT_NE(app.MainFrame(), nullptr);
        EXPECT_TRUE(app.MainFrame()->isVisible());
        EXPECT_FALSE(app.ServiceAnswered()) << "the window came before the service's answer";
        EXPECT_TRUE(app.Steps().contains("show"));
        EXPECT_FALSE(app.Steps().contains("systeminfo"));

        // The service goes away: the start-up goes on without it, silently.
        silent.Close();
        QTRY_VERIFY_WITH_TIMEOUT(app.ServiceAnswered(), 15000);
        EXPECT_EQ(Env().m_systemInfo.found, 0);
        EXPECT_TRUE(app.Steps().contains("updatecheck"));
    }
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(StartupService, TheAnswersOfTheLoopbackServiceArrive)
{
    ServiceDatabase db;
    // A database that cannot be brought up fails the test instead of skipping it.
    if (!db.IsReady())
        GTEST_FAIL() << db.Why().toStdString();
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        EXPECT_TRUE(app.MainFrame()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(app.ServiceAnswered(), 15000);
        EXPECT_EQ(Env().m_systemInfo.found, 1);
        // A missing "login" gives index -1, which no index is below, so this also proves that the
        // login step ran.
        EXPECT_LT(app.Steps().indexOf("show"), app.Steps().indexOf("login"));
    }
    // The worker's own connection counted the login; it is gone with its thread.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT SUM("登陆小计") FROM "SUMMARY")")).toInt(), 1);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}
