/*
 * Checks the conversions between QString and GBK bytes, damaged input included, and the stored
 * form of paths, which is GBK with backslashes.
 */
#include "platform/Gbk.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Gbk, RoundTripOfChineseText)
{
    const QString text = QStringLiteral("我的画册 Album 2026");
    const std::string gbk = ToGbk(text);
    EXPECT_EQ(gbk.substr(0, 4), std::string("\xce\xd2\xb5\xc4", 4));
    // Four Chinese characters at 2 bytes each, then 11 ASCII bytes.
    EXPECT_EQ(gbk.size(), 8u + 11u);
    EXPECT_EQ(FromGbk(gbk), text);
}

TEST(Gbk, LeadBytes)
{
    EXPECT_FALSE(IsGbkLeadByte('A'));
    EXPECT_FALSE(IsGbkLeadByte(0x80));
    EXPECT_TRUE(IsGbkLeadByte(0x81));
    EXPECT_TRUE(IsGbkLeadByte(0xFE));
    EXPECT_FALSE(IsGbkLeadByte(0xFF));
}

TEST(Gbk, DamagedBytesDoNotStopConversion)
{
    // The literal is split because \xffb would be read as one hex escape. The last byte, 0xce, is
    // a lead byte with nothing after it.
    const QString s = FromGbk(std::string("a\xff" "b\xce", 4));
    EXPECT_TRUE(s.startsWith('a'));
    EXPECT_TRUE(s.contains('b'));
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks)
{
    EXPECT_EQ(ToGbk(QString::fromUtf8("a\xf0\x9f\x98\x80" "b")), "a?b");
}

TEST(Gbk, StoredPaths)
{
    EXPECT_EQ(StoredPathToLocal(Gbk("模板\\相册\\a.jpg")), QStringLiteral("模板/相册/a.jpg"));
    EXPECT_EQ(LocalPathToStored(QStringLiteral("x/y.jpg")), "x\\y.jpg");
    // The system would read the name only up to the NUL.
    EXPECT_EQ(StoredPathToLocal(std::string("a.jpg\0\\x.jpg", 12)), QString());
}
