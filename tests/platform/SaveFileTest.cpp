/*
 * Checks platform::CommitSaveFile on a QSaveFile: when buffered bytes can't reach the disk it must
 * return false and keep the old file, and otherwise the whole file must appear with no other file
 * beside it.
 */
#include "platform/SaveFile.h"
#include "tests/support/ScopedFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(SaveFile, BytesStillBufferedThatCannotBeWrittenLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(400, 'x')), 400); // held in the buffer
    bool committed = true;
    {
        // The limit is in force for the commit alone. It ends with this block, before the checks
        // below read files or print anything, and after the 400 bytes were accepted without an
        // error.
        velmora::test::ScopedFileSizeLimit limit(4);
        committed = platform::CommitSaveFile(file);
    }
    EXPECT_FALSE(committed);
    EXPECT_NE(file.error(), QFileDevice::NoError);
    EXPECT_EQ(contents(path), "old");
}

TEST(SaveFile, AWholeFileIsCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(400, 'x'));
    ASSERT_TRUE(platform::CommitSaveFile(file));
    EXPECT_EQ(contents(path), QByteArray(400, 'x'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.bin"});
}

} // namespace
