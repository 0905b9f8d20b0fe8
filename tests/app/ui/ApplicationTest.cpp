/*
 * Runs the application in process, from start-up to closing, and checks what its window, ribbon,
 * document and canvas show. The fixture resets the shared environment behind Env() and installs a
 * fake online service before a test body runs. Most tests then build CFolvexApp, call InitInstance
 * and work through MainFrame(), View() and Document(). Commands go in through OnCommand, actions,
 * keys or clicks, and results are read back from the canvas, the status bar, the ribbon and Env().
 * The service's answer and posted changes arrive through the event loop, so a test has to let
 * events run before it checks them.
 */
#include "Fifo.h"
#include "MessageRecorder.h"
#include "OtherCopy.h"
#include "tests/document/AlbumFixtures.h"

#include "app/CommandActions.h"
#include "app/CommandIcons.h"
#include "app/CommandRegistry.h"
#include "app/RibbonDefinition.h"
#include "app/ShellPictures.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CArtfontshapeView.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CInitViewProgress.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CPageInfo.h"
#include "app/ui/RibbonBar.h"
#include "app/ui/RibbonGallery.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CanvasServices.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"
#include "document/OnlineServices.h"
#include "elements/text/PhotoShapeCommands.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "platform/ui/CButtonST.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <chrono>
#include <future>
#include <map>
#include <optional>

using velmora::test::MessageRecorder;

namespace {

// Answers on the start-up worker's thread; with a gate, only once the test
// opens it.
class FakeOnline : public OnlineServices {
public:
    // A plain bool that the worker thread reads, so a test sets it before InitInstance starts that
    // worker.
    bool up = false;
    // The counters are atomic because the worker raises them while the test thread may be reading
    // them.
    std::atomic<int> systemInfoReads = 0;
    std::atomic<int> loginsCounted = 0;
    // Emplace it before InitInstance. A promise gives out its future once, so one gate serves a
    // single read of row 1; a second get_future() would throw.
    std::optional<std::promise<void>> gate;
    // Tells a gate the test opened from one whose wait simply ran out.
    std::atomic<bool> gateTimedOut = false;
    std::atomic<int> resourceCounts = 0;
    // The fixed 2 can be told from the 0 that stands for a service that is down.
    int CountResourceUpdates() override
    {
        ++resourceCounts;
        return 2;
    }
    tagSYSTEMINFO ReadSystemInfo(int row) override
    {
        // Row 1 alone waits; the update check's row 11 passes straight through. The 30 second
        // bound ends the wait even if the test never opens the gate.
        if (gate && row == 1 && gate->get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            gateTimedOut = true;
        // Counted after the gate, so a read still held back does not show in the number.
        ++systemInfoReads;
        // The configuration row at start-up, the update pack's in the update check.
        EXPECT_TRUE(row == 1 || row == 11) << row;
        tagSYSTEMINFO info;
        // A service that is down does not throw here: it answers with found 0 and an empty release
        // date.
        info.found = up ? 1 : 0;
        info.releaseDate = up ? "2026-12-01" : "";
        return info;
    }
    void CountDailyLogin() override { ++loginsCounted; }
};

// A canvas stand-in: a selection of one element of a chosen kind, and a
// record of the commands it was sent.
class FakeCanvas : public CanvasServices, public CommandReceiver {
public:
    CRendImage element;
    // -1 means nothing is selected: the element is null and the index -1. From 0 up, the one
    // element is selected and this number is its reported type, whatever element.m_kind holds.
    int kind = -1;
    int toolMode = 0;
    // Holds both kinds of call in order of arrival: the ids passed to ExecuteCommand or OnCommand,
    // and negative markers for the direct calls.
    std::vector<int> commands;

    CRendImage* GetSelectedElement() override { return kind >= 0 ? &element : nullptr; }
    int GetSelectedType() override { return kind; }
    int SelectedIndex() const override { return kind >= 0 ? 0 : -1; }
    int ElementCount() const override { return 1; }
    void GetTextEditState(tagCARETINFO&) override {}
    int TextEditState() const override { return 0; }
    void RenderPage() override {}
    QImage RenderPageBitmap(int) override { return {}; }
    int ToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    bool GlyphEditing() const override { return false; }
    void SetGlyphEditing(bool) override {}
    void OnInvertClip() override {}
    // The flips and the rotation carry no id, so they are logged as -1, -2 and -3, which a test
    // can tell from the positive ids.
    void FlipHorizontal() override { commands.push_back(-1); }
    void FlipVertical() override { commands.push_back(-2); }
    void Rotate90() override { commands.push_back(-3); }
    void OnFontMorph() override {}
    void ExecuteCommand(int id) override { commands.push_back(id); }
    bool UsesResource(const std::string&) const override { return false; }
    bool SavePageAsTemplate(const QString&) override { return false; }
    // Reports each id as handled, so the sender gets true whatever it sends.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

class Application : public ::testing::Test {
protected:
    // Env() outlives a single test, so values one test leaves there, such as a recent colour
    // count, are put back before the next. The service pointer is set after the reset and so holds
    // whatever the reset does to it.
    void SetUp() override
    {
        Env().ResetToConstructed();
        Env().m_pOnlineServices = &online;
    }
    // Runs before the fixture's members are destroyed, so the environment does not keep a pointer
    // to a dead fake.
    void TearDown() override { Env().m_pOnlineServices = nullptr; }

    FakeOnline online;
    // Made with the fixture, so it is in place before a test starts the application. Tests check
    // its list for silence or for exactly one message, and queue the replies a question is to get.
    MessageRecorder messages;
};

} // namespace

TEST_F(Application, StartsWithTheServiceDownWithoutMessageOrLoginCount)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, true));
    // The answer comes from the worker thread; QTRY_VERIFY keeps the event loop running while it
    // waits.
    QTRY_VERIFY(app.ServiceAnswered());
    // With found 0 for the first row the update check makes no second read, although its step is
    // still recorded below.
    EXPECT_EQ(online.systemInfoReads, 1);
    EXPECT_EQ(online.loginsCounted, 0);
    EXPECT_EQ(Env().m_systemInfo.found, 0);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    // The whole list is compared, so order counts: "show" comes before "systeminfo", and "login"
    // must be missing.
    EXPECT_EQ(app.Steps(), (QStringList{"splash", "settings", "profile", "template", "new", "show", "clipboard",
                                        "systeminfo", "updatecheck"}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_NE(app.Document()->GetAlbum(), nullptr);
}

TEST_F(Application, CountsOneLoginWhenTheServiceAnswers)
{
    online.up = true;
    // The service answers only when the test lets it: the window must not wait.
    online.gate.emplace();
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    // The gate is still shut here. A visible window together with no answer shows that
    // InitInstance returned without waiting for the service.
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_FALSE(app.ServiceAnswered());
    EXPECT_EQ(online.loginsCounted, 0);
    // Releases the worker. The login count, the second read and the resource count can follow only
    // from here.
    online.gate->set_value();
    QTRY_VERIFY(app.ServiceAnswered());
    EXPECT_FALSE(online.gateTimedOut);
    EXPECT_EQ(online.loginsCounted, 1);
    EXPECT_EQ(online.systemInfoReads, 2) << "the configuration row, then the update pack's";
    EXPECT_EQ(online.resourceCounts, 1);
    EXPECT_EQ(Env().m_systemInfo.found, 1);
    EXPECT_TRUE(app.Steps().contains("login"));
    EXPECT_LT(app.Steps().indexOf("show"), app.Steps().indexOf("login"));
}

TEST_F(Application, StartupAnswersCountPendingResourcesOnlyFromAnAnsweringService)
{
    // AskService is called directly on the test thread, so neither an application nor an event
    // loop is needed. With the service down it must not even ask for the resource count, which the
    // counter shows.
    EXPECT_EQ(CFolvexApp::AskService(online).pendingResources, 0);
    EXPECT_EQ(online.resourceCounts, 0);
    online.up = true;
    EXPECT_EQ(CFolvexApp::AskService(online).pendingResources, 2);
}

TEST_F(Application, AFileArgumentOpensThatAlbum)
{
    QTemporaryDir dir;
    // The Chinese file name takes the path through saving, the argument and the recent files list
    // with characters outside ASCII.
    const QString path = dir.filePath(QStringLiteral("画册.vlm"));
    {
        // This document is destroyed at the end of its block, so only the file can carry the album
        // name over to the application.
        CFolvexDoc original;
        ASSERT_TRUE(original.OnNewDocument());
        original.GetAlbum()->m_albumName = "from-the-file";
        ASSERT_TRUE(original.OnSaveDocument(path));
    }
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({path}, false));
        EXPECT_TRUE(app.Steps().contains("open"));
        // Opening the file takes the place of making a new album; the two steps do not both occur
        // when the open succeeds.
        EXPECT_FALSE(app.Steps().contains("new"));
        EXPECT_EQ(app.Document()->GetPathName(), path);
        EXPECT_EQ(app.Document()->GetAlbum()->m_albumName, "from-the-file");
        // value(0) gives an empty string for an empty list, so a missing entry fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(app.RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
    }
    // The next run lists it too.
    CFolvexApp next;
    // The first application object is gone at the end of its block, so the entry must have
    // outlived it.
    ASSERT_TRUE(next.InitInstance({}, false));
    EXPECT_EQ(next.RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
}

// The start-up timing hears of the first paint even when it comes while an
// album named on the command line initialises its pages, and only once.
TEST_F(Application, FirstPaintIsToldWithAnAlbumArgument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.vlm"));
    {
        CFolvexDoc original;
        ASSERT_TRUE(original.OnNewDocument());
        ASSERT_TRUE(original.OnSaveDocument(path));
    }
    CFolvexApp app;
    int painted = 0;
    // Set before InitInstance, because with an album argument the paint may come inside that call
    // and a later observer would miss it.
    app.SetFirstPaintObserver([&] { ++painted; });
    ASSERT_TRUE(app.InitInstance({path}, false));
    // Holds at once if the paint came during InitInstance, and otherwise runs the event loop for
    // up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(painted, 1, 10000);
    // Asks for another paint, which the wait below delivers; the count staying at 1 shows that
    // later paints are not reported.
    app.MainFrame()->update();
    QTest::qWait(50);
    EXPECT_EQ(painted, 1);
}

// With an album named on the command line the first paint comes while its
// pages are initialised; the initialisation's worker, whose decoding
// threads would slow that paint, starts only after it.
TEST_F(Application, TheAlbumArgumentsPagesAreInitialisedOnceTheWindowHasPainted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.vlm"));
    {
        CFolvexDoc original;
        ASSERT_TRUE(original.OnNewDocument());
        const QString photo = dir.filePath(QStringLiteral("p.jpg"));
        doctest::WriteFile(photo, doctest::JpegBytes(Qt::green));
        // Puts the photo on slot 0, the cover, so the initialisation has a picture to decode and
        // the canvas one element to show at the end.
        doctest::PutPage(*original.GetAlbum(), 0,
                         doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
        ASSERT_TRUE(original.OnSaveDocument(path));
    }
    CFolvexApp app;
    bool underTheDialog = false;
    bool workerWaited = false;
    QElapsedTimer clock;
    // Stays -1 if no paint comes. That is below the worker's bound, so the check of workerWaited
    // still runs and fails.
    qint64 paintedAt = -1;
    // The progress dialog can be examined only while the paint is happening inside InitInstance.
    // The observer therefore copies what it sees into locals that are checked afterwards.
    app.SetFirstPaintObserver([&] {
        paintedAt = clock.elapsed();
        const CInitViewProgress* dialog = app.View()->findChild<CInitViewProgress*>();
        underTheDialog = dialog != nullptr;
        workerWaited = dialog && !dialog->WorkerStarted();
    });
    // Started before InitInstance, so the time measured is longer than the dialog's own wait,
    // which begins later. If even this longer time is under kStartWait, the bound cannot have let
    // the worker start.
    clock.start();
    ASSERT_TRUE(app.InitInstance({path}, false));
    // No event loop has run in the test since InitInstance returned, so the paint must have come
    // inside that call.
    EXPECT_TRUE(app.MainFrame()->IsPainted());
    EXPECT_TRUE(underTheDialog);
    // A paint later than the worker's bound (a loaded machine, a sanitizer
    // build) lets the worker start first, as it must.
    if (paintedAt < CInitViewProgress::kStartWait.count())
        EXPECT_TRUE(workerWaited);
    EXPECT_EQ(app.Document()->m_state, CFolvexDoc::StateReady);
    EXPECT_EQ(app.View()->CanvasView()->Controller().Elements().size(), 1u) << "the cover's photo";
}

// The first paint's fills share one pool thread; the pool has its own
// limit back once the window has painted, or when the application ends
// before that.
TEST_F(Application, TheFillPoolKeepsOneThreadOnlyUntilTheFirstPaint)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its limit is read before an application
    // changes it.
    const int threads = pool->maxThreadCount();
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        // Without an album argument InitInstance returns before the first paint, which is what
        // lets the test see the reduced limit.
        ASSERT_FALSE(app.MainFrame()->IsPainted());
        EXPECT_EQ(pool->maxThreadCount(), 1);
        int painted = 0;
        QObject::connect(app.MainFrame(), &CMainFrame::firstPainted, [&] { ++painted; });
        QTRY_COMPARE_WITH_TIMEOUT(painted, 1, 10000);
        EXPECT_EQ(pool->maxThreadCount(), threads);
    }
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        // No events are processed in this block, so the window never paints and only the end of
        // the application can give the limit back.
        EXPECT_EQ(pool->maxThreadCount(), 1);
    }
    EXPECT_EQ(pool->maxThreadCount(), threads);
}

// An album another running copy holds is refused at the start as at the
// open command, and never read: the file argument is a FIFO that no one
// writes, which a read would wait on.
TEST_F(Application, AFileArgumentHeldByAnotherCopyIsNotRead)
{
    QTemporaryDir dir;
    // Opening a FIFO for reading blocks until a writer opens it, so an attempt to read the album
    // would show as a wait.
    velmora::test::Fifo fifo(dir.filePath(QStringLiteral("held.vlm")));
    velmora::test::OtherCopy other(fifo.Path());
    // If the other copy did not hold the file, a refusal would have another cause and the test
    // would show nothing.
    ASSERT_TRUE(other.Holding());
    CFolvexApp app;
    bool started = false;
    // The helper's result tells only whether the call returned without waiting, so the result of
    // InitInstance is carried out through the captured variable.
    EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] { started = app.InitInstance({fifo.Path()}, false); }));
    ASSERT_TRUE(started);
    // The refusal does not end the start: the failed open is recorded and a new album takes its
    // place.
    EXPECT_TRUE(app.Steps().contains("open-failed"));
    EXPECT_TRUE(app.Steps().contains("new"));
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages().front().contains(QStringLiteral("另一个运行的程序")));
}

TEST_F(Application, AnUnreadableFileArgumentFallsBackToANewAlbum)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.vlm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure has to come from its content.
    file.write("not an album");
    file.close();
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({path}, false));
    EXPECT_TRUE(app.Steps().contains("open-failed"));
    EXPECT_TRUE(app.Steps().contains("new"));
    EXPECT_FALSE(messages.Messages().isEmpty()); // the reader said why
}

TEST_F(Application, StartsOffscreenWithItsCategoriesAndPanels)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    RibbonBar* ribbon = app.MainFrame()->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->CategoryNames(), (QStringList{"主页", "视图", "格式"}));
    // Categories are numbered from 1 in the order of their names, so 1 is 主页 and 3 is 格式. The tab
    // bar used in other tests counts from 0.
    EXPECT_EQ(ribbon->ActiveCategory(), 1);
    EXPECT_EQ(ribbon->PanelNames(1),
              (QStringList{"剪贴板", "编辑", "插入", "页面编辑", "页面设置", "背景", "位置", "服务"}));
    EXPECT_EQ(ribbon->PanelNames(3).size(), 10);
    // No tab has been clicked, yet the combos and galleries asked for by id must be there and
    // filled.
    ASSERT_NE(ribbon->Combo(IDC_FONTSIZECOMBO), nullptr);
    EXPECT_EQ(ribbon->Combo(IDC_FONTSIZECOMBO)->count(), 17);
    EXPECT_EQ(ribbon->Combo(IDC_FONTSIZECOMBO)->currentText(), QStringLiteral("20"));
    EXPECT_EQ(ribbon->Combo(IDC_CALENDARYEAR)->count(), 201);
    EXPECT_EQ(ribbon->Gallery(IDC_PHOTOCLIP)->ItemCount(), 28);
    EXPECT_EQ(ribbon->Gallery(IDC_FONTSHAPE)->ItemCount(), 39);

    // The update rules drive the actions: nothing is selected.
    app.MainFrame()->UpdateCommandStates();
    CommandActions& actions = app.MainFrame()->Actions();
    // With nothing selected, the commands that work on an element are off, while those below that
    // need no selection stay on.
    EXPECT_FALSE(actions.Action(IDC_FONTBOLD)->isEnabled());
    EXPECT_FALSE(actions.Action(ID_EDIT_COPY)->isEnabled());
    EXPECT_TRUE(actions.Action(IDD_GETPRICE)->isEnabled());
    EXPECT_TRUE(actions.Action(IDR_TOVIEWERFILE)->isEnabled()) << "the export answers it";
    EXPECT_TRUE(actions.Action(ID_VIEW_APPLOOK_WINDOWS_7)->isChecked());
}

// The text-shape gallery shows what each shape does to a sample text, on
// white as the classic style's popup does; the two free modes show their
// captions.
TEST_F(Application, TheTextShapeGalleryShowsEachShapesPicture)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    RibbonGallery* gallery = app.MainFrame()->Ribbon()->Gallery(IDC_FONTSHAPE);
    ASSERT_NE(gallery, nullptr);
    // Emitting the signal by hand does what opening the menu would do, without a popup on the
    // screen; the pictures are read only after it.
    emit gallery->menu()->aboutToShow();
    // Keyed by the shape index kept in the item's user data, since the shapes are spread over
    // several grids. Two items with one index would fall together and leave fewer than 39 entries.
    std::map<int, QImage> pictures;
    for (QListWidget* grid : gallery->menu()->findChildren<QListWidget*>()) {
        for (int row = 0; row < grid->count(); ++row) {
            QListWidgetItem* item = grid->item(row);
            pictures[item->data(Qt::UserRole).toInt()] = item->icon().pixmap(48, 48).toImage();
        }
    }
    ASSERT_EQ(pictures.size(), 39u);
    const auto inks = [](const QImage& image, auto isInk) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += isInk(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    };
    // Takes the dark blue of the sample text and leaves out white and pale edge pixels. (30, 60,
    // 150) counts, as 150 is above 70 and below 200. White fails the first test, and (200, 220,
    // 255) fails the second.
    const auto blue = [](QColor c) { return c.blue() > c.red() + 40 && c.blue() < 200; };
    // value() is the largest of the three channels, so (50, 50, 50) counts as black and a
    // half-grey edge pixel of 128 does not.
    const auto black = [](QColor c) { return c.value() < 60; };
    for (const auto& [index, picture] : pictures) {
        // The corner must be opaque white; a transparent background would not equal Qt::white.
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white)) << index;
        if (index == 1 || index == 2)
            EXPECT_GT(inks(picture, black), 0) << index << ": the caption";
        else
            EXPECT_GT(inks(picture, blue), 20) << index << ": the sample text";
    }
    // Starts at 3 because 1 and 2 show captions, and 0, the plain layout, is compared separately.
    // That leaves 36 shapes, or 630 pairs, in which no two pictures may be equal.
    for (int a = 3; a < 39; ++a) {
        for (int b = a + 1; b < 39; ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " and " << b << " show one shape";
        EXPECT_NE(pictures[a], pictures[0]) << a << " shows the plain layout";
    }
}

// The crop gallery shows the clip tools and the crop shapes as the photo
// shape panel draws them; the 3-D gallery shows a picture turned by each
// preset.
TEST_F(Application, TheCropAndThreeDGalleriesShowTheirPictures)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    const auto picturesOf = [&app](int id, int size) {
        std::map<int, QImage> pictures;
        RibbonGallery* gallery = app.MainFrame()->Ribbon()->Gallery(id);
        // An ASSERT returns without a value, which a lambda returning a map cannot do. A missing
        // gallery is reported here and gives an empty map, which the callers' size check then
        // stops.
        EXPECT_NE(gallery, nullptr) << id;
        if (!gallery)
            return pictures;
        emit gallery->menu()->aboutToShow();
        for (QListWidget* grid : gallery->menu()->findChildren<QListWidget*>())
            for (int row = 0; row < grid->count(); ++row) {
                QListWidgetItem* item = grid->item(row);
                // QImage counts two pictures of different formats as unequal, so they are all
                // brought to one format before they are compared.
                pictures[item->data(Qt::UserRole).toInt()] =
                    item->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
        return pictures;
    };
    const auto allDiffer = [](const std::map<int, QImage>& pictures) {
        for (auto a = pictures.begin(); a != pictures.end(); ++a) {
            // An empty picture of the same size and format, so that a difference can come only
            // from the pixels.
            QImage clear(a->second.size(), a->second.format());
            clear.fill(Qt::transparent);
            EXPECT_NE(a->second, clear) << a->first << " is empty";
            for (auto b = std::next(a); b != pictures.end(); ++b)
                EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " look alike";
        }
    };

    const std::map<int, QImage> crops = picturesOf(IDC_PHOTOCLIP, 20);
    ASSERT_EQ(crops.size(), 28u);
    // The four tools come first in the gallery, in this order.
    const int tools[] = {photo_shape::kClipByLines, photo_shape::kClipByCurves, photo_shape::kAddClipByLines,
                         photo_shape::kAddClipByCurves};
    // Items 0 to 3 are the tools; the rest are crop shapes by id. Item 4 is 700 and item 27 is
    // 723.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(crops.at(i), photo_shape::Picture(i < 4 ? tools[i] : 696 + i, 20)) << i;
    allDiffer(crops);

    const std::map<int, QImage> turns = picturesOf(IDC_SET3DIMENSION, 56);
    ASSERT_EQ(turns.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(turns.at(i), CommandIcons::ThreeDTile(i, 56)) << i;
    allDiffer(turns);
    // The flat preset is the picture upright: its opaque pixels fill a rectangle.
    const QImage& flat = turns.at(0);
    // Starts as a null rectangle, which uniting ignores, so the first opaque pixel alone makes the
    // initial area.
    QRect covered;
    int opaque = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            if (qAlpha(flat.pixel(x, y)) == 255) {
                // Grows the bounding box by one pixel. Partly transparent edge pixels are left out
                // of both the box and the count.
                covered |= QRect(x, y, 1, 1);
                ++opaque;
            }
    // Equal only if each pixel inside the bounding box is opaque. A turned picture would leave
    // corners of its box uncovered and the count would fall short of width times height.
    EXPECT_EQ(opaque, covered.width() * covered.height());
    EXPECT_EQ(covered.width(), 35);
}

// A command's icon is its tile, grey when disabled, at the size asked; a
// tile drawn before is handed out again unchanged.
TEST_F(Application, CommandIconsAreTheirTilesInEachModeAndSize)
{
    const QIcon icon = CommandIcons::Icon(ID_EDIT_PASTE);
    const QColor colour = CommandIcons::AreaColour(ID_EDIT_PASTE);
    const QString glyph = QStringLiteral("粘");
    // The tile shows the first character of the command's label. Checked here, so that a changed
    // label fails with its own cause and not as a picture that differs.
    ASSERT_TRUE(RibbonCommands::Label(ID_EDIT_PASTE).startsWith(glyph));
    // The second round asks for the same tiles again, so a tile handed out a second time is
    // compared as well.
    for (int round = 0; round < 2; ++round) {
        // 15 lies just under 16, so an icon scaled from the neighbouring size instead of drawn at
        // its own would not match its tile.
        for (const int size : {16, 32, 15}) {
            EXPECT_EQ(icon.pixmap(size, QIcon::Normal).toImage(), CommandIcons::Tile(glyph, colour, size)) << size;
            EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).toImage(),
                      CommandIcons::Tile(glyph, QColor(170, 170, 170), size))
                << size;
        }
    }
    // If both colours gave the same tile, the comparisons above could not tell the enabled mode
    // from the disabled one.
    EXPECT_NE(CommandIcons::Tile(glyph, colour, 16), CommandIcons::Tile(glyph, QColor(170, 170, 170), 16));
}

// Start-up builds the shown category only; a click on another tab builds
// its panels, fills their galleries and combos once, and the ribbon keeps
// its height.
TEST_F(Application, HiddenRibbonCategoriesAreBuiltWhenFirstShown)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    RibbonBar* ribbon = app.MainFrame()->Ribbon();
    // The height read below is meant to be that of the window as shown, so the test waits for it
    // to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
    EXPECT_TRUE(ribbon->IsCategoryBuilt(1));
    EXPECT_FALSE(ribbon->IsCategoryBuilt(2));
    EXPECT_FALSE(ribbon->IsCategoryBuilt(3));
    const int height = ribbon->height();
    // Sets the font commands' states while their combos do not exist yet. The combo built by the
    // click must take over the disabled state settled here.
    app.MainFrame()->UpdateCommandStates();
    ASSERT_FALSE(app.MainFrame()->Actions().Action(IDC_FONTNAMECOMBO)->isEnabled()) << "nothing is selected";

    auto* tabs = ribbon->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Tab 2 counted from 0 is category 3. The click must build that category and leave category 2
    // unbuilt.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(ribbon->ActiveCategory(), 3);
    EXPECT_TRUE(ribbon->IsCategoryBuilt(3));
    EXPECT_FALSE(ribbon->IsCategoryBuilt(2));
    QComboBox* face = ribbon->Combo(IDC_FONTNAMECOMBO);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isVisible());
    // It is the widget around the combo that is disabled, so the state is read from the parent.
    EXPECT_FALSE(face->parentWidget()->isEnabled()) << "a combo built late follows its command's state";
    EXPECT_EQ(face->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(ribbon->Gallery(IDC_FONTSHAPE)->ItemCount(), 39);
    // Goes to another tab and back. Filling the gallery again on the second showing would double
    // its 39 items to 78.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(ribbon->Gallery(IDC_FONTSHAPE)->ItemCount(), 39) << "filled once";
    // Lets pending layout work finish, so the height compared is the settled one.
    QApplication::processEvents();
    EXPECT_EQ(ribbon->height(), height);
}

// The ribbon style never shows the format toolbar: it is made after the
// window's first paint, or before it when something asks for it.
TEST_F(Application, TheRibbonsHiddenFormatToolbarIsMadeAfterTheFirstPaint)
{
    {
        CFolvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        CFolvexView* view = app.View();
        ASSERT_TRUE(view->RibbonStyle());
        EXPECT_EQ(view->findChild<CArtfontshapeView*>(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
        // Waits up to 200 times 10 ms, about two seconds, and leaves as soon as the toolbar
        // exists. qWait runs the event loop in which it is made.
        for (int i = 0; i < 200 && !view->findChild<CArtfontshapeView*>(); ++i)
            QTest::qWait(10);
        auto* toolbar = view->findChild<CArtfontshapeView*>();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_FALSE(toolbar->isVisible());
        // Asking for the toolbar now must hand out the existing one; the count below shows that no
        // second one was made by it.
        EXPECT_EQ(view->FormatToolbar(), toolbar);
        EXPECT_EQ(view->findChildren<CArtfontshapeView*>().size(), 1) << "made once";
    }
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    ASSERT_EQ(app.View()->findChild<CArtfontshapeView*>(), nullptr);
    // No events have run since the start, so the toolbar cannot have come from the first paint:
    // this call has to make it.
    CommandReceiver* toolbar = app.View()->ToolbarReceiver();
    EXPECT_NE(toolbar, nullptr);
    // The derived pointer is converted to CommandReceiver* for the comparison, so both sides name
    // the same base object.
    EXPECT_EQ(toolbar, app.View()->findChild<CArtfontshapeView*>());
}

TEST_F(Application, ColourGalleriesHoldTheRecentColoursOnlyWhenThereAreAny)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame* frame = app.MainFrame();
    RibbonGallery* gallery = frame->Ribbon()->Gallery(IDC_BKCOLORGALLERY);
    EXPECT_EQ(gallery->GroupCount(), 2);
    EXPECT_EQ(gallery->ItemCount(), 70);
    // Sets the count alone; the gallery goes by this number when it decides on the third group.
    Env().m_recentColorCount = 10;
    // The gallery is not refilled by the change of the count, so it is built again. The new build
    // replaces the old items: 70 and 10 make 80, where appending would give 150.
    frame->BuildColorGallery(ID_BKCOLOR_MORE, ID_BKCOLOR_FILL, IDC_BKCOLORGALLERY);
    EXPECT_EQ(gallery->GroupNames(), (QStringList{"主题颜色", "标准色", "最近使用的颜色"}));
    EXPECT_EQ(gallery->ItemCount(), 80);
}

// Opened, the background colour gallery shows each palette in its order:
// the theme colours, the standard ones, then the recent ones.
TEST_F(Application, ColourGalleryShowsThePalettesWhenItOpens)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame* frame = app.MainFrame();
    CEnvParam& env = Env();
    env.m_recentColorCount = 2;
    // A COLORREF keeps red in its lowest byte: this one is red 0x56, green 0x34 and blue 0x12.
    // ColorRefToArgb turns the order round for the comparison with the pixels.
    env.m_recentColors[0] = 0x00123456;
    env.m_recentColors[1] = 0x00ABCDEF;
    frame->BuildColorGallery(ID_BKCOLOR_MORE, ID_BKCOLOR_FILL, IDC_BKCOLORGALLERY);
    RibbonGallery* gallery = frame->Ribbon()->Gallery(IDC_BKCOLORGALLERY);
    QMenu* menu = gallery->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QList<QRgb> shown;
    // Takes the grids in the order they were added to the menu, so the list also checks the order
    // of the groups.
    for (const QListWidget* grid : menu->findChildren<QListWidget*>()) {
        for (int i = 0; i < grid->count(); ++i)
            shown << grid->item(i)->icon().pixmap(grid->iconSize()).toImage().pixel(9, 9);
    }
    // The expected list is built from the environment's own palettes and so follows them if their
    // colours change.
    QList<QRgb> palette;
    for (COLORREF c : env.m_themeColors)
        palette << ColorRefToArgb(c);
    for (COLORREF c : env.m_standardColors)
        palette << ColorRefToArgb(c);
    palette << ColorRefToArgb(0x00123456) << ColorRefToArgb(0x00ABCDEF);
    EXPECT_EQ(shown, palette);
}

TEST_F(Application, ZoomSliderAndLabelFollowTheZoom)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame* frame = app.MainFrame();
    // Index 3 stands for 250 %, which the slider shows as position 20. Position and index are
    // different scales.
    frame->ShowZoomLevel(3);
    EXPECT_EQ(frame->ZoomSliderPosition(), 20);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("250%"));
    frame->ShowZoomLevel(7); // above 6: nothing
    EXPECT_EQ(frame->ZoomSliderPosition(), 20);

    // Starts the free factor of index 6 at another value, so the 5.0 below must come from the
    // slider.
    Env().m_zoomFactors[6] = 2.0f;
    QSlider* slider = frame->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // Far up the slider the position is ten times the factor: 50 gives 5.0, shown as 500 % under
    // index 6.
    slider->setValue(50);
    EXPECT_FLOAT_EQ(Env().m_zoomFactors[6], 5.0f);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("500%"));
    EXPECT_EQ(app.View()->CanvasZoomIndex(), 6);
    // A low position gives no free factor of 0.7: 7 selects index 1, which is 100 %.
    slider->setValue(7);
    EXPECT_EQ(app.View()->CanvasZoomIndex(), 1);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("100%"));
}

TEST_F(Application, CanvasHintsAndSizesReachTheStatusBar)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame* frame = app.MainFrame();
    CanvasController* canvas = app.View()->Controller();
    ASSERT_NE(canvas, nullptr);
    frame->OnCommand(IDC_SHAPEINSERT, 3);
    ASSERT_EQ(canvas->ToolMode(), 21);
    // The hint is read after a mouse move over the canvas, with the tool mode set by the command
    // before.
    canvas->OnMouseMove(0, QPoint(100, 100));
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_HINT),
              QStringLiteral("提示：点击左键确定图形位置，移动光标获得图形大小"));
    // The next move goes to the same point, so the tool mode alone accounts for the hint
    // disappearing.
    canvas->SetToolMode(0);
    canvas->OnMouseMove(0, QPoint(100, 100));
    EXPECT_TRUE(frame->StatusPaneText(ID_STATUS_HINT).isEmpty());
    frame->ShowSizeInStatusBar(0, 0, false);
    // Sent through the view and read on the frame. The fractions are cut off, not rounded: 52.9
    // becomes 52 and 20.2 becomes 20.
    app.View()->ShowSize(52.9f, 20.2f, true);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_SIZE), QStringLiteral("52x20毫米"));
}

TEST_F(Application, AcceleratorsAndRibbonButtonsReachTheCanvas)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    FakeCanvas canvas;
    // Gives the view a selected element before the keys and actions that work on one are sent.
    canvas.kind = 1;
    // The fake is passed twice, once for direct calls and once as the receiver of command ids, so
    // both routes end in one list.
    app.View()->InstallCanvas(nullptr, &canvas, &canvas);
    CMainFrame* frame = app.MainFrame();
    // Qt matches keyboard shortcuts only in the active window, so the keys are sent after the
    // window has become active.
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_F6);
    QTest::keyClick(frame, Qt::Key_Delete);
    ASSERT_EQ(canvas.commands.size(), 2u);
    EXPECT_EQ(canvas.commands[0], CANVAS_ZOOM_350);
    EXPECT_EQ(canvas.commands[1], 135);
    // The marker -1 comes from FlipHorizontal(), so the ribbon command reached the canvas as a
    // direct call and not as an id.
    frame->Actions().Action(IDC_HORZFLIP)->trigger();
    EXPECT_EQ(canvas.commands.back(), -1);
    // The button itself inserts shape 700, which is not the gallery's first item: activating item
    // 0 below selects 698.
    frame->Actions().Action(IDC_SHAPEINSERT)->trigger();
    EXPECT_EQ(canvas.toolMode, 21);
    EXPECT_EQ(Env().m_artShapeId, 700);
    frame->Ribbon()->Gallery(IDC_SHAPEINSERT)->ActivateItem(0);
    EXPECT_EQ(Env().m_artShapeId, 698);
}

TEST_F(Application, SelectingOneElementBringsUpTheFormatTabOnce)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    FakeCanvas canvas;
    app.View()->InstallCanvas(nullptr, &canvas, &canvas);
    RibbonBar* ribbon = app.MainFrame()->Ribbon();
    // The kind is set first, because the view may ask the canvas for it while it handles the
    // selection call.
    canvas.kind = 10;
    app.View()->OnSelectionKind(2);
    EXPECT_EQ(ribbon->ActiveCategory(), 3);
    canvas.kind = -1;
    // Clearing the selection brings back category 1. It also makes the next check meaningful, as
    // the format tab would otherwise still be the active one.
    app.View()->OnSelectionKind(0);
    EXPECT_EQ(ribbon->ActiveCategory(), 1);
    canvas.kind = 12; // a picture group does not switch
    app.View()->OnSelectionKind(4);
    EXPECT_EQ(ribbon->ActiveCategory(), 1);
}

TEST_F(Application, ClosingAModifiedAlbumAsksToSaveIt)
{
    QTemporaryDir dir;
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CFolvexDoc* doc = app.Document();
    doc->SetModifiedFlag(true);

    // The question is asked inside close(), so the reply has to be queued before the call.
    messages.QueueReply(platform::IDCANCEL);
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    ASSERT_EQ(messages.Messages().size(), 1);

    const QString path = dir.filePath(QStringLiteral("saved.vlm"));
    // Gives the new album a path, so that answering Yes has a file to write; its existence below
    // proves the save.
    doc->SetPathName(path);
    messages.QueueReply(platform::IDYES);
    EXPECT_TRUE(app.MainFrame()->close());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(Application, ClosingIsRefusedSilentlyWhileTheAlbumIsWritten)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    // Marks a save as running without writing anything; close() must then refuse and show no
    // question.
    app.Document()->m_saving = 1;
    EXPECT_FALSE(app.MainFrame()->close());
    EXPECT_TRUE(messages.Messages().isEmpty());
    // Put back so that the application does not end with a save still marked as running.
    app.Document()->m_saving = 0;
}

TEST_F(Application, TheRibbonStyleLeavesThePicturesOfItsHiddenSkinnedButtonsUndrawn)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    ASSERT_TRUE(app.View()->RibbonStyle());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
    int hidden = 0;
    for (const commands::ViewRow& row : commands::ViewRows()) {
        auto* button = qobject_cast<CButtonST*>(app.View()->Button(row.id));
        // Skips rows whose button is missing or of another class, and rows that have no picture to
        // draw.
        if (!button || row.picture == 0)
            continue;
        if (button->isVisible()) {
            EXPECT_FALSE(button->m_pictures[0].isNull()) << row.id;
        } else {
            ++hidden;
            EXPECT_TRUE(button->m_pictures[0].isNull()) << row.id;
        }
    }
    // Makes sure the loop met at least one hidden button, since otherwise its check would pass
    // without having looked at anything.
    EXPECT_GT(hidden, 0);
}

TEST_F(Application, SkinnedStyleHasNoRibbonAndDrawsItsOwnBands)
{
    Env().m_interfaceStyle = 0;
    // Built without CFolvexApp, so the test supplies the document and the view itself and also
    // clears up after them.
    CMainFrame frame(0);
    EXPECT_EQ(frame.Ribbon(), nullptr);
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    CFolvexDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The frame is the view's parent, so Qt deletes the view together with it.
    auto* view = new CFolvexView(&doc, 0, &frame);
    frame.SetView(view);
    frame.resize(1000, 760);
    frame.show();
    EXPECT_TRUE(view->Button(136)->isVisible());
    EXPECT_TRUE(view->Button(101)->isVisible());
    EXPECT_FALSE(view->Button(395)->isVisible());
    // A shown skinned button has its picture, as drawn for it.
    CButtonST expected;
    const int picture = commands::FindViewRow(136)->picture;
    // SetBitmaps returns 0 on success. A second button is given the same picture and transparent
    // colour, so the comparison is with the picture as a button keeps it and not with the raw
    // bitmap.
    ASSERT_EQ(expected.SetBitmaps(ShellPictures::Bitmap(picture), ShellPictures::TransparentColour(picture)), 0);
    EXPECT_EQ(static_cast<CButtonST*>(view->Button(136))->m_pictures[0], expected.m_pictures[0]);
    // The button is 50 high and sits on the view's lower edge: in a view 760 high its top is at
    // 710.
    EXPECT_EQ(view->Button(136)->geometry(), QRect(95, view->height() - 50, 43, 50));
    // Made smaller, the frame snaps back to 900 x 700.
    frame.resize(600, 400);
    EXPECT_EQ(frame.size(), QSize(900, 700));
    // Showing the page swaps one set of buttons for another: 136 gives way to 178, while 101
    // belongs to both.
    view->SetHtmlShown(true);
    EXPECT_FALSE(view->Button(136)->isVisible());
    EXPECT_TRUE(view->Button(178)->isVisible());
    EXPECT_TRUE(view->Button(101)->isVisible());
    // Both pointers are cleared before the local document and the view go, so nothing in the
    // environment points at them afterwards.
    Env().m_pMainView = nullptr;
    Env().m_pDocument = nullptr;
}

TEST_F(Application, ContactDialogShowsTitleAndVersion)
{
    // The dialog's title and the application id both end with this version, so one value set
    // before the dialog is built drives both checks.
    Env().m_programVersion = "1.6.0";
    CAboutDlg dialog;
    EXPECT_EQ(dialog.ShownTitle(), QStringLiteral("Velmora 1.6.0"));
    EXPECT_EQ(CFolvexApp::ApplicationId(), QStringLiteral("Ornavel.Dravenk1.6.0"));
}

TEST_F(Application, LooksSetTheInterfaceColourAndPersist)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    app.MainFrame()->OnCommand(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_EQ(Env().m_lookBackground, MakeColorRef(170, 173, 173));
    EXPECT_EQ(app.MainFrame()->Look(), 216);
    // Kept for comparison, because the next look must change the look alone and leave the colour
    // the black one set.
    const COLORREF before = Env().m_lookBackground;
    app.MainFrame()->OnCommand(ID_VIEW_APPLOOK_FIRST + 5); // leaves the colour
    EXPECT_EQ(Env().m_lookBackground, before);
    CMainFrame again(1);
    // A frame built afresh starts with 210 and not with the 216 of the first command, so the look
    // comes from outside the earlier frame.
    EXPECT_EQ(again.Look(), 210);
    // A start with the look already stored leaves the settings file as it is
    // (a rewrite replaces the file).
    const auto inode = [] {
        struct stat st{};
        return ::stat(QFile::encodeName(platform::SettingsStore::FilePath()).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto stored = inode();
    // 0 is what the lambda gives when the file cannot be found. Two missing files would compare
    // equal, so that case is ruled out before the comparison.
    ASSERT_NE(stored, 0u);
    CMainFrame third(1);
    EXPECT_EQ(third.Look(), 210);
    EXPECT_EQ(inode(), stored);
}

TEST_F(Application, TheCanvasIsPlacedInsideTheCanvasAreaAndTakesItsCommands)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CFolvexView* view = app.View();
    ASSERT_NE(view->CanvasView(), nullptr);
    const IntRect& area = Env().m_canvasArea;
    const QRect placed = view->CanvasView()->geometry();
    // Checked first, because an empty rectangle could lie within the limits below without the
    // canvas being visible at all.
    EXPECT_FALSE(placed.isEmpty());
    EXPECT_GE(placed.left(), area.left);
    EXPECT_GE(placed.top(), area.top);
    EXPECT_LE(placed.right(), area.right);
    EXPECT_LE(placed.bottom(), area.bottom);
    app.MainFrame()->OnCommand(IDC_VIEW25);
    EXPECT_EQ(view->CanvasZoomIndex(), 3);
    EXPECT_EQ(app.MainFrame()->StatusPaneText(ID_STATUS_ZOOM), QStringLiteral("250%"));
    // The old value is kept and only a change is asked for, so the check does not depend on how
    // the grid starts.
    const int grid = Env().m_useGrid;
    app.MainFrame()->OnCommand(IDC_GRID);
    EXPECT_NE(Env().m_useGrid, grid);
}

TEST_F(Application, UpdateRulesAndToolModesFollowTheRealCanvas)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CanvasController& canvas = app.View()->CanvasView()->Controller();
    CMainFrame* frame = app.MainFrame();
    frame->UpdateCommandStates();
    // Read before anything is selected, so the enabled state below can be put down to the
    // selection.
    EXPECT_FALSE(frame->Actions().Action(IDC_PHOTOSTYLE)->isEnabled());

    canvas.AppendElementOnTop(std::make_unique<CRendImage>()); // a photo
    canvas.SetSelected(0);
    // The single selection and the list of selected elements are set separately, so both have to
    // name the photo.
    canvas.SetMultiSelection({0});
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Actions().Action(IDC_PHOTOSTYLE)->isEnabled());
    EXPECT_TRUE(frame->Actions().Action(ID_EDIT_COPY)->isEnabled());
    EXPECT_FALSE(frame->Actions().Action(IDD_ALIGNCROSS)->isEnabled()); // needs three

    frame->OnCommand(IDC_SELECTWINDOW);
    EXPECT_EQ(canvas.ToolMode(), 12);
    // Both selections are emptied again before the application ends.
    canvas.SetSelected(-1);
    canvas.SetMultiSelection({});
}

TEST_F(Application, SelectingAnArtFontShowsTheCurrentFaceAndSize)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CanvasController& canvas = app.View()->CanvasView()->Controller();
    canvas.AppendElement(std::make_unique<CRendImage>());
    canvas.Elements().back()->m_kind = 10;
    canvas.SetSelected(0);
    // The style stores the face name in GBK, while the combo is checked for the Unicode text, so
    // the conversion back is tested as well.
    Env().m_pCurrentStyle->SetFaceName(platform::ToGbk(QStringLiteral("黑体")));
    Env().m_pCurrentStyle->m_font.lfHeight = 36;
    Env().m_sameSize = 1;
    app.MainFrame()->SyncFontCombos();
    RibbonBar* ribbon = app.MainFrame()->Ribbon();
    EXPECT_EQ(ribbon->Combo(IDC_FONTNAMECOMBO)->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(ribbon->Combo(IDC_FONTSIZECOMBO)->currentIndex(), 13); // "36"
    Env().m_pCurrentStyle->m_font.lfHeight = 37;                     // not in the list
    app.MainFrame()->SyncFontCombos();
    // A size missing from the list selects no entry, and the combo still shows the number as its
    // text.
    EXPECT_EQ(ribbon->Combo(IDC_FONTSIZECOMBO)->currentIndex(), -1);
    EXPECT_EQ(ribbon->Combo(IDC_FONTSIZECOMBO)->currentText(), QStringLiteral("37"));

    // The bold, italic, same-height and alignment buttons show the style.
    CFontstyle& style = *Env().m_pCurrentStyle;
    // Reads the number of the picture the action last got, from the property kept on the action.
    const auto picture = [&app](int id) { return app.MainFrame()->Actions().Action(id)->property("fontPicture"); };
    struct Case {
        int weight, italic, sameHeight;
        std::vector<uint32_t> alignments;
        int bold, italicPicture, same, align, vertical;
    };
    // Weight 600 still gives the plain picture 0, and 700 gives 8. Italic switches 1 to 9 and same
    // height 6 to 11. An empty alignment list is a case of its own, with pictures 16 and 13.
    for (const Case& c : {Case{700, 1, 1, {7}, 8, 9, 11, 17, 15}, Case{600, 0, 0, {}, 0, 1, 6, 16, 13},
                          Case{400, 0, 0, {5, 0}, 0, 1, 6, 18, 14}}) {
        style.m_font.lfWeight = c.weight;
        style.m_font.lfItalic = uint8_t(c.italic);
        style.m_sameHeight = c.sameHeight;
        // The alignments are kept in the environment and not in the style, so both are set before
        // the sync reads them.
        Env().m_lineAlignments = c.alignments;
        app.MainFrame()->SyncFontCombos();
        EXPECT_EQ(picture(IDC_FONTBOLD).toInt(), c.bold) << c.weight;
        EXPECT_EQ(picture(IDC_FONTITALIC).toInt(), c.italicPicture);
        EXPECT_EQ(picture(IDC_FONT_SAMEHEIGHT).toInt(), c.same);
        EXPECT_EQ(picture(IDC_FONTALIGNMENT).toInt(), c.align);
        EXPECT_EQ(picture(IDC_TEXTALIGNMENT).toInt(), c.vertical);
    }
    canvas.SetSelected(-1);
}

namespace {

// The name of the one photo on the canvas page, empty when none.
std::string CanvasPhoto(CFolvexView* view)
{
    // Looks at the first element only. As each page in the test below holds one photo from a file
    // of its own, this name tells which page the canvas shows.
    const CanvasController& canvas = view->CanvasView()->Controller();
    return canvas.Elements().empty() ? std::string() : canvas.Elements().front()->m_name;
}

} // namespace

TEST_F(Application, AnOpenedAlbumShowsItsPagesAndTheNavigationCommandsTurnThem)
{
    QTemporaryDir dir;
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CFolvexView* view = app.View();
    CFolvexDoc* doc = app.Document();
    CMainFrame* frame = app.MainFrame();

    // Five pages, each holding one photo named after its slot.
    CAlbumData& album = *doc->GetAlbum();
    album.m_singlePage = 1;
    // The count is set before ResetPages, and the photos are put in only after it, so the reset
    // cannot remove them.
    album.SetPageCount(5);
    album.ResetPages();
    album.m_albumName = platform::ToGbk(QStringLiteral("旅行"));
    for (int slot = 0; slot < 5; ++slot) {
        const QString photo = dir.filePath(QStringLiteral("p%1.jpg").arg(slot));
        doctest::WriteFile(photo, doctest::JpegBytes(Qt::green));
        doctest::PutPage(album, slot, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    }
    // Reads the name from the document's slot, while CanvasPhoto reads it from the canvas; equal
    // names mean that the page was loaded.
    const auto photoOf = [&](int slot) { return album.m_pageSlots[slot]->back()->m_elements.front()->m_name; };
    // What the canvas held before must not land in the album's first page.
    view->CanvasView()->Controller().ClearElements();
    // Starts away from the cover, so that slot 0 after the call is the work of OnInitPages.
    doc->m_currentSlot = 3;
    doc->m_state = CFolvexDoc::StateOpened;
    doc->SetPathName(dir.filePath(QStringLiteral("旅行.vlm")));

    view->OnInitPages(); // message 1131
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateReady);
    EXPECT_EQ(doc->m_currentSlot, 0);
    EXPECT_EQ(CanvasPhoto(view), photoOf(0));
    EXPECT_EQ(view->AlbumPath(), doc->GetPathName());
    // Slot 0 is shown as the cover and a later slot by its own index, so slot 2 reads as page 2.
    // The total of 5 includes the cover.
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_PAGEINFO), QStringLiteral("封面/共5页"));
    EXPECT_FALSE(view->Button(ID_PREVIOUS_PAGE)->isEnabled());
    EXPECT_TRUE(view->Button(ID_NEXT_PAGE)->isEnabled());

    frame->OnCommand(ID_NEXT_PAGE);
    frame->OnCommand(ID_NEXT_PAGE);
    EXPECT_EQ(doc->m_currentSlot, 2);
    EXPECT_EQ(CanvasPhoto(view), photoOf(2));
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_PAGEINFO), QStringLiteral("第2页/共5页"));
    EXPECT_EQ(view->PageLabel()->m_text, QStringLiteral("旅行 (第2页)"));

    // An edit of page 2 goes back into its slot and comes back with it.
    view->CanvasView()->Controller().Elements().front()->m_frameX = 77;
    // Leaving the page stores the canvas in slot 2 of the album. The value 77 is looked for there
    // first, and on the canvas again after the way back.
    frame->OnCommand(ID_LAST_PAGE);
    EXPECT_EQ(doc->m_currentSlot, 4);
    EXPECT_EQ(CanvasPhoto(view), photoOf(4));
    EXPECT_FALSE(view->Button(ID_NEXT_PAGE)->isEnabled());
    EXPECT_FALSE(view->Button(ID_LAST_PAGE)->isEnabled());
    frame->OnCommand(ID_NEXT_PAGE); // nothing past the back cover
    EXPECT_EQ(doc->m_currentSlot, 4);
    EXPECT_EQ(album.m_pageSlots[2]->back()->m_elements.front()->m_frameX, 77);
    // Two steps back from slot 4 lead to slot 2, the edited page.
    frame->OnCommand(ID_PREVIOUS_PAGE);
    frame->OnCommand(ID_PREVIOUS_PAGE);
    EXPECT_EQ(CanvasPhoto(view), photoOf(2));
    EXPECT_EQ(view->CanvasView()->Controller().Elements().front()->m_frameX, 77);

    frame->OnCommand(ID_COVER_PAGE);
    EXPECT_EQ(doc->m_currentSlot, 0);
    EXPECT_EQ(CanvasPhoto(view), photoOf(0));
    EXPECT_FALSE(view->CanvasView()->geometry().isEmpty());

    // A switch to a slot past the table is ignored.
    view->OnPageSwitch(5, 0);
    EXPECT_EQ(doc->m_currentSlot, 0);
    EXPECT_EQ(CanvasPhoto(view), photoOf(0));
}

namespace {

TEST_F(Application, FormatChangesReachTheSelectedElementThroughTheModelsInterface)
{
    CFolvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CanvasController* canvas = app.View()->Controller();
    ASSERT_NE(canvas, nullptr);
    auto shape = std::make_unique<CRendImage>();
    shape->m_kind = 11;
    shape->m_frameWidth = shape->m_frameHeight = 40;
    shape->m_styles.push_back(std::make_unique<CFontstyle>());
    shape->m_styles[0]->m_lineWidth = 2;
    // Removes what the canvas held, so that index 0 is the shape appended next.
    canvas->ClearElements();
    canvas->AppendElementOnTop(std::move(shape));
    canvas->SetSelected(0);
    canvas->SetMultiSelection({0});

    // From here on the view is used through the interface held in the environment; the check below
    // makes sure it is the same object as the application's view.
    MainViewServices* view = Env().m_pMainViewServices;
    ASSERT_EQ(view, app.View());
    ASSERT_NE(view->Canvas(), nullptr);
    EXPECT_EQ(view->Canvas()->GetSelectedElement(), canvas->Elements()[0].get());

    // Looks the element up anew at each call, so a reading stays valid even if an undo puts
    // another object in its place. An element without styles reads as 0.
    const auto lineWidth = [canvas] {
        const auto& styles = canvas->Elements()[0]->m_styles;
        return styles.empty() ? 0.0f : styles[0]->m_lineWidth;
    };
    const float before = lineWidth();
    Env().m_pCurrentStyle->m_lineWidth = 6;
    // The new width is set in the current style, and the flag marks the line width as the property
    // that changed.
    Env().m_changeFlags[ChangeLineWidth] = 1;
    view->PostApplyCurrentStyle(0, 0);
    EXPECT_EQ(lineWidth(), before) << "posted: nothing before the event loop";
    // Delivers the posted change; up to here the element must have kept its old width.
    QCoreApplication::processEvents();
    EXPECT_EQ(lineWidth(), 6.0f);

    // A further pass handles events posted while the change was applied, before the command states
    // are read.
    QCoreApplication::processEvents();
    app.MainFrame()->UpdateCommandStates();
    // Asserted before the trigger, because triggering a disabled action does nothing and the undo
    // check would then fail for another reason.
    ASSERT_TRUE(app.MainFrame()->Actions().Action(ID_EDIT_UNDO)->isEnabled());
    app.MainFrame()->Actions().Action(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(lineWidth(), before) << "one undo step took the change back";
}

} // namespace
