/*
 * Drives the folder chooser and the background picture chooser, mostly through the parts they
 * share as a ChooserDialog. Pictures in one plain colour are written to temporary folders, and the
 * middle of an icon then tells which picture it shows. Icons are filled in after the list, so
 * waitForThumbnails has to come before a look at one. The folder is changed through the tree or
 * the edit, and OK leaves the result in members that the tests read.
 */
#include "MessageRecorder.h"

#include "library/ui/CBackgrndDlg.h"
#include "library/ui/CDirSelectDlg.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using velmora::test::MessageRecorder;

namespace {

void writePicture(const QString& path, QColor colour)
{
    // A failed save ends this helper but not the test that called it, so missing list items may
    // follow as further failures.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

QColor iconMiddle(const QListWidgetItem* item)
{
    // A plain fill keeps its colour when scaled, and the centre lies clear of any margin around
    // the picture.
    const QImage image = item->icon().pixmap(ChooserThumbnails::kItemSize).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool waitForThumbnails(ChooserDialog& dialog)
{
    // An empty list counts as loaded at once, so the folder needs a picture that is already listed
    // when this is called.
    return QTest::qWaitFor([&] { return dialog.LoadedCount() == dialog.List()->count(); }, 10000);
}

TEST(ChooserDialogs, TheFolderChooserShowsTheFolderAndItsThumbnails)
{
    QTemporaryDir dir, other;
    writePicture(dir.filePath("red.png"), Qt::red);
    writePicture(dir.filePath("blue.png"), Qt::blue);
    writePicture(other.filePath("green.png"), Qt::green);
    CDirSelectDlg dialog(dir.path(), 1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择图像目录"));
    EXPECT_EQ(dialog.FolderEdit()->text(), QDir::cleanPath(dir.path()));
    ASSERT_EQ(dialog.List()->count(), 2);
    ASSERT_TRUE(waitForThumbnails(dialog));
    // Listed by name: blue comes before red although red was written first.
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("blue.png"));
    EXPECT_EQ(iconMiddle(dialog.List()->item(0)), QColor(Qt::blue));
    EXPECT_EQ(iconMiddle(dialog.List()->item(1)), QColor(Qt::red));

    // A folder picked in the tree is listed and shown in the edit.
    auto* model = qobject_cast<QFileSystemModel*>(dialog.Tree()->model());
    ASSERT_NE(model, nullptr);
    // The edit and the list must follow within this call, as they are checked without a wait; the
    // thumbnails may come later.
    dialog.Tree()->setCurrentIndex(model->index(other.path()));
    EXPECT_EQ(dialog.FolderEdit()->text(), QDir::cleanPath(other.path()));
    ASSERT_EQ(dialog.List()->count(), 1);
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_EQ(iconMiddle(dialog.List()->item(0)), QColor(Qt::green));

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_folder, QDir::cleanPath(other.path()));
}

TEST(ChooserDialogs, ATypedFolderIsTakenAndATypedNonFolderRefused)
{
    MessageRecorder messages;
    QTemporaryDir dir, typed;
    CDirSelectDlg dialog(dir.path(), 2);
    dialog.show();
    dialog.FolderEdit()->setText(dir.filePath("missing"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // A refused path leaves the dialog open, so the same dialog can take the corrected one below.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件路径不正确!")});
    dialog.FolderEdit()->setText(typed.path());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_folder, QDir::cleanPath(typed.path()));
}

TEST(ChooserDialogs, TheBackgroundChooserNeedsAClickedPictureAndGivesItsPosition)
{
    QTemporaryDir dir, other;
    writePicture(dir.filePath("sky.png"), Qt::cyan);
    writePicture(other.filePath("sea.png"), Qt::blue);
    CBackgrndDlg dialog(3, dir.path());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择背景图形"));
    const QStringList order = {QStringLiteral("居中"), QStringLiteral("拉伸"), QStringLiteral("平铺")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.PositionBox()->itemText(i), order[i]);
    // The constructor's 3 shows as index 2: positions count from 1 and the box from 0. Index 1,
    // chosen further down, therefore comes back as m_position 2.
    EXPECT_EQ(dialog.PositionBox()->currentIndex(), 2);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    ASSERT_TRUE(waitForThumbnails(dialog));
    EXPECT_EQ(iconMiddle(dialog.List()->item(0)), QColor(Qt::cyan));

    QListWidget* list = dialog.List();
    // Mouse events of an item view go to its viewport, and visualItemRect is in viewport
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // Another folder forgets the click.
    auto* model = qobject_cast<QFileSystemModel*>(dialog.Tree()->model());
    dialog.Tree()->setCurrentIndex(model->index(other.path()));
    // Checked before the new thumbnails are waited for, so the change of folder itself has to turn
    // OK off.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    ASSERT_TRUE(waitForThumbnails(dialog));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    dialog.PositionBox()->setCurrentIndex(1);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_chosenFile, QDir(other.path()).filePath("sea.png"));
    EXPECT_EQ(dialog.m_position, 2);
    EXPECT_EQ(dialog.m_folder, QDir::cleanPath(other.path()));
    // The background chooser keeps its cache in the folder.
    EXPECT_TRUE(QFile::exists(other.filePath("albumthumb.db")));
}

// The start folder's branch is listed by the model after the dialog opened:
// the folders that come in above it must not push it out of sight.
TEST(ChooserDialogs, TheStartFolderStaysSelectedAndInSightWhenItsBranchLoadsLate)
{
    QTemporaryDir parent;
    QDir folders(parent.path());
    // The names a000 to a299 sort before start, so its row moves down by 300 places as they come
    // in.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(folders.mkdir(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0'))));
    ASSERT_TRUE(folders.mkdir("start"));
    const QString start = folders.filePath("start");
    std::unique_ptr<ChooserDialog> dialogs[] = {std::make_unique<CDirSelectDlg>(start, 1),
                                                std::make_unique<CBackgrndDlg>(1, start)};
    for (const std::unique_ptr<ChooserDialog>& dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QTreeView* tree = dialog->Tree();
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        const QModelIndex branch = model->index(parent.path());
        // 300 siblings and start itself make 301 rows. The model lists folders in the background,
        // and until it has them all the row could still be in sight by chance.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(branch) == 301; }, 20000)) << "the branch loaded";
        const auto inSight = [&] {
            // A row that isn't laid out has an invalid rectangle, hence the check before its
            // centre is compared. A row partly cut off at the edge still passes.
            const QRect row = tree->visualRect(tree->currentIndex());
            return row.isValid() && tree->viewport()->rect().contains(row.center());
        };
        // Waits because the scrolling may come after the insertion that calls for it.
        EXPECT_TRUE(QTest::qWaitFor(inSight, 5000));
        // Compared by path, since the row number changes with the insertions.
        EXPECT_EQ(model->filePath(tree->currentIndex()), QDir::cleanPath(start));
        EXPECT_EQ(dialog->Folder(), QDir::cleanPath(start));
    }
}

} // namespace
