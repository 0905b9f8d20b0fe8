#include "platform/InterfaceFont.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

#include <gtest/gtest.h>

// The face is installed, draws the interface's Chinese and Latin text by
// itself, and comes at the size the platform gave.
TEST(InterfaceFont, IsTheApplicationsFontAtThePlatformsSize)
{
    const QFont before = QGuiApplication::font();
    QFont platformFont(QStringLiteral("DejaVu Sans"));
    platformFont.setPointSizeF(13.5);
    QGuiApplication::setFont(platformFont);
    platform::InstallInterfaceFont();
    const QFont font = QGuiApplication::font();
    QGuiApplication::setFont(before);

    EXPECT_DOUBLE_EQ(font.pointSizeF(), 13.5);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), platform::InterfaceFontFamily().toStdString())
        << "not installed: another face stands in";
    // The first face itself, not one found for a script it lacks.
    const QRawFont face = QRawFont::fromFont(font);
    for (const QChar c : QStringLiteral("正在初始化Lirvane专业版系统......封面/共20页 100%"))
        EXPECT_TRUE(face.supportsCharacter(c)) << "U+" << std::hex << int(c.unicode());
}
