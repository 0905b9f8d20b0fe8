/*
 * Checks the login dialog against a test database and against a listener that does not answer. A
 * click on the login button starts the check in the background and returns at once; Busy() stays
 * true until the answer is in, so the Login helper waits for that before results are read.
 * TearDown waits until no detached worker is left and then drops the shared database connection.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"

#include "app/ui/CLoginDlg.h"
#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"
#include "online/ServiceWorker.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SilentListener;

namespace {

class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
        Env().m_database.reset();
    }
    // The click alone proves nothing, because the answer arrives later through the event loop.
    // This waits up to 20 seconds for it.
    static void Login(CLoginDlg& dialog)
    {
        QTest::mouseClick(dialog.m_login, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 20000));
    }

    ServiceDatabase db;
    MessageRecorder messages;
};

TEST_F(LoginDialog, TheRememberedAccountLogsInWithoutShowingItsPassword)
{
    CLoginDlg dialog("zhang@example.com", "Secret7");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户信息提示"));
    EXPECT_EQ(dialog.m_account->text(), QStringLiteral("zhang@example.com"));
    EXPECT_TRUE(dialog.m_password->text().isEmpty()) << "the stored password is not put into a window";
    EXPECT_EQ(dialog.m_password->echoMode(), QLineEdit::Password);
    Login(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Account(), "zhang@example.com");
    // With the password field left empty, the remembered password is the one used and returned.
    EXPECT_EQ(dialog.Password(), "Secret7");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(LoginDialog, AWrongPasswordIsToldAndTheDialogStays)
{
    CLoginDlg dialog("zhang@example.com", "Secret7");
    dialog.show();
    // Differs from the remembered password just in the case of its first letter, so it shows that
    // typed text wins over the remembered one and that case counts.
    QTest::keyClicks(dialog.m_password, QStringLiteral("secret7"));
    Login(dialog);
    EXPECT_EQ(messages.Messages(), QStringList{CLoginDlg::WrongLoginText()});
    EXPECT_TRUE(dialog.isVisible());

    // Typed over: the typed password counts.
    dialog.m_password->selectAll();
    QTest::keyClicks(dialog.m_password, QStringLiteral("Secret7"));
    Login(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), "Secret7");

    // An unknown account gets the same text as a wrong password.
    CLoginDlg other("nobody@example.com", "x");
    other.show();
    messages.Clear();
    Login(other);
    EXPECT_EQ(messages.Messages(), QStringList{CLoginDlg::WrongLoginText()});
}

TEST_F(LoginDialog, ASilentServiceDoesNotHoldTheDialog)
{
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    // The stored connection is pointed at the listener before the dialog exists, so that its login
    // goes there.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    auto dialog = std::make_unique<CLoginDlg>("zhang@example.com", "Secret7");
    dialog->show();
    QTest::mouseClick(dialog->m_login, Qt::LeftButton);
    EXPECT_TRUE(dialog->Busy()) << "the click came back while the service is silent";
    EXPECT_FALSE(dialog->m_login->isEnabled());
    QTest::mouseClick(dialog->m_cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The dialog is destroyed while its login is still unanswered. Closing the listener afterwards
    // lets the waiting worker come to an end, which TearDown waits for.
    dialog.reset();
    silent.Close();
}

} // namespace
