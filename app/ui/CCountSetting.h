#pragma once

#include "app/ui/SettingsPage.h"

class QLineEdit;
struct SystemSettings;

// The account page: account, password, service agent and verification
// code. The stored password is never shown: the field stays empty (masked)
// and an untouched field keeps the stored password.
class CCountSetting : public SettingsPage {
    Q_OBJECT
public:
    explicit CCountSetting(QWidget* parent = nullptr);

    void Load(const SystemSettings& s);
    void Save(SystemSettings& s) const;
    // "No" to the wrong-password question: account and password emptied.
    void ClearAccount();

    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_agent = nullptr;
    QLineEdit* m_code = nullptr;

private:
    bool m_passwordTyped = false;
};
