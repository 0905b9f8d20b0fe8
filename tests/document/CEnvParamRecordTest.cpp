#include "document/CEnvParam.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray writeRecord(const CEnvParam& env)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    env.WriteRecord(ar);
    return buffer.data();
}

void readRecord(CEnvParam& env, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader ar(buffer);
    env.ReadRecord(ar, 1);
}

TEST(EnvRecord, RoundTripKeepsThePasswordOutOfTheFile)
{
    CEnvParam source;
    source.m_accountId = "user01";
    source.m_accountPassword = platform::Gbk("Secret密码7");
    source.m_folders[2] = platform::Gbk("d:\\照片\\");
    source.m_gridStep = 250;
    source.m_lastAlbumType.name = platform::Gbk("12寸竖装相册");
    source.m_lastAlbumType.pageWidth = 304.8f;
    source.m_lastAlbumType.reservedHeight = 20;
    source.m_lastAlbumType.dpiY = 300.0f;
    source.m_lastDocProperties[6] = "memo";
    const QByteArray bytes = writeRecord(source);
    EXPECT_FALSE(bytes.contains("Secret"));
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(platform::Gbk("密码"))));

    CEnvParam target;
    readRecord(target, bytes);
    EXPECT_EQ(target.m_accountPassword, source.m_accountPassword);
    EXPECT_EQ(target.m_accountId, "user01");
    EXPECT_EQ(target.m_folders[2], source.m_folders[2]);
    EXPECT_EQ(target.m_gridStep, 250);
    EXPECT_EQ(target.m_lastAlbumType.name, source.m_lastAlbumType.name);
    EXPECT_EQ(target.m_lastAlbumType.pageWidth, 304.8f);
    EXPECT_EQ(target.m_lastAlbumType.reservedHeight, 20);
    EXPECT_EQ(target.m_lastAlbumType.dpiY, 300.0f);
    EXPECT_EQ(target.m_lastDocProperties[6], "memo");
}

TEST(EnvRecord, PasswordInTheClearFromAnEarlierVersionIsReadAndProtectedOnSave)
{
    CEnvParam clear;
    // Write the record by hand the way an earlier version did: plain text.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        platform::ArchiveWriter ar(buffer);
        for (int i = 0; i < 7; ++i)
            ar.WriteString("c:\\");
        for (int v : {1, 1, 5})
            ar.WriteI32(v);
        for (const char* s : {"id", "oldpass  ", "0", "", ""})
            ar.WriteString(s);
        for (int v : {15, 1, 0, 0, 100, 1, 1, 1, 0, 0})
            ar.WriteI32(v);
        for (int i = 0; i < 9; ++i)
            ar.WriteString("");
        ar.WriteString("t");
        for (int v : {0, 1, 0})
            ar.WriteI32(v);
        ar.WriteString("");
        for (int v : {0, 3, 20, 100, 0})
            ar.WriteI32(v);
        ar.WriteFloat(200.0f);
        ar.WriteFloat(300.0f);
        ar.WriteI32(60);
        ar.WriteI32(20);
        ar.WriteFloat(300.0f);
        ar.WriteFloat(300.0f);
    }
    readRecord(clear, buffer.data());
    EXPECT_EQ(clear.m_accountPassword, "oldpass"); // trailing space trimmed
    EXPECT_EQ(clear.m_lastAlbumType.reservedWidth, 60);
    EXPECT_FALSE(writeRecord(clear).contains("oldpass"));
}

} // namespace
