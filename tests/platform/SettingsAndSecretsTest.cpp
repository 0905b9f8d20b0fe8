/*
 * Checks settings storage, the sealing of secrets and the application's private folders against
 * real files. Failures are provoked from outside, by file modes, a file in a folder's place, a
 * shortened key or a child process killed midway, and then observed through return values,
 * IsReady() or recorded messages. Settings go through static calls to one current file, while each
 * SecretBox works on a key file, either the default one or one named by the test.
 */
#include "KilledChild.h"
#include "MessageRecorder.h"

#include "platform/AppPaths.h"
#include "platform/NamedStorage.h"
#include "platform/SecretBox.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace platform;

TEST(SettingsStore, ValuesRoundTripUnderTheirKey)
{
    const QString key = QStringLiteral("DIVezarede\\VelmoraRecord");
    // This needs a config in which LAYOUTMODE was not stored yet. Tests further down store it
    // under the same key, so they must not run before this one on the same settings file.
    EXPECT_EQ(SettingsStore::GetString(key, "LAYOUTMODE", "none"), "none");
    ASSERT_TRUE(SettingsStore::SetString(key, "LAYOUTMODE", "2"));
    ASSERT_TRUE(SettingsStore::SetString(key, "UPDATEDATE", QStringLiteral("2026年12月")));
    EXPECT_TRUE(SettingsStore::HasValue(key, "LAYOUTMODE"));
    EXPECT_EQ(SettingsStore::GetString(key, "LAYOUTMODE"), "2");
    EXPECT_EQ(SettingsStore::GetString(key, "UPDATEDATE"), QStringLiteral("2026年12月"));
    EXPECT_TRUE(SettingsStore::FilePath().startsWith(paths::ConfigDir()));
    SettingsStore::Remove(key, "LAYOUTMODE");
    EXPECT_FALSE(SettingsStore::HasValue(key, "LAYOUTMODE"));
}

TEST(SettingsStore, SeveralValuesAreWrittenTogetherBesideTheOthers)
{
    const QString key = QStringLiteral("DIVezarede\\VelmoraRecord\\Recent");
    ASSERT_TRUE(SettingsStore::SetString("DIVezarede\\VelmoraRecord", "LAYOUTMODE", "2"));
    ASSERT_TRUE(SettingsStore::SetStrings(key, {{"File1", QStringLiteral("/a/画册.vlm")}, {"File2", "/b.vlm"}}));
    // A null string is stored as an empty value and doesn't remove the entry: the read of File2
    // below gives "" and not the default "none".
    ASSERT_TRUE(SettingsStore::SetStrings(key, {{"File1", "/b.vlm"}, {"File2", QString()}}));
    EXPECT_EQ(SettingsStore::GetString(key, "File1"), "/b.vlm");
    EXPECT_EQ(SettingsStore::GetString(key, "File2", "none"), "");
    EXPECT_EQ(SettingsStore::GetString("DIVezarede\\VelmoraRecord", "LAYOUTMODE"), "2");
}

TEST(SettingsStore, AWriteThatFailsIsReported)
{
    // A plain file stands where the settings path needs a folder. Unlike a read-only folder, this
    // also stops a test run as root.
    const QString blocker = paths::ConfigDir() + "/not-a-folder";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SettingsStore::SetFilePath(blocker + "/Velmora.ini");
    EXPECT_FALSE(SettingsStore::SetString("DIVezarede\\VelmoraRecord", "LAYOUTMODE", "1"));
    EXPECT_FALSE(SettingsStore::SetStrings("DIVezarede\\VelmoraRecord", {{"LAYOUTMODE", "1"}}));
    // The path is static state that outlives this test, so it has to be put back, or later
    // settings tests in the same process would fail as well. The write that follows proves that it
    // was.
    SettingsStore::SetFilePath({});
    EXPECT_TRUE(SettingsStore::SetString("DIVezarede\\VelmoraRecord", "LAYOUTMODE", "1"));
}

TEST(SecretBox, ProtectsAndRestores)
{
    SecretBox box;
    ASSERT_TRUE(box.IsReady());
    const QByteArray secret = "pass word 密码";
    const QByteArray sealed = box.Protect(secret);
    EXPECT_FALSE(sealed.contains("pass"));
    EXPECT_EQ(box.Unprotect(sealed), secret);

    QByteArray damaged = sealed;
    // Flipping one bit of the last byte is the smallest possible damage. Unprotect must answer it
    // with nullopt, not with altered bytes.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1);
    EXPECT_EQ(box.Unprotect(damaged), std::nullopt);
    EXPECT_EQ(box.Unprotect("short"), std::nullopt);

    const QString keyFile = paths::ConfigDir() + "/secret.key";
    EXPECT_EQ(QFileInfo(keyFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(SecretBox, AnotherKeyCannotOpen)
{
    SecretBox mine;
    // This box has a key file of its own, so its key differs from the one in the default file that
    // the first box uses.
    SecretBox other(paths::ConfigDir() + "/other.key");
    ASSERT_TRUE(other.IsReady());
    EXPECT_EQ(other.Unprotect(mine.Protect("x")), std::nullopt);
}

TEST(SecretBox, RefusesAKeyFileOthersCanRead)
{
    const QString keyFile = paths::ConfigDir() + "/open.key";
    {
        SecretBox first(keyFile);
        ASSERT_TRUE(first.IsReady());
    }
    // The key itself is unchanged and was accepted a moment ago; the added read right for others
    // is the sole reason for the refusal.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    SecretBox second(keyFile);
    EXPECT_FALSE(second.IsReady());
}

TEST(SecretBox, AKeyThatCantBeUsedIsReportedOnce)
{
    velmora::test::MessageRecorder messages;
    const QString keyFile = paths::ConfigDir() + "/shared.key";
    { (void)SecretBox(keyFile).IsReady(); } // makes the key file
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Each round builds a new SecretBox, so what was already reported has to be remembered outside
    // the object: three refusals, one message.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(SecretBox(keyFile).IsReady());
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages()[0].contains(keyFile));
}

TEST(SecretBox, AKeyCutShortIsMadeAnewAndAKilledCreationLeavesNoPartKey)
{
    velmora::test::MessageRecorder messages;
    const QString keyFile = paths::ConfigDir() + "/short.key";
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789"); // what an interrupted first write of an earlier version left
    file.close();
    // Owner-only rights are needed here, because a key file open to others is refused outright and
    // the short length would never come into play.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
    SecretBox repaired(keyFile);
    EXPECT_TRUE(repaired.IsReady());
    // The 10 bytes written above have given way to a full key of 32.
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);

    const QString fresh = paths::ConfigDir() + "/fresh.key";
    ASSERT_TRUE(velmora::test::RunInKilledChild([&] {
                    // The child dies at this named point, before the key has its final name. The
                    // parent therefore finds no fresh.key, and the next box can make one as if
                    // nothing had happened.
                    velmora::test::KillAtCrashPoint("secret key: written beside");
                    SecretBox box(fresh);
                }).killed);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    SecretBox made(fresh);
    EXPECT_TRUE(made.IsReady());
    // One box seals and another opens, which works only if both read the same key back from the
    // file.
    EXPECT_EQ(made.Unprotect(SecretBox(fresh).Protect("x")), "x");
    // Neither the repair nor the new creation counts as a problem worth a message.
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(AppPaths, PrivateTempDirIsOwnerOnly)
{
    const QFileInfo info(paths::PrivateTempDir());
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
}

TEST(AppPaths, ATemporaryFolderThatCannotBePrivateIsRefused)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    struct Case {
        const char* what;
        std::function<bool(const QString& velmora)> prepare; // false: can't be set up here
        bool accepted;
    };
    const Case cases[] = {
        {"open to everyone: made private",
         [](const QString& v) {
             QDir().mkpath(v + "/tmp");
             // Qt's permission flags use one hex digit each for owner, user, group and others, so
             // 0x7777 grants everything. The mask 0x0077 further down picks out group and others.
             return QFile::setPermissions(v + "/tmp", QFileDevice::Permissions(0x7777));
         },
         true},
        {"a file in the folder's place",
         [](const QString& v) {
             // The file takes the place of the Velmora folder itself, so no tmp folder can be made
             // below it.
             QFile f(v);
             return f.open(QIODevice::WriteOnly);
         },
         false},
        {"a link to another folder",
         [](const QString& v) {
             // The link leads to a real, usable folder, so a refusal can only come from its being
             // a link.
             QDir().mkpath(v + "-elsewhere");
             QDir().mkpath(v);
             return QFile::link(v + "-elsewhere", v + "/tmp");
         },
         false},
        {"another user's folder",
         [](const QString& v) {
             QDir().mkpath(v + "/tmp");
             // Only root can give a folder away.
             return ::chown(QFile::encodeName(v + "/tmp").constData(), ::geteuid() + 1, ::getegid()) == 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir cache;
        // A case that can't be set up is passed over, not failed. Without root the chown is
        // denied, so an ordinary user's run doesn't cover another user's folder.
        if (!c.prepare(cache.filePath("Velmora")))
            continue;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        // Both calls must run while the variable points at this case's cache: the temporary
        // storage is expected to fail whenever the private folder is refused. The old value is put
        // back before the checks.
        const QString tmp = paths::PrivateTempDir();
        std::unique_ptr<NamedStorage> storage = NamedStorage::CreateTemporary();
        qputenv("XDG_CACHE_HOME", saved);
        if (c.accepted) {
            EXPECT_EQ(tmp, cache.filePath("Velmora/tmp"));
            EXPECT_EQ(QFileInfo(tmp).permissions() & 0x0077, 0);
            EXPECT_TRUE(storage);
        } else {
            EXPECT_EQ(tmp, QString());
            EXPECT_FALSE(storage);
        }
    }
}

TEST(AppPaths, FontAliasesMapWindowsFaceNames)
{
    // Installed by the test main before the application object exists.
    EXPECT_TRUE(qEnvironmentVariable("FONTCONFIG_FILE").endsWith("velmora-fonts.conf"));
    // QFontInfo names the font that was really matched, while QFont would just repeat the
    // requested name, so the aliases can be seen only this way.
    const QFontInfo song(QFont(QStringLiteral("宋体")));
    EXPECT_TRUE(song.family().contains("CJK SC")) << song.family().toStdString();
    const QFontInfo arial(QFont(QStringLiteral("Arial")));
    EXPECT_EQ(arial.family(), "Liberation Sans");
}
