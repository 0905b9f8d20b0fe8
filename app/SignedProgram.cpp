/*
 * Checks a program file against its signature file and the given key, and starts it from a copy
 * written out of the checked bytes.
 */
#include "app/SignedProgram.h"

#include "platform/AppPaths.h"
#include "platform/SignedFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

QByteArray SignedProgram::InstalledPublicKey()
{
    return platform::SignedFile::InstalledPublicKey();
}

namespace {

QByteArray verifiedContent(const QString& path, const QByteArray& publicKey)
{
    return platform::SignedFile::VerifiedContent(path, path + QStringLiteral(".sig"), publicKey);
}

} // namespace

bool SignedProgram::Verify(const QString& path, const QByteArray& publicKey)
{
    // An empty result counts as not verified.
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
    // The started program outlives this object, whose destructor would otherwise delete the file.
    copy.setAutoRemove(false);
    // A short write or failed flush ends here, so a partial copy is not started.
    if (!copy.open() || copy.write(content) != content.size() || !copy.flush())
        return false;
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    copy.close();
    // The working directory is the original file's folder, although the copy lies elsewhere.
    return QProcess::startDetached(copy.fileName(), arguments, QFileInfo(path).absolutePath());
}
