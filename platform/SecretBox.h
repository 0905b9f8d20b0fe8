#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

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

    [[nodiscard]] bool IsReady() const { return m_ready; }
    QByteArray Protect(const QByteArray& plain) const;
    // nullopt when the data was not protected by this user's key or is damaged.
    std::optional<QByteArray> Unprotect(const QByteArray& sealed) const;

private:
    bool m_ready = false;
    unsigned char m_key[32] = {};
};

// A secret kept in a settings value: "VSB1:" and the base64 text of the
// sealed bytes. Empty when there is nothing to keep or no usable key (a
// secret is then not kept rather than kept in the clear).
std::string ProtectSecretText(const std::string& plain);
// The secret of a value ProtectSecretText made; a value without its marker
// was written in the clear (by hand or an earlier version) and stands as it
// is. Empty when it was sealed with another user's key or is damaged.
std::string UnprotectSecretText(const std::string& stored);
// Whether a settings value is already sealed.
[[nodiscard]] bool IsProtectedSecretText(const std::string& stored);

} // namespace platform
