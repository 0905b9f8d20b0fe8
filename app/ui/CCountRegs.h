#pragma once

#include <QDialog>

#include <string>

class AccountFields;
class QLabel;
class QLineEdit;
class QPushButton;

// The registration dialog "帐号注册": account, password and confirmation,
// the personal fields and lists, hints while typing, "提交" and Cancel.
// Submitting inserts the account on the service with a new activation code
// and mails the code; everything the service is asked runs on a worker.
class CCountRegs : public QDialog {
    Q_OBJECT
public:
    explicit CCountRegs(QWidget* parent = nullptr);

    // After OK: the registered account and its password (GBK).
    std::string Account() const;
    std::string Password() const;
    // Waiting for the service.
    [[nodiscard]] bool Busy() const;

    QLineEdit* m_account = nullptr;      // 1086
    QLineEdit* m_password = nullptr;     // 1116
    QLineEdit* m_confirmation = nullptr; // 1062
    AccountFields* m_fields = nullptr;
    QLabel* m_accountHint = nullptr;      // 1113
    QLabel* m_confirmationHint = nullptr; // 1114
    QLabel* m_emailHint = nullptr;        // 1135
    QPushButton* m_submit = nullptr;
    QPushButton* m_cancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAccountLeft();
    void onSubmit();
    void setSubmitting(bool submitting);

    bool m_submitting = false;
    int m_pending = 0;
    int m_accountRequest = 0;
};
