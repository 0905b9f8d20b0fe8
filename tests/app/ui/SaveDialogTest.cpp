/*
 * Checks which path a first save proposes and how the save dialog treats a proposed path. The
 * default path is asked for under a temporary home folder, without and with a Documents folder.
 * The dialog itself is run for real and answered from a queued timer.
 */
#include "app/DocumentCommands.h"
#include "app/ui/DocumentWindows.h"
#include "ScopedHome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(SaveDialog, TheFirstSaveOffersTheDocumentsFolderOrTheHomeWhenThereIsNone)
{
    QTemporaryDir home;
    velmora::test::ScopedHome scoped(home.path());
    EXPECT_EQ(DocumentCommands::DefaultSavePath(QStringLiteral("旅行")), home.filePath(QStringLiteral("旅行.vlm")));
    // The folder is looked for on each call, so making it between the two calls is enough to
    // change the answer.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(DocumentCommands::DefaultSavePath(QStringLiteral("旅行")),
              home.filePath(QStringLiteral("Documents/旅行.vlm")));
}

// A proposed path in a folder that does not exist opens the dialog in the
// nearest folder that does, with the bare name: accepting it saves there,
// not under the working folder.
TEST(SaveDialog, AProposedPathInAMissingFolderOpensItsNearestFolder)
{
    QTemporaryDir dir;
    const QString proposed = dir.filePath(QStringLiteral("gone/deeper/我的画册.vlm"));
    QString shownFolder, shownName;
    // GetSavePath blocks until the dialog is answered, so the answer is queued beforehand. Return
    // in the name field accepts the name just as it was proposed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        // This is the object name of the name field in Qt's own file dialog; a native dialog would
        // have no such child.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        shownName = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    DocumentWindows windows(nullptr);
    const QString chosen = windows.GetSavePath(proposed);
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(shownName, QStringLiteral("我的画册.vlm"));
    EXPECT_EQ(chosen, QDir(dir.path()).absoluteFilePath(QStringLiteral("我的画册.vlm")));
}
