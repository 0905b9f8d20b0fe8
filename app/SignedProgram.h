#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helper programs (the post-run program, the updater) start only when the
// file exists and its detached Ed25519 signature ("<file>.sig", 64 bytes)
// verifies against the publisher key configured for the installation
// ("publisher.key" in the installation's data folder: 64 hex digits).
class SignedProgram {
public:
    static QByteArray InstalledPublicKey();
    // Whether the file's signature verifies against the key (32 bytes).
    [[nodiscard]] static bool Verify(const QString& path, const QByteArray& publicKey);
    // Starts the program detached when it verifies; false when it was not
    // started (missing, unsigned, or the start failed).
    [[nodiscard]] static bool StartIfSigned(const QString& path, const QStringList& arguments, const QByteArray& publicKey);
};
