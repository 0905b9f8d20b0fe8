/*
 * Checks the panel of photo shapes: where its buttons sit, that their pictures can be told apart,
 * and where a click goes. A click records the id in the environment and hides the panel; then a
 * shape is applied by the view, a clip button sets a tool mode, and the invert button sends a
 * command. Without a main view just the id is recorded.
 */
#include "../ArtfontTestUtil.h"
#include "../FormatTestUtil.h"

#include "elements/text/PhotoShapeCommands.h"
#include "elements/text/ui/CPhotoshapeDlg.h"

#include <QTest>
#include <QToolButton>

using velmora::test::ArtfontTest;

namespace {

class PhotoShapePanel : public ArtfontTest {
protected:
    // Shows the panel anew each time, because the click before has hidden it.
    void click(CPhotoshapeDlg& panel, int id)
    {
        panel.ShowAt(QPoint(100, 100));
        ASSERT_NE(panel.Button(id), nullptr) << id;
        QTest::mouseClick(panel.Button(id), Qt::LeftButton);
        EXPECT_FALSE(panel.isVisible()) << "a click hides the panel";
        EXPECT_EQ(Env().m_artShapeId, id);
    }
};

TEST_F(PhotoShapePanel, ButtonsSitWhereTheyShouldAndShowTheirShapes)
{
    CPhotoshapeDlg panel;
    EXPECT_EQ(panel.size(), QSize(109, 200));
    EXPECT_EQ(panel.Button(700)->geometry(), QRect(5, 25, 20, 20));
    // The shapes fill four columns and six rows, 25 pixels apart, starting at (5, 25). 723 is
    // number 23, so row 5 and column 3: x = 5 + 3 * 25 = 80, y = 25 + 5 * 25 = 150.
    EXPECT_EQ(panel.Button(723)->geometry(), QRect(80, 150, 20, 20));
    EXPECT_EQ(panel.Button(33110)->geometry(), QRect(80, 175, 20, 20));
    EXPECT_EQ(panel.Button(33106)->geometry(), QRect(5, 0, 95, 25));
    EXPECT_EQ(panel.Button(33106)->text(), QStringLiteral("裁剪取反"));
    EXPECT_EQ(panel.Button(33106)->toolTip(), QStringLiteral("可选择裁剪图形区域内或图形区域外"));
    // Every picture button shows something, and no two shapes look alike.
    std::vector<QImage> pictures;
    for (int id = 700; id <= 723; ++id) {
        const QImage picture = photo_shape::Picture(id);
        // Same size and format as the picture, so the comparison can differ by pixels alone.
        QImage clear(picture.size(), picture.format());
        clear.fill(Qt::transparent);
        EXPECT_NE(picture, clear) << id;
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << id;
        pictures.push_back(picture);
    }
    EXPECT_NE(photo_shape::Picture(33107), photo_shape::Picture(33108));
}

TEST_F(PhotoShapePanel, ClicksReachTheMainViewOrTheCanvas)
{
    formattest::FakeView view;
    CPhotoshapeDlg panel;
    // Points left from a curve must be gone, together with their marks, once a shape is chosen.
    Env().m_curvePoints = {QPointF(1, 2)};
    Env().m_curvePointMarks = {1};
    click(panel, 705);
    EXPECT_TRUE(Env().m_curvePoints.empty());
    EXPECT_TRUE(Env().m_curvePointMarks.empty());
    const auto applied = view.Deliver();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].shapeId, 705);
    EXPECT_EQ(applied[0].mode, 0);
    EXPECT_FALSE(applied[0].sent) << "posted";

    const struct {
        int id, mode;
    } clips[] = {{33107, 27}, {33109, 28}, {33108, 29}, {33110, 30}};
    for (const auto& c : clips) {
        click(panel, c.id);
        EXPECT_EQ(view.toolMode, c.mode) << c.id;
    }
    click(panel, 33106);
    // The list holds this one id, so none of the four clip buttons sent a command, and the empty
    // delivery shows that they applied nothing either.
    EXPECT_EQ(view.commands, (std::vector<int>{33106})) << "the invert command reaches the canvas unchanged";
    EXPECT_TRUE(view.Deliver().empty());
}

TEST_F(PhotoShapePanel, WithoutAMainViewOnlyTheIdIsRecorded)
{
    CPhotoshapeDlg panel;
    Env().m_curvePoints = {QPointF(1, 2)};
    click(panel, 712);
    // The points are dropped only when a view can take the shape; here they stay.
    EXPECT_EQ(Env().m_curvePoints.size(), 1u);
}

} // namespace
