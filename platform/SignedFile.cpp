/*
 * Reads the publisher's key and hands out a file's bytes only after checking them against a
 * detached signature. Failures of every kind come back as an empty array.
 */
#include "platform/SignedFile.h"

#include "platform/AppPaths.h"
#include "platform/LoadedLibrary.h"

#include <QFile>

namespace platform {

QByteArray SignedFile::InstalledPublicKey()
{
    QFile file(paths::InstallDataDir() + QStringLiteral("/publisher.key"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 64 hex digits decode to 32 bytes; a text of another length fails the size check.
    const QByteArray key = QByteArray::fromHex(file.read(256).trimmed());
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

QByteArray SignedFile::VerifiedContent(const QString& path, const QString& signaturePath, const QByteArray& publicKey)
{
    const SodiumLibrary* sodium = LoadedSodium();
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || !sodium)
        return {};
    QFile file(path);
    QFile signature(signaturePath);
    if (!file.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return {};
    // One byte more than a signature is asked for, so that a file that is too long fails the size
    // check too.
    const QByteArray sig = signature.read(crypto_sign_BYTES + 1);
    if (sig.size() != crypto_sign_BYTES)
        return {};
    // The bytes checked are the ones returned, so a later change to the file doesn't matter.
    const QByteArray content = file.readAll();
    const bool valid = sodium->crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                                   reinterpret_cast<const unsigned char*>(content.constData()),
                                                   static_cast<unsigned long long>(content.size()),
                                                   reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    return valid && !content.isEmpty() ? content : QByteArray();
}

} // namespace platform
