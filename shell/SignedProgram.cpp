/*
 * Starts a program only if a detached libsodium signature, stored beside it with the suffix
 * ".sig", matches its bytes. InstalledPublicKey reads the key, verifiedContent loads and checks
 * the program, and StartIfSigned writes those same bytes to a temporary copy and runs that.
 * Failures show up as an empty array or false, with no reason given.
 */
#include "shell/SignedProgram.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <sodium.h>

QByteArray SignedProgram::InstalledPublicKey()
{
    QFile file(platform::paths::InstallDataDir() + QStringLiteral("/publisher.key"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The key is stored as hex text, 64 digits for its 32 bytes. A wrong length gives an empty
    // key, which verifiedContent refuses.
    const QByteArray key = QByteArray::fromHex(file.read(256).trimmed());
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

namespace {

// The program's bytes when its signature verifies, else empty.
QByteArray verifiedContent(const QString& path, const QByteArray& publicKey)
{
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return {};
    QFile program(path);
    QFile signature(path + QStringLiteral(".sig"));
    if (!program.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte more than a signature has, so that a longer file fails the size test
    // instead of being cut to fit.
    const QByteArray sig = signature.read(crypto_sign_BYTES + 1);
    if (sig.size() != crypto_sign_BYTES)
        return {};
    const QByteArray content = program.readAll();
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                                   reinterpret_cast<const unsigned char*>(content.constData()),
                                                   static_cast<unsigned long long>(content.size()),
                                                   reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    // Empty stands for failure, so an empty program is refused even when its signature matches.
    return valid && !content.isEmpty() ? content : QByteArray();
}

} // namespace

bool SignedProgram::Verify(const QString& path, const QByteArray& publicKey)
{
    return !verifiedContent(path, publicKey).isEmpty();
}

bool SignedProgram::StartIfSigned(const QString& path, const QStringList& arguments, const QByteArray& publicKey)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray content = verifiedContent(path, publicKey);
    if (content.isEmpty())
        return false;
    // The bytes that were verified are the ones run: a copy in the private
    // temporary folder, so the file cannot be swapped after the check.
    QTemporaryFile copy(platform::paths::PrivateTempDir() + QStringLiteral("/signed-XXXXXX"));
    // The detached program outlives this object, whose destructor would otherwise delete the copy.
    copy.setAutoRemove(false);
    // A short write or failed flush would leave a cut-off program, so nothing is started then.
    if (!copy.open() || copy.write(content) != content.size() || !copy.flush())
        return false;
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    copy.close();
    // The program runs from the temporary folder but gets the original's folder as its working
    // directory.
    return QProcess::startDetached(copy.fileName(), arguments, QFileInfo(path).absolutePath());
}
