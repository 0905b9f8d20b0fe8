/*
 * Feeds setup text to service_settings_input::Apply and reads back what it stored through
 * MailServiceSettings, ServiceDetails and a newly built CSmtpOp. One test takes a whole mail
 * account as far as a delivered mail, one covers the order page's details, and one covers input
 * that is refused as a whole. They work on one settings store, so values left by one test would be
 * seen by the next; the fixture removes both groups after each test.
 */
#include "SmtpServer.h"

#include "online/CSmtpOp.h"
#include "online/MailServiceSettings.h"
#include "online/ServiceDetails.h"
#include "online/ServiceSettingsInput.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::SmtpServer;

namespace {

class ServiceSettings : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early. AWrongLineStoresNothing expects an empty
    // account and payee name, so it depends on this removal.
    void TearDown() override
    {
        platform::SettingsStore::Remove(QStringLiteral("MailService"));
        platform::SettingsStore::Remove(QStringLiteral("ServiceDetails"));
    }
};

// What the installer gives on the standard input reaches every mail.
TEST_F(ServiceSettings, TheMailAccountGivenAsLinesReachesTheMailClient)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    const QString input = QStringLiteral("# the service's mail account\n"
                                         "server = 127.0.0.1\r\n"
                                         "port=%1\n"
                                         "account=%2\n"
                                         "password=%3\n"
                                         "sender=service@velmora.test\n"
                                         "\n"
                                         "contact=advice@velmora.test\n"
                                         "registration-sender=register@velmora.test\n")
                              .arg(server.Port())
                              .arg(QString::fromLatin1(SmtpServer::kUser), QString::fromLatin1(SmtpServer::kPassword));
    const auto result = service_settings_input::Apply(input);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const MailServiceSettings stored = MailServiceSettings::Load();
    EXPECT_EQ(stored.contact, "advice@velmora.test");
    EXPECT_EQ(stored.registrationSender, "register@velmora.test");
    QFile ini(platform::SettingsStore::FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(SmtpServer::kPassword)) << "the password is kept sealed";

    // The constructor takes over the stored settings, so this has to come after Apply. The test
    // sets no login on op; the login the server records therefore comes from the store.
    CSmtpOp op;
    EXPECT_EQ(op.m_serverHost, "127.0.0.1");
    EXPECT_EQ(op.m_serverPort, server.Port());
    EXPECT_EQ(op.m_envelopeSender, "service@velmora.test");
    op.m_recipient = "customer@example.com";
    op.m_headerSender = "service@velmora.test";
    op.m_timeoutMs = 5000;
    EXPECT_EQ(op.SendMail(), 1);
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].login, QByteArray(SmtpServer::kUser));
    EXPECT_EQ(mails[0].from, "service@velmora.test");

    // A later input changes what it names and keeps the rest.
    ASSERT_TRUE(service_settings_input::Apply(QStringLiteral("sender=other@velmora.test\n")).ok);
    // The second input named the sender alone; the password and port must come through from the
    // first one.
    const MailServiceSettings changed = MailServiceSettings::Load();
    EXPECT_EQ(changed.sender, "other@velmora.test");
    EXPECT_EQ(changed.password, SmtpServer::kPassword);
    EXPECT_EQ(changed.serverPort, server.Port());
}

TEST_F(ServiceSettings, TheOrderPagesDetailsAreKept)
{
    ASSERT_TRUE(service_settings_input::Apply(QStringLiteral("payee-name=画册服务有限公司\npayee-bank=工商银行\n"
                                                             "payee-account=6222 0000 1111\nshop-address=北京市\n"
                                                             "contact-phone=010-62000000\ncontact-person=王经理\n"
                                                             "contact-address=北京市海淀区\n"))
                    .ok);
    // The input is Unicode text while the details hold GBK bytes, hence Gbk() around the Chinese
    // values. Digits and hyphens are the same bytes in both. The blanks inside the account number
    // are kept.
    const ServiceDetails details = ServiceDetails::Load();
    EXPECT_EQ(details.payeeName, Gbk("画册服务有限公司"));
    EXPECT_EQ(details.payeeBank, Gbk("工商银行"));
    EXPECT_EQ(details.payeeAccount, "6222 0000 1111");
    EXPECT_EQ(details.shopAddress, Gbk("北京市"));
    EXPECT_EQ(details.contactPhone, "010-62000000");
    EXPECT_EQ(details.contactPerson, Gbk("王经理"));
    EXPECT_EQ(details.contactAddress, Gbk("北京市海淀区"));
}

// A wrong line stores nothing, and its message never repeats a value.
TEST_F(ServiceSettings, AWrongLineStoresNothing)
{
    // In order: a port of zero, a port that is no number, a domain without a dot, an address in
    // angle brackets, a blank in the host, an unknown key, a line without "=", and a tab inside a
    // value.
    const char* wrong[] = {
        "port=0",
        "port=smtp",
        "sender=service@velmora",
        "contact=<advice@velmora.test>",
        "server=mail example.com",
        "passwrd=TopSecret9",
        "just a line",
        "payee-name=a\tb",
    };
    for (const char* line : wrong) {
        const auto result = service_settings_input::Apply(QStringLiteral("account=a@b.cn\n") + QString::fromUtf8(line));
        EXPECT_FALSE(result.ok) << line;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("line 2: "))) << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QStringLiteral("TopSecret9")));
        EXPECT_EQ(MailServiceSettings::Load().account, "") << line;
        EXPECT_EQ(ServiceDetails::Load().payeeName, "") << line;
    }
}

} // namespace
