/*
 * Drives the application through its commands and checks the document, canvas and window
 * afterwards. SetUp resets the shared environment, plugs in the fake library and starts the
 * application; the fake dialogs then supply the paths that the save and open commands use. The
 * main test takes an album through saving, replacing and reopening, and the others cover full
 * screen, zoom and binding.
 */
#include "MessageRecorder.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/shell/DocumentFakes.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "shell/CFolvexApp.h"
#include "shell/CFolvexView.h"
#include "shell/CMainFrame.h"
#include "shell/CommandIds.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

// The real program offscreen, its album commands answered by stand-ins.
class AlbumRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the settings below, which it would otherwise undo, and these come
        // before InitInstance so that the start already sees them.
        Env().ResetToConstructed();
        doctest::ForgetRecoveryList();
        Env().m_pLibraryServices = &library;
        Env().m_chooseAlbumTypeAtStart = 0;
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
        frame = app.MainFrame();
        doc = app.Document();
        view->SetDocumentDialogs(&dialogs);
        QApplication::processEvents();
    }
    // The fake library is a member of this fixture and dies after TearDown, so the environment
    // must not keep pointing at it.
    void TearDown() override { Env().m_pLibraryServices = nullptr; }

    CanvasController& canvas() { return view->CanvasView()->Controller(); }

    // What a drop of a photo onto the canvas does to the page.
    void putPhoto(const QString& file)
    {
        // The undo step is taken before the page changes. The z-order holds indexes into
        // m_elements, so the new last index is added right after the element.
        canvas().PushUndo(true);
        canvas().m_elements.push_back(doctest::Photo(platform::LocalPathToStored(file), kImageFromFile));
        canvas().m_zOrder.push_back(uint32_t(canvas().m_elements.size() - 1));
    }

    // Members are destroyed in reverse order: the application goes first, while the fakes, the
    // recorder and the folder still exist.
    QTemporaryDir dir;
    MessageRecorder messages;
    shelltest::FakeDialogs dialogs;
    shelltest::FakeLibrary library;
    CFolvexApp app;
    CFolvexView* view = nullptr;
    CMainFrame* frame = nullptr;
    CFolvexDoc* doc = nullptr;
};

} // namespace

TEST_F(AlbumRoad, AnAlbumSavedClosedAndReopenedHasItsPagesAndPhotosAsTheyWere)
{
    const QString photo = dir.filePath(QStringLiteral("海.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(doc->m_currentSlot, 1);
    putPhoto(photo);
    // A recognisable position, looked for again after reopening.
    canvas().m_elements.back()->m_frameX = 42;
    EXPECT_TRUE(doc->IsModified());

    dialogs.savePath = dir.filePath(QStringLiteral("假期.vlm"));
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(dialogs.savePath));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->AlbumPath(), dialogs.savePath);

    // A new album in its place, then the saved one opened again.
    frame->OnCommand(IDD_FILE_NEW);
    QApplication::processEvents();
    EXPECT_EQ(library.chooserRuns, 1);
    EXPECT_TRUE(DocumentCommands::IsUntitled(view->AlbumPath()));
    EXPECT_EQ(doc->m_currentSlot, 0);
    ASSERT_EQ(doc->GetAlbum()->m_pageCount, 10);
    // The second page of the new album is still unset, so the photo found later can only come from
    // the opened file.
    EXPECT_EQ(doc->GetAlbum()->GetCurrentPage(1), nullptr);
    QFile::remove(photo); // the album carries its own copy

    dialogs.openPath = dialogs.savePath;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents(); // message 1131
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateReady);
    EXPECT_EQ(view->AlbumPath(), dialogs.savePath);
    EXPECT_EQ(app.RecentFiles().value(0), QFileInfo(dialogs.savePath).absoluteFilePath());
    EXPECT_EQ(doc->GetAlbum()->m_albumName, platform::Gbk("假期"));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(canvas().m_elements.size(), 1u);
    // The element went in as kImageFromFile. With the photo file deleted, it has to come back as a
    // stream in the album's working storage, at its old position.
    const CRendImage& shown = *canvas().m_elements.front();
    EXPECT_EQ(shown.m_frameX, 42);
    EXPECT_EQ(shown.m_storageKind, kImageFromStorage);
    EXPECT_TRUE(doc->GetWorkingStorage()->StreamExists(shown.m_name));
    // Neither opening the album nor turning its page may count as a change.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(AlbumRoad, FullScreenEditMaximisesShowsItsHintAndComesBack)
{
    frame->showNormal();
    ASSERT_FALSE(frame->isMaximized());
    view->OnCommand(35150);
    EXPECT_EQ(Env().m_fullScreenPreview, 1);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(view->TempTitleActive());
    // Calls the timer's handler directly, so the test need not wait for the hint to expire.
    view->OnTempTitleTimer(); // 15 s later
    EXPECT_FALSE(view->TempTitleActive());
    view->OnCommand(147); // the return button
    EXPECT_EQ(Env().m_fullScreenPreview, 0);
    EXPECT_FALSE(view->TempTitleActive());
}

TEST_F(AlbumRoad, CustomViewAndAlbumInformation)
{
    view->OnCommand(35149);
    EXPECT_EQ(canvas().m_zoomIndex, 6);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("500%"));
    EXPECT_FALSE(doc->IsModified()); // the step marks nothing

    // Calendars and posters have no binding to change.
    doc->GetAlbum()->m_binding = 6;
    view->OnCommand(IDM_BINDING);
    EXPECT_FALSE(doc->IsModified());
}
