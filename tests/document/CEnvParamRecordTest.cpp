/*
 * Pins the binary record of CEnvParam from three sides: the bytes written, the fields read back,
 * and the handling of the password. fillRecordValues and kRecordHex describe the same record, one
 * as fields and one as bytes, and the first two tests compare them in opposite directions.
 * writeRecord and readRecord put the archive on an in-memory buffer, so no settings file is
 * involved. The later tests cover values that do not simply come back as stored: a trimmed account
 * id, a protected password and a record holding its password in plain text.
 */
#include "document/CEnvParam.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"

#include "Hex.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Serialises env into memory. The returned QByteArray holds its own share of the bytes, so it
// stays valid after the local buffer is gone.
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
    // QBuffer takes a pointer to a non-const array, so the const input is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader ar(buffer);
    env.ReadRecord(ar, 1);
}

// Every field of the record with its own value, in the stored order.
const char kRecordHex[] =
    // folders 1 to 7
    "02 66 30 02 66 31 02 66 32 02 66 33 02 66 34 02 66 35 02 66 36 "
    // marker, render quality, undo count
    "01 00 00 00 02 00 00 00 07 00 00 00 "
    // account id, password (none), type, agent, code
    "02 69 64 00 01 33 02 61 67 02 63 64 "
    // page-turn speed, auto-use, ruler, grid
    "0b 00 00 00 15 00 00 00 16 00 00 00 17 00 00 00 "
    // grid step, nudge, reserved, template set
    "f0 00 00 00 19 00 00 00 1a 00 00 00 1b 00 00 00 "
    // order by mail, fly pages
    "1c 00 00 00 1d 00 00 00 "
    // document properties 1 to 7
    "02 70 30 02 70 31 02 70 32 02 70 33 02 70 34 02 70 35 02 70 36 "
    // reserved strings
    "02 72 31 02 72 32 "
    // album type: name, single page, binding, separate pages
    "01 6e 1f 00 00 00 20 00 00 00 21 00 00 00 "
    // description, widening, soft-cover allowance, base pages, price, spine
    "01 64 22 00 00 00 23 00 00 00 24 00 00 00 25 00 00 00 26 00 00 00 "
    // page width 210.5, height 297.25, reserved area 41 x 42, dpi 150 and 300
    "00 80 52 43 00 a0 94 43 29 00 00 00 2a 00 00 00 00 00 16 43 00 00 96 43";

void fillRecordValues(CEnvParam& env)
{
    for (int i = 0; i < 7; ++i) {
        env.m_folders[i] = "f" + std::to_string(i);
        env.m_lastDocProperties[i] = "p" + std::to_string(i);
    }
    env.m_settingsMarker = 1;
    env.m_renderQuality = 2;
    env.m_undoCount = 7;
    env.m_accountId = "id";
    // The one string left empty: a password that is set is not stored as its plain text, so the
    // expected bytes could not spell it out. Empty is the single length byte 00.
    env.m_accountPassword.clear();
    env.m_accountType = "3";
    env.m_serviceAgent = "ag";
    env.m_agentCode = "cd";
    env.m_pageTurnSpeed = 11;
    env.m_autoUseAccount = 21;
    env.m_useRuler = 22;
    env.m_useGrid = 23;
    env.m_gridStep = 240;
    env.m_nudgeStep = 25;
    env.m_reservedSetting = 26;
    env.m_templateSet = 27;
    env.m_sendOrderByMail = 28;
    env.m_allowFlyPageEdit = 29;
    env.m_reservedStrings = {"r1", "r2"};
    tagALBUMTYPE& t = env.m_lastAlbumType;
    t.name = "n";
    t.singlePage = 31;
    t.binding = 32;
    t.spreadEditAllowed = 33;
    t.description = "d";
    t.coverWidening = 34;
    t.softCoverAllowance = 35;
    t.basePageCount = 36;
    t.basePrice = 37;
    t.spineThickness = 38;
    t.pageWidth = 210.5f;
    t.pageHeight = 297.25f;
    t.reservedWidth = 41;
    t.reservedHeight = 42;
    t.dpiX = 150.0f;
    t.dpiY = 300.0f;
}

TEST(EnvRecord, WritesEveryFieldInItsPlace)
{
    CEnvParam env;
    fillRecordValues(env);
    // Not stored: the other album type fields and the run's state.
    env.m_lastAlbumType.iconFile = "icon";
    env.m_lastAlbumType.category = 5;
    // Differs from m_undoCount, so a writer that stored this one would put 03 where the expected
    // bytes have 07.
    env.m_undoDepth = 3;
    EXPECT_EQ(velmora::test::ToHex(writeRecord(env)),
              velmora::test::ToHex(velmora::test::FromHex(kRecordHex)));
}

TEST(EnvRecord, ReadsEveryFieldFromItsPlace)
{
    CEnvParam env;
    readRecord(env, velmora::test::FromHex(kRecordHex));
    CEnvParam want;
    fillRecordValues(want);
    EXPECT_EQ(env.m_folders, want.m_folders);
    EXPECT_EQ(env.m_settingsMarker, 1);
    EXPECT_EQ(env.m_renderQuality, 2);
    EXPECT_EQ(env.m_undoCount, 7);
    // Not in the record: reading sets the depth from the stored undo count.
    EXPECT_EQ(env.m_undoDepth, 7);
    EXPECT_EQ(env.m_accountId, "id");
    EXPECT_EQ(env.m_accountPassword, "");
    EXPECT_EQ(env.m_accountType, "3");
    EXPECT_EQ(env.m_serviceAgent, "ag");
    EXPECT_EQ(env.m_agentCode, "cd");
    EXPECT_EQ(env.m_pageTurnSpeed, 11);
    EXPECT_EQ(env.m_autoUseAccount, 21);
    EXPECT_EQ(env.m_useRuler, 22);
    EXPECT_EQ(env.m_useGrid, 23);
    EXPECT_EQ(env.m_gridStep, 240);
    EXPECT_EQ(env.m_nudgeStep, 25);
    EXPECT_EQ(env.m_reservedSetting, 26);
    EXPECT_EQ(env.m_templateSet, 27);
    EXPECT_EQ(env.m_sendOrderByMail, 28);
    EXPECT_EQ(env.m_allowFlyPageEdit, 29);
    EXPECT_EQ(env.m_lastDocProperties, want.m_lastDocProperties);
    EXPECT_EQ(env.m_reservedStrings, want.m_reservedStrings);
    const tagALBUMTYPE& t = env.m_lastAlbumType;
    EXPECT_EQ(t.name, "n");
    EXPECT_EQ(t.singlePage, 31);
    EXPECT_EQ(t.binding, 32);
    EXPECT_EQ(t.spreadEditAllowed, 33);
    EXPECT_EQ(t.description, "d");
    EXPECT_EQ(t.coverWidening, 34);
    EXPECT_EQ(t.softCoverAllowance, 35);
    EXPECT_EQ(t.basePageCount, 36);
    EXPECT_EQ(t.basePrice, 37);
    EXPECT_EQ(t.spineThickness, 38);
    EXPECT_EQ(t.pageWidth, 210.5f);
    EXPECT_EQ(t.pageHeight, 297.25f);
    EXPECT_EQ(t.reservedWidth, 41);
    EXPECT_EQ(t.reservedHeight, 42);
    EXPECT_EQ(t.dpiX, 150.0f);
    EXPECT_EQ(t.dpiY, 300.0f);
}

// Blank, tab, carriage return and line feed at the end must all go. The value passes through both
// write and read, so the test fixes the result and not which side trims.
TEST(EnvRecord, TrailingBlanksOfTheAccountAreTrimmed)
{
    CEnvParam source;
    fillRecordValues(source);
    source.m_accountId = "id \t\r\n";
    CEnvParam target;
    readRecord(target, writeRecord(source));
    EXPECT_EQ(target.m_accountId, "id");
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
    // The ASCII part and the GBK part of the password are searched for separately, so a form that
    // hid only one of them fails.
    EXPECT_FALSE(bytes.contains("Secret"));
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(platform::Gbk("密码"))));

    CEnvParam target;
    readRecord(target, bytes);
    // Protection has to be reversible: the reader gives back the full GBK password, not a hash.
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
        // The password slot holds bare text with two trailing blanks, which the reader has to tell
        // from the protected form.
        for (const char* s : {"id", "oldpass  ", "0", "", ""})
            ar.WriteString(s);
        for (int v : {15, 1, 0, 0, 100, 1, 1, 1, 0, 0})
            ar.WriteI32(v);
        // Seven document properties and two reserved strings; an empty string still takes its
        // place in the record.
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
    // A single read and write is enough to move an old record to the protected form.
    EXPECT_FALSE(writeRecord(clear).contains("oldpass"));
}

} // namespace
