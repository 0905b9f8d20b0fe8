#pragma once

#include "ServerProcess.h"

#include <QByteArray>

// aiosmtpd on loopback requiring AUTH LOGIN; every accepted mail is kept.
namespace velmora::test {

class SmtpServer {
public:
    static constexpr char kUser[] = "mailer@velmora.test";
    static constexpr char kPassword[] = "mail-pass";

    struct Mail {
        QByteArray login;
        QByteArray from;
        QByteArray to;
        QByteArray content; // as received after DATA
        // The body of a single-part mail: the Base64 lines after the headers.
        QByteArray DecodedBody() const;
    };

    SmtpServer();
    bool IsRunning() const { return m_server.IsRunning(); }
    int Port() const { return m_server.Port(); }
    QString Log() const { return m_server.Log(); }
    // The accepted mails in order.
    QList<Mail> Mails() const;

private:
    QString outFolder() const { return m_server.Folder() + QStringLiteral("/mails"); }
    ServerProcess m_server;
};

} // namespace velmora::test
