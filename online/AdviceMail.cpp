#include "online/AdviceMail.h"

#include "online/CSmtpOp.h"
#include "online/DatabaseSettings.h"
#include "online/MailServiceSettings.h"
#include "online/UserAccounts.h"

std::string AdviceMail::ContactAddress()
{
    return MailServiceSettings::Load().contact;
}

AdviceMail::Sender AdviceMail::SenderOf(const std::string& accountId)
{
    const UserInfoAnswer row = AskUserInfo(accountId);
    Sender sender;
    sender.answered = row.answered;
    sender.serviceSet = !DatabaseSettings::StoredConnectionText().isEmpty();
    if (row.answered && row.record.found)
        sender.email = row.record[tagUSERINFO::Email];
    return sender;
}

bool AdviceMail::Send(const Mail& mail)
{
    CSmtpOp op;
    op.m_headerSender = mail.headerSender;
    op.m_recipient = mail.recipient;
    op.m_subject = mail.subject;
    op.m_bodyText = mail.body;
    return op.SendMail() == 1;
}
