/*
 * Checks the text side of sending mail byte for byte: Base64 encoding, finding the end of a server
 * reply, and building headers and bodies. The functions are called directly with no server
 * involved. Chinese text is turned into GBK before it is encoded, so the expected Base64 strings
 * hold GBK bytes, not UTF-8.
 */
#include "online/MailText.h"
#include "online/Base64.h"
#include "online/ReplyReader.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Gbk;

TEST(Base64, EncodesTheVectorsOfTheStandard)
{
    // The last row needs its explicit length of 4, as it ends in a zero byte that a plain literal
    // would lose. It also covers bytes above 127 and the "/" of the alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\xfd\x00", 4), "//79AA=="},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Base64EncodeBytes(in), out) << in;
    // This variant takes a C string and stops at the first zero byte, so just "ab" is encoded.
    EXPECT_EQ(Base64EncodeString("ab\0cd"), "YWI=");
    EXPECT_EQ(Base64EncodeBytes(Gbk("相册订单")), "z+Cy4baptaU=");
}

// 100 bytes encode to 136 characters, folded as 76 and 60, each line with its own CR LF. 57 bytes
// fill exactly one line of 76, and no empty line may follow it.
TEST(Base64, FoldsLinesForMailBodies)
{
    const std::string data(100, 'x');
    const std::string folded = Base64EncodeLines(data);
    const std::string line = Base64EncodeBytes(data);
    EXPECT_EQ(folded, line.substr(0, 76) + "\r\n" + line.substr(76) + "\r\n");
    EXPECT_EQ(Base64EncodeLines(std::string(57, 'y')), Base64EncodeBytes(std::string(57, 'y')) + "\r\n");
}

TEST(ReplyReader, FindsTheEndOfTheFirstReply)
{
    // The number is the length of the first complete reply with its line end, or 0 while more has
    // to be read. "220-hello" and "220 ready" with their line ends give 11 + 11 = 22; the dash
    // after the code means that more lines follow.
    const std::pair<std::string, size_t> cases[] = {
        {"220 ready\r\n", 11},
        {"220 ready", 0},
        {"220-hello\r\n", 0},
        {"220-hello\r\n220 ready\r\n", 22},
        {"220-hello\r\nsee 220 ready\r\n", 0},    // the code counts only at a line's start
        {"220-hello\r\n 220 x\r\n220 y\r\n", 26}, // indented lines inside a multi-line reply
        {"250-SIZE 2500\r\n250-8BIT\r\n250 OK\r\n", 33},
        {"150 Opening\r\n226 Done\r\n", 13}, // two replies: the first one ends first
        {"22\r\n", 4},                       // shorter than a code
        {"\r\n", 2},
        {"", 0},
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(CompleteReplyLength(text), length) << text;
    EXPECT_EQ(ReplyCode("226 Done"), 226);
    // The digits at the start are taken as they come, even fewer than three; a line without digits
    // gives 0.
    EXPECT_EQ(ReplyCode("22\r\n"), 22);
    EXPECT_EQ(ReplyCode("\r\n"), 0);
}

TEST(MailText, DateHeaderCarriesTheOffsetFromUtc)
{
    // Years count from 1900 and months from 0, so 126 and 11 stand for December 2026; weekday 5 is
    // Friday.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_wday = 5;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(mailtext::FormatDateHeader(t, 8 * 3600), "Date:Fri, 18 Dec 2026 03:04:05 +0800\r\n");
    // The sign belongs to the whole offset: -19800 seconds is written as -0530, with hours and
    // minutes taken from the absolute value.
    EXPECT_EQ(mailtext::FormatDateHeader(t, -(5 * 3600 + 30 * 60)), "Date:Fri, 18 Dec 2026 03:04:05 -0530\r\n");
    EXPECT_EQ(mailtext::FormatDateHeader(t, 0), "Date:Fri, 18 Dec 2026 03:04:05 +0000\r\n");
}

TEST(MailText, AddressHeaders)
{
    struct Case {
        std::string text;
        const char* name;
        bool withName;
        std::string expected;
    };
    // An ASCII name stays readable and a Chinese one becomes an encoded word. With angle brackets
    // the space before them is encoded along with the name (SA= at the end); without brackets it
    // stays outside. Text without an address gives an empty string.
    const Case cases[] = {
        {"a@b.com", "From", true, "From: <a@b.com>\r\n"},
        {"a@b.com", "To", false, "<a@b.com>"},
        {"Bob <a@b.com>", "From", true, "From: Bob <a@b.com>\r\n"},
        {"Bob <a@b.com>", "To", false, "Bob <a@b.com>"},
        {Gbk("张三 <a@b.com>"), "From", true, "From: \"=?gb2312?B?1cXI/SA=?=\"<a@b.com>\r\n"},
        {Gbk("张三 a@b.com"), "Reply-to", true, "Reply-to: \"=?gb2312?B?1cXI/Q==?=\" a@b.com\r\n"},
        {Gbk("张三"), "To", false, ""},
        // CR and LF cannot start a header line of their own.
        {"a@b.com\r\nBcc: x@y.com", "From", true, "From: <a@b.comBcc: x@y.com>\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailtext::MakeAddressHeader(c.text, c.name, c.withName), c.expected) << c.text;
    // The recipient header is still written when no address was found, with nothing behind the
    // colon.
    EXPECT_EQ(mailtext::MakeToHeader(Gbk("张三")), "To: \r\n");
}

TEST(MailText, SubjectAndMailerHeaders)
{
    // Plain ASCII subjects pass unencoded. CR and LF are removed, so a subject cannot add a header
    // of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Subject: \r\n"},
        {"Order 12", "Subject: Order 12\r\n"},
        {Gbk("相册订单"), "Subject: =?gb2312?B?z+Cy4baptaU=?=\r\n"},
        {"x\r\nBcc: evil@example.com", "Subject: xBcc: evil@example.com\r\n"},
    };
    for (const auto& [subject, line] : cases)
        EXPECT_EQ(mailtext::MakeSubjectHeader(subject), line);
    EXPECT_EQ(mailtext::MakeMailerHeader(), "X-mailer: =?GB2312?B?19S8urXETWFpbGVy?=\r\n");
}

TEST(MailText, PlainBody)
{
    // The first CR LF ends the headers and the line with a single dot ends the message for SMTP;
    // both are there even for an empty text.
    EXPECT_EQ(mailtext::MakeMailBody("", {}), "\r\n\r\n.\r\n");
    EXPECT_EQ(mailtext::MakeMailBody("abc", {}), "\r\nYWJj\r\n.\r\n");
}

TEST(MailText, MixedBodyWithAttachments)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/订单.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    // Closing writes the buffered bytes out before the body builder opens the file.
    file.close();
    // The second path does not exist. Its part is still written, with its name and an empty
    // content, so the number of parts matches the list.
    const std::string body = mailtext::MakeMailBody("abc", {path, folder.path() + QStringLiteral("/missing.txt")});
    const std::string expected =
        "\r\nThis is a multi-part message in MIME format.\r\n\r\n"
        "--====MajorSplitTag====\r\n"
        "Content-Type: text/plain;\r\n\tcharset=\"gb2312\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n"
        "--====MajorSplitTag====\r\n"
        "Content-Type: application/octet-stream;\r\n\tname=\"=?gb2312?B?tqm1pS50eHQ=?=\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n\tfilename=\"=?gb2312?B?tqm1pS50eHQ=?=\"\r\n\r\n"
        "aGVsbG8=\r\n"
        "--====MajorSplitTag====\r\n"
        "Content-Type: application/octet-stream;\r\n\tname=\"=?gb2312?B?bWlzc2luZy50eHQ=?=\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n\tfilename=\"=?gb2312?B?bWlzc2luZy50eHQ=?=\"\r\n\r\n"
        "\r\n"
        "--====MajorSplitTag====--\r\n.\r\n";
    EXPECT_EQ(body, expected);
}
