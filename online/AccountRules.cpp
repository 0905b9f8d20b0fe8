/*
 * Checks the text of account forms and picks the message to show, without asking the service or
 * keeping state. The mail address test is the base of the e-mail hint and of the registration and
 * modification checks. The functions named Fault return an empty string when the input passes,
 * while the account and confirmation hints also have a text for success.
 */
#include "online/AccountRules.h"

#include <QList>

#include <limits>

namespace account_rules {

namespace {

[[nodiscard]] bool hasBlank(const QString& text)
{
    for (QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

[[nodiscard]] bool isAtext(QChar c)
{
    // Drops control characters, the space, DEL (0x7f) and everything outside ASCII before the
    // specials are looked up.
    if (c.unicode() > 0x7e || c.unicode() <= 0x20)
        return false;
    // The specials of an address, which would make it more than one plain address.
    return !QStringLiteral("()<>[]:;@\\,\"").contains(c);
}

// Dots may only stand between other characters: "a.b" passes, while ".a", "a." and "a..b" fail, as
// does an empty part.
[[nodiscard]] bool isDotAtom(QStringView part, bool (*allowed)(QChar))
{
    if (part.isEmpty() || part.startsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char('.')) ||
        part.contains(QLatin1String("..")))
        return false;
    for (QChar c : part)
        if (c != QLatin1Char('.') && !allowed(c))
            return false;
    return true;
}

[[nodiscard]] bool isDomainChar(QChar c)
{
    // The ASCII test is needed because isLetterOrNumber also accepts letters of other scripts,
    // such as Chinese characters.
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-'));
}

} // namespace

bool IsMailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kEmailLimit)
        return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // This covers a missing "@" (-1), an empty local part (0) and a second "@".
    if (at <= 0 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (!isDotAtom(local, isAtext) || !isDotAtom(domain, isDomainChar) || !domain.contains(QLatin1Char('.')))
        return false;
    // A hyphen may stand only inside a label: "a@b-c.com" passes, "a@-b.com" does not.
    for (QStringView label : domain.split(QLatin1Char('.')))
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
    return true;
}

QString AccountHint(const QString& account, bool exists)
{
    // An existing account is told first, so its hint wins over the length and blank checks.
    if (exists)
        return QStringLiteral("帐号已存在，不能注册!");
    if (account.isEmpty())
        return QStringLiteral("帐号为空!");
    if (account.size() < 3)
        return QStringLiteral("帐号长度不能少于3个字母!");
    if (hasBlank(account))
        return QStringLiteral("帐号不能包含空格!");
    return QStringLiteral("恭喜，可以注册!");
}

QString ConfirmationHint(const QString& password, const QString& confirmation)
{
    return password == confirmation ? QStringLiteral("密码输入正确!") : QStringLiteral("密码不一致，请重输!");
}

QString EmailHint(const QString& email)
{
    return IsMailAddress(email) ? QString() : QStringLiteral("邮箱地址不合法!");
}

QString RegistrationFormFault(const QString& account, const QString& email)
{
    // The first failed check decides the message, so an empty account is reported as empty and not
    // as too short.
    if (account.isEmpty())
        return QStringLiteral("帐号不能为空，注册失败!");
    if (account.size() < 3)
        return QStringLiteral("帐号长度太短，注册失败!");
    if (hasBlank(account))
        return QStringLiteral("帐号不能包含空格，注册失败!");
    if (!IsMailAddress(email))
        return QStringLiteral("邮箱不合法，注册失败!");
    return {};
}

QString RegistrationExistsText()
{
    return QStringLiteral("帐号已存在，注册失败!");
}

QString RegistrationPasswordFault(const QString& password, const QString& confirmation)
{
    return password == confirmation ? QString() : QStringLiteral("密码不一致!");
}

QString ModificationFault(const QString& email)
{
    return IsMailAddress(email) ? QString() : QStringLiteral("邮箱不合法，修改失败!");
}

QString NewPasswordFault(const QString& password, const QString& confirmation)
{
    return password == confirmation ? QString() : QStringLiteral("输入的新密码不一致，请重输！");
}

QString OldPasswordWrongText()
{
    return QStringLiteral("输入的旧密码不正确，请重输！");
}

int32_t ParseActivationCode(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Checked after each digit, so value cannot overflow its 64 bits however long the text is.
        // 2147483647 is returned as it is, 2147483648 gives 0, and " 0012ab" gives 12.
        if (value > std::numeric_limits<int32_t>::max())
            return 0; // no code is that long
    }
    return int32_t(value);
}

} // namespace account_rules
