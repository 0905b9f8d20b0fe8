/*
 * Starts the mail server script and reads back the mails it leaves as files. The constructor
 * prepares the output folder and, for TLS, a key and certificate before the script is launched
 * through ServerProcess. Mails reads the numbered files anew on each call, so a test can call it
 * again after sending more.
 */
#include "SmtpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace velmora::test {

SmtpServer::SmtpServer(Tls tls)
{
    QDir().mkpath(outFolder());
    QStringList arguments{ServerScriptsDir() + QStringLiteral("/smtp_server.py"),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--out"),
                          outFolder(),
                          QStringLiteral("--user"),
                          QString::fromLatin1(kUser),
                          QStringLiteral("--password"),
                          QString::fromLatin1(kPassword)};
    if (tls == Tls::Required) {
        const QString key = m_server.Folder() + QStringLiteral("/key.pem");
        QProcess openssl;
        // Makes a self-signed pair valid for two days. The key has no passphrase, so nothing has
        // to be typed, and the address stands in subjectAltName, where clients look for it when
        // checking the host.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), CertificateFile()});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return; // not running: IsRunning() tells the test
        arguments << QStringLiteral("--tls-cert") << CertificateFile() << QStringLiteral("--tls-key") << key;
    }
    m_server.StartOnOwnPort(QStringLiteral("/usr/bin/python3"), arguments);
}

QList<SmtpServer::Mail> SmtpServer::Mails() const
{
    QList<Mail> mails;
    // Numbering starts at 1 and the first file that cannot be opened ends the list.
    for (int n = 1;; ++n) {
        QFile file(outFolder() + QStringLiteral("/mail-%1.eml").arg(n));
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray data = file.readAll();
        // The envelope lines end at the first empty line. Mail content with CRLF line ends has no
        // "\n\n" at its own header break, and the envelope comes first in any case.
        const int split = data.indexOf("\n\n");
        Mail mail;
        for (const QByteArray& line : data.left(split).split('\n')) {
            if (line.startsWith("LOGIN "))
                mail.login = line.mid(6);
            else if (line.startsWith("FROM "))
                mail.from = line.mid(5);
            else if (line.startsWith("TO "))
                mail.to = line.mid(3);
            else if (line.startsWith("TLS "))
                mail.tls = line.mid(4) == "1";
        }
        mail.content = data.mid(split + 2);
        mails.append(mail);
    }
    return mails;
}

QByteArray SmtpServer::Mail::DecodedBody() const
{
    // For "Subject: x\r\n\r\naGk=\r\n" the break is at 10, so the body starts at 14; without its
    // line end it is "aGk=", which decodes to "hi".
    const int split = content.indexOf("\r\n\r\n");
    return QByteArray::fromBase64(content.mid(split + 4).replace("\r\n", ""));
}

} // namespace velmora::test
