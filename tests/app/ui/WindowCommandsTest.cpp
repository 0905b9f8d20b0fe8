#include "tests/app/ui/ProgramStart.h"
#include "tests/document/AlbumFixtures.h"

#include "app/CommandActions.h"
#include "app/ui/CAlbumPrev.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/RibbonBar.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "elements/text/CArtfont.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Commands that once reached no handler, through the real window.
class WindowCommands : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        photo = dir.filePath(QStringLiteral("w.jpg"));
        doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue, 64, 48));
        frame->OnCommand(ID_NEXT_PAGE);
        // The photo dialog is the one window the tests answer themselves.
        canvas().SetPhotoDialog([this](CRendImage& element, PhotoEditResult&) {
            edited.push_back(&element);
            return false;
        });
    }
    void show()
    {
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    CRendImage* addPhoto(float x)
    {
        auto element = doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile);
        element->m_frameX = x;
        element->m_frameY = 40;
        element->m_frameWidth = 80;
        element->m_frameHeight = 60;
        CRendImage* e = element.get();
        canvas().AppendElementOnTop(std::move(element));
        return e;
    }
    void select(std::vector<uint32_t> indexes)
    {
        canvas().SetSelected(int(indexes.front()));
        canvas().SetMultiSelection(std::move(indexes));
    }
    // The page count chosen in the ribbon's page-count box.
    void choosePageCount(int pages)
    {
        QComboBox* box = frame->Ribbon()->Combo(IDC_SETPAGENUM);
        ASSERT_NE(box, nullptr);
        frame->FillPageCountCombo(QString::number(doc->GetAlbum()->m_pageCount));
        const int item = box->findText(QString::number(pages));
        ASSERT_GE(item, 0) << pages;
        box->setCurrentIndex(item);
        emit box->activated(item);
        ASSERT_EQ(doc->GetAlbum()->m_pageCount, pages);
    }
    // A click on the ribbon's button of the command, or on its item in a
    // ribbon menu.
    void clickRibbon(int id)
    {
        frame->UpdateCommandStates();
        if (QToolButton* button = frame->Ribbon()->Button(id)) {
            ASSERT_TRUE(button->isEnabled()) << id;
            button->click();
            return;
        }
        QAction* item = frame->Actions().Action(id);
        ASSERT_FALSE(item->associatedObjects().isEmpty()) << id << " is in no ribbon menu";
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }

    QString photo;
    std::vector<CRendImage*> edited;
};

} // namespace

TEST_F(WindowCommands, HelpKeysAndTheRibbonsHelpButtonShowTheLocalHelp)
{
    const QString folder = dir.filePath(QStringLiteral("program/"));
    QDir().mkpath(folder);
    const QString saved = Env().m_programFolder;
    Env().m_programFolder = folder;
    QFile help(folder + QStringLiteral("help.mht"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><body>help</body></html>");
    help.close();
    show();
    const auto back = [this] {
        view->OnCommand(VIEW_CLOSE_HTML_PANE);
        ASSERT_FALSE(view->HtmlShown());
    };
    QTest::keyClick(frame, Qt::Key_F1);
    EXPECT_TRUE(view->HtmlShown()) << "F1";
    back();
    QTest::keyClick(frame, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(view->HtmlShown()) << "Shift+F1";
    back();
    clickRibbon(ID_HELP_FINDER);
    EXPECT_TRUE(view->HtmlShown()) << "the ribbon's help button";
    back();
    Env().m_programFolder = saved;
}

TEST_F(WindowCommands, TheProgramsOwnHelpOpensWithF1)
{
    ASSERT_TRUE(QFileInfo(platform::paths::InstallDataDir() + QStringLiteral("/help.mht")).isFile());
    const QString saved = Env().m_programFolder;
    Env().m_programFolder = platform::paths::InstallDataDir() + QLatin1Char('/');
    show();
    QTest::keyClick(frame, Qt::Key_F1);
    EXPECT_TRUE(view->HtmlShown());
    view->OnCommand(178);
    Env().m_programFolder = saved;
}

TEST_F(WindowCommands, TheBackgroundButtonsEditTheirBackgroundAndAreOffWithoutOne)
{
    frame->UpdateCommandStates();
    for (int id : std::initializer_list<int>{IDC_BACKGROUNDSETUP, IDR_EDITLEFTBACK, IDR_EDITRIGHTBACK})
        EXPECT_FALSE(frame->Actions().Action(id)->isEnabled()) << id;
    canvas().SetBackground(0, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    canvas().SetBackground(1, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    CRendImage* left = canvas().Backgrounds()[0].get();
    CRendImage* right = canvas().Backgrounds()[1].get();
    clickRibbon(IDC_BACKGROUNDSETUP);
    clickRibbon(IDR_EDITLEFTBACK);
    clickRibbon(IDR_EDITRIGHTBACK);
    EXPECT_EQ(edited, (std::vector<CRendImage*>{left, left, right}));
}

// The page list draws a page the canvas changed as it draws every item: the
// page over white with its spread's outline.
TEST_F(WindowCommands, AnEditedPageKeepsItsSpreadOutlineInThePageList)
{
    CImageListView* list = view->ImageList();
    QSignalSpy listed(list, &CImageListView::thumbnailsDone);
    view->OnCommand(VIEW_SHOW_ALBUM_PAGES);
    ASSERT_TRUE(listed.wait(20000));
    auto background = doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile);
    background->m_frameWidth = 4000; // over the whole spread
    background->m_frameHeight = 4000;
    canvas().SetBackground(0, std::move(background));
    canvas().SetPhotoDialog([](CRendImage&, PhotoEditResult& result) {
        result.crop = QRectF(0, 0, 64, 48);
        return true;
    });
    clickRibbon(IDC_BACKGROUNDSETUP);
    const QImage item = list->Thumb(doc->m_currentSlot);
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item.pixelColor(item.width() / 2, item.height() / 2), QColor(0x64, 0x64, 0x64)) << "centre line";
    const QColor page = item.pixelColor(item.width() / 4, item.height() / 2);
    EXPECT_GT(page.blue(), 2 * page.red()) << "the blue background is shown";
}

TEST_F(WindowCommands, TheEditButtonsMainPartEditsTheSelectedElement)
{
    CRendImage* e = addPhoto(40);
    select({0});
    EXPECT_TRUE(view->OnCommand(VIEW_EDIT_BUTTON)); // a click on its main part
    EXPECT_EQ(edited, std::vector<CRendImage*>{e});

    // A text starts typing.
    auto text = std::make_unique<CArtfont>();
    text->m_kind = kElementArtFont;
    text->m_text = platform::Gbk("字");
    text->m_frameX = 200;
    text->m_frameY = 40;
    text->m_frameWidth = 100;
    text->m_frameHeight = 40;
    canvas().AppendElementOnTop(std::move(text));
    select({1});
    EXPECT_TRUE(view->OnCommand(VIEW_EDIT_BUTTON));
    EXPECT_EQ(canvas().EditState(), 1);
    EXPECT_EQ(canvas().EditedElement(), 1);
}

TEST_F(WindowCommands, ANewTextLeftEmptyGoesWhenAnotherElementIsClicked)
{
    addPhoto(40);
    CCanvasView* canvasView = view->CanvasView();
    canvasView->resize(900, 600);
    canvas().SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(canvasView->viewport(), Qt::LeftButton, {}, canvas().PageToClient(QPointF(300, 300)));
    ASSERT_EQ(canvas().EditState(), 1);
    const int typed = canvas().EditedElement();
    ASSERT_EQ(typed, 1);
    QTest::mouseClick(canvasView->viewport(), Qt::LeftButton, {}, canvas().PageToClient(QPointF(80, 70)));
    EXPECT_EQ(canvas().Selected(), 0) << "the photo is chosen";
    EXPECT_EQ(canvas().EditState(), 0);
    EXPECT_EQ(canvas().Elements()[size_t(typed)]->m_disabled, 1) << "the empty text is gone";
}

namespace {

// The real program in the skinned style.
class SkinnedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::PrepareProgramStart(library);
        Env().m_interfaceStyle = 0;
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
        app.MainFrame()->resize(1000, 760);
        app.MainFrame()->show();
        QApplication::processEvents();
        app.MainFrame()->OnCommand(ID_NEXT_PAGE);
    }
    void TearDown() override
    {
        Env().m_pLibraryServices = nullptr;
        Env().m_interfaceStyle = 1;
    }
    CanvasController& canvas() { return view->CanvasView()->Controller(); }
    void click(QPointF page, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(view->CanvasView()->viewport(), Qt::LeftButton, keys, canvas().PageToClient(page));
        QApplication::processEvents(); // the canvas's posted 1125 and 1130
    }
    bool enabled(int id) { return view->Button(id)->isEnabled(); }

    shelltest::FakeLibrary library;
    velmora::test::MessageRecorder messages;
    CFolvexApp app;
    CFolvexView* view = nullptr;
};

} // namespace

TEST_F(SkinnedWindow, GroupTurnAndSolidFollowHowManyElementsAreSelected)
{
    const QString photo =
        QDir::temp().filePath(QStringLiteral("velmora-skinned-%1.jpg").arg(QCoreApplication::applicationPid()));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue, 64, 48));
    for (float x : {40.0f, 200.0f}) {
        auto e = doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile);
        e->m_frameX = x;
        e->m_frameY = 40;
        e->m_frameWidth = 80;
        e->m_frameHeight = 60;
        canvas().AppendElementOnTop(std::move(e));
    }
    click(QPointF(80, 70));
    ASSERT_EQ(canvas().MultiSelection().size(), 1u);
    EXPECT_FALSE(enabled(VIEW_GROUP));
    EXPECT_TRUE(enabled(VIEW_ROTATE_BUTTON));
    EXPECT_TRUE(enabled(VIEW_3D_BUTTON));

    click(QPointF(240, 70), Qt::ControlModifier);
    ASSERT_EQ(canvas().MultiSelection().size(), 2u);
    EXPECT_TRUE(enabled(VIEW_GROUP));
    EXPECT_FALSE(enabled(VIEW_ROTATE_BUTTON));
    EXPECT_FALSE(enabled(VIEW_3D_BUTTON));

    QTest::mouseClick(view->Button(289), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(canvas().GetSelectedElement(), nullptr);
    EXPECT_EQ(canvas().GetSelectedElement()->m_kind, kElementPictureGroup);
    EXPECT_TRUE(view->Button(395)->isVisible());
    EXPECT_FALSE(view->Button(289)->isVisible());
    QFile::remove(photo);
}

TEST_F(SkinnedWindow, ThePageMenusBackgroundItemsEditTheirBackground)
{
    std::vector<CRendImage*> edited;
    canvas().SetPhotoDialog([&](CRendImage& element, PhotoEditResult&) {
        edited.push_back(&element);
        return false;
    });
    const QString photo =
        QDir::temp().filePath(QStringLiteral("velmora-back-%1.jpg").arg(QCoreApplication::applicationPid()));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue, 64, 48));
    for (int which : {0, 1})
        canvas().SetBackground(which, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    QAbstractButton* page = view->Button(123);
    ASSERT_NE(page, nullptr);
    for (int id : {IDR_EDITLEFTBACK, IDR_EDITRIGHTBACK}) {
        // A click on the button's right-hand part opens its menu.
        const QPoint arrow(page->width() - 3, page->height() / 2);
        QTest::mouseMove(page, arrow);
        bool chosen = false;
        QTimer::singleShot(0, view, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            auto* menu = qobject_cast<QMenu*>(popup);
            if (!menu) {
                ADD_FAILURE() << "the page menu is not open";
                if (popup)
                    popup->close();
                return;
            }
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == id && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    chosen = true;
                    return;
                }
            }
            ADD_FAILURE() << id << " is not an enabled item of the menu";
            menu->close();
        });
        QTest::mouseClick(page, Qt::LeftButton, {}, arrow);
        EXPECT_TRUE(chosen) << id;
    }
    QFile::remove(photo);
    EXPECT_EQ(edited, (std::vector<CRendImage*>{canvas().Backgrounds()[0].get(), canvas().Backgrounds()[1].get()}));
}

TEST_F(WindowCommands, CrossPageEditingFollowsTheAlbumsOwnFlagNotItsBinding)
{
    CAlbumData& album = *doc->GetAlbum();
    album.m_binding = 2;
    album.m_separatePages = 0;
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Actions().Action(IDD_FIXALLOW)->isEnabled());
    album.m_binding = 1;
    album.m_separatePages = 1;
    const int before = canvas().CrossPageEditing();
    clickRibbon(IDD_FIXALLOW);
    EXPECT_NE(canvas().CrossPageEditing(), before);
}

TEST_F(WindowCommands, AChosenPageCountRefillsTheAlbumPageList)
{
    view->OnCommand(VIEW_SHOW_ALBUM_PAGES); // the pane lists the album's pages
    CAlbumData& album = *doc->GetAlbum();
    ASSERT_EQ(view->ImageList()->m_files.size(), album.GetSlotCount());
    const std::vector<int> counts = view->LoadPageCountOptions();
    ASSERT_GE(counts.size(), 2u);
    // More pages, then fewer again (answering Yes to losing the last ones).
    choosePageCount(counts[1]);
    EXPECT_EQ(view->ImageList()->m_files.size(), album.GetSlotCount()) << counts[1] << " pages";
    messages.QueueReply(platform::IDYES);
    choosePageCount(counts[0]);
    EXPECT_EQ(view->ImageList()->m_files.size(), album.GetSlotCount()) << counts[0] << " pages";
}

// More pages make a wider spine: the cover grows and its background grows
// with it.
TEST_F(WindowCommands, ACoversBackgroundGrowsWithTheCoverWhenPagesAreAdded)
{
    frame->resize(1600, 700); // the cover's height fits the view
    show();
    frame->OnCommand(ID_COVER_PAGE);
    ASSERT_EQ(doc->m_currentSlot, 0);
    addPhoto(40);
    select({0});
    frame->OnCommand(IDD_MODELBACKGRD);
    ASSERT_NE(canvas().Backgrounds()[0], nullptr);
    const auto uncovered = [this] {
        const CRendImage& b = *canvas().Backgrounds()[0];
        const IntRect page = canvas().AlbumParam().m_spreadRect;
        return b.m_frameX + b.m_frameWidth < float(page.right) || b.m_frameY + b.m_frameHeight < float(page.bottom);
    };
    ASSERT_FALSE(uncovered());
    const std::vector<int> counts = view->LoadPageCountOptions();
    const auto more =
        std::find_if(counts.begin(), counts.end(), [this](int pages) { return pages > doc->GetAlbum()->m_pageCount; });
    ASSERT_NE(more, counts.end());
    const int before = canvas().AlbumParam().m_spreadRect.right;
    choosePageCount(*more);
    ASSERT_NE(canvas().AlbumParam().m_spreadRect.right, before) << "the cover is wider";
    EXPECT_FALSE(uncovered());
}

TEST_F(WindowCommands, AlignButtonsShowTheirPromptInTheStatusBar)
{
    struct Case {
        int id;
        const char* description;
        const char* tooltip;
    };
    const Case cases[] = {
        {IDD_ALIGNLEFT, "把选中图片向左对齐", "左对齐"},
        {IDD_ALIGNCROSS, "把选中图片横向等距离分布", "横向等距"},
        {IDD_SAMESIZE, "把选中图片设置成高宽相等", "等尺寸"},
    };
    for (float x : {40.0f, 140.0f, 240.0f})
        addPhoto(x);
    select({0, 1, 2}); // the commands are enabled
    show();
    frame->UpdateCommandStates();
    QToolButton* align = frame->Ribbon()->Button(IDC_SETALIGN);
    ASSERT_NE(align, nullptr);
    bool opened = false;
    // The checks run while the button's menu is open.
    QTimer::singleShot(0, frame, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        opened = true;
        for (const Case& c : cases) {
            QAction* action = frame->Actions().Action(c.id);
            EXPECT_TRUE(menu->actions().contains(action)) << c.id;
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tooltip));
            QTest::mouseMove(menu, menu->actionGeometry(action).center());
            EXPECT_EQ(frame->statusBar()->currentMessage(), QString::fromUtf8(c.description)) << c.id;
        }
        menu->close();
    });
    align->showMenu();
    EXPECT_TRUE(opened);
}

TEST_F(WindowCommands, TheStatusBarsMenuShowsAndHidesItsPanes)
{
    show();
    QStatusBar* bar = frame->statusBar();
    emit bar->customContextMenuRequested(QPoint(10, 5));
    QMenu* menu = frame->StatusBarMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList labels;
    for (QAction* a : menu->actions())
        labels << a->text();
    EXPECT_EQ(labels, (QStringList{"画册类型", "页面信息", "图形尺寸", "操作提示", "显示比例", "缩放显示"}));
    frame->SetStatusPaneText(ID_STATUS_HINT, QStringLiteral("x"));
    const auto paneShown = [&](const QString& text) {
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (label->text() == text)
                return label->isVisibleTo(bar);
        }
        return false;
    };
    ASSERT_TRUE(paneShown(QStringLiteral("x")));
    menu->actions()[3]->trigger();
    EXPECT_FALSE(paneShown(QStringLiteral("x")));
    EXPECT_TRUE(paneShown(QStringLiteral("100%")));
    menu->actions()[3]->trigger();
    EXPECT_TRUE(paneShown(QStringLiteral("x")));
    menu->close();
}

TEST_F(WindowCommands, SavingAPageWithoutPhotosAsksBeforeTheFileIsChosen)
{
    QStringList order;
    const auto watchDialog = [&] {
        QTimer::singleShot(0, frame, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                order << QStringLiteral("file dialog");
                dialog->reject();
            }
        });
    };
    messages.QueueReply(platform::IDNO);
    watchDialog();
    frame->OnCommand(ID_SAVEASMODEL);
    QApplication::processEvents();
    EXPECT_EQ(messages.Messages(), QStringList{"您还未加入模板用照片，是否继续保存模板(Y/N)?"});
    EXPECT_TRUE(order.isEmpty()) << "No ends it before any file is chosen";

    messages.Clear();
    messages.QueueReply(platform::IDYES);
    watchDialog();
    frame->OnCommand(ID_SAVEASMODEL);
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(order, QStringList{"file dialog"});
}

// The album preview shows the pages as a book: the fold of every spread and,
// on the first spread, the left half that stays empty hatched.
TEST_F(WindowCommands, TheAlbumPreviewShowsTheFoldAndTheEmptyHalf)
{
    ASSERT_EQ(doc->m_currentSlot, 1);
    doc->GetAlbum()->m_binding = 2; // a bound book: its first left page stays empty
    QImage shot;
    QTimer::singleShot(0, frame, [&] {
        auto* preview = qobject_cast<CAlbumPrev*>(QApplication::activeModalWidget());
        if (preview)
            shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    clickRibbon(IDC_FULLSCREEN);
    ASSERT_FALSE(shot.isNull());
    // The page picture, fitted into the black screen.
    int left = 0, right = shot.width() - 1;
    const int y = shot.height() / 2;
    while (left < right && qGray(shot.pixel(left, y)) < 20)
        ++left;
    while (right > left && qGray(shot.pixel(right, y)) < 20)
        --right;
    ASSERT_GT(right - left, 100) << "a page is shown";
    const int middle = (left + right + 1) / 2;
    bool fold = false;
    for (int x = middle - 1; x <= middle + 1; ++x)
        fold = fold || std::abs(qGray(shot.pixel(x, y)) - 0x96) < 16;
    EXPECT_TRUE(fold) << "the fold line in the middle";
    const auto hatched = [&](int x0) {
        for (int x = x0; x < x0 + 12; ++x) {
            if (std::abs(qGray(shot.pixel(x, y)) - 0xE6) < 8)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hatched(left + (middle - left) / 2)) << "the empty left half";
    EXPECT_FALSE(hatched(middle + (right - middle) / 2)) << "the right half is the page";
}
