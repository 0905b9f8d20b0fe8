#include "document/RectFitting.h"

#include <gtest/gtest.h>

TEST(RectFitting, IntegerFitCentresTheSource)
{
    struct Case {
        QRect target, source, expected;
    } cases[] = {
        {QRect(0, 0, 200, 200), QRect(0, 0, 100, 50), QRect(QPoint(0, 50), QPoint(199, 149))},
        {QRect(10, 20, 100, 100), QRect(0, 0, 50, 100), QRect(QPoint(35, 20), QPoint(84, 119))},
        // An empty source gives the target.
        {QRect(5, 5, 40, 30), QRect(0, 0, 0, 10), QRect(5, 5, 40, 30)},
        // A target given the wrong way round is normalised first.
        {QRect(QPoint(200, 200), QSize(-200, -200)), QRect(0, 0, 100, 50), QRect(QPoint(0, 50), QPoint(199, 149))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.target, c.source), c.expected) << c.target.x() << "," << c.target.y();
}

TEST(RectFitting, FloatFitKeepsMirroring)
{
    const FitRectF mirrored = FitRectFKeepAspect(10, 10, -100, 100, 200, 100);
    EXPECT_FLOAT_EQ(mirrored.x, 10);
    EXPECT_FLOAT_EQ(mirrored.width, -100);
    EXPECT_FLOAT_EQ(mirrored.y, 35);
    EXPECT_FLOAT_EQ(mirrored.height, 50);

    const FitRectF plain = FitRectFKeepAspect(0, 0, 200, 200, -100, 50);
    EXPECT_FLOAT_EQ(plain.x, 0);
    EXPECT_FLOAT_EQ(plain.y, 50);
    EXPECT_FLOAT_EQ(plain.width, 200);
    EXPECT_FLOAT_EQ(plain.height, 100);

    // A vanishing source gives the normalised target.
    const FitRectF degenerate = FitRectFKeepAspect(0, 50, 20, -30, 1e-8f, 5);
    EXPECT_FLOAT_EQ(degenerate.y, 20);
    EXPECT_FLOAT_EQ(degenerate.height, 30);
}
