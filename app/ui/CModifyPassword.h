#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

// "修改密码": old password, new password and its confirmation. OK asks the
// service whether the old password is the account's (the program never
// holds the stored one); the change itself is made with the modification.
class CModifyPassword : public QDialog {
    Q_OBJECT
public:
    explicit CModifyPassword(const std::string& accountId, QWidget* parent = nullptr);

    // After OK (GBK).
    std::string OldPassword() const;
    std::string NewPassword() const;
    [[nodiscard]] bool Busy() const { return m_busy; }

    QLineEdit* m_old = nullptr;          // 990
    QLineEdit* m_new = nullptr;          // 991
    QLineEdit* m_confirmation = nullptr; // 992
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void onOk();

    std::string m_accountId;
    bool m_busy = false;
};
