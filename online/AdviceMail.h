#pragma once

#include <QString>

#include <optional>
#include <string>

// The user's feedback mail to the service: to the service's contact
// address (a setting), through the service's mail account, from the e-mail
// of the remembered account. Texts are GBK. Both calls block on the
// service (database, mail server): windows run them on a worker.
class AdviceMail {
public:
    static QString AccountUnknownText() { return QStringLiteral("您的帐号或密码不正确，请确认后再发！"); }
    static QString NoServiceText() { return QStringLiteral("未设置在线服务，无法发送建议及错误报告。"); }
    static QString ResultText(bool sent)
    {
        return sent ? QStringLiteral("邮件成功发送，感谢您的支持!") : QStringLiteral("邮件发送失败，请稍后再试!");
    }

    // The recipient the dialog starts with.
    static std::string ContactAddress();
    // The e-mail of the account's row; none when the account has no row.
    // Not answered when the service could not be asked: the database
    // client has told why, unless no service is set at all (the program
    // then works offline and says nothing by itself).
    struct Sender {
        bool answered = false;
        bool serviceSet = false;
        std::optional<std::string> email;
    };
    static Sender SenderOf(const std::string& accountId);

    struct Mail {
        std::string headerSender;
        std::string recipient;
        std::string subject;
        std::string body;
    };
    // True when the server accepted the mail. The subject and body go as
    // typed, empty ones too.
    static bool Send(const Mail& mail);
};
