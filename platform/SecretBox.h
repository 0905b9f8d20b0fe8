#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Per-user protection of secrets stored in files (the account password):
// authenticated encryption with a key kept in the user's config folder,
// readable by the user only.
namespace platform {

class SecretBox {
public:
    // Uses (and creates on first use) keyFile; empty = <config>/secret.key.
    // A key file that can't be used (readable by others, not the user's) is
    // reported once per run; one cut short by a crash is made anew.
    explicit SecretBox(const QString& keyFile = {});
    ~SecretBox();
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    bool IsReady() const { return m_ready; }
    QByteArray Protect(const QByteArray& plain) const;
    // nullopt when the data was not protected by this user's key or is damaged.
    std::optional<QByteArray> Unprotect(const QByteArray& sealed) const;

private:
    bool m_ready = false;
    unsigned char m_key[32] = {};
};

} // namespace platform
