/*
 * Tests the registration, activation, modification and password dialogs on their own, without the
 * application's main window. Most dialogs are opened with show(), so a test fills the widgets,
 * clicks, lets Idle wait for the worker's answer, and then compares the recorded messages, the
 * dialog's result, the USERINFO row and the received mail. The password dialog is the exception:
 * it runs modally inside a click and needs its answer queued beforehand. Stored mail settings, the
 * connection in Env() and detached workers can outlive a test, so TearDown waits for the workers
 * and clears the rest.
 */
#include "MessageRecorder.h"
#include "PostgresServer.h"
#include "SilentListener.h"
#include "SmtpServer.h"

#include "app/ui/AccountFields.h"
#include "app/ui/CActivateUser.h"
#include "app/ui/CCountModify.h"
#include "app/ui/CCountRegs.h"
#include "app/ui/CModifyPassword.h"
#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"
#include "online/MailServiceSettings.h"
#include "online/ServiceWorker.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;
using velmora::test::SilentListener;
using velmora::test::SmtpServer;
using U = tagUSERINFO;

namespace {

// The account dialogs against the service stand-in and a mail server.
class AccountDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        ASSERT_TRUE(mail.IsRunning()) << mail.Log().toStdString();
        // Comes after the check that the server runs, since its port goes into the stored
        // settings.
        UseMailPort(mail.Port());
    }
    void TearDown() override
    {
        // A dialog closed early leaves its request running detached, and the database and mail
        // server it may use are destroyed right after TearDown.
        EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
        platform::SettingsStore::Remove(QStringLiteral("MailService"));
        // Env() outlives the fixture; a connection kept there would still point to this test's
        // database when the next test starts.
        Env().m_database.reset();
    }
    // Kept apart from SetUp so that a test can point the settings at another port. A fatal failure
    // leaves only this helper, but when it is called from SetUp, gtest still skips the test body.
    static void UseMailPort(int port)
    {
        MailServiceSettings settings{"127.0.0.1", SmtpServer::kUser,    SmtpServer::kPassword, "service@velmora.test",
                                     port,        "advice@velmora.test"};
        // A sender different from the service account's address lets the registration test tell
        // which of the two the mail used.
        settings.registrationSender = "register@velmora.test";
        ASSERT_TRUE(MailServiceSettings::Store(settings));
    }
    // Works for any dialog with Busy(). A timeout fails the test but does not stop it, so the
    // checks that follow still report what they find.
    template <class Dialog> static void Idle(Dialog& dialog)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 20000));
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A column name cannot be a bound parameter, so it is placed in the SQL text, while the
    // account is bound. Pass only literal column names. Callers trim Password and ActiveCode,
    // whose values may come back padded with blanks.
    QVariant Column(const char* column, const char* account)
    {
        return db.Value(
            QStringLiteral(R"(SELECT "%1" FROM "USERINFO" WHERE "UserID" = ?)").arg(QString::fromUtf8(column)),
            {QString::fromUtf8(account)});
    }
    // The database starts with two accounts, so a refused registration leaves 2 and a successful
    // one makes 3.
    int Rows() { return db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "USERINFO")")).toInt(); }

    ServiceDatabase db;
    SmtpServer mail;
    MessageRecorder messages;
};

// The tables below initialise this by position, so the order of the fields matters: two passwords
// swapped with another field would still compile.
struct Form {
    const char* account;
    const char* password;
    const char* confirmation;
    const char* email;
};

// Sets every field the cases vary, so nothing of the previous case remains when one dialog is
// filled repeatedly. The combo boxes are left alone, which lets a test choose a province first.
void fill(CCountRegs& dialog, const Form& form)
{
    dialog.m_account->setText(QString::fromUtf8(form.account));
    dialog.m_password->setText(QString::fromUtf8(form.password));
    dialog.m_confirmation->setText(QString::fromUtf8(form.confirmation));
    dialog.m_fields->m_email->setText(QString::fromUtf8(form.email));
    dialog.m_fields->m_fullName->setText(QStringLiteral("王五"));
}

// Each case breaks one rule and satisfies those checked before it. The account with a blank has
// seven characters, so it passes the length rule that stops the two-letter one. One address
// carries a line break and a second SMTP recipient command and must be refused as malformed. The
// differing passwords differ only in case.
TEST_F(AccountDialogs, RegistrationRefusesEachBadInputWithItsMessage)
{
    const std::pair<Form, const char*> cases[] = {
        {{"", "pw", "pw", "wang@example.com"}, "帐号不能为空，注册失败!"},
        {{"wa", "pw", "pw", "wang@example.com"}, "帐号长度太短，注册失败!"},
        {{"wang wu", "pw", "pw", "wang@example.com"}, "帐号不能包含空格，注册失败!"},
        {{"wangwu", "pw", "pw", "wang@examplecom"}, "邮箱不合法，注册失败!"},
        {{"wangwu", "pw", "pw", "wang@example.com>\r\nRCPT TO:<x@y.z"}, "邮箱不合法，注册失败!"},
        {{"zhang@example.com", "pw", "pw", "wang@example.com"}, "帐号已存在，注册失败!"},
        {{"wangwu", "pw", "pW", "wang@example.com"}, "密码不一致!"},
    };
    CCountRegs dialog;
    dialog.show();
    Idle(dialog);
    // One dialog serves all cases, which also shows that a refusal leaves it open and usable.
    for (const auto& [form, message] : cases) {
        SCOPED_TRACE(form.account);
        messages.Clear();
        fill(dialog, form);
        Click(dialog.m_submit);
        // Needed because the check for a taken account name has to ask the service; the other
        // refusals simply find the dialog idle.
        Idle(dialog);
        EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8(message)});
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(Rows(), 2);
    // The attempt to register the existing name must not have overwritten that account's password.
    EXPECT_EQ(Column("Password", "zhang@example.com").toString().trimmed(), QStringLiteral("Secret7"));
    EXPECT_TRUE(mail.Mails().isEmpty());
}

TEST_F(AccountDialogs, ARegistrationMakesOneInactiveRowAndMailsItsCode)
{
    CCountRegs dialog;
    dialog.show();
    Idle(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("帐号注册"));
    EXPECT_EQ(dialog.m_fields->m_profession->currentText(), QStringLiteral("教师"));
    EXPECT_EQ(dialog.m_fields->m_province->currentText(), QStringLiteral("北京"));
    dialog.m_fields->m_province->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal that makes the city list follow the province is sent by hand.
    emit dialog.m_fields->m_province->activated(2);
    // The new province's cities have to arrive before the first of them can be checked; submitting
    // earlier could store a city of the old province.
    Idle(dialog);
    EXPECT_EQ(dialog.m_fields->m_city->currentText(), QStringLiteral("广州"));
    fill(dialog, {"wangwu", "Pass1", "Pass1", "wang@example.com"});
    Click(dialog.m_submit);
    Idle(dialog);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("注册成功,您的激活代码已发至您的邮箱，请尽快激活用户!")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Account(), "wangwu");
    EXPECT_EQ(dialog.Password(), "Pass1");

    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Column("Status", "wangwu").toString(), QStringLiteral("未激活"));
    EXPECT_EQ(Column("Province", "wangwu").toString(), QStringLiteral("广东"));
    EXPECT_EQ(Column("City", "wangwu").toString(), QStringLiteral("广州"));
    EXPECT_EQ(Column("FullName", "wangwu").toString(), QStringLiteral("王五"));
    // The password already matches although the row is still inactive: the check does not depend
    // on the status.
    EXPECT_EQ(CheckUserPassword("wangwu", "Pass1"), 2);
    // Trimmed, because the column may be padded and both the pattern and the mail text need the
    // bare digits.
    const QString code = Column("ActiveCode", "wangwu").toString().trimmed();
    // Six digits without a leading zero, that is 100000 to 999999.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(code).hasMatch()) << code.toStdString();

    const auto mails = mail.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "wang@example.com");
    EXPECT_TRUE(mails[0].content.contains("\r\nFrom: <register@velmora.test>\r\n")) << mails[0].content.toStdString();
    // The expected header is an encoded word: the charset, B for Base64, then the GBK bytes of the
    // subject. The line breaks at both ends pin the whole header line, so extra text in it would
    // fail.
    EXPECT_TRUE(mails[0].content.contains("\r\nSubject: =?gb2312?B?" +
                                          QByteArray::fromStdString(Gbk("用户注册")).toBase64() + "?=\r\n"));
    // Compared as whole GBK bytes, so the account name, the line break and the code from the
    // database must all be in their places.
    EXPECT_EQ(mails[0].DecodedBody(),
              QByteArray::fromStdString(Gbk("尊敬的 wangwu,您好，您已成功注册成为本公司用户，\r\n您的激活代码为：") +
                                        code.toStdString() + Gbk("，请尽快在系统中激活!")));
}

TEST_F(AccountDialogs, AFailedCodeMailLeavesTheAccountAndSaysSo)
{
    const velmora::test::UnservedPort nobody;
    // Replaces the port stored by SetUp before the dialog is created, so only the mail fails while
    // the database still answers.
    UseMailPort(nobody.Port());
    CCountRegs dialog;
    dialog.show();
    Idle(dialog);
    fill(dialog, {"wangwu", "Pass1", "Pass1", "wang@example.com"});
    Click(dialog.m_submit);
    Idle(dialog);
    ASSERT_FALSE(messages.Messages().isEmpty());
    // Only the last message is pinned; others may come before it.
    EXPECT_EQ(messages.Messages().last(), QStringLiteral("无法发送信息到您的邮箱，请修改您的用户信息!"));
    // The row is written before the mail is tried, so the dialog still accepts: the account exists
    // and a new code can be requested later.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Column("Status", "wangwu").toString(), QStringLiteral("未激活"));
}

TEST_F(AccountDialogs, HintsFollowTheFieldsAsTheyAreLeft)
{
    CCountRegs dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Qt delivers focus changes only within the active window; without this wait the hints would
    // never be triggered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Idle(dialog);
    // Takes the focus, sets the text, then moves the focus to the full name, which makes the
    // dialog check the field just left. The wait covers the account check, which asks the service.
    const auto leave = [&](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        dialog.m_fields->m_fullName->setFocus();
        Idle(dialog);
    };
    // The two-letter name fails on length, while the one with a blank has three characters and so
    // reaches the blank rule. Each entry replaces the hint of the one before.
    const std::pair<const char*, const char*> accounts[] = {{"zhang@example.com", "帐号已存在，不能注册!"},
                                                            {"ab", "帐号长度不能少于3个字母!"},
                                                            {"a b", "帐号不能包含空格!"},
                                                            {"wangwu", "恭喜，可以注册!"},
                                                            {"", "帐号为空!"}};
    for (const auto& [account, hint] : accounts) {
        leave(dialog.m_account, QString::fromUtf8(account));
        EXPECT_EQ(dialog.m_accountHint->text(), QString::fromUtf8(hint)) << account;
    }
    // The first password needs no focus change: the comparison happens when the confirmation is
    // left.
    dialog.m_password->setText(QStringLiteral("pw"));
    leave(dialog.m_confirmation, QStringLiteral("px"));
    EXPECT_EQ(dialog.m_confirmationHint->text(), QStringLiteral("密码不一致，请重输!"));
    leave(dialog.m_confirmation, QStringLiteral("pw"));
    EXPECT_EQ(dialog.m_confirmationHint->text(), QStringLiteral("密码输入正确!"));
    leave(dialog.m_fields->m_email, QStringLiteral("a@b"));
    EXPECT_EQ(dialog.m_emailHint->text(), QStringLiteral("邮箱地址不合法!"));
    // Follows a refused address on purpose, since an empty field can only be seen to keep a hint
    // if one is showing.
    leave(dialog.m_fields->m_email, QString());
    EXPECT_EQ(dialog.m_emailHint->text(), QStringLiteral("邮箱地址不合法!")) << "an empty field leaves the hint";
    leave(dialog.m_fields->m_email, QStringLiteral("a@b.cn"));
    EXPECT_TRUE(dialog.m_emailHint->text().isEmpty());
}

TEST_F(AccountDialogs, ActivationTakesOnlyTheAccountsOwnCode)
{
    // Gives the account a known numeric code. The row is read afterwards, so the dialog receives
    // it with this code.
    ASSERT_TRUE(db.Execute(
        QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = '555123' WHERE "UserID" = 'li@example.com')")));
    const tagUSERINFO row = ReadUserInfo("li@example.com");
    // The last entry is accepted although it is not identical: 0555123x counts as 555123, the
    // leading zero and the trailing letter making no difference. It has to stay last, because it
    // activates the account and later refusals would no longer find it inactive.
    const std::pair<const char*, bool> codes[] = {
        {"483920", false}, // zhang's
        {"555124", false},
        {"", false},
        {"0555123x", true},
    };
    for (const auto& [code, activates] : codes) {
        SCOPED_TRACE(code);
        messages.Clear();
        // A new dialog for every code, since it closes after a refusal as well as after a success.
        CActivateUser dialog(row);
        dialog.show();
        EXPECT_TRUE(dialog.m_account->isReadOnly());
        EXPECT_EQ(dialog.m_account->text(), QStringLiteral("li@example.com"));
        QTest::keyClicks(dialog.m_code, QString::fromUtf8(code));
        Click(dialog.m_activate);
        Idle(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(messages.Messages(), QStringList{activates ? QStringLiteral("您已成功激活了用户：li@example.com !")
                                                             : QStringLiteral("帐号或激活码不正确!")});
        EXPECT_EQ(Column("Status", "li@example.com").toString(),
                  activates ? QStringLiteral("已激活") : QStringLiteral("未激活"));
    }
}

TEST_F(AccountDialogs, ANewCodeIsSetAndMailed)
{
    // Read before the new code exists, so the activation further down must succeed with a code
    // that this copy of the row does not hold.
    const tagUSERINFO row = ReadUserInfo("li@example.com");
    CActivateUser dialog(row);
    dialog.show();
    Click(dialog.m_resend);
    Idle(dialog);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("新的激活代码已发至您的邮箱，请尽快激活用户!")});
    EXPECT_TRUE(dialog.isVisible());
    const QString code = Column("ActiveCode", "li@example.com").toString().trimmed();
    // Checks that the stored code really changed; a mail repeating the old one would otherwise
    // pass.
    EXPECT_NE(code, QStringLiteral("abc"));
    const auto mails = mail.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "li@example.com");
    EXPECT_TRUE(mails[0].DecodedBody().contains(code.toLatin1())) << code.toStdString();
    // Typed into the same dialog, which stays open after sending the code.
    QTest::keyClicks(dialog.m_code, code);
    Click(dialog.m_activate);
    Idle(dialog);
    EXPECT_EQ(Column("Status", "li@example.com").toString(), QStringLiteral("已激活"));
}

// 修改密码 runs inside the modification dialog: answer it when it opens.
void answerPasswordDialog(const char* old, const char* fresh, const char* confirmation, bool* seen)
{
    // Fires on the next pass of an event loop, which is the password dialog's own once the click
    // has opened it. Call this immediately before the click; a loop run in between would use the
    // answer up with no dialog open.
    QTimer::singleShot(0, [=] {
        // The modification dialog is shown without being modal, so the active modal widget can
        // only be the password dialog.
        auto* dialog = qobject_cast<CModifyPassword*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        dialog->m_old->setText(QString::fromUtf8(old));
        dialog->m_new->setText(QString::fromUtf8(fresh));
        dialog->m_confirmation->setText(QString::fromUtf8(confirmation));
        QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
        // A refused OK leaves it open: give up then.
        if (!QTest::qWaitFor([dialog] { return !dialog->Busy(); }, 20000) || dialog->isVisible())
            dialog->reject();
    });
}

TEST_F(AccountDialogs, ModificationWritesThePersonalDataAndAPasswordChange)
{
    const tagUSERINFO row = ReadUserInfo("zhang@example.com");
    CCountModify dialog(row);
    dialog.show();
    Idle(dialog);
    EXPECT_TRUE(dialog.m_account->isReadOnly());
    EXPECT_EQ(dialog.m_fields->m_province->currentText(), QStringLiteral("北京"));
    EXPECT_EQ(dialog.m_fields->m_profession->currentText(), QStringLiteral("教师"));
    EXPECT_EQ(dialog.m_fields->m_address->text(), QStringLiteral("北京市海淀区中关村大街1号"));

    bool seen = false;
    // The old password differs in the case of one letter, so this attempt fails on the old
    // password and the next one, with the right one, on the unequal new ones.
    answerPasswordDialog("secret7", "New1", "New1", &seen);
    Click(dialog.m_changePassword);
    EXPECT_TRUE(seen);
    answerPasswordDialog("Secret7", "New1", "New2", &seen);
    Click(dialog.m_changePassword);
    EXPECT_EQ(messages.Messages(), (QStringList{QStringLiteral("输入的旧密码不正确，请重输！"),
                                                QStringLiteral("输入的新密码不一致，请重输！")}));
    messages.Clear();

    dialog.m_fields->m_email->setText(QStringLiteral("zhang@example"));
    Click(dialog.m_ok);
    // Checked without a wait, because the address is refused before the service is asked.
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("邮箱不合法，修改失败!")});
    EXPECT_TRUE(dialog.isVisible());
    messages.Clear();

    // Only this third attempt is valid. The two refused ones must leave no trace in the password
    // checked at the end.
    answerPasswordDialog("Secret7", "New1", "New1", &seen);
    Click(dialog.m_changePassword);
    dialog.m_fields->m_email->setText(QStringLiteral("zhang@example.cn"));
    dialog.m_fields->m_address->setText(QStringLiteral("广州"));
    Click(dialog.m_ok);
    Idle(dialog);
    // A successful modification is silent, so any recorded text here is an unexpected failure and
    // is printed.
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A fatal check, since the value is dereferenced on the next line.
    ASSERT_TRUE(dialog.ChangedPassword());
    EXPECT_EQ(*dialog.ChangedPassword(), "New1");
    EXPECT_EQ(CheckUserPassword("zhang@example.com", "New1"), 2);
    EXPECT_EQ(Column("UserEmail", "zhang@example.com").toString(), QStringLiteral("zhang@example.cn"));
    EXPECT_EQ(Column("Address", "zhang@example.com").toString(), QStringLiteral("广州"));
    // Changing the mail address does not put the account back to inactive.
    EXPECT_EQ(Column("Status", "zhang@example.com").toString(), QStringLiteral("已激活"));
}

TEST_F(AccountDialogs, ASilentServiceDoesNotHoldTheRegistration)
{
    SilentListener silent;
    ASSERT_TRUE(silent.IsListening());
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(silent.ConnectionText()));
    // On the heap so that the test can destroy the dialog while its request is still unanswered.
    auto dialog = std::make_unique<CCountRegs>();
    dialog->show();
    EXPECT_TRUE(dialog->Busy()) << "the lists are on their way";
    EXPECT_FALSE(dialog->m_submit->isEnabled());
    QTest::mouseClick(dialog->m_cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The order is the point: the dialog goes first, then the listener closes and the request
    // fails with nobody left to receive the answer. TearDown waits for that worker.
    dialog.reset();
    silent.Close();
}

} // namespace
