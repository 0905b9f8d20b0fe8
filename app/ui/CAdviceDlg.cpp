/*
 * Sends a feedback mail in two worker steps. The constructor first asks for the sender, and
 * sending stays disabled until onSender has the answer: without an address the dialog closes
 * itself, a verified account fixes the sender, and otherwise the row for a reply address appears.
 * onSend then copies the fields into a mail, and onSent tells the result and leaves the text in
 * place.
 */
#include "app/ui/CAdviceDlg.h"

#include "platform/ui/CDlgButton.h"
#include "online/AccountRules.h"
#include "online/AdviceMail.h"
#include "online/ServiceWorker.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CAdviceDlg::CAdviceDlg(const std::string& accountId, const std::string& password, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用户反馈及建议"));
    auto* grid = new QGridLayout(this);
    m_recipient = new QLineEdit(platform::FromGbk(AdviceMail::ContactAddress()), this);
    m_recipient->setReadOnly(true);
    m_replyAddress = new QLineEdit(this);
    m_replyAddress->setMaxLength(account_rules::kEmailLimit);
    m_replyLabel = new QLabel(QStringLiteral("回复地址："), this);
    m_subject = new QLineEdit(this);
    m_body = new QPlainTextEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("收件人："), this), 0, 0);
    grid->addWidget(m_recipient, 0, 1);
    grid->addWidget(m_replyLabel, 1, 0);
    grid->addWidget(m_replyAddress, 1, 1);
    // Only the answer in onSender decides whether this row is needed, so it starts hidden.
    m_replyLabel->hide();
    m_replyAddress->hide();
    grid->addWidget(new QLabel(QStringLiteral("主题："), this), 2, 0);
    grid->addWidget(m_subject, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("内容："), this), 3, 0, Qt::AlignTop);
    grid->addWidget(m_body, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_send = new CDlgButton(QStringLiteral("发送"), this);
    m_back = new CDlgButton(QStringLiteral("返回"), this);
    buttons->addWidget(m_send);
    buttons->addWidget(m_back);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(m_send, &QPushButton::clicked, this, &CAdviceDlg::onSend);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 360);

    // Busy from the start: the verified sender is not known yet, and a mail sent now would be
    // treated as one from an unverified account.
    setBusy(true);
    ServiceWorker::RunFor<AdviceMail::Sender>(
        this, [accountId, password] { return AdviceMail::SenderOf(accountId, password); },
        [this](const AdviceMail::Sender& sender) { onSender(sender); });
}

void CAdviceDlg::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setEnabled(!busy);
}

void CAdviceDlg::onSender(const AdviceMail::Sender& sender)
{
    setBusy(false);
    if (!sender.email) {
        // A service that did not answer has had its failure told already;
        // one that is not set has not.
        if (sender.answered)
            platform::ShowMessage(AdviceMail::AccountUnknownText());
        else if (!sender.serviceSet)
            platform::ShowMessage(AdviceMail::NoServiceText());
        reject();
        return;
    }
    // For an unverified account m_verifiedSender stays empty, and onSend takes that emptiness as
    // the sign to use the reply address instead.
    if (sender.verified) {
        m_verifiedSender = *sender.email;
    } else {
        m_replyLabel->show();
        m_replyAddress->show();
    }
}

void CAdviceDlg::onSend()
{
    if (m_busy)
        return;
    const QString reply = m_replyAddress->text().trimmed();
    // The reply address is optional. Blanks alone are trimmed to nothing and pass; other text must
    // be a mail address, or sending stops here before the dialog turns busy.
    if (m_verifiedSender.empty() && !reply.isEmpty() && !account_rules::IsMailAddress(reply)) {
        platform::ShowMessage(AdviceMail::BadReplyAddressText());
        return;
    }
    // Filled from the widgets here and captured by value below, so the worker reads no widget.
    AdviceMail::Mail mail;
    mail.verifiedSender = m_verifiedSender;
    if (m_verifiedSender.empty())
        mail.replyAddress = platform::ToGbk(reply);
    mail.subject = platform::ToGbk(m_subject->text());
    // Lines end as the mail's own do.
    mail.body = platform::ToGbk(m_body->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    setBusy(true);
    ServiceWorker::RunFor<bool>(
        this, [mail] { return AdviceMail::Send(mail); }, [this](const bool& sent) { onSent(sent); });
}

void CAdviceDlg::onSent(bool sent)
{
    setBusy(false);
    platform::ShowMessage(AdviceMail::ResultText(sent));
}
