/*
 * Checks how the settings dialog verifies an account with the service, using a PostgreSQL test
 * database. A test fills the account page, clicks OK and waits while a worker fetches the answer,
 * then looks at the dialog's result, the recorded messages and the values stored in Env().
 * Questions are answered from replies queued before the click. The last tests go through the whole
 * program, where the dialog is modal and has to be operated from a timer.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"

#include "app/SystemSettings.h"
#include "app/ui/CAdviceDlg.h"
#include "app/ui/CCountSetting.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CSystemSet.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"
#include "online/DatabaseSettings.h"
#include "online/ServiceWorker.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SilentListener;

namespace {

const QString kWrongPassword = QStringLiteral("用户账号或密码不正确，是否重新输入(Y/N)?");
const QString kWrongCode = QStringLiteral("服务代理或验证码不正确，是否重新输入(Y/N)?");

// Waiting keeps the event loop running, so workers left behind by a closed dialog can finish, for
// at most 20 seconds. The tear-down needs this so that no worker reaches into the next test.
bool CheckWorkerGone()
{
    return QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000);
}

// The settings dialog's OK against the service's database.
class AccountCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a database the test is skipped, not failed. Skipping returns from here, so the
        // update below does not run.
        if (!db.IsReady())
            GTEST_SKIP() << db.Why().toStdString();
        // All accounts get type 3, which the tests can tell from the 0 that is left when the
        // account is given up. The quotes keep the mixed-case names, which PostgreSQL would
        // otherwise fold to lower case.
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "UserType" = '3')")));
    }
    void TearDown() override { EXPECT_TRUE(CheckWorkerGone()); }

    // The dialog with the account page filled as typed.
    std::unique_ptr<CSystemSet> Dialog(const char* account, const char* password, const char* agent = "",
                                       const char* code = "")
    {
        SystemSettings settings = SystemSettings::Load(nullptr);
        auto dialog = std::make_unique<CSystemSet>(settings, 300.0, 1, QString(), AccountChecks::Service());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // The account page must be the visible one before keys are sent to its password field.
        dialog->m_tabs->setCurrentIndex(2);
        CCountSetting& page = *dialog->m_accountPage;
        page.m_account->setText(QString::fromUtf8(account));
        // Key events count as editing by the user, while setText does not emit textEdited; the
        // other fields are simply set.
        QTest::keyClicks(page.m_password, QString::fromUtf8(password));
        page.m_agent->setText(QString::fromUtf8(agent));
        page.m_code->setText(QString::fromUtf8(code));
        return dialog;
    }
    static void ClickOk(CSystemSet& dialog)
    {
        QTest::mouseClick(dialog.m_ok, Qt::LeftButton);
        // The click returns before the answer is there, so the result may be read only once the
        // check has ended. Any reply to a question must be queued before this call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }, 20000));
    }

    ServiceDatabase db;
    MessageRecorder messages;
};

TEST_F(AccountCheck, TheRightPasswordIsAcceptedAndStored)
{
    auto dialog = Dialog("zhang@example.com", "Secret7");
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    EXPECT_EQ(dialog->UserType(), "3") << "the account's user type is read";
    // Accepting alone is not relied on here: the values reach Env() through this call.
    dialog->Settings().Store(nullptr);
    EXPECT_EQ(Env().m_accountId, "zhang@example.com");
    EXPECT_EQ(Env().m_accountPassword, "Secret7");

    // Opened again, the stored password is not shown, and is checked as stored.
    auto again =
        std::make_unique<CSystemSet>(SystemSettings::Load(nullptr), 300.0, 1, QString(), AccountChecks::Service());
    again->show();
    // The empty field must not be taken as an empty password: OK succeeds because the stored one
    // is checked in its place.
    EXPECT_TRUE(again->m_accountPage->m_password->text().isEmpty());
    ClickOk(*again);
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(AccountCheck, AWrongPasswordIsRefusedUntilTheUserGivesUp)
{
    auto dialog = Dialog("zhang@example.com", "secret7"); // case counts
    messages.QueueReply(platform::IDYES);
    ClickOk(*dialog);
    EXPECT_EQ(messages.Messages(), QStringList{kWrongPassword});
    // Visibility is what shows that the dialog is still open, because a result of 0 is also the
    // value of QDialog::Rejected.
    EXPECT_TRUE(dialog->isVisible()) << "Yes: typed again";
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(dialog->m_accountPage->m_account->text(), QStringLiteral("zhang@example.com"));

    // The field still holds the wrong password, so the second click asks the same question and
    // this time gets No.
    messages.QueueReply(platform::IDNO);
    ClickOk(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->Settings().account.empty()) << "No: the account goes";
    EXPECT_EQ(dialog->UserType(), "0");
    dialog->Settings().Store(nullptr);
    EXPECT_TRUE(Env().m_accountPassword.empty());
}

TEST_F(AccountCheck, TheAgentCodeIsCheckedWhenOneIsTyped)
{
    struct Case {
        const char* agent;
        const char* code;
        bool refused;
    };
    // The code is compared with case but without trailing spaces, so "K9x2  " passes and "k9x2"
    // does not. An unknown agent is refused as well, while an empty code skips the check.
    for (const Case& c : {Case{"agent01", "K9x2", false}, Case{"agent01", "K9x2  ", false},
                          Case{"agent01", "k9x2", true}, Case{"nobody", "K9x2", true}, Case{"agent01", "", false}}) {
        messages.Clear();
        auto dialog = Dialog("zhang@example.com", "Secret7", c.agent, c.code);
        messages.QueueReply(platform::IDNO);
        ClickOk(*dialog);
        EXPECT_EQ(messages.Messages(), c.refused ? QStringList{kWrongCode} : QStringList{}) << c.agent << c.code;
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << "No goes on with the values as typed";
        // The code is kept exactly as typed, including the trailing spaces that the check ignored.
        EXPECT_EQ(dialog->Settings().code, c.code);
        messages.Clear(); // the unused reply
    }
}

TEST_F(AccountCheck, AnUnansweringServiceDoesNotFreezeTheDialog)
{
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    // The service is pointed at a listener that stays silent, so the check is certain to be still
    // running when the dialog is examined.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    auto dialog = Dialog("zhang@example.com", "Secret7");

    // The click came back while the service is still silent.
    QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
    EXPECT_TRUE(dialog->Checking());
    EXPECT_FALSE(dialog->m_ok->isEnabled());
    EXPECT_FALSE(dialog->m_accountPage->isEnabled()) << "nothing typed while the check runs";
    EXPECT_FALSE(dialog->m_status->text().isEmpty());
    // Cancelling has to work at once, without waiting for the worker, which goes on in the
    // background.
    QTest::mouseClick(dialog->m_cancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());

    // The service fails later: its answer goes nowhere.
    silent.Close();
    EXPECT_TRUE(CheckWorkerGone());
    // The dialog object is still alive when the worker ends, so a late answer that changed its
    // result would show here.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->m_ok->isEnabled());
    // Takes the listener's connection text out of the settings again, so that later tests do not
    // try to reach it.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
}

TEST_F(AccountCheck, TheProgramsSettingsCommandChecksTheAccountWithTheService)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    // Queued before the command because OnCommand does not return while the modal dialog is open;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, app.MainFrame(), [] {
        auto* dialog = qobject_cast<CSystemSet*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->m_accountPage->m_account->setText(QStringLiteral("zhang@example.com"));
        QTest::keyClicks(dialog->m_accountPage->m_password, QStringLiteral("Secret7"));
        QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
    });
    EXPECT_TRUE(app.View()->OnCommand(IDC_SETUP));
    // No Store call stands in this test: the command itself must take the accepted values over
    // into Env().
    EXPECT_EQ(Env().m_accountId, "zhang@example.com");
    EXPECT_EQ(Env().m_accountPassword, "Secret7");
    EXPECT_EQ(Env().m_accountType, "3");
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(AccountCheck, TheFeedbackCommandOpensTheFeedbackDialogForTheAccount)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    Env().m_accountId = "zhang@example.com";
    bool opened = false;
    QTimer::singleShot(0, app.MainFrame(), [&opened] {
        auto* dialog = qobject_cast<CAdviceDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The buttons are used only after the dialog has finished its own loading; the flag stays
        // false if it is not ready in 20 seconds or is no longer visible.
        opened = QTest::qWaitFor([dialog] { return !dialog->Busy(); }, 20000) && dialog->isVisible();
        // Closing the dialog lets the blocked OnCommand below return.
        QTest::mouseClick(dialog->m_back, Qt::LeftButton);
    });
    EXPECT_TRUE(app.MainFrame()->OnCommand(IDD_ADVICE));
    EXPECT_TRUE(opened) << "open, modal, for a known account";
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

} // namespace
