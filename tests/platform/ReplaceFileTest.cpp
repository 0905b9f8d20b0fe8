/*
 * Runs ReplaceFileContents on real temporary folders and checks both outcomes. After a success the
 * target holds exactly the new bytes; after a failure whatever stood there is still intact. Either
 * way the folder is listed, so that a leftover working file would be noticed.
 */
#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// An unreadable file gives a marker instead of empty bytes, so the case that writes an empty file
// can't pass when the file is missing.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT returns from this helper only; the calling test runs on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
} // namespace

TEST(ReplaceFile, NewContentsReplaceTheOldAndNoSiblingStays)
{
    struct Case {
        const char* before; // nullptr: no file yet
        QByteArray after;
        bool flush;
    };
    const QByteArray big(300 * 1024, 'x');
    const Case cases[] = {
        {nullptr, "new", false},
        {nullptr, "new", true},
        {"a much longer old file", "short", false},
        {"old", big, true},
        {"old", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << (c.before ? c.before : "(none)") << ", "
                                        << c.after.size() << " bytes, flush " << c.flush);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list"));
        if (c.before)
            put(path, c.before);
        ASSERT_TRUE(ReplaceFileContents(path, c.after, c.flush));
        EXPECT_EQ(contents(path), c.after);
        // Hidden files are listed too, or a leftover with a leading dot would go unnoticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list")});
    }
}

TEST(ReplaceFile, AFailedReplaceLeavesTheTargetAndNoSibling)
{
    QTemporaryDir dir;
    // The folder is missing: nothing can be written.
    EXPECT_FALSE(ReplaceFileContents(dir.filePath(QStringLiteral("gone/list")), "x", false));
    EXPECT_FALSE(ReplaceFileContents(QString(), "x", false));
    // The target is a folder with a file in it: the rename is refused.
    const QString folder = dir.filePath(QStringLiteral("list"));
    ASSERT_TRUE(QDir().mkpath(folder));
    put(folder + QStringLiteral("/kept"), "kept");
    // Only the final step fails here, so this also covers the removal of a sibling that was
    // already written.
    EXPECT_FALSE(ReplaceFileContents(folder, "x", true));
    EXPECT_EQ(contents(folder + QStringLiteral("/kept")), "kept");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("list")});
}
