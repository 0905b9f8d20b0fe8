#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

// The login dialog "用户信息提示": account and password, "登录" (the
// service checks them on a worker; the dialog stays responsive), "注册用户"
// and Cancel. It starts with the remembered account; the remembered
// password is never put into the field: an untouched empty field stands
// for it.
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    // Texts are GBK.
    CLoginDlg(const std::string& account, const std::string& rememberedPassword, QWidget* parent = nullptr);

    static QString WrongLoginText() { return QStringLiteral("用户名或密码错误，请重新登录！"); }

    // After OK: the account and password that logged in (or registered).
    std::string Account() const;
    std::string Password() const;
    // Waiting for the service.
    [[nodiscard]] bool Busy() const { return m_busy; }

    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void onLogin();
    void onRegister();
    void setBusy(bool busy);

    std::string m_remembered;
    bool m_passwordTyped = false;
    bool m_busy = false;
};
