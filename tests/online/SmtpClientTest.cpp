/*
 * Runs CSmtpOp::SendMail against servers on this machine and checks both its result and what
 * reached the other side. SmtpServer records the mails it accepts and serves for whole deliveries;
 * ScriptedServer plays fixed steps and serves for refusals and for exact bytes. The SOCKS5
 * handshake is tested by itself through ConnectThroughProxy and then beneath a complete mail. Mind
 * the results: SendMail gives 1 for a sent mail and 0 for a failure, while ConnectThroughProxy
 * gives 0 for success.
 */
#include "MessageRecorder.h"
#include "ScriptedServer.h"
#include "SmtpServer.h"
#include "Socks5Proxy.h"

#include "online/CSmtpOp.h"
#include "online/MailServiceSettings.h"
#include "online/ReplyReader.h"
#include "online/Socks5Tunnel.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::ScriptedServer;
using velmora::test::SmtpServer;
using velmora::test::Socks5Proxy;

namespace {

// Sets the server, login and sender itself, so that an account the constructor found in the
// settings store does not decide the outcome. A test changes the returned copy where its case
// differs. Subject, body and display name are GBK bytes, which the mail declares as gb2312.
CSmtpOp mailTo(const SmtpServer& server)
{
    CSmtpOp op;
    op.m_serverHost = "127.0.0.1";
    op.m_serverPort = server.Port();
    op.m_loginAccount = SmtpServer::kUser;
    op.m_loginPassword = SmtpServer::kPassword;
    op.m_envelopeSender = "service@velmora.test";
    op.m_recipient = "customer@example.com";
    op.m_headerSender = Gbk("画册服务 <service@velmora.test>");
    op.m_subject = Gbk("您的画册订单");
    op.m_bodyText = Gbk("订单已经收到。");
    op.m_timeoutMs = 5000;
    return op;
}

} // namespace

TEST(SmtpClient, SendsAnAuthenticatedMailWithAChineseSubject)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    CSmtpOp op = mailTo(server);
    EXPECT_EQ(op.SendMail(), 1);

    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].login, QByteArray(SmtpServer::kUser));
    EXPECT_EQ(mails[0].from, "service@velmora.test");
    EXPECT_EQ(mails[0].to, "customer@example.com");
    const QByteArray& content = mails[0].content;
    // The encoded word is the base64 of the GBK bytes: the subject starts with C4 FA B5 C4 BB AD,
    // which gives "xPq1xLut". Its six characters make 12 bytes, so 16 base64 characters and no
    // padding.
    EXPECT_TRUE(content.contains("\r\nSubject: =?gb2312?B?xPq1xLutsuG2qbWl?=\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains("\r\nTo: <customer@example.com>\r\n"));
    // The blank between the name and "<" is encoded with the name: the last group "zvEg" stands
    // for CE F1 20. The address itself stays outside the encoded word.
    EXPECT_TRUE(content.contains("\r\nFrom: \"=?gb2312?B?u62y4bf+zvEg?=\"<service@velmora.test>\r\n"));
    EXPECT_EQ(mails[0].DecodedBody(), QByteArray::fromStdString(Gbk("订单已经收到。")));
}

TEST(SmtpClient, CarriesAttachmentsAsMimeParts)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/orderinfo.txt");
    QByteArray data;
    // Since 7 and 256 have no common factor, each run of 256 bytes holds every byte value once,
    // including zero, CR and LF. The 5000 bytes become 6668 base64 characters.
    for (int i = 0; i < 5000; ++i)
        data.append(static_cast<char>(i * 7));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing writes out what QFile still buffers; SendMail opens the file by its path and would
    // otherwise find it incomplete.
    file.close();

    CSmtpOp op = mailTo(server);
    op.m_attachmentPaths = {path};
    EXPECT_EQ(op.SendMail(), 1);
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray content = mails[0].content;
    const int part = content.indexOf("filename=");
    ASSERT_GT(part, 0);
    // An empty line ends the part's header, and the 4 steps over its "\r\n\r\n". The data then
    // runs up to the next boundary, and its line breaks are taken out before decoding.
    const int start = content.indexOf("\r\n\r\n", part) + 4;
    const int end = content.indexOf("--====MajorSplitTag====--", start);
    EXPECT_EQ(QByteArray::fromBase64(content.mid(start, end - start).replace("\r\n", "")), data);
}

TEST(SmtpClient, WrongPasswordFails)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    CSmtpOp op = mailTo(server);
    op.m_loginPassword = "wrong";
    EXPECT_EQ(op.SendMail(), 0);
    // The result alone would not show whether a mail went out despite the failed login, so the
    // server's record is checked too.
    EXPECT_TRUE(server.Mails().isEmpty());
}

TEST(SmtpClient, UnreachableServerIsReported)
{
    velmora::test::MessageRecorder messages;
    CSmtpOp op;
    op.m_serverHost = "127.0.0.1";
    // Holds a port that refuses connections, so the first attempt fails at the connection. The
    // second fails earlier, at the name lookup, because ".invalid" is reserved and does not
    // resolve. Each failure has its own message.
    const velmora::test::UnservedPort nobody;
    op.m_serverPort = nobody.Port();
    EXPECT_EQ(op.SendMail(), 0);
    op.m_serverHost = "no-such-host.invalid";
    EXPECT_EQ(op.SendMail(), 0);
    EXPECT_EQ(messages.Messages(), (QStringList{QStringLiteral("服务器连接不上!"), QStringLiteral("服务器名不存在!")}));
}

TEST(SmtpClient, RefusedAuthEndsBeforeTheAccountIsSent)
{
    // The script answers the greeting, EHLO and AUTH LOGIN, then refuses with 504. SendMail has to
    // stop there: a third received line would be the account. The envelope sender serves as the
    // EHLO name.
    ScriptedServer server({ScriptedServer::Send("220 hi\r\n"), ScriptedServer::ReadLine(),
                           ScriptedServer::Send("250-hello\r\n250 AUTH LOGIN\r\n"), ScriptedServer::ReadLine(),
                           ScriptedServer::Send("504 not here\r\n")});
    CSmtpOp op;
    op.m_serverHost = "127.0.0.1";
    op.m_serverPort = server.Port();
    op.m_envelopeSender = "service@velmora.test";
    op.m_loginAccount = "account";
    op.m_loginPassword = "password";
    EXPECT_EQ(op.SendMail(), 0);
    EXPECT_EQ(server.ReceivedLines(), (std::vector<std::string>{"EHLO service@velmora.test", "AUTH LOGIN"}));
}

TEST(SmtpClient, CommandTextsCannotAddCommands)
{
    // Answers every step up to the recipient and refuses that one with 550, which ends the
    // exchange. The lines received are EHLO, AUTH LOGIN, account, password, the sender and the
    // recipient, so the recipient is lines[5].
    ScriptedServer server(
        {ScriptedServer::Send("220 hi\r\n"), ScriptedServer::ReadLine(), ScriptedServer::Send("250 ok\r\n"),
         ScriptedServer::ReadLine(), ScriptedServer::Send("334 VXNlcm5hbWU6\r\n"), ScriptedServer::ReadLine(),
         ScriptedServer::Send("334 UGFzc3dvcmQ6\r\n"), ScriptedServer::ReadLine(), ScriptedServer::Send("235 ok\r\n"),
         ScriptedServer::ReadLine(), ScriptedServer::Send("250 ok\r\n"), ScriptedServer::ReadLine(),
         ScriptedServer::Send("550 no\r\n")});
    CSmtpOp op;
    op.m_serverHost = "127.0.0.1";
    op.m_serverPort = server.Port();
    op.m_envelopeSender = "a@b.com";
    op.m_recipient = "x@y.com>\r\nRCPT TO: <z@w.com";
    EXPECT_EQ(op.SendMail(), 0);
    const auto lines = server.ReceivedLines();
    ASSERT_EQ(lines.size(), 6u);
    // The CR and LF inside the recipient are dropped and the remaining text is put between "<" and
    // ">". The server thus sees one odd recipient line instead of two commands.
    EXPECT_EQ(lines[5], "RCPT TO: <x@y.com>RCPT TO: <z@w.com>");
}

TEST(SmtpClient, PasswordIsStoredSealed)
{
    // The four texts are the host, account, password and sender, in that order; the other members
    // keep their defaults.
    MailServiceSettings settings{"mail.velmora.test", "account", "pa55word", "service@velmora.test"};
    ASSERT_TRUE(MailServiceSettings::Store(settings));
    QFile ini(platform::SettingsStore::FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("pa55word"));
    // Built after Store, because the settings are read on construction. The password comes back in
    // plain form here although the file does not show it.
    CSmtpOp op;
    EXPECT_EQ(op.m_serverHost, "mail.velmora.test");
    EXPECT_EQ(op.m_loginPassword, "pa55word");
    EXPECT_EQ(op.m_envelopeSender, "service@velmora.test");
    // The store outlasts the test, and a CSmtpOp built later would start from this account.
    platform::SettingsStore::Remove(QStringLiteral("MailService"));
}

TEST(Socks5Tunnel, NegotiatesAndConsumesTheWholeReply)
{
    const std::string connect("\x05\x01\x00\x01\x7f\x00\x00\x01\x00\x19", 10);
    const std::string granted("\x05\x00\x00\x01\x0a\x00\x00\x01\x04\x00", 10);
    struct Case {
        const char* name;
        std::vector<ScriptedServer::Step> script;
        int result;
        std::string sent;
    };
    using S = ScriptedServer;
    // The first 4 bytes offer two methods, 0 (no login) and 2 (user and password), and the proxy's
    // second reply byte picks one. The login takes 1 + 1 + 3 + 1 + 4 = 10 bytes for "bob" and
    // "pass". "\x03" and "bob" are joined with + because in one literal the escape would swallow
    // the hex digit "b".
    const Case cases[] = {
        {"no authentication",
         {S::ReadBytes(4), S::Send(std::string("\x05\x00", 2)), S::ReadBytes(10), S::Send(granted + "220 ok\r\n")},
         0,
         std::string("\x05\x02\x00\x02", 4) + connect},
        {"user and password",
         {S::ReadBytes(4), S::Send("\x05\x02"), S::ReadBytes(10), S::Send(std::string("\x01\x00", 2)), S::ReadBytes(10),
          S::Send(granted + "220 ok\r\n")},
         0,
         std::string("\x05\x02\x00\x02", 4) + "\x01\x03" + "bob" + "\x04" + "pass" + connect},
        {"login refused",
         {S::ReadBytes(4), S::Send("\x05\x02"), S::ReadBytes(10), S::Send("\x01\x01")},
         1,
         std::string("\x05\x02\x00\x02", 4) + "\x01\x03" + "bob" + "\x04" + "pass"},
        {"connect refused",
         {S::ReadBytes(4), S::Send(std::string("\x05\x00", 2)), S::ReadBytes(10),
          S::Send(std::string("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10))},
         1,
         std::string("\x05\x02\x00\x02", 4) + connect},
        {"proxy closes", {S::ReadBytes(4)}, -1, std::string("\x05\x02\x00\x02", 4)},
    };
    for (const Case& c : cases) {
        ScriptedServer proxy(c.script);
        platform::TcpSocket socket;
        // 0 means the proxy granted the connection, 1 that it refused the login or the connection,
        // and -1 that it closed before answering.
        const int result = ConnectThroughProxy("127.0.0.1", "bob", proxy.Port(), "pass",
                                               *platform::TcpSocket::ParseIPv4("127.0.0.1"), 25, socket, 3000);
        EXPECT_EQ(result, c.result) << c.name;
        // The mail server's greeting was sent together with the grant. Had the tunnel read past
        // the 10 bytes of the reply, the start of "220 ok" would be missing here.
        if (result == 0) {
            ReplyReader reader;
            std::string greeting;
            EXPECT_EQ(reader.Read(socket, 220, &greeting), 0) << c.name;
            EXPECT_EQ(greeting, "220 ok\r\n") << c.name;
        }
        // Ends the client's side first, so that no further byte can join what the proxy has
        // received.
        socket.Close();
        EXPECT_EQ(proxy.Received(), c.sent) << c.name;
    }
}

TEST(SmtpClient, SendsThroughASocks5Proxy)
{
    SmtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    const struct {
        const char* name;
        QString proxyUser; // what the proxy demands (empty: no login)
        std::string user;
        std::string password;
        int sent;
    } cases[] = {
        {"no authentication", {}, "", "", 1},
        {"user and password", QStringLiteral("proxyuser"), "proxyuser", "proxypass", 1},
        {"wrong proxy password", QStringLiteral("proxyuser"), "proxyuser", "wrong", 0},
    };
    // Proxy and recorder are new for each case, while the mail server stays. Its count therefore
    // adds up: two cases deliver and the wrong password does not, which makes 2 at the end.
    for (const auto& c : cases) {
        velmora::test::MessageRecorder messages;
        Socks5Proxy proxy(c.proxyUser, QStringLiteral("proxypass"));
        ASSERT_TRUE(proxy.IsRunning()) << proxy.Log().toStdString();
        CSmtpOp op = mailTo(server);
        op.m_proxyHost = "127.0.0.1";
        op.m_proxyPort = proxy.Port();
        op.m_proxyUser = c.user;
        op.m_proxyPassword = c.password;
        EXPECT_EQ(op.SendMail(), c.sent) << c.name << "\n" << proxy.Log().toStdString();
        // A refused proxy login shows the same message as a proxy that cannot be reached; a sent
        // mail shows none.
        EXPECT_EQ(messages.Messages(), c.sent ? QStringList() : QStringList{QStringLiteral("代理服务器连接不上")})
            << c.name;
    }
    EXPECT_EQ(server.Mails().size(), 2);
}

TEST(SmtpClient, ReadsTheStartTlsOfferFromTheEhloReply)
{
    // The keyword counts in either case, on a middle line ("250-") or on the last one ("250 "),
    // but it has to be the whole word. The first line carries the server's name, so STARTTLS there
    // is no offer.
    const std::pair<const char*, bool> cases[] = {
        {"250-mail.example.com\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n", true},
        {"250-mail.example.com\r\n250 starttls\r\n", true},
        {"250-mail.example.com\r\n250 AUTH LOGIN\r\n", false},
        {"250-mail.example.com\r\n250-STARTTLSX\r\n250 OK\r\n", false},
        {"250 mail.example.com STARTTLS\r\n", false},
    };
    for (const auto& [reply, offered] : cases)
        EXPECT_EQ(OffersStartTls(reply), offered) << reply;
}

// A server that offers TLS gets the login and the mail only over it, and
// only when its certificate is trusted.
TEST(SmtpClient, UsesStartTlsWhenTheServerOffersIt)
{
    SmtpServer server(SmtpServer::Tls::Required);
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    CSmtpOp op = mailTo(server);
    // The server's own certificate serves as the trust file; without it the check of the
    // certificate fails, as the second mail shows.
    op.m_trustFile = server.CertificateFile().toStdString();
    EXPECT_EQ(op.SendMail(), 1);
    auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].login, QByteArray(SmtpServer::kUser));
    EXPECT_EQ(mails[0].DecodedBody(), QByteArray::fromStdString(Gbk("订单已经收到。")));

    velmora::test::MessageRecorder messages;
    CSmtpOp untrusted = mailTo(server);
    untrusted.m_trustFile.clear(); // the system's store does not know the server's certificate
    EXPECT_EQ(untrusted.SendMail(), 0);
    // Still the one mail from before: with a certificate it cannot verify, SendMail gives up and
    // does not go on without TLS.
    EXPECT_EQ(server.Mails().size(), 1);
}

TEST(SmtpClient, AServerThatDripsItsGreetingIsLeft)
{
    // A byte every 50 ms, each well within the time-out between bytes.
    std::vector<ScriptedServer::Step> script;
    // The whole script lasts 600 x 50 ms = 30 seconds and holds no line end, so the greeting is
    // never complete. Each gap of 50 ms is below the 250 ms time-out, so a limit on the gaps alone
    // would not end the wait.
    for (int i = 0; i < 600; ++i) {
        script.push_back(ScriptedServer::Send(i % 3 == 0 ? "2" : "0"));
        script.push_back(ScriptedServer::Pause(50));
    }
    ScriptedServer server(script);
    CSmtpOp op;
    op.m_serverHost = "127.0.0.1";
    op.m_serverPort = server.Port();
    op.m_timeoutMs = 250;
    velmora::test::MessageRecorder messages;
    EXPECT_EQ(op.SendMail(), 0);
}
