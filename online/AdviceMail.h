#pragma once

#include <QString>

#include <optional>
#include <string>

// The user's feedback mail to the service: always to the service's contact
// address (a setting), through the service's mail account. Its sender is
// the remembered account's e-mail only when the account's password matched
// on the server; otherwise the mail comes from the service's own address
// and the reply address the user gives is written into the body. Texts are
// GBK. The calls block on the service (database, mail server): windows run
// them on a worker.
class AdviceMail {
public:
    static QString AccountUnknownText() { return QStringLiteral("您的帐号或密码不正确，请确认后再发！"); }
    static QString NoServiceText() { return QStringLiteral("未设置在线服务，无法发送建议及错误报告。"); }
    static QString ResultText(bool sent)
    {
        return sent ? QStringLiteral("邮件成功发送，感谢您的支持!") : QStringLiteral("邮件发送失败，请稍后再试!");
    }

    static QString BadReplyAddressText() { return QStringLiteral("邮箱地址不合法!"); }

    // The one recipient of every feedback mail.
    static std::string ContactAddress();
    // The e-mail of the account's row; none when the account has no row.
    // verified: the password matched on the server, so the e-mail may be
    // the mail's sender. Not answered when the service could not be asked:
    // the database client has told why, unless no service is set at all
    // (the program then works offline and says nothing by itself).
    struct Sender {
        bool answered = false;
        bool serviceSet = false;
        bool verified = false;
        std::optional<std::string> email;
    };
    static Sender SenderOf(const std::string& accountId, const std::string& password);

    struct Mail {
        std::string verifiedSender; // the account's e-mail; empty when not verified
        std::string replyAddress;   // typed by a user not verified; goes into the body
        std::string subject;
        std::string body;
    };
    // True when the server accepted the mail. The subject and body go as
    // typed, empty ones too.
    [[nodiscard]] static bool Send(const Mail& mail);
    // The body that is sent: the reply address first when there is one.
    static std::string BodyOf(const Mail& mail);
};
