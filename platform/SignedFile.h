#pragma once

#include <QByteArray>
#include <QString>

// Files that come from the publisher (helper programs, update packages) are
// used only when their detached Ed25519 signature (64 bytes) verifies
// against the publisher key configured for the installation
// ("publisher.key" in the installation's data folder: 64 hex digits).
namespace platform {

class SignedFile {
public:
    // 32 bytes, or empty when no usable key is installed.
    static QByteArray InstalledPublicKey();
    // The file's bytes when the signature verifies, else empty (also for an
    // empty file, a missing or short signature, or a key of the wrong size).
    static QByteArray VerifiedContent(const QString& path, const QString& signaturePath, const QByteArray& publicKey);
    [[nodiscard]] static bool Verify(const QString& path, const QString& signaturePath, const QByteArray& publicKey)
    {
        return !VerifiedContent(path, signaturePath, publicKey).isEmpty();
    }
};

} // namespace platform
