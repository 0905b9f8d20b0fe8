/*
 * Checks the rules for accounts, mail addresses, passwords and activation codes as plain
 * functions, with no dialog or server involved. Most cases stand in tables of input and expected
 * result, and the input is added to the failure message to tell which row broke. Hints while
 * typing and faults on registration come from separate functions that word the same conditions
 * differently. Where a function returns a fault text, an empty string means that nothing is wrong.
 */
#include "online/AccountRules.h"

#include <gtest/gtest.h>

using namespace account_rules;

namespace {

TEST(AccountRules, MailAddressesAreOnePlainAddress)
{
    // The text must be one bare address: line breaks, angle brackets, commas or quotes could make
    // it carry a second recipient or a further mail command. The last two rows fix the length
    // limit: 39 characters and the 12 of @example.com make 51 and are refused, while 38 make 50
    // and pass.
    const std::pair<const char*, bool> cases[] = {
        {"zhang@example.com", true},
        {"first.last+tag@mail.example.cn", true},
        {"a_b-c@x-y.org", true},
        {"", false},
        {"zhang@example", false},    // no "."
        {"zhangexample.com", false}, // no "@"
        {"@example.com", false},
        {"zhang@", false},
        {"a@b@example.com", false},
        {"zhang @example.com", false},
        {"zhang@exa mple.com", false},
        {"zhang@example.com\r\nRCPT TO:<x@y.z>", false},
        {"<zhang@example.com>", false},
        {"zhang@example.com>, <x@y.z", false},
        {"\"x\"@example.com", false},
        {"zhang@.example.com", false},
        {"zhang@example..com", false},
        {"zhang.@example.com", false},
        {"zhang@-example.com", false},
        {"zhang@example.com.", false},
        {"张@example.com", false},
        {"a,b@example.com", false},
        {"zhang@ex\tample.com", false},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklm@example.com", false}, // 51 characters
        {"abcdefghijklmnopqrstuvwxyzabcdefghijkl@example.com", true},   // 50
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(IsMailAddress(QString::fromUtf8(address)), valid) << address;
}

TEST(AccountRules, HintsWhileTyping)
{
    // Length counts characters, not bytes: 张三 takes six bytes in UTF-8 but is too short with two
    // characters. "ab c" is long enough with four, so it gets as far as the space check.
    const std::tuple<const char*, bool, const char*> accounts[] = {
        {"", false, "帐号为空!"},
        {"ab", false, "帐号长度不能少于3个字母!"},
        {"张三", false, "帐号长度不能少于3个字母!"},
        {"ab c", false, "帐号不能包含空格!"},
        {"abc", false, "恭喜，可以注册!"},
        {"abc", true, "帐号已存在，不能注册!"},
    };
    for (const auto& [account, exists, hint] : accounts)
        EXPECT_EQ(AccountHint(QString::fromUtf8(account), exists), QString::fromUtf8(hint)) << account;
    EXPECT_EQ(ConfirmationHint(QStringLiteral("pw"), QStringLiteral("pw")), QStringLiteral("密码输入正确!"));
    // The two differ only in case, which is enough for a mismatch.
    EXPECT_EQ(ConfirmationHint(QStringLiteral("pw"), QStringLiteral("pW")), QStringLiteral("密码不一致，请重输!"));
    EXPECT_EQ(EmailHint(QStringLiteral("a@b.cn")), QString());
    EXPECT_EQ(EmailHint(QStringLiteral("a@b")), QStringLiteral("邮箱地址不合法!"));
    // A field that is still empty gets no hint, so it isn't called invalid before anything is
    // typed.
    EXPECT_FALSE(EmailHintApplies(QString()));
}

TEST(AccountRules, RegistrationFaultsInTheirOrder)
{
    // Rows with "bad" have two faults and expect the one about the account, so the account is
    // judged before the address. The wide space U+3000 counts as a space; its row has a valid
    // address, so the fault can't come from there.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "bad", "帐号不能为空，注册失败!"},         {"ab", "bad", "帐号长度太短，注册失败!"},
        {"ab c", "bad", "帐号不能包含空格，注册失败!"}, {"abc\u3000", "a@b.cn", "帐号不能包含空格，注册失败!"},
        {"abc", "", "邮箱不合法，注册失败!"},           {"abc", "a@bcn", "邮箱不合法，注册失败!"},
        {"abc", "abcn@", "邮箱不合法，注册失败!"},      {"abc", "a@b.cn", ""},
    };
    for (const auto& [account, email, fault] : cases)
        EXPECT_EQ(RegistrationFormFault(QString::fromUtf8(account), QString::fromUtf8(email)), QString::fromUtf8(fault))
            << account << " / " << email;
    EXPECT_EQ(RegistrationExistsText(), QStringLiteral("帐号已存在，注册失败!"));
    EXPECT_EQ(RegistrationPasswordFault(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("密码不一致!"));
    EXPECT_EQ(RegistrationPasswordFault(QStringLiteral("a"), QStringLiteral("a")), QString());
    EXPECT_EQ(ModificationFault(QStringLiteral("a@bcn")), QStringLiteral("邮箱不合法，修改失败!"));
    EXPECT_EQ(ModificationFault(QStringLiteral("a@b.cn")), QString());
    EXPECT_EQ(NewPasswordFault(QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("输入的新密码不一致，请重输！"));
    EXPECT_EQ(OldPasswordWrongText(), QStringLiteral("输入的旧密码不正确，请重输！"));
}

TEST(AccountRules, ActivationCodesReadAsTheirNumber)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "483920x" still gives 483920 but "x483920" gives 0. A negative number and one too large for
    // int32_t also give 0, which therefore means no usable code.
    const std::pair<const char*, int32_t> cases[] = {
        {"483920", 483920}, {"000483920", 483920}, {"483920x", 483920}, {"  483920", 483920}, {"x483920", 0}, {"", 0},
        {"-5", 0},          {"99999999999", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ParseActivationCode(QString::fromUtf8(text)), code) << text;
}

} // namespace
