/*
 * Checks caret blinking and the hint bubble without waiting: the focus calls and SetHint start
 * timers on the fixture's clock, which a test then fires by calling Tick. The clock's running
 * table holds the interval of a started timer under its id, so a test can read what was started
 * and even overwrite it. The last test uses no timer and draws a bubble straight into an image to
 * check where its box ends up.
 */
#include "CanvasFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

TEST(Timers, CaretShowsForFiveTicksAndHidesForSix)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementArtFont, 10, 10, 100, 50));
    c.SetSelected(0);
    c.SetEditedElement(0);
    c.SetEditState(1);
    // An edited element, edit state 1 and a found caret position are all in place before the focus
    // arrives, which is what starts the timer.
    canvastest::EditCaret(c, [&](std::array<int32_t, 14>& w) { w[CanvasController::kCaretFound] = 1; });
    c.OnSetFocus();
    ASSERT_EQ(f.clock.running[CanvasController::kTimerCaret], 100);

    std::string shown;
    for (int tick = 0; tick < 23; ++tick) {
        f.clock.Tick(CanvasController::kTimerCaret);
        shown += c.RepaintCaret() ? '#' : '.';
    }
    // One blink is 11 ticks, so 23 ticks are two whole blinks and the first tick of a third, when
    // the caret is back.
    EXPECT_EQ(shown, "#####......#####......#");
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretMode], 2);

    c.OnKillFocus();
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerCaret)) << "losing the focus stops the blinking";
    c.OnSetFocus();
    f.clock.Tick(CanvasController::kTimerCaret);
    EXPECT_TRUE(c.RepaintCaret()) << "regaining it shows the caret at the next tick";

    c.SetEditState(0);
    f.clock.Tick(CanvasController::kTimerCaret);
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerCaret)) << "no typing: the timer stops itself";
}

TEST(Timers, HintBubbleWaitsShowsAndHides)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    const CPromptMessage& bubble = c.Prompt();
    EXPECT_EQ(c.SetHint(QPoint(10, 10), 3, QStringLiteral("照片分辨率过低!")), CPromptMessage::StartWaiting);
    EXPECT_EQ(f.clock.running[CanvasController::kTimerBubbleShow], 1000);
    f.clock.running[CanvasController::kTimerBubbleShow] = 999; // marks whether it is started again
    EXPECT_EQ(c.SetHint(QPoint(12, 10), 3, QStringLiteral("照片分辨率过低!")), CPromptMessage::NoChange);
    EXPECT_EQ(f.clock.running[CanvasController::kTimerBubbleShow], 999)
        << "the same element while waiting does not restart the delay";
    // The point is the same as in the call before, so it is the element number, 4 after 3, that
    // restarts the delay and overwrites the 999.
    EXPECT_EQ(c.SetHint(QPoint(12, 10), 4, QStringLiteral("x")), CPromptMessage::RestartWaiting);
    EXPECT_EQ(f.clock.running[CanvasController::kTimerBubbleShow], 1000);
    f.clock.Tick(CanvasController::kTimerBubbleShow);
    EXPECT_EQ(bubble.m_state, CPromptMessage::Shown);
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerBubbleShow));
    EXPECT_EQ(f.clock.running[CanvasController::kTimerBubbleHide], 2000);
    f.clock.Tick(CanvasController::kTimerBubbleHide);
    EXPECT_EQ(bubble.m_state, CPromptMessage::Hidden);
    // Element -1 stands for no hint. With the bubble hidden there is nothing to do, but during the
    // delay it has to cancel the pending show timer.
    EXPECT_EQ(c.SetHint(QPoint(), -1, QString()), CPromptMessage::NoChange);
    c.SetHint(QPoint(1, 1), 5, QStringLiteral("y"));
    EXPECT_EQ(c.SetHint(QPoint(), -1, QString()), CPromptMessage::StopWaiting);
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerBubbleShow));
}

TEST(Timers, BubbleNearTheEdgesMovesInside)
{
    CPromptMessage bubble;
    bubble.m_clientRect = QRect(0, 0, 200, 100);
    bubble.m_state = CPromptMessage::Shown;
    bubble.m_anchor = QPoint(190, 90);
    // Declared before the painter so that it outlives it. The pixels are not looked at: the test
    // reads the box that Draw leaves in m_textBox.
    QImage target(200, 100, QImage::Format_ARGB32);
    QPainter painter(&target);
    bubble.Draw(painter);
    EXPECT_LE(bubble.m_textBox.bottom(), 90.0) << "above the pointer near the bottom";
    EXPECT_DOUBLE_EQ(bubble.m_textBox.right(), 198.0) << "2 px inside the right edge";
}

} // namespace
