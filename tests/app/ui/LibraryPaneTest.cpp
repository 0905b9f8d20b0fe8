/*
 * Drives the library pane inside the whole program, started without a display: listing a photo
 * folder, switching tabs, marking used photos and opening a sample album's templates. SetUp writes
 * one JPEG into a start folder and puts that path into the shared Env() before InitInstance, so
 * the pane lists it from the start. Thumbnails come from a worker, so tests wait for it before
 * they read the images. Input goes in as commands and mouse events on the view, canvas or main
 * frame, and results are read from the pane and from Env(). Env() is shared state, so a test or
 * TearDown must put back what it changed.
 */
#include "MessageRecorder.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "platform/ui/CXPButton.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "document/LibraryDragText.h"
#include "library/AlbumTypes.h"
#include "library/ui/CDirSelectDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

// The real program offscreen: the library pane and its commands.
class LibraryPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::PrepareProgramStart(library);
        doctest::WriteFile(start.filePath(QStringLiteral("first.jpg")), doctest::JpegBytes(Qt::red, 300, 200));
        // The photo and this path have to be in place before InitInstance, which lists the folder
        // during the start. Slot 0 belongs to list kind 1: choosing another photo folder later
        // writes it back to the same slot.
        Env().m_folders[0] = platform::LocalPathToStored(start.path());
        // A fatal failure here makes gtest skip the test body, so no test runs with view and pane
        // still null.
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
        pane = view->ImageList();
    }
    void TearDown() override
    {
        // The fake library is a member of this fixture, so Env() must not keep a pointer to it
        // once the fixture is gone.
        Env().m_pLibraryServices = nullptr;
        Env().m_folders.fill("c:\\");
    }
    // Runs the event loop for up to ten seconds until the worker has stopped and the loaded count
    // equals the number of files. Both are needed: a stopped worker alone does not show that each
    // file was handled. An empty list counts as arrived.
    bool thumbnailsArrive()
    {
        return QTest::qWaitFor(
            [&] { return !pane->WorkerRunning() && pane->m_loadedCount == int(pane->m_files.size()); }, 10000);
    }

    // Members are destroyed in reverse order, so the program goes first, while the library, the
    // recorder and the folders it works with still exist.
    QTemporaryDir start, photos;
    MessageRecorder messages;
    shelltest::FakeLibrary library;
    CFolvexApp app;
    CFolvexView* view = nullptr;
    CImageListView* pane = nullptr;
};

TEST_F(LibraryPane, ThePhotoFolderIsListedAtStartAndAnotherCanBeChosen)
{
    EXPECT_EQ(pane->m_kind, 1);
    EXPECT_EQ(pane->m_folder, start.path());
    ASSERT_TRUE(thumbnailsArrive());
    EXPECT_EQ(pane->m_files, QStringList{QStringLiteral("first.jpg")});

    doctest::WriteFile(photos.filePath(QStringLiteral("海.jpg")), doctest::JpegBytes(Qt::blue, 400, 300));
    doctest::WriteFile(photos.filePath(QStringLiteral("山.png")), doctest::PictureBytes(Qt::green, 200, 300, "PNG"));
    // The list's folder button runs the folder chooser; the user types a folder and takes it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDirSelectDlg*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test around it.
        ASSERT_NE(dialog, nullptr);
        dialog->FolderEdit()->setText(photos.path());
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    // The chooser is modal, so this call returns once the dialog has closed. The timer set before
    // it fires inside the dialog's own event loop and answers it.
    view->OnCommand(VIEW_CHOOSE_PHOTO_FOLDER_BUTTON);
    EXPECT_EQ(pane->m_folder, QDir::cleanPath(photos.path()));
    ASSERT_TRUE(thumbnailsArrive());
    ASSERT_EQ(pane->m_files.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(pane->Thumb(i).isNull());
    EXPECT_EQ(platform::StoredPathToLocal(Env().m_folders[0]), QDir::cleanPath(photos.path()));
    // A photo drags as its path and kind, in the program's own drag form.
    const std::unique_ptr<QMimeData> data = pane->DragData(0);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(library_drag::kMimeType)));
    EXPECT_EQ(library_drag::FromMimeData(*data),
              (LibraryDragItem{QDir(photos.path()).filePath(pane->m_files[0]), 1, -1}));
}

TEST_F(LibraryPane, TabsSwitchTheListKind)
{
    // Tab positions are not list kinds: vertical tab 4 gives kind 2 and horizontal tab 1 gives
    // kind 5. A tab's m_variant is 2 while it is the chosen one, and vertical tab 0 goes back to
    // 1.
    QTest::mouseClick(view->VerticalTab(4), Qt::LeftButton);
    EXPECT_EQ(view->ListKind(), 2);
    EXPECT_EQ(pane->m_kind, 2);
    EXPECT_TRUE(pane->m_folder.endsWith(QStringLiteral("illus/standard")));
    EXPECT_EQ(view->VerticalTab(4)->m_variant, 2);
    EXPECT_EQ(view->VerticalTab(0)->m_variant, 1);
    QTest::mouseClick(view->HorizontalTab(1), Qt::LeftButton);
    EXPECT_EQ(view->ListKind(), 5);
    EXPECT_EQ(pane->m_kind, 5);
    EXPECT_EQ(view->HorizontalTab(1)->m_variant, 2);
}

// A photo dragged from the list onto a page is marked as used there, from
// any page, though the album holds its own copy of it.
TEST_F(LibraryPane, APhotoPutOnAPageIsMarkedAsUsedOnIt)
{
    ASSERT_TRUE(thumbnailsArrive());
    ASSERT_EQ(pane->m_files, QStringList{QStringLiteral("first.jpg")});
    // -1 stands for a photo that is not used; otherwise the result is the page number, 1 after the
    // single page turn below.
    EXPECT_EQ(pane->UsedOnPage(0), -1);
    app.MainFrame()->OnCommand(ID_NEXT_PAGE);
    const std::unique_ptr<QMimeData> data = pane->DragData(0);
    QWidget* canvas = view->CanvasView()->viewport();
    const QPoint at = canvas->rect().center();
    // Enter, move and drop are sent by hand in the order a real drag delivers them, with the same
    // point and the same data.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_EQ(pane->UsedOnPage(0), 1);
    app.MainFrame()->OnCommand(ID_NEXT_PAGE);
    EXPECT_EQ(pane->UsedOnPage(0), 1) << "found on its stored page";
    EXPECT_TRUE(pane->ToolTipText(0).startsWith(QStringLiteral("该照片已在第1页中使用")))
        << pane->ToolTipText(0).toStdString();
    app.MainFrame()->OnCommand(ID_PREVIOUS_PAGE);
    view->CanvasView()->Controller().Undo();
    EXPECT_EQ(pane->UsedOnPage(0), -1) << "no longer once the drop is undone";
}

// A double click on a sample album lists that album's own page templates
// (message 1244); elsewhere a double click lists nothing new.
TEST_F(LibraryPane, ADoubleClickOnASampleAlbumListsItsPageTemplates)
{
    QTemporaryDir program;
    const QString saved = Env().m_programFolder;
    Env().m_programFolder = program.path() + QLatin1Char('/');
    const std::string set = GetTemplateSetName(Env().m_templateSet, app.Document()->GetAlbum()->m_typeName);
    // The folder must carry the name the program works out from the template set and the album's
    // type, or the sample albums would not be found.
    const QString setFolder = program.filePath(QStringLiteral("template/") + platform::FromGbk(set));
    velmora::test::TemplateSpec spec;
    spec.baseName.clear();
    spec.kind = 5; // a cover: the album shows its cover
    for (const char* album : {"婚礼", "旅行"}) {
        QDir().mkpath(setFolder + QLatin1Char('/') + QString::fromUtf8(album));
        doctest::WriteFile(setFolder + QStringLiteral("/%1/封面.mbk").arg(QString::fromUtf8(album)),
                           velmora::test::TemplateBytes(spec));
    }
    view->Library().ChooseCategory(6, 2000 + LibraryCategories::kSampleAlbums);
    ASSERT_TRUE(thumbnailsArrive());
    // Names are relative to the set's folder, with a backslash after the album's name. Once one
    // album's own list is shown, the same file is plain 封面.mbk.
    ASSERT_EQ(pane->m_files, (QStringList{QStringLiteral("婚礼\\封面.mbk"), QStringLiteral("旅行\\封面.mbk")}));

    const QRect second = pane->Layout().ItemRect(1, 0);
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents(); // the posted message 1244
    EXPECT_EQ(Env().m_pickedTemplate, platform::Gbk("旅行"));
    EXPECT_EQ(view->ListKind(), 6);
    EXPECT_EQ(view->Library().Categories().Current(6), LibraryCategories::kCurrentTemplate);
    EXPECT_EQ(QDir::cleanPath(pane->m_folder), QDir::cleanPath(setFolder + QStringLiteral("/旅行")));
    EXPECT_EQ(pane->m_files, QStringList{QStringLiteral("封面.mbk")});
    ASSERT_TRUE(thumbnailsArrive());

    // In the sample album's own list a double click is only a click.
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, pane->Layout().ItemRect(0, 0).center());
    // Lets a message posted by mistake arrive before the checks, so that an unchanged folder
    // really means nothing was posted.
    QApplication::processEvents();
    EXPECT_EQ(QDir::cleanPath(pane->m_folder), QDir::cleanPath(setFolder + QStringLiteral("/旅行")));
    EXPECT_EQ(Env().m_pickedTemplate, platform::Gbk("旅行"));

    // An album made from the template gallery lists its template the same way.
    Env().m_pickedTemplate = platform::Gbk("婚礼");
    view->PostTemplatesOfSample();
    QApplication::processEvents();
    EXPECT_EQ(QDir::cleanPath(pane->m_folder), QDir::cleanPath(setFolder + QStringLiteral("/婚礼")));
    ASSERT_TRUE(thumbnailsArrive());
    // The listed folder lies in `program`, which is deleted when this function ends, before the
    // fixture's app. The worker is stopped first so that it does not read from a folder being
    // removed.
    pane->StopThumbnailThread();
    // TearDown does not reset the program folder, so the test restores it.
    Env().m_programFolder = saved;
}

} // namespace
