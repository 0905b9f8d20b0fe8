/*
 * Checks the worker that renders an album's pages in the background, first its progress arithmetic
 * and then a whole run. ProgressAfter is called directly with a slot and a slot count. The second
 * case starts a worker on a five-slot album and listens through spies connected before Start, so
 * no early signal is missed.
 */
#include "tests/document/AlbumFixtures.h"

#include "shell/InitViewThread.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InitViewThreadTest, ProgressRunsFromZeroTo200OverTheSlotsBelowTheLast)
{
    // For n slots the value is 200 * (n - 2 - slot) / (n - 2), rounded down. With n = 5, slot 2
    // gives 200 / 3 = 66 and slot 1 gives 400 / 3 = 133. The last slot has no value yet, hence -1.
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

TEST(InitViewThreadTest, EveryPageIsRenderedFromTheLastToTheCoverFromCopies)
{
    Env().ResetToConstructed();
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
    worker.Start(album);
    album.FreePages(); // the worker has its own copies
    // Waiting runs the event loop, which also delivers signals sent from another thread.
    ASSERT_TRUE(done.wait(20000));
    ASSERT_EQ(pages.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages[i][0].toInt(), 4 - i);
        EXPECT_FALSE(pages[i][1].value<QImage>().isNull());
    }
    std::vector<int> values;
    for (const QList<QVariant>& p : progress)
        values.push_back(p[0].toInt());
    // Four values for five pages: the last slot's -1 is not signalled.
    EXPECT_EQ(values, (std::vector<int>{0, 66, 133, 200}));
    EXPECT_EQ(worker.Progress(), 200);
    EXPECT_FALSE(worker.Running());
}
