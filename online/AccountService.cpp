/*
 * Carries out the account dialogs' requests as chains of service calls that stop at the first
 * failure and report through a result struct. Nothing is kept between calls: PrepareActivation and
 * PrepareModification hand the account's record to the caller, and ResendActivationCode and Modify
 * take such a record back. Registration and resending both mail their code through
 * MailActivationCode. Record texts are GBK and are converted where a rule or a message needs a
 * QString.
 */
#include "online/AccountService.h"

#include "online/AccountRules.h"
#include "online/AgentQueries.h"
#include "online/CSmtpOp.h"
#include "online/MailServiceSettings.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"

using U = tagUSERINFO;

namespace account_service {

namespace {

QString unsentText()
{
    return QStringLiteral("无法发送信息到您的邮箱，请修改您的用户信息!");
}

} // namespace

int Pick(const std::vector<std::string>& list, const std::string& wanted)
{
    if (list.empty())
        return -1;
    // Searching from the end makes the last duplicate win: in {"a", "b", "a"}, "a" gives 2 and "b"
    // gives 1. An unknown "c" falls through to 0.
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[size_t(i)] == wanted)
            return i;
    return 0;
}

FormLists LoadCities(const std::string& province, const std::string& city)
{
    FormLists lists;
    lists.readable = ListCities(province, lists.cities);
    lists.city = Pick(lists.cities, city);
    return lists;
}

FormLists LoadFormLists(const std::string& profession, const std::string& province, const std::string& city)
{
    FormLists lists;
    // Each early return on a failed read leaves readable false, though lists read before it may
    // already be filled, so callers must test readable first.
    if (!ListProfessions(lists.professions))
        return lists;
    lists.profession = Pick(lists.professions, profession);
    // No professions is an answer and not a failure: the lists count as readable, and province and
    // city stay at -1.
    if (lists.professions.empty()) {
        lists.readable = true;
        return lists;
    }
    if (!ListProvinces(lists.provinces))
        return lists;
    lists.province = Pick(lists.provinces, province);
    if (lists.province >= 0) {
        // Uses the province that was chosen, not the wanted one, so the cities fit the selection
        // even when Pick fell back to the first entry.
        const FormLists cities = LoadCities(lists.provinces[size_t(lists.province)], city);
        if (!cities.readable)
            return lists;
        lists.cities = cities.cities;
        lists.city = cities.city;
    }
    lists.readable = true;
    return lists;
}

Existence AccountExists(const std::string& accountId)
{
    const UserInfoAnswer answer = AskUserInfo(accountId);
    // exists means something only when answered is true; a failed query must not be taken for a
    // free account.
    return {answer.answered, answer.record.found != 0};
}

bool MailActivationCode(const std::string& accountId, const std::string& email, int32_t code)
{
    // Only a plain address may reach RCPT TO.
    if (!account_rules::IsMailAddress(platform::FromGbk(email)))
        return false;
    const MailServiceSettings service = MailServiceSettings::Load();
    CSmtpOp op;
    op.m_recipient = email;
    // The general sender stands in when no registration sender is set.
    op.m_headerSender = service.registrationSender.empty() ? service.sender : service.registrationSender;
    op.m_subject = platform::Gbk("用户注册");
    op.m_bodyText = platform::ToGbk(
        QStringLiteral("尊敬的 %1,您好，您已成功注册成为本公司用户，\r\n您的激活代码为：%2，请尽快在系统中激活!")
            .arg(platform::FromGbk(accountId))
            .arg(code));
    return op.SendMail() == 1;
}

RegistrationOutcome Register(const tagUSERINFO& form, const std::string& confirmation)
{
    RegistrationOutcome outcome;
    // Asked before the passwords are compared, so an existing account is reported ahead of a
    // mismatch.
    const Existence existence = AccountExists(form[U::AccountId]);
    if (!existence.answered) {
        outcome.message = QStringLiteral("注册失败!");
        return outcome;
    }
    if (existence.exists) {
        outcome.message = account_rules::RegistrationExistsText();
        return outcome;
    }
    const QString mismatch =
        account_rules::RegistrationPasswordFault(platform::FromGbk(form[U::Password]), platform::FromGbk(confirmation));
    if (!mismatch.isEmpty()) {
        outcome.message = mismatch;
        return outcome;
    }
    // Works on a copy because the form is const; the status and the code are set here, whatever
    // the form held in those fields.
    tagUSERINFO row = form;
    row[U::AccountStatus] = platform::Gbk("未激活");
    row.activationCode = NewActivationCode();
    switch (RegisterUserInfo(row)) {
    // The account can be taken by someone else between the check above and this call, so the same
    // answer is handled again.
    case RegisterResult::Exists:
        outcome.message = account_rules::RegistrationExistsText();
        return outcome;
    case RegisterResult::Failed:
        outcome.message = QStringLiteral("注册失败!");
        return outcome;
    case RegisterResult::Registered:
        break;
    }
    // From here the account exists on the service. A mail that fails changes only the message, and
    // registered stays true.
    outcome.registered = true;
    outcome.mailed = MailActivationCode(row[U::AccountId], row[U::Email], row.activationCode);
    outcome.message =
        outcome.mailed ? QStringLiteral("注册成功,您的激活代码已发至您的邮箱，请尽快激活用户!") : unsentText();
    return outcome;
}

ActivationStart PrepareActivation(const std::string& accountId)
{
    ActivationStart start;
    const UserInfoAnswer answer = AskUserInfo(accountId);
    if (!answer.answered)
        return start;
    if (!answer.record.found) {
        start.message = QStringLiteral("您还没有有效的用户，请重新注册用户!");
        return start;
    }
    if (answer.record[U::AccountStatus] == platform::Gbk("已激活")) {
        start.message = QStringLiteral("您的用户已有效，无须再激活!");
        return start;
    }
    // The record goes out only with open set; in the other cases row keeps its default content.
    start.open = true;
    start.row = answer.record;
    return start;
}

ActivationOutcome Activate(const std::string& accountId, const QString& typedCode)
{
    ActivationOutcome outcome;
    // Text without leading digits is sent as code 0. An answer of 2 means activated and 1 a wrong
    // account or code; anything else leaves the message empty.
    switch (ActivateUser(accountId, account_rules::ParseActivationCode(typedCode))) {
    case 2:
        outcome.activated = true;
        outcome.message = QStringLiteral("您已成功激活了用户：%1 !").arg(platform::FromGbk(accountId));
        break;
    case 1:
        outcome.message = QStringLiteral("帐号或激活码不正确!");
        break;
    default:
        break; // the service has told why
    }
    return outcome;
}

QString ResendActivationCode(const tagUSERINFO& row)
{
    const int32_t code = NewActivationCode();
    // The code is set on the server before it is mailed, so no mail carries a code the server did
    // not take. If the mail then fails, the new code is already in force there.
    if (!SetActivationCode(row[U::AccountId], code))
        return QStringLiteral("激活码重新发送失败!");
    if (!MailActivationCode(row[U::AccountId], row[U::Email], code))
        return unsentText();
    return QStringLiteral("新的激活代码已发至您的邮箱，请尽快激活用户!");
}

ModificationStart PrepareModification(const std::string& accountId, const std::string& password)
{
    ModificationStart start;
    // Every result but 2 gets this message, so the row is not even asked for unless the password
    // matched.
    if (CheckUserPassword(accountId, password) != 2) {
        start.message = QStringLiteral("用户账号或密码不正确，请确认后重新输入！");
        return start;
    }
    // If the row cannot be had after the password matched, open stays false and the message empty.
    const UserInfoAnswer answer = AskUserInfo(accountId);
    if (!answer.answered || !answer.record.found)
        return start;
    start.open = true;
    start.row = answer.record;
    return start;
}

ModificationOutcome Modify(const tagUSERINFO& row, const std::string* oldPassword, const std::string* newPassword)
{
    ModificationOutcome outcome;
    outcome.written = ModifyUserInfo(row) == 1;
    if (!outcome.written)
        return outcome;
    // Both pointers are needed for a password change; if either is null, only the personal data is
    // written. The change comes second, so a refused password leaves written true.
    if (oldPassword && newPassword) {
        const int changed = ChangeUserPassword(row[U::AccountId], *oldPassword, *newPassword);
        outcome.passwordChanged = changed == 2;
        // Only a wrong old password gets a text here; after other failures passwordChanged is
        // false and the message empty.
        if (changed == 1)
            outcome.message = account_rules::OldPasswordWrongText();
    }
    return outcome;
}

} // namespace account_service
