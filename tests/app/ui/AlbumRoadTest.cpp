#include "MessageRecorder.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include "app/CommandActions.h"
#include "app/InitViewThread.h"
#include "app/ThumbnailListing.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CInitViewProgress.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CanvasExchangeCommands.h"
#include "app/ui/RibbonBar.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/ui/CCalendarSetupDlg.h"
#include "elements/text/CArtfont.h"
#include "library/PageTemplateFile.h"
#include "platform/NamedStorage.h"
#include "tests/support/OtherJobsProgress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

class AlbumRoad : public shelltest::RunningProgram {
protected:
    // What a drop of a photo onto the canvas does to the page.
    void putPhoto(const QString& file)
    {
        canvas().PushUndo(true);
        canvas().AppendElementOnTop(doctest::Photo(platform::LocalPathToStored(file), kImageFromFile));
    }
};

// Runs a check at each paint of a widget, before it paints.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> check) : m_check(std::move(check))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_check();
        return false;
    }

private:
    std::function<void()> m_check;
};

} // namespace

TEST_F(AlbumRoad, AnAlbumSavedClosedAndReopenedHasItsPagesAndPhotosAsTheyWere)
{
    const QString photo = dir.filePath(QStringLiteral("海.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(doc->m_currentSlot, 1);
    putPhoto(photo);
    canvas().Elements().back()->m_frameX = 42;
    canvas().SetSelected(0); // selected, as a drop leaves it
    canvas().SetMultiSelection({0});
    EXPECT_TRUE(doc->IsModified());

    dialogs.savePath = dir.filePath(QStringLiteral("假期.vlm"));
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(dialogs.savePath));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->AlbumPath(), dialogs.savePath);

    // A new album in its place, then the saved one opened again.
    QSignalSpy previewsDone(view->PageInitialisation(), &InitViewThread::finished);
    frame->OnCommand(IDD_FILE_NEW);
    QApplication::processEvents();
    EXPECT_EQ(library.chooserRuns, 1);
    EXPECT_TRUE(DocumentCommands::IsUntitled(view->AlbumPath()));
    EXPECT_EQ(doc->m_currentSlot, 0);
    ASSERT_EQ(doc->GetAlbum()->m_pageCount, 10);
    // Every page of the new album passed once through the canvas: it has
    // its page; the worker made the previews of the shown window's album.
    ASSERT_NE(doc->GetAlbum()->GetCurrentPage(1), nullptr);
    EXPECT_TRUE(doc->GetAlbum()->GetCurrentPage(1)->m_elements.empty());
    EXPECT_FALSE(doc->GetAlbum()->m_pageCache[0].isNull()) << "the cover is drawn at once";
    ASSERT_TRUE(!previewsDone.isEmpty() || previewsDone.wait(10000));
    for (int slot = 0; slot < doc->GetAlbum()->GetSlotCount(); ++slot)
        EXPECT_FALSE(doc->GetAlbum()->m_pageCache[size_t(slot)].isNull()) << slot;
    QFile::remove(photo); // the album carries its own copy

    dialogs.openPath = dialogs.savePath;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents(); // message 1131
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateReady);
    EXPECT_EQ(view->AlbumPath(), dialogs.savePath);
    EXPECT_EQ(app.RecentFiles().value(0), QFileInfo(dialogs.savePath).absoluteFilePath());
    EXPECT_EQ(doc->GetAlbum()->m_albumName, platform::Gbk("假期"));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    // The photo selected when the page was saved shows selected, so that
    // a Delete takes what the user sees.
    EXPECT_EQ(canvas().Selected(), 0);
    EXPECT_EQ(canvas().MultiSelection(), std::vector<uint32_t>{0});
    const CRendImage& shown = *canvas().Elements().front();
    EXPECT_EQ(shown.m_frameX, 42);
    EXPECT_EQ(shown.m_storageKind, kImageFromStorage);
    EXPECT_TRUE(doc->GetWorkingStorage()->StreamExists(shown.m_name));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

// Typing ends before a page is stored: the typed text is in the page left
// for another and in the saved file; a text left empty is gone. The
// autosave stores the page without interrupting the typing.
TEST_F(AlbumRoad, TypedTextIsKeptWhenThePageIsLeftOrSaved)
{
    CCanvasView* canvasView = view->CanvasView();
    auto typeText = [&](QPoint at, const char* text) {
        canvas().SetToolMode(TM_INSERT_TEXT);
        QTest::mouseClick(canvasView->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(canvas().EditState(), 1);
        QTest::keyClicks(canvasView, QString::fromLatin1(text));
    };
    auto texts = [](const CCanvasUndo* page) {
        std::vector<std::string> out;
        if (!page)
            return out;
        for (const auto& e : page->m_elements) {
            if (e->m_kind == kElementArtFont && !e->m_disabled)
                out.push_back(static_cast<const CArtfont&>(*e).m_text);
        }
        return out;
    };
    const QPoint middle = canvasView->viewport()->rect().center();
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(doc->m_currentSlot, 1);
    typeText(middle, "Hello");

    Env().m_changedSinceAutosave = 1;
    view->OnAutosaveTimer();
    EXPECT_EQ(canvas().EditState(), 1) << "the autosave does not end the typing";
    QTest::keyClicks(canvasView, QStringLiteral("!"));

    frame->OnCommand(ID_NEXT_PAGE);
    const CCanvasUndo* left = doc->GetAlbum()->GetCurrentPage(1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(texts(left), std::vector<std::string>{"Hello!"});
    EXPECT_EQ(left->m_textEditState, 0);
    frame->OnCommand(ID_PREVIOUS_PAGE);
    EXPECT_EQ(canvas().EditState(), 0) << "the page comes back without typing";

    // A second text typed, and an empty one left under typing, then saved.
    typeText(middle + QPoint(0, 60), "World");
    typeText(middle - QPoint(0, 60), "");
    dialogs.savePath = dir.filePath(QStringLiteral("文字.vlm"));
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(dialogs.savePath));
    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(dialogs.savePath));
    std::vector<std::string> saved = texts(reopened.GetAlbum()->GetCurrentPage(1));
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"Hello!", "World"}));
}

TEST_F(AlbumRoad, FullScreenEditMaximisesShowsItsHintAndComesBack)
{
    frame->showNormal();
    ASSERT_FALSE(frame->isMaximized());
    view->OnCommand(CANVAS_FULL_SCREEN);
    EXPECT_EQ(Env().m_fullScreenPreview, 1);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(view->TempTitleActive());
    view->OnTempTitleTimer(); // 15 s later
    EXPECT_FALSE(view->TempTitleActive());
    view->OnCommand(VIEW_LEAVE_FULL_SCREEN); // the return button
    EXPECT_EQ(Env().m_fullScreenPreview, 0);
    EXPECT_FALSE(view->TempTitleActive());
}

TEST_F(AlbumRoad, CustomViewAndAlbumInformation)
{
    const int undoSteps = canvas().UndoPosition();
    view->OnCommand(CANVAS_CUSTOM_VIEW);
    EXPECT_EQ(canvas().ZoomIndex(), 6);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("500%"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(canvas().UndoPosition(), undoSteps) << "no undo step that would restore nothing";

    // Calendars and posters have no binding to change.
    doc->GetAlbum()->m_binding = 6;
    view->OnCommand(IDM_BINDING);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(AlbumRoad, ThePageListInsertsSwitchesAndMovesPages)
{
    CAlbumData& album = *doc->GetAlbum();
    const int pages = album.m_pageCount;
    frame->OnCommand(ID_NEXT_PAGE);
    putPhoto(dir.filePath(QStringLiteral("none.jpg")));
    canvas().Elements().back()->m_name = "marked";

    // The ribbon's insert command shows the page list and inserts after slot 1.
    frame->OnCommand(IDR_INSERTNEW);
    CImageListView* pane = view->ImageList();
    EXPECT_EQ(view->ListKind(), ListAlbumPages);
    EXPECT_EQ(album.m_pageCount, pages + 2);
    EXPECT_EQ(doc->m_currentSlot, 2);
    EXPECT_EQ(pane->m_selectedItem, 2);
    ASSERT_EQ(pane->m_files.size(), album.GetSlotCount());
    EXPECT_EQ(pane->m_files.front(), QStringLiteral("封面"));
    EXPECT_TRUE(canvas().Elements().empty()); // the blank page

    // A click on the first inner spread switches to it (posted).
    const auto scroll = [pane] {
        return pane->Layout().Horizontal() ? pane->horizontalScrollBar()->value() : pane->verticalScrollBar()->value();
    };
    const QRect item = pane->Layout().ItemRect(1, scroll());
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, item.center());
    QApplication::processEvents();
    EXPECT_EQ(doc->m_currentSlot, 1);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    EXPECT_EQ(canvas().Elements().front()->m_name, "marked");

    // Dropping that page after slot 3 moves it there.
    QMimeData data;
    data.setText(QStringLiteral("1,5"));
    const QPoint at = pane->Layout().ItemRect(4, scroll()).topLeft() + QPoint(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane->viewport(), &move);
    EXPECT_EQ(pane->m_insertMark, 4);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane->viewport(), &drop);
    EXPECT_EQ(doc->m_currentSlot, 3);
    EXPECT_EQ(pane->m_selectedItem, 3);
    ASSERT_NE(album.GetCurrentPage(3), nullptr);
    EXPECT_EQ(album.GetCurrentPage(3)->m_elements.front()->m_name, "marked");
    EXPECT_TRUE(doc->IsModified());

    // The page thumbnails arrive from the worker.
    QSignalSpy done(pane, &CImageListView::thumbnailsDone);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(pane->Thumb(0).isNull());
}

TEST_F(AlbumRoad, AnOpenedAlbumShowsItsFirstPageAtOnceAndGetsItsPreviewsFromTheWorker)
{
    const QString file = dir.filePath(QStringLiteral("多页.vlm"));
    {
        CFolvexDoc other;
        CAlbumData& album = *other.GetAlbum();
        album.m_singlePage = 1;
        album.SetPageCount(6);
        album.ResetPages();
        for (int slot = 0; slot < 6; ++slot)
            doctest::PutPage(album, slot, doctest::Photo("p" + std::to_string(slot), kImageFromStorage));
        ASSERT_TRUE(other.OnSaveDocument(file));
    }
    frame->OnCommand(IDC_VIEWALL); // any command: nothing changes
    view->OnShowAlbumPages();
    dialogs.openPath = file;
    // The start's own album is done with its previews.
    QTRY_VERIFY_WITH_TIMEOUT(!view->PreviewsPending() && !view->ImageList()->WorkerRunning(), 10000);
    QApplication::processEvents();
    QSignalSpy done(view->PageInitialisation(), &InitViewThread::finished);
    QSignalSpy thumbnails(view->ImageList(), &CImageListView::thumbnailsDone);
    // The cover is on screen before the open has done the rest (the title
    // comes after it).
    std::optional<QString> titleAtCover;
    {
        const PaintWatch watch(view->CanvasView()->viewport(), [&] {
            if (!titleAtCover && !canvas().Elements().empty() && canvas().Elements().front()->m_name == "p0")
                titleAtCover = doc->GetTitle();
        });
        frame->OnCommand(IDD_FILE_OPEN);
    }
    ASSERT_TRUE(titleAtCover);
    EXPECT_NE(*titleAtCover, doc->GetTitle());
    QApplication::processEvents();
    EXPECT_EQ(doc->m_currentSlot, 0);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    EXPECT_EQ(canvas().Elements().front()->m_name, "p0");
    EXPECT_EQ(done.size(), 1) << "the previews were made behind the progress dialog";
    CAlbumData& album = *doc->GetAlbum();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        EXPECT_FALSE(album.m_pageCache[size_t(slot)].isNull()) << slot;
    EXPECT_EQ(view->ImageList()->m_files.size(), 6);
    // The list's own thumbnails, started once the first page showed.
    ASSERT_TRUE(!thumbnails.isEmpty() || thumbnails.wait(20000));
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        EXPECT_FALSE(view->ImageList()->Thumb(slot).isNull()) << slot;

    // A page command of the list stops the page initialisation: no preview
    // was still due, and the others move with their pages.
    const qint64 fourth = album.m_pageCache[3].cacheKey();
    Env().m_pDocument = doc; // the program's document again (the one that wrote the file took its place)
    view->ImageList()->m_selectedItem = 2;
    ASSERT_TRUE(view->ImageList()->OnCommand(IDR_INSERTNEW)); // a blank page after the third
    QApplication::processEvents();
    ASSERT_EQ(album.GetSlotCount(), 7);
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        EXPECT_FALSE(album.m_pageCache[size_t(slot)].isNull()) << slot;
    EXPECT_EQ(album.m_pageCache[4].cacheKey(), fourth);
    EXPECT_EQ(album.GetCurrentPage(4)->m_elements.front()->m_name, "p3");
}

// A new album's previews come from the worker with no dialog; a page
// command of the list while they are still on their way stops them, and
// they are made again for the pages in their new order: none stays blank.
TEST_F(AlbumRoad, ANewAlbumsPreviewsStoppedByAPageCommandAreMadeAgain)
{
    view->OnShowAlbumPages();
    frame->OnCommand(IDD_FILE_NEW);
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CAlbumData& album = *doc->GetAlbum();
    const int slotCount = album.GetSlotCount();
    ASSERT_GE(slotCount, 4);
    // None of this run's previews has arrived when the command runs.
    album.m_pageCache.assign(size_t(slotCount), QImage());
    view->StartBackgroundPreviews();
    ASSERT_TRUE(view->PreviewsPending());
    view->ImageList()->m_selectedItem = 1;
    ASSERT_TRUE(view->ImageList()->OnCommand(32860)); // a blank page after the second
    ASSERT_EQ(album.GetSlotCount(), slotCount + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!view->PreviewsPending(), 10000);
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        EXPECT_FALSE(album.m_pageCache[size_t(slot)].isNull()) << slot;
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

// A photo list's pages are made from its templates behind the progress
// dialog; the album then shows its first page and every page's preview.
TEST_F(AlbumRoad, APhotoListOpensWithItsTemplatesOnItsPages)
{
    velmora::test::WritePhotoListTemplates(dir.path(), QStringLiteral("page.mbk"));
    const QString list = dir.filePath(QStringLiteral("样册.txt"));
    doctest::WriteFile(list, "sample\r\ncover.mbk\r\npage.mbk\r\n");
    view->OnShowAlbumPages();
    ASSERT_TRUE(view->Documents().OpenSampleAlbum(list));
    QApplication::processEvents(); // message 1131
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateReady);
    EXPECT_EQ(doc->m_currentSlot, 0);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    EXPECT_EQ(ElementOrigin(*canvas().Elements().front()), 0) << "the cover template";
    CAlbumData& album = *doc->GetAlbum();
    ASSERT_NE(album.GetCurrentPage(1), nullptr);
    ASSERT_EQ(album.GetCurrentPage(1)->m_elements.size(), 1u);
    EXPECT_EQ(ElementOrigin(*album.GetCurrentPage(1)->m_elements.front()), 1) << "the page template, left";
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        EXPECT_FALSE(album.m_pageCache[size_t(slot)].isNull()) << slot;
    EXPECT_EQ(view->ImageList()->m_files.size(), album.GetSlotCount());
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    EXPECT_EQ(ElementOrigin(*canvas().Elements().front()), 1);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(AlbumRoad, TheRibbonsCalendarSetupIsOneUndoStepAndCancelLeavesTheAlbumAsItWas)
{
    canvas().InsertCalendarAt(QPoint(60, 60));
    auto* calendar = dynamic_cast<CCalendarImage*>(canvas().GetSelectedElement());
    ASSERT_NE(calendar, nullptr);
    doc->SetModifiedFlag(false);
    const auto dayWeight = [this] {
        auto* c = dynamic_cast<CCalendarImage*>(canvas().GetSelectedElement());
        return c ? c->m_cells.at(20)->GetCharStyle(0, 0).m_font.lfWeight : -1;
    };
    ASSERT_EQ(dayWeight(), 400);
    // A run of the dialog: bold day numbers (previewed at once), then the
    // button given.
    const auto run = [&](int button) {
        QTimer::singleShot(0, frame, [&, button] {
            auto* dialog = qobject_cast<CCalendarSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(qobject_cast<QToolButton*>(dialog->Control(35322)), Qt::LeftButton);
            EXPECT_EQ(dayWeight(), 700);
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(button)), Qt::LeftButton);
        });
        ASSERT_TRUE(frame->OnCommand(IDC_CALENDARSETUP));
    };

    run(2); // Cancel
    EXPECT_EQ(dayWeight(), 400);
    EXPECT_EQ(Env().m_calendarParam.bold[2], 0);
    EXPECT_FALSE(doc->IsModified());

    run(1); // OK
    EXPECT_EQ(dayWeight(), 700);
    EXPECT_TRUE(doc->IsModified());

    // One step back is the calendar as it was before the dialog; the step
    // before that is the page without it.
    frame->OnCommand(ID_EDIT_UNDO);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    EXPECT_EQ(dayWeight(), 400);
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(canvas().Elements().empty());
}

TEST_F(AlbumRoad, TheCalendarSetupWithoutACalendarChangesTheSettingsOnly)
{
    doc->SetModifiedFlag(false);
    QTimer::singleShot(0, frame, [] {
        auto* dialog = qobject_cast<CCalendarSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(qobject_cast<QToolButton*>(dialog->Control(35322)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(1)), Qt::LeftButton);
    });
    ASSERT_TRUE(frame->OnCommand(IDC_CALENDARSETUP));
    EXPECT_EQ(Env().m_calendarParam.bold[2], 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(canvas().Elements().empty());
}

TEST_F(AlbumRoad, APageCountIsChosenFromTheRibbonsListWhileTheViewRepaints)
{
    frame->show();
    view->repaint();
    QComboBox* box = frame->Ribbon()->Combo(IDC_SETPAGENUM);
    const int shown = box->currentIndex();
    ASSERT_GE(shown, 0);
    ASSERT_EQ(box->currentText().toInt(), doc->GetAlbum()->m_pageCount);
    ASSERT_LT(shown + 1, box->count());
    const int next = box->itemText(shown + 1).toInt();
    box->showPopup();
    QTest::keyClick(box->view(), Qt::Key_Down);
    view->repaint(); // the view paints under the open list
    ASSERT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(doc->GetAlbum()->m_pageCount, next);
    view->repaint();
    EXPECT_EQ(box->currentText().toInt(), next);
}

TEST_F(AlbumRoad, AMonthTypedIntoTheRibbonChangesTheCalendarOnceAsAnUndoableChange)
{
    frame->show();
    canvas().InsertCalendarAt(QPoint(60, 60));
    ASSERT_NE(dynamic_cast<CCalendarImage*>(canvas().GetSelectedElement()), nullptr);
    doc->SetModifiedFlag(false);
    frame->UpdateCommandStates();
    QComboBox* month = frame->Ribbon()->Combo(IDC_CALENDARMONTH);
    ASSERT_TRUE(month->isEnabled());
    const int chosen = Env().m_calendarParam.month % 12 + 1;
    QSignalSpy commands(&frame->Actions(), &CommandActions::CommandTriggered);
    month->lineEdit()->setText(QStringLiteral("%1月").arg(chosen));
    QTest::keyClick(month->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.front().value(0).toInt(), IDC_CALENDARMONTH);
    const auto shownMonth = [this] {
        auto* c = dynamic_cast<CCalendarImage*>(canvas().GetSelectedElement());
        return c ? c->m_month : -1;
    };
    EXPECT_EQ(shownMonth(), chosen);
    EXPECT_TRUE(doc->IsModified());
    // Return on the item shown runs the command once too.
    commands.clear();
    QTest::keyClick(month->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(commands.size(), 1);
    EXPECT_EQ(shownMonth(), chosen);

    frame->OnCommand(ID_EDIT_UNDO);
    frame->OnCommand(ID_EDIT_UNDO);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    canvas().SetSelected(0);
    EXPECT_NE(shownMonth(), chosen);
}

TEST_F(AlbumRoad, TheRibbonsExportSavesTheSelectedCalendarAndTheFramesExportThePage)
{
    canvas().InsertCalendarAt(QPoint(60, 60));
    ASSERT_NE(canvas().GetSelectedElement(), nullptr);
    // Runs a command that asks where to save, answered with file.
    const auto exportTo = [this](int command, const QString& file) {
        bool asked = false;
        QTimer::singleShot(0, frame, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            asked = true;
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        frame->OnCommand(command);
        EXPECT_TRUE(asked) << command;
        return QImage(file);
    };

    const QImage calendar = exportTo(IDC_EXPORTPHOTO, dir.filePath(QStringLiteral("日历.png")));
    ASSERT_FALSE(calendar.isNull());
    EXPECT_GT(calendar.width(), 100);

    const QImage page = exportTo(ID_EXPORT_PAGE_PICTURE, dir.filePath(QStringLiteral("页面.png")));
    ASSERT_FALSE(page.isNull());
    const IntRect& r = canvas().AlbumParam().m_spreadRect;
    EXPECT_NEAR(double(page.width()) / page.height(), double(r.right - r.left) / (r.bottom - r.top), 0.01);
    EXPECT_GT(page.width(), calendar.width());
}

TEST_F(AlbumRoad, SavingThePageAsTemplateEndsTypingAndWritesAFixedTemplateThatReadsBack)
{
    const QString photo = dir.filePath(QStringLiteral("海.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue));
    frame->OnCommand(ID_NEXT_PAGE);
    putPhoto(photo);
    auto title = std::make_unique<CArtfont>();
    title->m_kind = kElementArtFont;
    title->m_text = platform::Gbk("标题");
    title->m_frameX = 300;
    title->m_frameY = 40;
    title->m_frameWidth = 200;
    title->m_frameHeight = 50;
    canvas().AppendElementOnTop(std::move(title));
    // A new text being typed, nothing typed into it yet.
    canvas().BeginTextEditing(nullptr, view->CanvasView()->rect().center());
    ASSERT_EQ(canvas().EditState(), 1);
    ASSERT_EQ(canvas().Elements().size(), 3u);

    const QDir folder(CanvasExchangeCommands::UserTemplateFolder());
    const QStringList before = folder.entryList({QStringLiteral("ut*.mbk")}, QDir::Files);
    EXPECT_TRUE(view->OnCommand(VIEW_SAVE_PAGE_TEMPLATE));
    EXPECT_EQ(canvas().EditState(), 0);
    QStringList written = folder.entryList({QStringLiteral("ut*.mbk")}, QDir::Files);
    for (const QString& old : before)
        written.removeAll(old);
    ASSERT_EQ(written.size(), 1) << "one template with an automatic name";
    const QString path = folder.filePath(written.front());

    auto into = platform::NamedStorage::CreateTemporary();
    PageTemplate read;
    QString message;
    ASSERT_EQ(ReadPageTemplate(path, into.get(), read, &message), TemplateReadStatus::Read) << message.toStdString();
    QFile::remove(path);
    const float mm = canvas().AlbumParam().GetMmPerPixel();
    const CCanvasUndo& page = *read.content;
    ASSERT_EQ(page.m_templateSlots.size(), 1u) << "the photo became a slot";
    const CModelArea& slot = *page.m_templateSlots[0];
    EXPECT_NEAR(slot.m_x, 20 * mm, 0.01);
    EXPECT_NEAR(slot.m_width, 160 * mm, 0.01);
    EXPECT_EQ(slot.m_reserved2, 0) << "a fixed template";
    ASSERT_EQ(page.m_elements.size(), 1u) << "the empty text was ended (and dropped) before the page was written";
    const auto* text = dynamic_cast<const CArtfont*>(page.m_elements[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_text, platform::Gbk("标题"));
    EXPECT_NEAR(text->m_frameX, 300 * mm, 0.01);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(AlbumRoad, CtrlSSavesTheAlbumAskingANameOnlyTheFirstTime)
{
    dialogs.savePath = dir.filePath(QStringLiteral("挂历.vlm"));
    for (int round = 0; round < 2; ++round) {
        canvas().InsertCalendarAt(QPoint(60, 60));
        ASSERT_TRUE(doc->IsModified());
        frame->OnCommand(ID_FILE_SAVE); // what the frame's Ctrl+S sends
        EXPECT_FALSE(doc->IsModified()) << round;
        EXPECT_EQ(dialogs.offeredNames.size(), 1);
    }
    frame->OnCommand(IDD_FILE_NEW);
    dialogs.openPath = dialogs.savePath;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents();
    EXPECT_EQ(canvas().Elements().size(), 2u);
}

// The progress dialog of an open or save runs an event loop while its worker
// holds the album: a page initialisation posted before (a new album's) and
// the autosave wait until the album is free again.
TEST_F(AlbumRoad, PageInitialisationAndAutosaveWaitForTheAlbumFileWork)
{
    frame->OnCommand(IDD_FILE_NEW); // posts message 1131
    ASSERT_EQ(doc->m_state, CFolvexDoc::StateNewAlbum);
    ++doc->m_fileWork;             // as while a worker reads the album
    QApplication::processEvents(); // delivers the posted message: it finds the album busy
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateNewAlbum) << "the album was initialised under the worker";
    Env().m_changedSinceAutosave = 1;
    view->OnAutosaveTimer();
    EXPECT_EQ(Env().m_changedSinceAutosave, 1) << "the autosave wrote the album under the worker";

    --doc->m_fileWork;
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc->m_state == CFolvexDoc::StateReady; }, 20000));
}

// The save, the open and the page initialisation after it each report to a
// progress of their own: another job's is left alone. The initialisation's
// worker reads the album while its dialog's loop runs the autosave timer.
TEST_F(AlbumRoad, TheAlbumsSaveOpenAndPageInitialisationKeepProgressesOfTheirOwn)
{
    struct InitDialogWatch : QObject {
        CFolvexView* view = nullptr;
        bool shown = false;
        bool autosaveWaited = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<CInitViewProgress*>(watched) && !shown) {
                shown = true;
                Env().m_changedSinceAutosave = 1;
                view->OnAutosaveTimer();
                autosaveWaited = Env().m_changedSinceAutosave == 1;
            }
            return false;
        }
    } watch;
    watch.view = view;
    qApp->installEventFilter(&watch);

    frame->OnCommand(ID_NEXT_PAGE);
    canvas().InsertCalendarAt(QPoint(60, 60));
    dialogs.savePath = dir.filePath(QStringLiteral("自己的.vlm"));
    MarkOtherJobsProgress();
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(dialogs.savePath));
    ExpectOtherJobsProgressStands();

    dialogs.openPath = dialogs.savePath;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents(); // message 1131: the pages behind their dialog
    qApp->removeEventFilter(&watch);
    ExpectOtherJobsProgressStands();
    ASSERT_TRUE(watch.shown);
    EXPECT_TRUE(watch.autosaveWaited) << "the autosave wrote the album under the worker";
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateReady);
    frame->OnCommand(ID_NEXT_PAGE);
    EXPECT_EQ(canvas().Elements().size(), 1u);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

// An idle window paints nothing: the view's paint must not ask for another.
TEST_F(AlbumRoad, AnIdleWindowStopsPainting)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const auto drain = [] {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    drain(); // the first paints
    view->installEventFilter(&counter);
    drain(); // a paint that asks for another would come round again here
    view->removeEventFilter(&counter);
    EXPECT_EQ(counter.paints, 0);
}
