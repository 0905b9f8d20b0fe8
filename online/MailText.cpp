/*
 * Builds the text of a mail: a block of header lines, then a body, plain or multipart.
 * MakeMailHeaders joins the single header makers and ends without the empty line; MakeMailBody
 * begins with that empty line, so its result must directly follow the headers. Header text outside
 * Latin-1 goes into Base64 encoded words, and body text and attachments become Base64 lines. No
 * state is kept, but both halves must agree on attachments: withAttachments announces the boundary
 * that MakeMixedBody writes.
 */
#include "online/MailText.h"

#include "online/Base64.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace mailtext {

namespace {

std::string encodedWord(std::string_view gbk)
{
    return "=?gb2312?B?" + Base64EncodeBytes(gbk) + "?=";
}

// Body text as Base64 lines; an empty text still gives its empty line.
std::string bodyLines(std::string_view bodyText)
{
    return bodyText.empty() ? std::string("\r\n") : Base64EncodeLines(bodyText);
}

std::string boundaryLine()
{
    return std::string("--") + kBoundary;
}

} // namespace

std::string HeaderSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // "a\r\nBcc: b" becomes "aBcc: b", still one header line. GBK trail bytes start at 0x40, so no
    // character loses a byte here.
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

bool IsPlainHeaderText(std::string_view gbk)
{
    const QString text = platform::FromGbk(gbk);
    // When decoding gives no text, the input counts as plain just if it was empty itself.
    if (text.isEmpty())
        return gbk.empty();
    for (QChar c : text)
        if (c.unicode() > 255)
            return false;
    return true;
}

std::string FormatDateHeader(const std::tm& local, long utcOffsetSeconds)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The sign is printed apart from the digits, so the minutes come from the absolute offset:
    // -12600 seconds gives 210 minutes and "-0330".
    const long minutes = std::labs(utcOffsetSeconds) / 60;
    char text[96];
    // The double modulo keeps the index inside the name table for negative fields too: tm_wday -1
    // gives 6, "Sat".
    std::snprintf(text, sizeof text, "Date:%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld\r\n",
                  days[((local.tm_wday % 7) + 7) % 7], local.tm_mday, months[((local.tm_mon % 12) + 12) % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, utcOffsetSeconds < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return text;
}

std::string MakeDateHeader(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // localtime_r fills tm_gmtoff with the offset in force at that moment, summer time included.
    return FormatDateHeader(local, local.tm_gmtoff);
}

// With withName false the result is the bare address, for a caller that adds the header name and
// line end itself, as MakeToHeader does.
std::string MakeAddressHeader(std::string_view rawText, std::string_view name, bool withName)
{
    const std::string text = HeaderSafe(rawText);
    const std::string prefix = withName ? std::string(name) + ": " : std::string();
    const std::string suffix = withName ? "\r\n" : "";
    const size_t angle = text.find('<');
    if (IsPlainHeaderText(text)) {
        if (angle == std::string::npos)
            return withName ? prefix + "<" + text + ">\r\n" : "<" + text + ">";
        return prefix + text + suffix;
    }
    const size_t split = angle != std::string::npos ? angle : text.find(' ');
    if (split == std::string::npos)
        return {};
    return prefix + "\"" + encodedWord(std::string_view(text).substr(0, split)) + "\"" + text.substr(split) + suffix;
}

std::string MakeToHeader(std::string_view recipient)
{
    return "To: " + MakeAddressHeader(recipient, "To", false) + "\r\n";
}

std::string MakeSubjectHeader(std::string_view rawSubject)
{
    const std::string subject = HeaderSafe(rawSubject);
    if (IsPlainHeaderText(subject))
        return "Subject: " + subject + "\r\n";
    return "Subject: " + encodedWord(subject) + "\r\n";
}

std::string MakeMailerHeader()
{
    return "X-mailer: =?GB2312?B?" + Base64EncodeBytes(platform::Gbk("自己的Mailer")) + "?=\r\n";
}

std::string MakeMailHeaders(std::string_view headerSender, std::string_view recipient, std::string_view subject,
                            bool withAttachments, std::time_t when)
{
    std::string headers = MakeDateHeader(when);
    headers += MakeAddressHeader(headerSender, "From", true);
    headers += MakeToHeader(recipient);
    headers += MakeSubjectHeader(subject);
    headers += MakeAddressHeader(headerSender, "Reply-to", true);
    headers += MakeMailerHeader();
    headers += "Mime-Version: 1.0\r\n";
    if (withAttachments) {
        headers += "Content-Type: multipart/mixed;\r\n\tboundary=\"";
        headers += kBoundary;
        headers += "\"\r\n";
    } else {
        headers += "Content-Type: text/plain; charset= gb2312\r\nContent-Transfer-Encoding: base64\r\n";
    }
    return headers;
}

std::string MakeMailBody(std::string_view bodyText, const QStringList& attachments)
{
    if (!attachments.isEmpty())
        return MakeMixedBody(bodyText, attachments);
    // The empty line ends the headers, and the line with a single dot ends the message data in
    // SMTP. Base64 has no '.', so no line of the text can be taken for that end.
    return "\r\n" + bodyLines(bodyText) + ".\r\n";
}

std::string MakeMixedBody(std::string_view bodyText, const QStringList& attachments)
{
    std::string body = "\r\nThis is a multi-part message in MIME format.\r\n\r\n";
    body += boundaryLine() + "\r\n";
    body += "Content-Type: text/plain;\r\n\tcharset=\"gb2312\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    body += bodyLines(bodyText);
    for (const QString& path : attachments) {
        const std::string name = encodedWord(HeaderSafe(platform::ToGbk(QFileInfo(path).fileName())));
        body += boundaryLine() + "\r\n";
        body += "Content-Type: application/octet-stream;\r\n\tname=\"" + name + "\"\r\n";
        body += "Content-Transfer-Encoding: base64\r\n";
        body += "Content-Disposition: attachment;\r\n\tfilename=\"" + name + "\"\r\n\r\n";
        const std::string encoded = EncodeAttachment(path);
        // An empty or unreadable file still gets its named part, with an empty line as content.
        body += encoded.empty() ? std::string("\r\n") : encoded;
    }
    // The "--" after the boundary marks the end of the last part; the dot line then ends the
    // message.
    body += boundaryLine() + "--\r\n.\r\n";
    return body;
}

std::string EncodeAttachment(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return data.isEmpty() ? std::string() : Base64EncodeLines(std::string_view(data.constData(), data.size()));
}

} // namespace mailtext
