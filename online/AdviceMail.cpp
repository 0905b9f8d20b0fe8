#include "online/AdviceMail.h"

#include "online/CSmtpOp.h"
#include "online/MailServiceSettings.h"
#include "online/UserAccounts.h"

std::string AdviceMail::ContactAddress()
{
    return MailServiceSettings::Load().contact;
}

std::optional<std::string> AdviceMail::SenderOf(const std::string& accountId)
{
    const tagUSERINFO row = ReadUserInfo(accountId);
    if (!row.found)
        return std::nullopt;
    return row[tagUSERINFO::Email];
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
