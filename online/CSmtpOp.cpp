/*
 * Sends one mail as a step by step SMTP dialogue. The constructor loads the server and login, the
 * caller fills in the recipient, texts and attachments, and SendMail runs SmtpSession. That
 * connects, reads the greeting, says EHLO, changes to TLS if offered, and then works through a
 * table of commands, reading the reply to each before sending the next. One ReplyReader serves the
 * whole connection, and the first wrong code or broken connection ends the session.
 */
#include "online/CSmtpOp.h"

#include "online/Base64.h"
#include "online/MailServiceSettings.h"
#include "online/MailText.h"
#include "online/ReplyReader.h"
#include "online/Socks5Tunnel.h"
#include "platform/Messages.h"
#include "platform/TcpSocket.h"

#include <cctype>
#include <ctime>

CSmtpOp::CSmtpOp()
{
    // These are starting values in public fields, so a caller can replace them before SendMail.
    // The proxy host is not set here and stays empty, which means a direct connection.
    const MailServiceSettings service = MailServiceSettings::Load();
    m_serverHost = service.serverHost;
    m_serverPort = service.serverPort;
    m_loginAccount = service.account;
    m_loginPassword = service.password;
    m_envelopeSender = service.sender;
    m_trustFile = service.trustFile;
}

CSmtpOp::~CSmtpOp() = default;

int CSmtpOp::SendMail()
{
    const QStringList attachments = m_attachmentPaths;
    // Both kinds of failure, a wrong reply (1) and a broken connection (-1), become 0 for the
    // caller.
    return SmtpSession(attachments) == 0 ? 1 : 0;
}

int ReadSmtpReply(platform::TcpSocket& socket, ReplyReader& reader, int expectedCode, int timeoutMs,
                  std::string* reply)
{
    return reader.Read(socket, expectedCode, reply, ReplyLimits::ForTimeout(timeoutMs));
}

bool OffersStartTls(std::string_view ehloReply)
{
    size_t start = 0;
    while (start < ehloReply.size()) {
        size_t end = ehloReply.find('\n', start);
        if (end == std::string_view::npos)
            end = ehloReply.size();
        std::string_view line = ehloReply.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // "250-STARTTLS" or "250 STARTTLS", in any letter case.
        if (line.size() >= 12) {
            // The code and its separator take characters 0 to 3, so the keyword starts at 4 and a
            // line needs at least 4 + 8 = 12 characters.
            std::string keyword(line.substr(4, 8));
            for (char& c : keyword)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            // The keyword must end here: "250-STARTTLSX" is some other extension and does not
            // count.
            if (keyword == "STARTTLS" && (line.size() == 12 || line[12] == ' '))
                return true;
        }
        start = end + 1;
    }
    return false;
}

int CSmtpOp::openConnection(platform::TcpSocket& socket)
{
    using platform::TcpSocket;
    if (m_proxyHost.empty()) {
        switch (socket.Connect(m_serverHost, m_serverPort, m_timeoutMs)) {
        case TcpSocket::ConnectResult::Ok:
            break;
        case TcpSocket::ConnectResult::Unresolved:
            platform::ShowMessage(QStringLiteral("服务器名不存在!"));
            return -1;
        case TcpSocket::ConnectResult::Failed:
            platform::ShowMessage(QStringLiteral("服务器连接不上!"));
            return -1;
        }
    } else {
        // The name is resolved on this host, and the proxy is handed the finished IPv4 address, so
        // a wrong server name is told apart from a proxy that does not answer.
        const auto server = TcpSocket::ResolveIPv4(m_serverHost);
        if (!server) {
            platform::ShowMessage(QStringLiteral("服务器名不存在!"));
            return -1;
        }
        if (ConnectThroughProxy(m_proxyHost, m_proxyUser, m_proxyPort, m_proxyPassword, *server, m_serverPort, socket,
                                m_timeoutMs) != 0) {
            platform::ShowMessage(QStringLiteral("代理服务器连接不上"));
            return -1;
        }
    }
    // Applies to direct and proxied connections alike; without it a silent server could hold up
    // the session for good.
    if (!socket.SetReceiveTimeout(m_timeoutMs) || !socket.SetSendTimeout(m_timeoutMs))
        return -1;
    return 0;
}

int CSmtpOp::SmtpSession(const QStringList& attachments)
{
    platform::TcpSocket socket;
    if (openConnection(socket) != 0)
        return -1;
    ReplyReader reader;
    // Texts that go into commands lose CR and LF, so that none can add a
    // command of its own.
    const std::string sender = mailtext::HeaderSafe(m_envelopeSender);
    const std::string recipient = mailtext::HeaderSafe(m_recipient);
    const std::string headers =
        mailtext::MakeMailHeaders(m_headerSender, m_recipient, m_subject, !attachments.isEmpty(), std::time(nullptr));
    const std::string body = mailtext::MakeMailBody(m_bodyText, attachments);
    struct Step {
        std::string send;
        int expect;
    };
    const std::string ehlo = "EHLO " + sender + "\r\n";
    std::string offer;
    // In SMTP the server speaks first, so its 220 greeting is read before anything is sent.
    int result = ReadSmtpReply(socket, reader, 220, m_timeoutMs);
    if (result == 0)
        result = socket.SendAll(ehlo) ? ReadSmtpReply(socket, reader, 250, m_timeoutMs, &offer) : -1;
    if (result != 0)
        return result;
    // A server that offers TLS gets the login only over it.
    if (OffersStartTls(offer)) {
        if (!socket.SendAll("STARTTLS\r\n"))
            return -1;
        if ((result = ReadSmtpReply(socket, reader, 220, m_timeoutMs)) != 0)
            return result;
        // The reader starts afresh, so that nothing received in the clear is taken for a reply
        // inside TLS.
        reader.Reset();
        // After the change to TLS the SMTP session begins anew, which is why EHLO is sent a second
        // time.
        if (!socket.StartTls(m_serverHost, m_trustFile) || !socket.SendAll(ehlo))
            return -1;
        if ((result = ReadSmtpReply(socket, reader, 250, m_timeoutMs)) != 0)
            return result;
    }
    // The rows stand in protocol order and cannot be swapped. Each 334 asks for the next part of
    // the login and 235 accepts it; 354 asks for the message, and the 250 after it confirms the
    // whole text. Nothing is added behind headers and body here, so the line with the single dot
    // that ends DATA has to come with the body.
    const Step steps[] = {
        {"AUTH LOGIN\r\n", 334},
        {Base64EncodeBytes(m_loginAccount) + "\r\n", 334},
        {Base64EncodeBytes(m_loginPassword) + "\r\n", 235},
        {"MAIL FROM:<" + sender + ">\r\n", 250},
        {"RCPT TO: <" + recipient + ">\r\n", 250},
        {"DATA\r\n", 354},
        {headers + body, 250},
        {"QUIT\r\n", 221},
    };
    for (const Step& step : steps) {
        if (!socket.SendAll(step.send))
            return -1;
        if ((result = ReadSmtpReply(socket, reader, step.expect, m_timeoutMs)) != 0)
            return result;
    }
    return 0;
}
