#pragma once

#include "app/ui/SettingsPage.h"

#include <optional>
#include <string>

class CButtonST;
class CTStatic;
class QLineEdit;
class QPushButton;
struct SystemSettings;

// The account page: account, password, service agent and verification
// code, the agent's name, "注册帐号" and the auto-use check box. The stored
// password is never shown: the field stays empty (masked) and an untouched
// field keeps the stored password. The agent typed is looked up on a
// worker when its field loses the focus or the code field gets it.
class CCountSetting : public SettingsPage {
    Q_OBJECT
public:
    explicit CCountSetting(QWidget* parent = nullptr);

    static QString UnknownAgentText() { return QStringLiteral("您输入的服务代理并不存在!"); }

    void Load(const SystemSettings& s);
    void Save(SystemSettings& s) const;
    // "No" to the wrong-password question: account and password emptied.
    void ClearAccount();
    // "注册帐号": the new account is remembered and shown.
    void OnRegister();
    // Looks the typed agent up (the focus rules call it).
    void OnCheckAgent();
    // Waiting for the agent's row.
    [[nodiscard]] bool Busy() const { return m_pending > 0; }

    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_agent = nullptr;
    QLineEdit* m_code = nullptr;
    CTStatic* m_agentName = nullptr;
    QPushButton* m_register = nullptr;
    CButtonST* m_autoUse = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_passwordTyped = false;
    int m_pending = 0;
    int m_request = 0; // an answer for an agent typed over since is dropped
};
