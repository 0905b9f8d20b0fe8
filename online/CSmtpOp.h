#pragma once

#include <QStringList>

#include <string>
#include <string_view>

namespace platform {
class TcpSocket;
}
class ReplyReader;

// Sends one mail through an SMTP server that requires AUTH LOGIN, directly
// or through a SOCKS5 proxy, with optional attachments. Texts are GBK; the
// attachments are local paths. The passwords are never logged or shown.
class CSmtpOp {
public:
    CSmtpOp();
    virtual ~CSmtpOp();

    // 1 when the server accepted the message and the dialogue ended with
    // 221, else 0 (after a message when the server could not be reached).
    [[nodiscard]] int SendMail();

    std::string m_proxyHost;
    int m_proxyPort = 25;
    std::string m_proxyUser;
    std::string m_proxyPassword;
    std::string m_serverHost;
    int m_serverPort = 25;
    std::string m_loginAccount;
    std::string m_loginPassword;
    std::string m_envelopeSender;
    std::string m_recipient;
    std::string m_headerSender;
    std::string m_subject;
    std::string m_bodyText;
    QStringList m_attachmentPaths;

    // Every wait for the server is bounded (milliseconds).
    int m_timeoutMs = 30000;
    // Certificates the server's must chain to after a STARTTLS; empty: the
    // system's trust store.
    std::string m_trustFile;

private:
    // 0 on success, -1 when the server or proxy could not be reached or the
    // connection dropped, 1 when a reply code was wrong.
    [[nodiscard]] int SmtpSession(const QStringList& attachments);
    int openConnection(platform::TcpSocket& socket);
};

// Reads one reply: 0 expected code, 1 another code, -1 failure or time-out
// (timeoutMs of silence, or four times that for the whole reply).
int ReadSmtpReply(platform::TcpSocket& socket, ReplyReader& reader, int expectedCode, int timeoutMs,
                  std::string* reply = nullptr);
// Whether an EHLO reply lists the STARTTLS extension.
[[nodiscard]] bool OffersStartTls(std::string_view ehloReply);
