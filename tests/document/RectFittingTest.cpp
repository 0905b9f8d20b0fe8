/*
 * Checks fitting a source rectangle into a target, centred and with its proportions kept, in
 * integers and floats.
 */
#include "document/RectFitting.h"

#include <gtest/gtest.h>

TEST(RectFitting, IntegerFitCentresTheSource)
{
    struct Case {
        IntRect target, source, expected;
    } cases[] = {
        {{0, 0, 200, 200}, {0, 0, 100, 50}, {0, 50, 200, 150}},
        {{10, 20, 110, 120}, {0, 0, 50, 100}, {35, 20, 85, 120}},
        {{5, 5, 45, 35}, {0, 0, 0, 10}, {5, 5, 45, 35}},       // an empty source gives the target
        {{200, 200, 0, 0}, {100, 50, 0, 0}, {0, 50, 200, 150}}, // both normalised first
        {{0, 0, 101, 101}, {0, 0, 2, 1}, {0, 25, 101, 75}},     // divisions truncate
    };
    // In the last case 101 * 1 / 2 gives height 50, and (101 - 50) / 2 gives top 25.
    for (const Case& c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.target, c.source), c.expected) << c.target.left << "," << c.target.top;
}

TEST(RectFitting, FloatFitKeepsMirroring)
{
    // The negative width survives: 100 wide means 50 high, so y is 10 + (100 - 50) / 2 = 35.
    const QRectF mirrored = FitRectFKeepAspect(10, 10, -100, 100, 200, 100);
    EXPECT_FLOAT_EQ(mirrored.x(), 10);
    EXPECT_FLOAT_EQ(mirrored.width(), -100);
    EXPECT_FLOAT_EQ(mirrored.y(), 35);
    EXPECT_FLOAT_EQ(mirrored.height(), 50);

    EXPECT_EQ(FitRectFKeepAspect(0, 0, 200, 200, -100, 50), QRectF(0, 50, 200, 100));
    // A vanishing source gives the normalised target.
    EXPECT_EQ(FitRectFKeepAspect(0, 50, 20, -30, 1e-8f, 5), QRectF(0, 20, 20, 30));
}
