#pragma once

#include "online/AdviceMail.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The feedback dialog "用户反馈及建议": the recipient (the service's contact
// address, not editable), subject and body, "发送" and "返回". It opens
// only for an account the service knows; the account's e-mail is the
// sender when its password matched, otherwise the user may give a reply
// address, which goes into the body. The service is asked, and the mail
// sent, on a worker while the dialog stays responsive. It stays open for
// another mail.
class CAdviceDlg : public QDialog {
    Q_OBJECT
public:
    // The remembered account and password (GBK).
    CAdviceDlg(const std::string& accountId, const std::string& password, QWidget* parent = nullptr);

    // Waiting for the service: the account's row, or a mail being sent.
    [[nodiscard]] bool Busy() const { return m_busy; }

    QLineEdit* m_recipient = nullptr;
    QLineEdit* m_replyAddress = nullptr; // shown for an account not verified
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_back = nullptr;

private:
    void setBusy(bool busy);
    void onSender(const AdviceMail::Sender& sender);
    void onSend();
    void onSent(bool sent);

    QLabel* m_replyLabel = nullptr;
    std::string m_verifiedSender;
    bool m_busy = false;
};
