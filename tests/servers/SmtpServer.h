#pragma once

#include "ServerProcess.h"

#include <QByteArray>

// aiosmtpd on loopback requiring AUTH LOGIN; every accepted mail is kept.
// With Tls::Required it offers STARTTLS with a certificate of its own for
// 127.0.0.1 (CertificateFile()) and takes nothing before it.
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
        bool tls = false;   // it came over TLS
        // The body of a single-part mail: the Base64 lines after the headers.
        QByteArray DecodedBody() const;
    };

    enum class Tls { None, Required };
    explicit SmtpServer(Tls tls = Tls::None);
    // The server's certificate (PEM), for the client to trust.
    QString CertificateFile() const { return m_server.Folder() + QStringLiteral("/cert.pem"); }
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
