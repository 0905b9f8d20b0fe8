/*
 * Runs the account commands of a started application against a test database and a local SMTP
 * server, following one account from registration to feedback and then checking the refusals. A
 * dialog opened by a command holds control in its own event loop, so a test queues its answer with
 * whenModal first and issues the command afterwards. The answers fill in widgets and click
 * buttons, and the effects are read back from Env(), the recorded messages, the received mails and
 * the service itself. Some commands return before the service has answered, so the tests wait for
 * a message, a changed value or an idle dialog before they check.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"
#include "SmtpServer.h"

#include "app/ui/AccountCommands.h"
#include "app/ui/AccountFields.h"
#include "app/ui/CActivateUser.h"
#include "app/ui/CAdviceDlg.h"
#include "app/ui/CCountModify.h"
#include "app/ui/CCountRegs.h"
#include "app/ui/CCountSetting.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CLoginDlg.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CModifyPassword.h"
#include "app/ui/CSystemSet.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"
#include "online/AdviceMail.h"
#include "online/DatabaseSettings.h"
#include "online/MailServiceSettings.h"
#include "online/ServiceWorker.h"
#include "online/UserAccounts.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SmtpServer;

namespace {

// Runs act on the first modal dialog of type T that opens (the commands
// open theirs once the service has answered, inside their own event loop).
template <class T> void whenModal(std::function<void(T*)> act)
{
    // Parented to the application because whenModal returns at once, while the ticks must go on in
    // whatever event loop the command later runs.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    // act is copied into the lambda, but whatever act itself captures by reference must still
    // exist when the dialog opens.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        // The cast also yields null for a modal dialog of another type, so waits can be nested:
        // one queued for CModifyPassword skips its ticks while CCountModify is the active dialog.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before act runs, because act spins event loops of its own and a further tick
        // there would answer the same dialog twice. The deletion is deferred since this lambda
        // belongs to the timer; Qt does not carry it out in a loop nested deeper than the current
        // one.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Spins the event loop so that the worker's answer can reach the dialog. A timeout after 20
// seconds only returns false; the caller decides whether that fails the test.
template <class T> bool waitIdle(T* dialog)
{
    return QTest::qWaitFor([dialog] { return !dialog->Busy(); }, 20000);
}

// True at once when nothing is open, so it shows that a dialog has closed but not that one ever
// appeared. After a command that returns early, wait for a message or a changed value first.
bool noModal()
{
    return QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000);
}

class AccountCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Env() is shared by the whole process, so the account left by an earlier test must go
        // before the application starts.
        Env().ResetToConstructed();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test starts
        // without its database or mail server.
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        ASSERT_TRUE(mail.IsRunning()) << mail.Log().toStdString();
        MailServiceSettings settings{"127.0.0.1", SmtpServer::kUser,    SmtpServer::kPassword, "service@velmora.test",
                                     mail.Port(), "advice@velmora.test"};
        settings.registrationSender = "register@velmora.test";
        ASSERT_TRUE(MailServiceSettings::Store(settings));
        ASSERT_TRUE(app.InitInstance({}, false));
    }
    void TearDown() override
    {
        // The database and the mail server are destroyed after TearDown, so workers still running
        // must end before that.
        EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
        // The stored settings outlive the fixture and name a port that is about to close.
        platform::SettingsStore::Remove(QStringLiteral("MailService"));
    }
    // The result says only that the frame took the id: the tests expect true for refused commands
    // and for ones still waiting on the service too.
    bool command(int id) { return app.MainFrame()->OnCommand(id); }

    // Members are destroyed in reverse order, so the application goes first, while its message
    // recorder, mail server and database still exist.
    ServiceDatabase db;
    SmtpServer mail;
    MessageRecorder messages;
    CFolvexApp app;
};

// A new user registers, gets the code by mail, activates, logs in, changes
// the password and sends feedback, each through the program's own command.
TEST_F(AccountCommands, ANewUserRegistersActivatesLogsInChangesThePasswordAndWrites)
{
    whenModal<CCountRegs>([](CCountRegs* dialog) {
        // The form loads its lists when it opens and keeps the submit button disabled meanwhile,
        // so a click before that would do nothing.
        waitIdle(dialog);
        dialog->m_account->setText(QStringLiteral("wangwu"));
        dialog->m_password->setText(QStringLiteral("First1"));
        dialog->m_confirmation->setText(QStringLiteral("First1"));
        dialog->m_fields->m_email->setText(QStringLiteral("wang@example.com"));
        QTest::mouseClick(dialog->m_submit, Qt::LeftButton);
    });
    EXPECT_TRUE(command(IDR_NEWUSER));
    ASSERT_TRUE(noModal());
    EXPECT_EQ(Env().m_accountId, "wangwu");
    EXPECT_EQ(Env().m_accountPassword, "First1");
    EXPECT_EQ(Env().m_accountType, "0");
    // The registration mail is the only one so far; the feedback mail checked at the end is
    // therefore number 1, counted from 0.
    ASSERT_EQ(mail.Mails().size(), 1);
    // The body is GBK text. Reading it as Latin-1 keeps one character per byte, and no second byte
    // of a GBK pair falls in the range of the ASCII digits, so the first run of six digits is the
    // code.
    const QRegularExpressionMatch code =
        QRegularExpression(QStringLiteral("[0-9]{6}")).match(QString::fromLatin1(mail.Mails()[0].DecodedBody()));
    ASSERT_TRUE(code.hasMatch());

    whenModal<CActivateUser>([&code](CActivateUser* dialog) {
        QTest::keyClicks(dialog->m_code, code.captured());
        QTest::mouseClick(dialog->m_activate, Qt::LeftButton);
    });
    EXPECT_TRUE(command(IDD_ACTIVATEUSER));
    // The command may return before its dialog opens, when noModal would already be true. The
    // second message, after the one from the registration, marks the activation as answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.Messages().size() == 2; }, 20000));
    ASSERT_TRUE(noModal());
    EXPECT_EQ(messages.Messages().last(), QStringLiteral("您已成功激活了用户：wangwu !"));

    // Shown without a modal loop of its own, so the test clicks directly and needs no queued
    // answer.
    CLoginDlg login(Env().m_accountId, Env().m_accountPassword);
    login.show();
    QTest::mouseClick(login.m_login, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(&login));
    EXPECT_EQ(login.result(), QDialog::Accepted);

    whenModal<CCountModify>([](CCountModify* dialog) {
        waitIdle(dialog);
        // Queued inside the outer answer, because the password dialog opens within the click on
        // m_changePassword. That click returns once the inner dialog has closed, and only then is
        // the modification confirmed.
        whenModal<CModifyPassword>([](CModifyPassword* password) {
            password->m_old->setText(QStringLiteral("First1"));
            password->m_new->setText(QStringLiteral("Second2"));
            password->m_confirmation->setText(QStringLiteral("Second2"));
            QTest::mouseClick(password->m_ok, Qt::LeftButton);
        });
        QTest::mouseClick(dialog->m_changePassword, Qt::LeftButton);
        QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
    });
    EXPECT_TRUE(command(IDD_MODIFYCOUNT));
    // The new password reaches Env() after the service has accepted it, possibly later than the
    // command's return, so the value itself is awaited.
    ASSERT_TRUE(QTest::qWaitFor([] { return Env().m_accountPassword == "Second2"; }, 20000));
    ASSERT_TRUE(noModal());
    // The tests expect 2 for a matching password, also for an account that is not yet activated.
    EXPECT_EQ(CheckUserPassword("wangwu", "Second2"), 2);
    // Emptied first, or the next check would pass on the value in memory without anything being
    // read from the file.
    Env().m_accountPassword.clear();
    ASSERT_EQ(Env().LoadSettingsFile(), 1);
    EXPECT_EQ(Env().m_accountPassword, "Second2") << "the remembered password was saved";
    QFile saved(CEnvParam::SettingsFilePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("Second2")) << "sealed, not in the clear";

    whenModal<CAdviceDlg>([](CAdviceDlg* dialog) {
        waitIdle(dialog);
        dialog->m_subject->setText(QStringLiteral("thanks"));
        QTest::mouseClick(dialog->m_send, Qt::LeftButton);
        // The first wait was for the account's row, this one is for the mail; leaving earlier
        // would close the dialog while it is still sending.
        waitIdle(dialog);
        QTest::mouseClick(dialog->m_back, Qt::LeftButton);
    });
    EXPECT_TRUE(command(IDD_ADVICE));
    const auto mails = mail.Mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[1].to, "advice@velmora.test");
    // The account's own address appears as sender only when its password matched, so this also
    // shows that the feedback command used the changed password.
    EXPECT_TRUE(mails[1].content.contains("\r\nFrom: <wang@example.com>\r\n")) << mails[1].content.toStdString();
    EXPECT_EQ(messages.Messages().last(), AdviceMail::ResultText(true));
}

// The first two cases turn on the account's state: unknown, then already active. The last two give
// one message for two causes, a password that differs only in the case of its first letter and an
// account that does not exist.
TEST_F(AccountCommands, ActivationAndModificationAreRefusedBeforeADialogOpens)
{
    struct Case {
        int command;
        const char* account;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {IDD_ACTIVATEUSER, "nobody@example.com", "", "您还没有有效的用户，请重新注册用户!"},
        {IDD_ACTIVATEUSER, "zhang@example.com", "", "您的用户已有效，无须再激活!"},
        {IDD_MODIFYCOUNT, "zhang@example.com", "secret7", "用户账号或密码不正确，请确认后重新输入！"},
        {IDD_MODIFYCOUNT, "nobody@example.com", "Secret7", "用户账号或密码不正确，请确认后重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both the wait for a first message and the exact comparison below rely on an empty list
        // at the start of each case.
        messages.Clear();
        Env().m_accountId = c.account;
        Env().m_accountPassword = c.password;
        EXPECT_TRUE(command(c.command));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Messages().isEmpty(); }, 20000));
        EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// The commands come back at once while a silent service is asked.
TEST_F(AccountCommands, ASilentServiceHoldsNoCommand)
{
    velmora::test::SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    Env().m_accountId = "zhang@example.com";
    for (int id : std::initializer_list<int>{IDD_ACTIVATEUSER, IDD_MODIFYCOUNT}) {
        EXPECT_TRUE(command(id));
        EXPECT_FALSE(QApplication::activeModalWidget()) << id;
    }
    // Without this check, commands that never asked the service would pass the loop above as well.
    EXPECT_GT(ServiceWorker::DetachedCount(), 0) << "the questions are still on their way";
    silent.Close(); // they fail now; the service's failure is told, no dialog opens
    EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(AccountCommands, WithoutAServiceTheCommandsSaySo)
{
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
    for (int id : std::initializer_list<int>{IDR_NEWUSER, IDD_ACTIVATEUSER, IDD_MODIFYCOUNT}) {
        messages.Clear();
        EXPECT_TRUE(command(id));
        // Compared without a wait: this refusal needs no answer from the service, so its message
        // is there when the command returns.
        EXPECT_EQ(messages.Messages(), QStringList{account_commands::NoServiceText()}) << id;
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// 注册用户 in the login dialog registers and logs in with the new account.
TEST_F(AccountCommands, TheLoginDialogRegistersANewAccount)
{
    CLoginDlg login("", "");
    login.show();
    whenModal<CCountRegs>([](CCountRegs* dialog) {
        waitIdle(dialog);
        dialog->m_account->setText(QStringLiteral("zhaoliu"));
        dialog->m_password->setText(QStringLiteral("Pw1"));
        dialog->m_confirmation->setText(QStringLiteral("Pw1"));
        dialog->m_fields->m_email->setText(QStringLiteral("zhao@example.com"));
        QTest::mouseClick(dialog->m_submit, Qt::LeftButton);
    });
    // The registration dialog runs inside this click. When it returns, the login dialog is already
    // accepted, so no further wait is needed.
    QTest::mouseClick(login.m_register, Qt::LeftButton);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(login.Account(), "zhaoliu");
    EXPECT_EQ(login.Password(), "Pw1");
    // The login form's own field stays empty; the password handed out by Password() comes from the
    // registration.
    EXPECT_TRUE(login.m_password->text().isEmpty());
    EXPECT_EQ(Env().m_accountId, "zhaoliu");
    EXPECT_EQ(Env().m_accountType, "0");
    EXPECT_EQ(CheckUserPassword("zhaoliu", "Pw1"), 2);
}

// 注册帐号 on the settings page: the page shows the new account, and OK
// keeps it rather than the values the page had.
TEST_F(AccountCommands, TheSettingsPageShowsTheAccountItRegistered)
{
    // A different account to begin with, so that the page opens with old values which a confirming
    // OK could write back over the new ones.
    Env().m_accountId = "zhang@example.com";
    Env().m_accountPassword = "Secret7";
    QString shown;
    whenModal<CSystemSet>([&shown](CSystemSet* settings) {
        // Brings the account page to the front, index 2 counted from 0, before its button is
        // clicked.
        settings->m_tabs->setCurrentIndex(2);
        whenModal<CCountRegs>([](CCountRegs* dialog) {
            waitIdle(dialog);
            dialog->m_account->setText(QStringLiteral("sunqi"));
            dialog->m_password->setText(QStringLiteral("Pw7"));
            dialog->m_confirmation->setText(QStringLiteral("Pw7"));
            dialog->m_fields->m_email->setText(QStringLiteral("sun@example.com"));
            QTest::mouseClick(dialog->m_submit, Qt::LeftButton);
        });
        QTest::mouseClick(settings->m_accountPage->m_register, Qt::LeftButton);
        // Read between the registration and OK, while the page still exists; it shows the
        // refreshed field, not just the stored result.
        shown = settings->m_accountPage->m_account->text();
        QTest::mouseClick(settings->m_ok, Qt::LeftButton);
    });
    // Unlike the frame's account commands, this one is expected to have finished with its dialog
    // on return, so the checks follow directly.
    EXPECT_TRUE(app.View()->OnCommand(IDC_SETUP));
    EXPECT_EQ(shown, QStringLiteral("sunqi"));
    EXPECT_EQ(Env().m_accountId, "sunqi");
    EXPECT_EQ(Env().m_accountPassword, "Pw7");
}

} // namespace
