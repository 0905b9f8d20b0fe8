#include "platform/SecretBox.h"

#include "platform/AppPaths.h"

#include <QFile>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
static_assert(crypto_secretbox_KEYBYTES == 32);

bool readKey(const QByteArray& path, unsigned char* key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0 &&
              ::read(fd, key, crypto_secretbox_KEYBYTES) == crypto_secretbox_KEYBYTES;
    ::close(fd);
    return ok;
}

bool createKey(const QByteArray& path, unsigned char* key)
{
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == crypto_secretbox_KEYBYTES && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

SecretBox::SecretBox(const QString& keyFile)
{
    if (sodium_init() < 0)
        return;
    const QByteArray path = QFile::encodeName(keyFile.isEmpty() ? paths::ConfigDir() + "/secret.key" : keyFile);
    // Two processes may race to create the key: the loser reads the winner's.
    m_ready = readKey(path, m_key) || createKey(path, m_key) || readKey(path, m_key);
}

SecretBox::~SecretBox()
{
    sodium_memzero(m_key, sizeof m_key);
}

QByteArray SecretBox::Protect(const QByteArray& plain) const
{
    if (!m_ready)
        return {};
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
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
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce, m_key) != 0)
        return std::nullopt;
    return plain;
}

} // namespace platform
