/*
 * Runs the update-pack download against a local FTP server and checks what it returns, unpacks,
 * deletes, reports and stores. The fixture fills m_job with folders, a fresh public key and a
 * recording unpack function; a test publishes a package, usually with a signature, calls
 * DownloadUpdatePackThread directly and compares the outcome. The offered version 9 differs from
 * the stored 6, so the setting shows whether the job counted the package as installed.
 */
#include "FileBytes.h"
#include "FtpServer.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "online/UpdatePackDownload.h"
#include "platform/ProgressState.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

using velmora::test::FtpServer;
using velmora::test::ReadBytes;
using velmora::test::WriteBytes;

namespace {

// The result is sized to crypto_sign_BYTES first because libsodium writes straight into it. The
// length output may be null since a detached signature has a fixed size.
QByteArray sign(const QByteArray& data, const unsigned char* secretKey)
{
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()), data.size(), secretKey);
    return sig;
}

class UpdatePack : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsRunning()) << m_server.Log().toStdString();
        // sodium_init returns 1 when the library is already initialised, as in later tests of the
        // same process, so anything but a negative value is fine. It has to run before keys are
        // made.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_publicKey, m_secretKey);
        // The second pair makes signatures that are well formed but do not belong to the job's
        // public key.
        crypto_sign_keypair(m_otherPublic, m_otherSecret);
        QDir().mkpath(m_server.Root() + QStringLiteral("/update"));
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(m_server.Port());
        info.server0Login = FtpServer::kUser;
        info.server0Password = FtpServer::kPassword;
        Env().m_systemInfo = info;
        Env().m_updatePackVersion = 9;
        EXPECT_TRUE(platform::SettingsStore::SetString(QString::fromLatin1(CEnvParam::kSettingsKey),
                                                       QStringLiteral("UPDATEPACKVERSION"), QStringLiteral("6")));
        m_job.tempFolder = m_temp.path();
        m_job.destination = m_destination.path();
        m_job.publicKey = QByteArray(reinterpret_cast<const char*>(m_publicKey), crypto_sign_PUBLICKEYBYTES);
        // Two attempts with a 10 ms pause keep the cases where a file never arrives short.
        m_job.retryPauseMs = 10;
        m_job.maxAttempts = 2;
        // The package is read here because the job deletes it afterwards. A wrong destination
        // returns false, which the job would report as NotUnpacked. The lambda captures the
        // fixture, so the job must not outlive it.
        m_job.unpack = [this](const QString& pack, const QString& destination) {
            m_unpacked = ReadBytes(pack);
            return destination == m_destination.path();
        };
    }
    // Env() outlives the test, so the address of this test's server must not stay behind in it.
    // The stored version needs no reset, as SetUp writes 6 again.
    void TearDown() override { Env().m_systemInfo = tagSYSTEMINFO{}; }
    void publish(const QByteArray& pack, const QByteArray& signature)
    {
        ASSERT_TRUE(WriteBytes(m_server.Root() + QStringLiteral("/update/Kelvropack.pak"), pack));
        // A null signature means that no .sig file is written; an empty but non-null one would be
        // published as an empty file.
        if (!signature.isNull()) {
            ASSERT_TRUE(WriteBytes(m_server.Root() + QStringLiteral("/update/Kelvropack.pak.sig"), signature));
        }
    }
    static QString storedVersion()
    {
        return platform::SettingsStore::GetString(QString::fromLatin1(CEnvParam::kSettingsKey),
                                                  QStringLiteral("UPDATEPACKVERSION"));
    }

    FtpServer m_server;
    QTemporaryDir m_temp;
    QTemporaryDir m_destination;
    unsigned char m_publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES];
    unsigned char m_otherPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_otherSecret[crypto_sign_SECRETKEYBYTES];
    UpdatePackJob m_job;
    QByteArray m_unpacked;
};

} // namespace

TEST_F(UpdatePack, SignedPackageIsUnpackedAndItsVersionStored)
{
    const QByteArray pack = QByteArray("packfile-ver2 ") + QByteArray(100000, 'p');
    publish(pack, sign(pack, m_secretKey));
    EXPECT_EQ(DownloadUpdatePackThread(m_job), UpdatePackResult::Installed);
    EXPECT_EQ(m_unpacked, pack);
    EXPECT_EQ(storedVersion(), QStringLiteral("9"));
    // Installed: the package and its signature are not left in the folder.
    EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak")));
    EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak.sig")));
}

TEST_F(UpdatePack, TheWorkerLogsInWithTheJobsServerRecord)
{
    const QByteArray pack = QByteArray("packfile-ver2 ") + QByteArray(1000, 'q');
    publish(pack, sign(pack, m_secretKey));
    // The job gets its own copy before the shared record is emptied. A worker that read Env()
    // would find no address and could not fetch; the last check shows that it does not write its
    // copy back either.
    m_job.servers = Env().m_systemInfo;
    Env().m_systemInfo = tagSYSTEMINFO{}; // the GUI may change its record meanwhile
    EXPECT_EQ(DownloadUpdatePackThread(m_job), UpdatePackResult::Installed);
    EXPECT_EQ(m_unpacked, pack);
    EXPECT_TRUE(Env().m_systemInfo.server0Address.empty());
}

TEST_F(UpdatePack, PackageThatFailsTheCheckIsDeletedAndTheVersionKept)
{
    const QByteArray pack = QByteArray(50000, 'u');
    QByteArray tampered = pack;
    // Writing to the copy detaches it from the shared data, so pack keeps its original bytes and
    // its signature still fits them.
    tampered[100] = 'X';
    // An Ed25519 signature has 64 bytes, so left(63) is one byte short. With no signature on the
    // server the fetch is incomplete, hence NotFetched and not BadSignature.
    const struct {
        const char* name;
        QByteArray served;
        QByteArray signature;
        UpdatePackResult result;
    } cases[] = {
        {"signed by another key", pack, sign(pack, m_otherSecret), UpdatePackResult::BadSignature},
        {"changed after signing", tampered, sign(pack, m_secretKey), UpdatePackResult::BadSignature},
        {"short signature", pack, sign(pack, m_secretKey).left(63), UpdatePackResult::BadSignature},
        {"no signature", pack, QByteArray(), UpdatePackResult::NotFetched},
    };
    velmora::test::MessageRecorder messages;
    for (const auto& c : cases) {
        // publish leaves the .sig file alone for a null signature, so the one from the case before
        // would otherwise be served to "no signature".
        QFile::remove(m_server.Root() + QStringLiteral("/update/Kelvropack.pak.sig"));
        publish(c.served, c.signature);
        m_unpacked.clear();
        messages.Clear();
        EXPECT_EQ(DownloadUpdatePackThread(m_job), c.result) << c.name;
        // A refused package is told once; one that never came is not.
        EXPECT_EQ(messages.Messages(), c.result == UpdatePackResult::BadSignature
                                           ? QStringList{"下载的更新包没有通过签名校验，已删除，没有安装。"}
                                           : QStringList{})
            << c.name;
        EXPECT_TRUE(m_unpacked.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak"))) << c.name;
        EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak.sig"))) << c.name;
        EXPECT_EQ(storedVersion(), QStringLiteral("6")) << c.name;
    }
    // The signature published here is correct, so the refusal comes from the empty key alone.
    m_job.publicKey.clear(); // no key installed: nothing passes
    publish(pack, sign(pack, m_secretKey));
    EXPECT_EQ(DownloadUpdatePackThread(m_job), UpdatePackResult::BadSignature);
}

TEST_F(UpdatePack, PackageThatDoesNotUnpackKeepsTheVersion)
{
    const QByteArray pack = QByteArray(1000, 'k');
    publish(pack, sign(pack, m_secretKey));
    // The signature passes and only the unpacking fails; the files must still be removed and
    // version 6 kept, so the package can be offered again.
    m_job.unpack = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(DownloadUpdatePackThread(m_job), UpdatePackResult::NotUnpacked);
    EXPECT_EQ(storedVersion(), QStringLiteral("6"));
    EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak")));
    EXPECT_FALSE(QFile::exists(m_temp.path() + QStringLiteral("/Kelvropack.pak.sig")));
}

TEST_F(UpdatePack, AStopAskedBeforeTheFetchStartedEndsItWithoutRetrying)
{
    // Nothing published: without the stop every attempt would wait an hour.
    platform::ProgressState progress;
    // The flag is down before the call, so the job has to look at it before or during its first
    // wait. The job holds just a pointer, so progress must live until the call returns.
    progress.keepGoing = false;
    m_job.progress = &progress;
    m_job.retryPauseMs = 3600 * 1000;
    m_job.maxAttempts = 30;
    EXPECT_EQ(DownloadUpdatePackThread(m_job), UpdatePackResult::NotFetched);
    EXPECT_FALSE(QFile::exists(m_temp.filePath(QString::fromLatin1(kUpdatePackName))));
    EXPECT_EQ(storedVersion(), QStringLiteral("6"));
}
