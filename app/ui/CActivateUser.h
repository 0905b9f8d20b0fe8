#pragma once

#include "online/tagUSERINFO.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The activation dialog "用户激活" of the remembered account (read-only)
// with its activation code, "激活" and Cancel, and "重新发送激活码" for a
// code mail that never came. The service compares the code.
class CActivateUser : public QDialog {
    Q_OBJECT
public:
    // row: the account's row, not yet activated.
    explicit CActivateUser(const tagUSERINFO& row, QWidget* parent = nullptr);

    [[nodiscard]] bool Busy() const { return m_busy; }

    QLineEdit* m_account = nullptr; // 990
    QLineEdit* m_code = nullptr;    // 991
    QPushButton* m_activate = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void onActivate();
    void onResend();
    void setBusy(bool busy);

    tagUSERINFO m_row;
    bool m_busy = false;
};
