#include "MessageRecorder.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/ProgressState.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CInitViewProgress.h"
#include "app/InitViewThread.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <set>
#include <thread>

#include <sched.h>

using namespace velmora::test;

namespace {

std::vector<int> Values(const QSignalSpy& spy)
{
    std::vector<int> values;
    for (const QList<QVariant>& p : spy)
        values.push_back(p[0].toInt());
    return values;
}

// Runs the worker's prepared run on a thread of its own (which first calls
// onThread) and gives the previews by slot.
std::vector<QImage> PreviewsBySlot(InitViewThread& worker, int slotCount, const std::function<void()>& onThread = {})
{
    QSignalSpy pages(&worker, &InitViewThread::pageRendered);
    QSignalSpy done(&worker, &InitViewThread::finished);
    platform::ProgressState state;
    std::atomic<bool> keepGoing{true};
    std::thread thread([&] {
        if (onThread)
            onThread();
        worker.Run(keepGoing, state);
    });
    EXPECT_TRUE(done.wait(20000));
    thread.join();
    std::vector<QImage> images(static_cast<size_t>(slotCount));
    for (const QList<QVariant>& page : pages)
        images.at(size_t(page[0].toInt())) = page[1].value<QImage>();
    return images;
}

} // namespace

TEST(InitViewThreadTest, ProgressRunsFromZeroTo200OverTheSlotsBelowTheLast)
{
    struct Case {
        int slotCount;
        std::vector<int> progress; // after slots n-1 ... 0
    } cases[] = {
        {5, {-1, 0, 66, 133, 200}},
        {3, {-1, 0, 200}},
        {2, {-1, -1}}, // fewer than 3 slots: never written
        {1, {-1}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int slot = c.slotCount - 1; slot >= 0; --slot)
            got.push_back(InitViewThread::ProgressAfter(slot, c.slotCount));
        EXPECT_EQ(got, c.progress) << c.slotCount;
    }
}

TEST(InitViewThreadTest, EveryPageIsRenderedOnceFromCopies)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("red.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::red));
    CAlbumData album;
    album.m_singlePage = 1;
    album.SetPageCount(5);
    album.ResetPages();
    for (int slot = 0; slot < 5; ++slot)
        doctest::PutPage(album, slot, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    InitViewThread worker;
    QSignalSpy pages(&worker, &InitViewThread::pageRendered);
    QSignalSpy progress(&worker, &InitViewThread::progressChanged);
    QSignalSpy done(&worker, &InitViewThread::finished);
    worker.Prepare(album, InitViewThread::kReloadPages);
    album.FreePages(); // the worker has its own copies
    platform::ProgressState state;
    std::atomic<bool> keepGoing{true};
    std::thread thread([&] { worker.Run(keepGoing, state); });
    ASSERT_TRUE(done.wait(20000));
    thread.join();
    ASSERT_EQ(pages.size(), 5);
    std::set<int> drawn;
    for (const QList<QVariant>& page : pages) {
        drawn.insert(page[0].toInt());
        EXPECT_FALSE(page[1].value<QImage>().isNull());
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4}));
    // Pages drawn side by side end in any order; the progress still grows.
    EXPECT_EQ(Values(progress), (std::vector<int>{0, 66, 133, 200}));
    EXPECT_EQ(state.position, 200);
    EXPECT_FALSE(worker.InstallPages(album)) << "mode 2 changes no page";
}

// A page command stops a background run that may not have started yet: what
// that run makes later is stale, even when its thread starts after the stop.
TEST(InitViewThreadTest, ARunStoppedBeforeItsThreadStartsPostsNothing)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    CAlbumData album;
    album.SetPageCount(3);
    album.ResetPages();
    InitViewThread worker;
    QSignalSpy pages(&worker, &InitViewThread::pageRendered);
    QSignalSpy done(&worker, &InitViewThread::finished);
    worker.Prepare(album, InitViewThread::kReloadPages);
    worker.Stop();
    platform::ProgressState state;
    std::atomic<bool> keepGoing{true};
    std::thread thread([&] { worker.Run(keepGoing, state); });
    thread.join();
    QApplication::processEvents();
    EXPECT_EQ(pages.size(), 0);
    EXPECT_EQ(done.size(), 0) << "its end would clear the flag of the run that replaced it";
}

// Pages drawn side by side are drawn as one canvas drawing them in turn
// draws them: a run on one core (which draws them in turn) gives the same
// previews, page by page, as a run on every core. Some pictures are the
// document's streams, which the drawing threads read too.
TEST(InitViewThreadTest, PagesDrawnSideBySideEqualPagesDrawnInTurn)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    QTemporaryDir dir;
    CFolvexDoc doc;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    CAlbumData album;
    album.SetPageCount(12);
    album.ResetPages();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        const QByteArray picture = doctest::JpegBytes(colours[slot % 4]);
        if (slot / 4 == 1) {
            const std::string name = "s" + std::to_string(slot) + ".jpg";
            doc.GetWorkingStorage()->CreateStream(name)->write(picture);
            doctest::PutPage(album, slot, doctest::Photo(name, kImageFromStorage));
        } else {
            const QString photo = dir.filePath(QStringLiteral("p%1.jpg").arg(slot));
            doctest::WriteFile(photo, picture);
            doctest::PutPage(album, slot, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
        }
    }
    // A page at a custom zoom beside pages at the album's own.
    album.GetCurrentPage(3)->m_zoomIndex = CEnvParam::kZoomFactorCount - 1;
    album.GetCurrentPage(3)->m_customZoomFactor = 2.5f;
    auto previews = [&](bool oneCore) {
        InitViewThread worker;
        worker.Prepare(album, InitViewThread::kReloadPages);
        return PreviewsBySlot(worker, album.GetSlotCount(), [oneCore] {
            if (oneCore) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu(), &one);
                sched_setaffinity(0, sizeof(one), &one);
            }
        });
    };
    const std::vector<QImage> inTurn = previews(true);
    const std::vector<QImage> sideBySide = previews(false);
    for (size_t slot = 0; slot < inTurn.size(); ++slot) {
        ASSERT_FALSE(inTurn[slot].isNull()) << slot;
        EXPECT_EQ(sideBySide[slot], inTurn[slot]) << slot;
    }
    EXPECT_NE(inTurn[1], inTurn[2]) << "the pages differ";
    EXPECT_EQ(inTurn[5], inTurn[1]) << "a stream's picture is drawn as the file's";
}

// The page list's items drawn beside the previews are the items the list
// draws from those previews itself, for the album (the worker has only its
// geometry): the cover, inner spreads and the back cover, fly pages locked.
TEST(InitViewThreadTest, ListItemsDrawnBesideThePreviewsAreTheListsOwn)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    Env().m_allowFlyPageEdit = 0;
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("green.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::green));
    CAlbumData album;
    album.m_singlePage = 0;
    album.m_binding = 2;
    album.SetPageCount(6);
    album.ResetPages();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        doctest::PutPage(album, slot, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    CImageListView list(nullptr);
    QStringList names;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        names << QString::number(slot);
    list.ShowPages(names, 0);
    InitViewThread worker;
    QSignalSpy pages(&worker, &InitViewThread::pageRendered);
    QSignalSpy done(&worker, &InitViewThread::finished);
    worker.SetListThumbnailSize(list.Layout().Thumb());
    worker.Prepare(album, InitViewThread::kReloadPages);
    platform::ProgressState state;
    std::atomic<bool> keepGoing{true};
    std::thread thread([&] { worker.Run(keepGoing, state); });
    ASSERT_TRUE(done.wait(20000));
    thread.join();
    ASSERT_EQ(pages.size(), album.GetSlotCount());
    for (const QList<QVariant>& page : pages) {
        const int slot = page[0].toInt();
        const QImage drawn = page[2].value<QImage>();
        ASSERT_EQ(drawn.size(), list.Layout().Thumb()) << slot;
        list.SetPageThumbnail(slot, page[1].value<QImage>(), album);
        EXPECT_EQ(drawn, list.Thumb(slot)) << slot;
    }
    EXPECT_NE(list.Thumb(0), list.Thumb(1)) << "the cover's outline is not a spread's";
}

// The window writes its dpi on every paint, its canvas area on a resize, the
// custom zoom, the rulers and the style while the worker renders: the
// worker keeps the values it was prepared with.
TEST(InitViewThreadTest, WhatTheWindowChangesWhileTheWorkerRunsDoesNotReachIt)
{
    CEnvParam& env = Env();
    const auto zoomFactors = env.m_zoomFactors;
    const int32_t interfaceStyle = env.m_interfaceStyle;
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("red.jpg"));
    doctest::WriteFile(photo, doctest::JpegBytes(Qt::red));
    CAlbumData album;
    album.SetPageCount(3);
    album.ResetPages();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        doctest::PutPage(album, slot, doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile));
    // A page stored at a custom zoom: the worker's canvas takes its factor
    // into its own zoom table, not the window's.
    album.GetCurrentPage(1)->m_zoomIndex = CEnvParam::kZoomFactorCount - 1;
    album.GetCurrentPage(1)->m_customZoomFactor = 2.5f;

    auto previews = [&](const std::function<void()>& whileRunning) {
        env.m_canvasArea = IntRect{0, 0, 800, 600};
        env.m_screenDpiX = env.m_screenDpiY = 96.0f;
        env.m_useRuler = 0;
        env.m_interfaceStyle = 1;
        InitViewThread worker;
        worker.Prepare(album, InitViewThread::kReloadPages);
        whileRunning();
        return PreviewsBySlot(worker, album.GetSlotCount());
    };
    const std::vector<QImage> unchanged = previews([] {});
    ASSERT_EQ(unchanged.size(), 3u);
    EXPECT_EQ(env.m_zoomFactors, zoomFactors);
    const std::vector<QImage> changed = previews([&] {
        env.m_canvasArea = IntRect{0, 0, 1200, 400};
        env.m_screenDpiX = env.m_screenDpiY = 192.0f;
        env.m_useRuler = 1;
        env.m_interfaceStyle = 0;
        env.m_zoomFactors[1] = 3.0f;
    });
    env.m_zoomFactors = zoomFactors;
    env.m_interfaceStyle = interfaceStyle;
    env.m_useRuler = 0;
    env.m_screenDpiX = env.m_screenDpiY = 96.0f;
    ASSERT_EQ(changed.size(), 3u);
    for (size_t i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(changed[i].size(), unchanged[i].size()) << i;
        EXPECT_EQ(changed[i].dotsPerMeterX(), unchanged[i].dotsPerMeterX()) << i;
        EXPECT_EQ(changed[i], unchanged[i]) << i;
    }
}

// The worker waits for what it is told to start after, and no longer than
// the bound when that never comes: the dialog cannot be cancelled.
TEST(InitViewThreadTest, TheDialogsWorkerStartsAfterItsSignalOrTheBound)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    CAlbumData album;
    album.m_singlePage = 1;
    album.SetPageCount(3);
    album.ResetPages();
    for (bool comes : {true, false}) {
        SCOPED_TRACE(comes);
        InitViewThread worker;
        worker.Prepare(album, InitViewThread::kReloadPages);
        std::promise<void> signal;
        CInitViewProgress dialog(worker, nullptr, signal.get_future().share());
        bool startedEarly = true;
        QElapsedTimer clock;
        qint64 signalledAt = -1;
        // Early, so that a loaded machine leaves the run most of the bound.
        QTimer::singleShot(20, &dialog, [&] {
            startedEarly = dialog.WorkerStarted();
            signalledAt = clock.elapsed();
            if (comes)
                signal.set_value();
        });
        // When the worker began, seen from the dialog's loop (not when its
        // run ended: that also takes the pages' rendering).
        qint64 startedAt = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
            if (startedAt < 0 && dialog.WorkerStarted())
                startedAt = clock.elapsed();
        });
        watch.start(1);
        clock.start();
        EXPECT_EQ(dialog.DoModal(), platform::IDOK);
        EXPECT_TRUE(dialog.WorkerStarted());
        if (startedAt < 0)
            startedAt = clock.elapsed(); // it ended before the loop looked: its end bounds its start
        // The bound counts from the dialog's show, after the clock's start:
        // a look before it finds the worker waiting. A loaded machine (a
        // sanitizer build among many tests) can hold the dialog's loop past
        // the bound; the timer then comes late, or not before the end.
        const qint64 bound = CInitViewProgress::kStartWait.count();
        if (signalledAt >= 0 && signalledAt < bound)
            EXPECT_FALSE(startedEarly);
        if (comes && signalledAt >= 0 && signalledAt < bound / 2)
            EXPECT_LT(startedAt, bound);
        else if (!comes)
            EXPECT_GE(clock.elapsed(), CInitViewProgress::kStartWait.count());
    }
}

// Mode 6 behind its dialog: the photo list's templates go onto copies of the
// pages while the dialog shows the progress and refuses to close; the
// filled pages come into the album afterwards.
TEST(InitViewThreadTest, TheDialogShowsThePhotoListFillAndCannotBeClosedBeforeItsEnd)
{
    Env().m_canvasArea = IntRect{0, 0, 800, 600};
    QTemporaryDir dir;
    WritePhotoListTemplates(dir.path(), QStringLiteral("page.mbk"));
    auto stored = [&](const char* name) {
        return platform::LocalPathToStored(dir.filePath(QString::fromLatin1(name)));
    };

    CAlbumData album;
    album.m_singlePage = 1;
    album.SetPageCount(5);
    album.ResetPages();
    const std::vector<tagPAGETEMPLATE> pairs{
        {stored("cover.mbk"), {}}, {stored("page.mbk"), {}}, {stored("cut.mbk"), {}}, {stored("page.mbk"), {}}};
    auto storage = platform::NamedStorage::CreateTemporary();
    InitViewThread worker;
    QSignalSpy pages(&worker, &InitViewThread::pageRendered);
    QSignalSpy progress(&worker, &InitViewThread::progressChanged);
    worker.Prepare(album, InitViewThread::kApplyTemplates, pairs, storage.get());
    CInitViewProgress dialog(worker);
    EXPECT_EQ(dialog.InitViewMode(), 6);

    // The dialog is looked at while it runs; the damaged template is told
    // once it has closed, not over a dialog that no longer moves.
    MessageRecorder recorder;
    QStringList told;
    bool overDialog = false, looked = false;
    platform::SetMessageHandler([&](const QString& text, unsigned type, const QString&) {
        told << text;
        overDialog = dialog.isVisible();
        return platform::DefaultResult(type);
    });
    QTimer::singleShot(0, &dialog, [&] {
        looked = dialog.isVisible();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("正在初始化窗口......"));
        EXPECT_FALSE(dialog.CancelButton()->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        // Asked after the close: a worker still running now was running then
        // (one that ended just before may rightly let the dialog go).
        if (dialog.Worker().IsRunning()) {
            EXPECT_TRUE(dialog.isVisible()) << "no closing while the worker runs";
        }
        QProgressBar* bar = dialog.ProgressBar();
        EXPECT_EQ(bar->maximum(), 200);
        const QImage before = bar->grab().toImage();
        bar->setValue(bar->value() == 0 ? 200 : 0);
        EXPECT_NE(bar->grab().toImage(), before) << "the bar draws its progress";
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    MessageRecorder::InstallGlobal();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(overDialog);
    EXPECT_EQ(told, QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_FALSE(Env().m_progress.running);

    QApplication::processEvents();
    EXPECT_EQ(Values(progress), (std::vector<int>{0, 66, 133, 200}));
    ASSERT_EQ(pages.size(), 5);
    EXPECT_TRUE(TemplateOrigins(album.GetCurrentPage(0)).empty()) << "nothing before the worker's pages are taken";
    ASSERT_TRUE(worker.InstallPages(album));
    EXPECT_EQ(TemplateOrigins(album.GetCurrentPage(0)), (std::vector<int32_t>{0}));
    EXPECT_EQ(TemplateOrigins(album.GetCurrentPage(1)), (std::vector<int32_t>{1}));
    EXPECT_TRUE(TemplateOrigins(album.GetCurrentPage(2)).empty()) << "a damaged template leaves the page";
    EXPECT_EQ(TemplateOrigins(album.GetCurrentPage(3)), (std::vector<int32_t>{1}));
    EXPECT_TRUE(TemplateOrigins(album.GetCurrentPage(4)).empty());
    EXPECT_FALSE(worker.InstallPages(album)) << "taken once";
}
