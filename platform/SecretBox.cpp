#include "platform/SecretBox.h"

#include "platform/AppPaths.h"
#include "platform/CrashPoint.h"
#include "platform/LoadedLibrary.h"
#include "platform/Messages.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
static_assert(crypto_secretbox_KEYBYTES == 32);

enum class KeyFile {
    Usable,
    Missing,
    Short,    // ours and private, but cut short: nothing was ever sealed with it
    Unusable, // not ours, readable by others, not a file, or unreadable
};

KeyFile readKey(const QByteArray& path, unsigned char* key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    struct stat st{};
    KeyFile state = KeyFile::Unusable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0) {
        const ssize_t got = ::read(fd, key, crypto_secretbox_KEYBYTES);
        state = got == crypto_secretbox_KEYBYTES ? KeyFile::Usable : got >= 0 ? KeyFile::Short : KeyFile::Unusable;
    }
    ::close(fd);
    return state;
}

// Written whole to a temporary sibling and only then given the key's name,
// so that no crash leaves a partial key. A new key is linked (a key another
// run made meanwhile wins); a short one is replaced.
bool createKey(const SodiumLibrary& sodium, const QByteArray& path, unsigned char* key, bool replace)
{
    sodium.randombytes_buf(key, crypto_secretbox_KEYBYTES);
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return false;
    bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == crypto_secretbox_KEYBYTES && ::fsync(fd) == 0;
    ::close(fd);
    CrashPoint("secret key: written beside");
    if (ok)
        ok = replace ? ::rename(temp.constData(), path.constData()) == 0
                     : ::link(temp.constData(), path.constData()) == 0;
    ::unlink(temp.constData());
    return ok;
}

// A key that can't be used disables password storage: said once per key
// file and run, not at every save.
void reportUnusable(const QString& keyFile)
{
    static QMutex mutex;
    static QSet<QString> reported;
    {
        QMutexLocker lock(&mutex);
        if (reported.contains(keyFile))
            return;
        reported.insert(keyFile);
    }
    ShowMessage(QStringLiteral("密钥文件 %1 无法使用（它须是只有你能读写的文件），账户密码将不会被保存。").arg(keyFile),
                MB_ICONWARNING);
}
} // namespace

SecretBox::SecretBox(const QString& keyFile)
{
    const SodiumLibrary* sodium = LoadedSodium();
    if (!sodium)
        return;
    const QString file = keyFile.isEmpty() ? paths::ConfigDir() + "/secret.key" : keyFile;
    const QByteArray path = QFile::encodeName(file);
    const KeyFile found = readKey(path, m_key);
    m_ready = found == KeyFile::Usable;
    if (found == KeyFile::Missing || found == KeyFile::Short) {
        // Read back rather than trusted: when two runs make the key at once,
        // both go on with the one that is on the disk.
        createKey(*sodium, path, m_key, found == KeyFile::Short);
        m_ready = readKey(path, m_key) == KeyFile::Usable;
    }
    if (!m_ready) {
        sodium->sodium_memzero(m_key, sizeof m_key);
        reportUnusable(file);
    }
}

SecretBox::~SecretBox()
{
    // A key is only ever read with the library loaded.
    if (const SodiumLibrary* sodium = LoadedSodium())
        sodium->sodium_memzero(m_key, sizeof m_key);
}

QByteArray SecretBox::Protect(const QByteArray& plain) const
{
    if (!m_ready)
        return {};
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    const SodiumLibrary* sodium = LoadedSodium();
    sodium->randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    sodium->crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          plain.size(), nonce, m_key);
    return out;
}

std::optional<QByteArray> SecretBox::Unprotect(const QByteArray& sealed) const
{
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!m_ready || sealed.size() < header)
        return std::nullopt;
    QByteArray plain(sealed.size() - header, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (LoadedSodium()->crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce, m_key) != 0)
        return std::nullopt;
    return plain;
}

namespace {
constexpr char kProtectedMarker[] = "VSB1:";
} // namespace

bool IsProtectedSecretText(const std::string& stored)
{
    return stored.rfind(kProtectedMarker, 0) == 0;
}

std::string ProtectSecretText(const std::string& plain)
{
    if (plain.empty())
        return {};
    SecretBox box;
    const QByteArray sealed = box.Protect(QByteArray::fromStdString(plain));
    if (sealed.isEmpty())
        return {};
    return kProtectedMarker + sealed.toBase64().toStdString();
}

std::string UnprotectSecretText(const std::string& stored)
{
    if (!IsProtectedSecretText(stored))
        return stored;
    const QByteArray sealed =
        QByteArray::fromBase64(QByteArray::fromStdString(stored.substr(sizeof kProtectedMarker - 1)));
    SecretBox box;
    const std::optional<QByteArray> plain = box.Unprotect(sealed);
    return plain ? plain->toStdString() : std::string();
}

} // namespace platform
