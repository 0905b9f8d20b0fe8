/*
 * Tests the shape gallery as a real widget: clicks and scroll bar actions go in, and the effect is
 * read from the environment, the fake main view and the positions of the buttons. The last test
 * compares the pictures drawn for two shapes.
 */
#include "tests/elements/text/FormatTestUtil.h"

#include "elements/text/ui/CArtfontshapeDlg.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using formattest::FakeView;

namespace {

class ArtShapeGalleryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Env().m_pMainViewServices = &view;
    }
    // Runs while view still exists, as members are destroyed after tear-down.
    void TearDown() override { Env().ResetToConstructed(); }
    FakeView view;
};

// Counts clearly dark pixels; those of grey 200 or lighter, such as faint edges of smoothed text,
// are left out.
int inkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(ArtShapeGalleryWindow, AClickedShapeIsRecordedPostedAndTheGalleryHides)
{
    CArtfontshapeDlg gallery;
    Env().m_artShapeId = 504;
    gallery.ShowAt(QPoint(10, 10));
    ASSERT_TRUE(gallery.isVisible());
    // The button of the current shape has the focus when the gallery opens.
    EXPECT_EQ(gallery.focusWidget(), static_cast<QWidget*>(gallery.Button(504)));
    QTest::mouseClick(gallery.Button(500), Qt::LeftButton);
    EXPECT_FALSE(gallery.isVisible());
    EXPECT_EQ(Env().m_artShapeId, 500);
    const auto applied = view.Deliver();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].shapeId, 500) << "the plain layout is still a choice";

    gallery.ShowAt(QPoint(10, 10));
    // The click before hid the gallery, hence the second ShowAt(). 538 is posted but leaves the
    // stored shape at 500.
    QTest::mouseClick(gallery.Button(538), Qt::LeftButton);
    EXPECT_EQ(Env().m_artShapeId, 500);
    ASSERT_EQ(view.Deliver().size(), 1u);
}

TEST_F(ArtShapeGalleryWindow, ScrollingToTheBottomAndBackShowsTheFirstRowAgain)
{
    CArtfontshapeDlg gallery;
    gallery.ShowAt(QPoint(0, 0));
    QAbstractButton* first = gallery.Button(500);
    const QPoint top = first->mapTo(&gallery, QPoint(0, 0));
    EXPECT_EQ(top, QPoint(5, 5));
    gallery.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(gallery.ScrollPosition(), 238);
    // The buttons themselves move: at the end of the range the first row lies 238 higher, at 5 -
    // 238 = -233.
    EXPECT_EQ(first->mapTo(&gallery, QPoint(0, 0)), QPoint(5, 5 - 238));
    // The last row is inside the window at the bottom.
    EXPECT_LE(gallery.Button(538)->mapTo(&gallery, QPoint(0, 48)).y(), gallery.height());
    gallery.ScrollBar()->setSliderPosition(230);
    // A step of 10 from 230 would reach 240 and is cut to 238. The buttons have to move by that
    // shortened distance, or the way back to the top would leave them off their starting place.
    gallery.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(gallery.ScrollPosition(), 238);
    gallery.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(first->mapTo(&gallery, QPoint(0, 0)), top);
    // Shown again, it starts at the top.
    gallery.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    gallery.ShowAt(QPoint(0, 0));
    EXPECT_EQ(gallery.ScrollPosition(), 0);
}

TEST_F(ArtShapeGalleryWindow, PicturesShowTheTextLaidIntoEachShape)
{
    const QImage plain = CArtfontshapeDlg::ShapePicture(500);
    const QImage arch = CArtfontshapeDlg::ShapePicture(503);
    // The ink counts rule out blank pictures, which the comparison alone would not.
    EXPECT_GT(inkPixels(plain), 40);
    EXPECT_GT(inkPixels(arch), 40);
    EXPECT_NE(plain, arch);
}
