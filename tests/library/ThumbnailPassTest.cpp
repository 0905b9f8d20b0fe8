#include "library/ThumbnailPass.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A new pass stops the running one; what the old pass handed over is
// dropped, its end is told only when asked for whatever the generation.
TEST(ThumbnailPass, ANewPassStopsTheOldOneAndDropsWhatItHandedOver)
{
    QObject owner;
    ThumbnailPass pass(&owner);
    QStringList got;
    std::atomic<bool> posted{false};
    const int first = pass.Start(
        [&](std::stop_token stop, int generation) {
            pass.Post(generation, [&] { got << QStringLiteral("old item"); });
            posted = true;
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&](int generation) { got << QStringLiteral("old end %1").arg(generation); }, false);
    while (!posted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pass.Running());

    const int second = pass.Start(
        [&](std::stop_token, int generation) { pass.Post(generation, [&] { got << QStringLiteral("new item"); }); },
        [&](int generation) { got << QStringLiteral("new end %1").arg(generation); });
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(pass.Generation(), second);
    pass.Stop(); // the pass has ended: all it handed over is queued
    EXPECT_FALSE(pass.Running());
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QStringList({QStringLiteral("old end %1").arg(first), QStringLiteral("new item"),
                                QStringLiteral("new end %1").arg(second)}));
}
