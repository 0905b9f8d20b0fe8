/*
 * Tests the feedback dialog from reading the account's row to the mail that arrives, including the
 * ways the database or the mail server can fail. Open creates the dialog from the account in Env()
 * and waits for the row; Send clicks and waits for the attempt to end. The fixture brings a
 * database but no mail server, so a test that mails first stores the port of a working, unserved
 * or silent one. Outcomes are read from the recorded messages, the received mails and whether the
 * dialog is still open.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "ServerProcess.h"
#include "SilentListener.h"
#include "SmtpServer.h"

#include "document/CEnvParam.h"
#include "online/AdviceMail.h"
#include "online/DatabaseSettings.h"
#include "online/MailServiceSettings.h"
#include "online/ServiceWorker.h"
#include "app/ui/CAdviceDlg.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SilentListener;
using velmora::test::SmtpServer;

namespace {

// The feedback dialog of a known account, mailing through the service's
// mail account at a loopback port.
class AdviceDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        // An account the database knows, with its matching password, so the dialog starts out
        // verified unless a test changes one of the two.
        Env().m_accountId = "zhang@example.com";
        Env().m_accountPassword = "Secret7";
    }
    void TearDown() override
    {
        // Closing the dialog does not stop a request under way, and the fixture's database must
        // outlast it.
        EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
        platform::SettingsStore::Remove(QStringLiteral("MailService"));
    }
    static void UseMailServer(int port)
    {
        MailServiceSettings settings{"127.0.0.1", SmtpServer::kUser,    SmtpServer::kPassword, "service@velmora.test",
                                     port,        "advice@velmora.test"};
        ASSERT_TRUE(MailServiceSettings::Store(settings));
    }
    // The dialog, once the account's row was read.
    static std::unique_ptr<CAdviceDlg> Open()
    {
        // The account and password are passed at construction, so a test has to change Env()
        // before calling this; a dialog already open keeps what it was given.
        auto dialog = std::make_unique<CAdviceDlg>(Env().m_accountId, Env().m_accountPassword);
        dialog->show();
        // Idle does not mean usable: when the account is unknown or the service fails, the dialog
        // has closed itself by now, and callers check its visibility.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, 20000));
        return dialog;
    }
    // Returns after a refused entry as well as after a finished or failed mail, so the caller
    // reads the outcome from the messages.
    static void Send(CAdviceDlg& dialog)
    {
        QTest::mouseClick(dialog.m_send, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 20000));
    }

    ServiceDatabase db;
    MessageRecorder messages;
};

TEST_F(AdviceDialog, TheMailArrivesWithWhatWasTypedAndTheDialogStaysOpen)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    UseMailServer(server.Port());
    auto dialog = Open();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_recipient->text(), QStringLiteral("advice@velmora.test"));
    dialog->m_subject->setText(QStringLiteral("画册建议"));
    dialog->m_body->setPlainText(QStringLiteral("第一行"));
    // setPlainText leaves the cursor at the start; without this move the typed line would land in
    // front of the first one.
    dialog->m_body->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog->m_body, Qt::Key_Return);
    QTest::keyClicks(dialog->m_body, QStringLiteral("line 2"));
    Send(*dialog);
    EXPECT_EQ(messages.Messages(), QStringList{AdviceMail::ResultText(true)});
    EXPECT_TRUE(dialog->isVisible()) << "open for another mail";

    // The subject and body go as they are, empty ones too.
    dialog->m_subject->clear();
    dialog->m_body->clear();
    Send(*dialog);
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].to, "advice@velmora.test");
    EXPECT_EQ(mails[0].from, "service@velmora.test");
    const QByteArray subject = QByteArray::fromStdString(Gbk("画册建议")).toBase64();
    EXPECT_TRUE(mails[0].content.contains("\r\nSubject: =?gb2312?B?" + subject + "?=\r\n"))
        << mails[0].content.toStdString();
    EXPECT_TRUE(mails[0].content.contains("<zhang@example.com>")) << "the account's e-mail is the sender";
    // The editor's paragraph break has to arrive as a carriage return and line feed, as mail text
    // requires.
    EXPECT_EQ(mails[0].DecodedBody(), QByteArray::fromStdString(Gbk("第一行\r\nline 2")));
    EXPECT_TRUE(mails[1].DecodedBody().isEmpty());
    EXPECT_EQ(messages.Messages().size(), 2);
    EXPECT_EQ(messages.Messages().last(), AdviceMail::ResultText(true));
}

// The dialog mails the service, never a recipient typed in; an account
// whose password did not match does not lend its e-mail as the sender.
TEST_F(AdviceDialog, MailsGoToTheContactAddressFromAVerifiedSenderOnly)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    UseMailServer(server.Port());
    // A known account with a wrong password: the dialog stays open but counts as unverified, so it
    // shows the field for a reply address.
    Env().m_accountPassword = "not-the-password";
    auto dialog = Open();
    EXPECT_TRUE(dialog->m_recipient->isReadOnly());
    EXPECT_TRUE(dialog->m_replyAddress->isVisible());
    // Read-only stops the user's typing but not setText, so this puts another recipient in the
    // field. The mail must still go to the address from the settings.
    dialog->m_recipient->setText(QStringLiteral("victim@example.org"));
    dialog->m_subject->setText(QStringLiteral("hello"));
    dialog->m_body->setPlainText(QStringLiteral("text"));
    // Has no dot after the at sign and is refused without a mail. The keys sent further down are
    // appended and complete it.
    QTest::keyClicks(dialog->m_replyAddress, QStringLiteral("me@home"));
    Send(*dialog);
    EXPECT_EQ(messages.Messages(), QStringList{AdviceMail::BadReplyAddressText()});
    EXPECT_TRUE(server.Mails().isEmpty());
    QTest::keyClicks(dialog->m_replyAddress, QStringLiteral(".cn"));
    Send(*dialog);
    auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "advice@velmora.test");
    EXPECT_FALSE(mails[0].content.contains("zhang@example.com")) << mails[0].content.toStdString();
    EXPECT_TRUE(mails[0].content.contains("\r\nFrom: <service@velmora.test>\r\n")) << mails[0].content.toStdString();
    // An unverified reply address goes into the body, on top and followed by an empty line, while
    // the sender stays the service's own address.
    EXPECT_EQ(mails[0].DecodedBody(), QByteArray::fromStdString(Gbk("回复地址：me@home.cn\r\n\r\ntext")));

    // Verified: the account's e-mail is the sender, no reply address is asked.
    Env().m_accountPassword = "Secret7";
    auto verified = Open();
    EXPECT_FALSE(verified->m_replyAddress->isVisible());
    verified->m_recipient->setText(QStringLiteral("victim@example.org"));
    Send(*verified);
    // The server keeps the mails of both dialogs, so the verified one is the second.
    mails = server.Mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[1].to, "advice@velmora.test");
    EXPECT_TRUE(mails[1].content.contains("\r\nFrom: <zhang@example.com>\r\n")) << mails[1].content.toStdString();
}

TEST_F(AdviceDialog, AFailedMailIsToldAndTheTextStays)
{
    const velmora::test::UnservedPort nobody;
    UseMailServer(nobody.Port());
    auto dialog = Open();
    QTest::keyClicks(dialog->m_subject, QStringLiteral("idea"));
    Send(*dialog);
    ASSERT_FALSE(messages.Messages().isEmpty());
    // The last message tells the failure; others may come before it, so the whole list is not
    // compared.
    EXPECT_EQ(messages.Messages().last(), AdviceMail::ResultText(false));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_subject->text(), QStringLiteral("idea"));
    // The button works again after the failure, so the same text can be sent once more.
    EXPECT_TRUE(dialog->m_send->isEnabled());
}

TEST_F(AdviceDialog, AnAccountTheServiceDoesNotKnowClosesTheDialog)
{
    Env().m_accountId = "nobody@example.com";
    auto dialog = Open();
    // The row's absence is the answer here, so the service was reached and the text differs from
    // that of a failed connection.
    EXPECT_EQ(messages.Messages(), QStringList{AdviceMail::AccountUnknownText()});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Without an answer from the service nothing is known of the account: the
// connection failure is told, not a wrong account.
TEST_F(AdviceDialog, AServiceThatCannotBeReachedIsToldAsSuchAndClosesTheDialog)
{
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    const velmora::test::UnservedPort nobody;
    // A complete connection text whose port nobody serves, so connecting fails, whereas the silent
    // listener takes the connection and says nothing. The second case passes only if the attempt
    // gives up by itself within the 20 seconds Open waits.
    const QString closedPort =
        QStringLiteral("Provider=PostgreSQL; Server=127.0.0.1,%1; Database=velmora; uid=velmora; pwd=x; ")
            .arg(nobody.Port());
    for (const QString& connection : {closedPort, silent.ConnectionText()}) {
        SCOPED_TRACE(connection.toStdString());
        // The count below expects exactly one message for each connection.
        messages.Clear();
        EXPECT_TRUE(DatabaseSettings::StoreConnectionText(connection));
        auto dialog = Open();
        ASSERT_EQ(messages.Messages().size(), 1) << messages.Messages().join('|').toStdString();
        EXPECT_NE(messages.Messages().front(), AdviceMail::AccountUnknownText());
        // The error text may differ between the two failures, so only the word they share is
        // checked, in any case.
        EXPECT_TRUE(messages.Messages().front().contains(QStringLiteral("connect"), Qt::CaseInsensitive))
            << messages.Messages().front().toStdString();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

// A new user's program works offline: the command says why no dialog stays.
TEST_F(AdviceDialog, WithoutAServiceSetItIsToldAndTheDialogCloses)
{
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
    auto dialog = Open();
    EXPECT_EQ(messages.Messages(), QStringList{AdviceMail::NoServiceText()});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AdviceDialog, ASilentMailServerDoesNotHoldTheDialog)
{
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    // Only the mail server is silent; the database still answers, so Open completes as usual.
    UseMailServer(silent.Port());
    auto dialog = Open();
    QTest::mouseClick(dialog->m_send, Qt::LeftButton);
    // Clicked directly instead of through Send, which would wait for the very answer that is being
    // withheld.
    EXPECT_TRUE(dialog->Busy()) << "the click came back while the server is silent";
    EXPECT_FALSE(dialog->m_send->isEnabled());
    QTest::mouseClick(dialog->m_back, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Destroyed while the mail is still under way, so that its failure arrives with no dialog
    // left; TearDown then waits for the worker.
    dialog.reset();
    silent.Close(); // the mail fails now; its answer goes nowhere
}

} // namespace
