#pragma once

#include "online/tagUSERINFO.h"

#include <QDialog>

#include <optional>
#include <string>

class AccountFields;
class QLineEdit;
class QPushButton;

// "修改账号": the account (read-only) and its personal data, "修改密码",
// "确定" and Cancel. OK writes the personal data and a password change made
// through "修改密码" on the service (on a worker).
class CCountModify : public QDialog {
    Q_OBJECT
public:
    // row: the account's row as read (without its password).
    explicit CCountModify(const tagUSERINFO& row, QWidget* parent = nullptr);

    [[nodiscard]] bool Busy() const;
    // After OK: the new password when the service took one (GBK).
    const std::optional<std::string>& ChangedPassword() const { return m_changedPassword; }

    QLineEdit* m_account = nullptr;
    AccountFields* m_fields = nullptr;
    QPushButton* m_changePassword = nullptr; // 1098
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void onChangePassword();
    void onOk();
    void setBusy(bool busy);

    tagUSERINFO m_row;
    std::optional<std::string> m_oldPassword, m_newPassword, m_changedPassword;
    bool m_busy = false;
};
