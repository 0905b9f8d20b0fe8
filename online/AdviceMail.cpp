/*
 * Finds out who may be named as sender of a feedback mail, then composes the mail and sends it to
 * the configured contact address. SenderOf supplies what a caller needs to fill Mail, and Send
 * decides the header sender from it.
 */
#include "online/AdviceMail.h"

#include "online/AccountRules.h"
#include "online/CSmtpOp.h"
#include "online/DatabaseSettings.h"
#include "online/MailServiceSettings.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"

std::string AdviceMail::ContactAddress()
{
    return MailServiceSettings::Load().contact;
}

AdviceMail::Sender AdviceMail::SenderOf(const std::string& accountId, const std::string& password)
{
    const UserInfoAnswer row = AskUserInfo(accountId);
    Sender sender;
    sender.answered = row.answered;
    sender.serviceSet = !DatabaseSettings::StoredConnectionText().isEmpty();
    if (row.answered && row.record.found) {
        // The e-mail is filled in for a row that was found, even if the password is wrong; only
        // verified tells whether it may be used as sender.
        sender.email = row.record[tagUSERINFO::Email];
        sender.verified = CheckUserPassword(accountId, password) == 2 &&
                          account_rules::IsMailAddress(platform::FromGbk(*sender.email));
    }
    return sender;
}

std::string AdviceMail::BodyOf(const Mail& mail)
{
    // The reply address is dropped when a verified sender is present.
    if (!mail.verifiedSender.empty() || mail.replyAddress.empty())
        return mail.body;
    return platform::Gbk("回复地址：") + mail.replyAddress + "\r\n\r\n" + mail.body;
}

bool AdviceMail::Send(const Mail& mail)
{
    CSmtpOp op;
    const std::string contact = ContactAddress();
    // An empty or malformed contact setting ends here, before any mail is attempted.
    if (!account_rules::IsMailAddress(platform::FromGbk(contact)))
        return false;
    op.m_recipient = contact;
    op.m_headerSender = mail.verifiedSender.empty() ? op.m_envelopeSender : mail.verifiedSender;
    op.m_subject = mail.subject;
    op.m_bodyText = BodyOf(mail);
    return op.SendMail() == 1;
}
