#pragma once

#include "online/AdviceMail.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The feedback dialog "用户反馈及建议": recipient, subject and body, "发送"
// and "返回". It opens only for an account the service knows (its e-mail
// is the mail's sender); the service is asked, and the mail sent, on a
// worker while the dialog stays responsive. It stays open for another mail.
class CAdviceDlg : public QDialog {
    Q_OBJECT
public:
    // accountId: the remembered account (GBK).
    explicit CAdviceDlg(const std::string& accountId, QWidget* parent = nullptr);

    // Waiting for the service: the account's row, or a mail being sent.
    bool Busy() const { return m_busy; }

    QLineEdit* m_recipient = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_back = nullptr;

private:
    void setBusy(bool busy);
    void onSender(const AdviceMail::Sender& sender);
    void onSend();
    void onSent(bool sent);

    std::string m_headerSender;
    bool m_busy = false;
};
