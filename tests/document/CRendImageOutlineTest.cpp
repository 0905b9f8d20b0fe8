#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CRoundRectangle.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class OutlineEditing : public testing::Test {
protected:
    void SetUp() override
    {
        photo.m_frameX = 100;
        photo.m_frameY = 100;
        photo.m_frameWidth = 300;
        photo.m_frameHeight = 300;
    }
    CRendImage photo;
    velmora::test::MessageRecorder messages;
};

// What a view of the element shows: pixels drawn (alpha) as a mask.
QImage drawn(const std::function<void(QPainter&)>& paint)
{
    QImage image(500, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    p.end();
    return image.convertToFormat(QImage::Format_Alpha8);
}

template <class T> const T& outlineAt(const CRendImage& e, size_t i)
{
    return dynamic_cast<const T&>(*e.m_outline.at(i));
}

} // namespace

TEST_F(OutlineEditing, SetArtShapeByKindAndId)
{
    struct Case {
        int kind, id, result;
        size_t outlines;
        int mode; // outline mode afterwards (0: unchanged)
    };
    for (const Case& c : std::vector<Case>{{kElementPhoto, 500, 1, 0, 0},
                                           {kElementPhoto, -1, 1, 0, 0},
                                           {kElementPhoto, 700, 1, 0, 0},
                                           {kElementShape, 700, 1, 1, 0},
                                           {kElementPhoto, 701, 1, 1, 0},
                                           {kElementPhoto, 501, 1, 1, 1},
                                           {kElementArtFont, 504, 1, 2, 2},
                                           {kElementPhoto, 537, 1, 2, 2}}) {
        CRendImage e;
        e.m_kind = c.kind;
        e.m_outline.push_back(std::make_unique<CFontEllipse>());
        EXPECT_EQ(e.SetArtShape(c.id), c.result) << c.id;
        EXPECT_EQ(e.m_shapeId, c.id);
        ASSERT_EQ(e.m_outline.size(), c.outlines) << c.id;
        EXPECT_EQ(e.m_outlineMode, c.mode) << c.id;
        for (const auto& o : e.m_outline)
            EXPECT_EQ(o->m_ownerKind, c.kind);
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(OutlineEditing, MissingPresetIsReported)
{
    photo.SetArtShape(504);
    EXPECT_EQ(photo.SetArtShape(600), 0);
    EXPECT_TRUE(photo.m_outline.empty());
    EXPECT_EQ(photo.m_shapeId, 600);
    EXPECT_EQ(photo.m_outlineMode, 2); // only a preset changes it
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("系统资源缺失，请重新安装!")});
}

TEST_F(OutlineEditing, HandleHitsInsideTheDiamondBelowTheHandle)
{
    photo.SetArtShape(504);
    // Only the second record has an anchor: its point 1 (150, 300) of the
    // design box lies at (250, 400) on the page.
    EXPECT_EQ(photo.HitTestHandle(250, 420), 0);
    EXPECT_EQ(photo.HitTestHandle(262, 405), 0);
    EXPECT_EQ(photo.m_activeOutline, -1);
    EXPECT_EQ(photo.HitTestHandle(250, 405), 1);
    EXPECT_EQ(photo.m_activeOutline, 1);
    EXPECT_EQ(photo.m_activeHandle, 0);
    EXPECT_EQ(photo.m_handleStart, QPointF(250, 400));
    EXPECT_EQ(photo.m_dragFrom, QPointF(175, 100));
    EXPECT_EQ(photo.m_dragTo, QPointF(325, 100));
    // Under the transform matrix the handle turns with the frame.
    photo.m_matrix = std::make_unique<QTransform>(QTransform::fromTranslate(-100, 0));
    EXPECT_EQ(photo.HitTestHandle(250, 405), 0);
    EXPECT_EQ(photo.HitTestHandle(150, 405), 1);
}

TEST_F(OutlineEditing, SharedHandleDragMovesBothRecordsWithinTheRange)
{
    struct Case {
        QPointF pointer;
        double dx; // the handle's move, clamped to the drag range
    };
    for (const Case& c : std::vector<Case>{{{290, 500}, 40}, {{400, 50}, 75}, {{100, 400}, -75}}) {
        CRendImage e;
        e.m_frameX = e.m_frameY = 100;
        e.m_frameWidth = e.m_frameHeight = 300;
        e.SetArtShape(504);
        ASSERT_EQ(e.HitTestHandle(250, 405), 1);
        e.m_enteredPoints = {c.pointer};
        e.ApplyHandleDrag();
        // Weights: the first record's ends (-1, 0), every point of the second (1, 0).
        const auto& first = outlineAt<CFontPolyline>(e, 0);
        const auto& second = outlineAt<CFontPolyline>(e, 1);
        EXPECT_EQ(first.m_points[0], QPointF(-c.dx, 0)) << c.pointer.x();
        EXPECT_EQ(first.m_points[1], QPointF(150, 0));
        EXPECT_EQ(second.m_points[1], QPointF(150 + c.dx, 300));
        // The handle follows; the range has no height, so y stays.
        EXPECT_EQ(e.m_handleStart, QPointF(250 + c.dx, 400));
    }
}

TEST_F(OutlineEditing, PreviewShowsWhatTheDragCommits)
{
    // On a photo the preview clamps the pointer to the drag range as the
    // drag does: a pointer far outside it shows the handle at the range's end.
    for (const QPointF move : {QPointF(23, 31), QPointF(400, -400), QPointF(-400, 400)})
    for (int id : {504, 519, 510, 513}) {
        SCOPED_TRACE(testing::Message() << "moved by " << move.x() << ", " << move.y());
        CRendImage e;
        ASSERT_EQ(e.m_kind, kElementPhoto);
        e.m_frameX = e.m_frameY = 100;
        e.m_frameWidth = e.m_frameHeight = 300;
        e.SetArtShape(id);
        std::vector<QPointF> handles, from, to;
        size_t owner = 0;
        for (; owner < e.m_outline.size() && handles.empty(); ++owner)
            e.m_outline[owner]->GetAdjustHandles(handles, from, to, QRectF(100, 100, 300, 300));
        ASSERT_FALSE(handles.empty()) << id;
        ASSERT_EQ(e.HitTestHandle(float(handles[0].x()), float(handles[0].y() + 5)), 1) << id;
        e.m_enteredPoints = {handles[0] + move};
        const QImage preview = drawn([&](QPainter& p) { e.DrawAdjustPreview(p, 100, 100, 300, 300); });
        e.ApplyHandleDrag();
        // Ellipses are drawn whole until their lengths are measured again
        // (as the art font's layout does).
        for (const auto& o : e.m_outline)
            o->RecalcLengths();
        const QImage committed = drawn([&](QPainter& p) { e.DrawOutline(p, 100, 100, 300, 300, 0); });
        EXPECT_NE(preview, drawn([](QPainter&) {})) << id;
        EXPECT_EQ(preview, committed) << id;
    }
}

TEST_F(OutlineEditing, PhotoPreviewOfAHandleOfItsOwnClampsThePointer)
{
    // Preset 537: records that do not share their handles. Its first handle
    // moves only up and down, from 100 to 325: the preview of a pointer
    // beyond the range is the preview of the pointer at the range's end.
    photo.SetArtShape(537);
    std::vector<QPointF> handles, from, to;
    photo.m_outline[0]->GetAdjustHandles(handles, from, to, QRectF(100, 100, 300, 300));
    ASSERT_FALSE(handles.empty());
    ASSERT_EQ(photo.m_outline[0]->m_jointAdjust, 0);
    const QPointF h = handles[0];
    ASSERT_EQ(photo.HitTestHandle(float(h.x()), float(h.y() + 5)), 1);
    const auto preview = [&](QPointF pointer) {
        photo.m_enteredPoints = {pointer};
        return drawn([&](QPainter& p) { photo.DrawAdjustPreview(p, 100, 100, 300, 300); });
    };
    ASSERT_EQ(h.y(), 100);
    const QImage unmoved = preview(h);
    const struct {
        QPointF pointer, clamped;
    } cases[] = {
        {{h.x() + 70, 200}, {h.x(), 200}},
        {{h.x() - 90, 480}, {h.x(), 325}},
        {{h.x() + 60, 20}, {h.x(), 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << ", " << c.pointer.y());
        const QImage clamped = preview(c.clamped);
        EXPECT_EQ(clamped == unmoved, c.clamped == h);
        EXPECT_EQ(preview(c.pointer), clamped);
    }
    // Other elements preview the pointer as it is.
    photo.m_kind = kElementShape;
    EXPECT_NE(preview(cases[1].pointer), preview(cases[1].clamped));
}

TEST_F(OutlineEditing, DragWithoutActiveHandleOrPointerDoesNothing)
{
    photo.SetArtShape(504);
    photo.m_enteredPoints = {QPointF(300, 300)};
    photo.ApplyHandleDrag(); // no active handle
    ASSERT_EQ(photo.HitTestHandle(250, 405), 1);
    photo.m_enteredPoints.clear();
    photo.ApplyHandleDrag(); // no pointer
    EXPECT_EQ(outlineAt<CFontPolyline>(photo, 0).m_points[0], QPointF(0, 0));
    photo.m_activeOutline = 7;
    photo.UpdateHandle();
    EXPECT_EQ(photo.m_handleStart, QPointF(250, 400));
}

TEST_F(OutlineEditing, NodeMoveOnAFreeCurveRefitsTheFrame)
{
    CRendImage shape;
    shape.m_kind = kElementShape;
    shape.m_frameX = shape.m_frameY = 0;
    shape.m_frameWidth = shape.m_frameHeight = 300;
    shape.SetArtShape(537); // two B-splines edited node by node
    ASSERT_EQ(shape.HitTestHandle(300, 5), 1);
    EXPECT_EQ(shape.m_activeOutline, 0);
    EXPECT_EQ(shape.m_activeHandle, 3);
    shape.m_enteredPoints = {QPointF(360, -40)};
    shape.ApplyHandleDrag();
    // The frame spans both curves' nodes, the moved one included.
    EXPECT_NEAR(shape.m_frameX, 0, 1e-3);
    EXPECT_NEAR(shape.m_frameY, -40, 1e-3);
    EXPECT_NEAR(shape.m_frameWidth, 360, 1e-3);
    EXPECT_NEAR(shape.m_frameHeight, 346, 1e-3); // the other curve's bounds are at least 6 high
    const auto& moved = outlineAt<CBSpline>(shape, 0);
    const QRectF frame(shape.m_frameX, shape.m_frameY, shape.m_frameWidth, shape.m_frameHeight);
    const QPointF node = moved.MapPoint(moved.m_nodes[3], frame);
    EXPECT_NEAR(node.x(), 360, 1e-3);
    EXPECT_NEAR(node.y(), -40, 1e-3);
    const auto& other = outlineAt<CBSpline>(shape, 1);
    EXPECT_NEAR(other.MapPoint(other.m_nodes[0], frame).y(), 300, 1e-3);
}

TEST_F(OutlineEditing, FinishNewPathNeedsFourPoints)
{
    photo.SetArtShape(504);
    photo.m_enteredPoints = {{10, 20}, {50, 80}, {90, 30}};
    photo.FinishNewPath(0, 0, 100, 100, 0, CBSpline::kClosed);
    EXPECT_EQ(photo.m_outline.size(), 2u);
    EXPECT_EQ(photo.m_shapeId, 504);

    photo.m_enteredPoints.push_back({40, 60});
    photo.FinishNewPath(0, 0, 100, 100, 0, CBSpline::kClosed);
    EXPECT_EQ(photo.m_frameX, 10);
    EXPECT_EQ(photo.m_frameY, 20);
    EXPECT_EQ(photo.m_frameWidth, 80);
    EXPECT_EQ(photo.m_frameHeight, 60);
    ASSERT_EQ(photo.m_outline.size(), 1u);
    const auto& spline = outlineAt<CBSpline>(photo, 0);
    EXPECT_EQ(spline.m_nodes, (std::vector<QPointF>{{0, 0}, {40, 60}, {80, 10}, {30, 40}}));
    EXPECT_EQ(spline.m_closed, CBSpline::kClosed);
    EXPECT_EQ(spline.m_designBox, QRectF(0, 0, 80, 60));
    EXPECT_EQ(spline.m_dragFrom, QPointF(-10, -20));
    EXPECT_EQ(spline.m_dragTo, QPointF(90, 80));
    EXPECT_EQ(photo.m_outlineMode, 3);
    EXPECT_EQ(photo.m_shapeId, -1);
    EXPECT_EQ(photo.m_enteredPoints.size(), 4u); // the caller clears them
    photo.ClearNewPath();
    EXPECT_TRUE(photo.m_enteredPoints.empty());
}

TEST_F(OutlineEditing, OutlineAndHandlesAreDrawnOnTheView)
{
    photo.SetArtShape(701); // an ellipse with one handle at the bottom
    QImage view(500, 500, QImage::Format_ARGB32);
    view.fill(Qt::white);
    QPainter p(&view);
    // Half size: the frame (100, 100, 300, 300) shown at (0, 0, 150, 150).
    photo.DrawOutline(p, 0, 0, 150, 150, 1);
    p.end();
    EXPECT_EQ(view.pixel(80, 153), QColor(Qt::yellow).rgb()); // inside the handle's diamond
    bool green = false;
    for (int y = 0; y < 10 && !green; ++y)
        green = view.pixel(75, y) == qRgb(0, 0x64, 0);
    EXPECT_TRUE(green); // the ellipse's top edge, dashed
    EXPECT_EQ(view.pixel(300, 300), QColor(Qt::white).rgb());
}

TEST_F(OutlineEditing, NewPathIsDrawnUnscaledAndTurnedBack)
{
    photo.m_enteredPoints = {{10, 10}};
    const QImage line = drawn([&](QPainter& p) { photo.DrawNewPath(p, 60, 10, 0, 0, 0, 0, 2, 5, 5); });
    // From (25, 25) to the pointer at (125, 25).
    EXPECT_GT(qAlpha(line.pixel(75, 25)), 0);
    EXPECT_EQ(qAlpha(line.pixel(75, 40)), 0);
    photo.m_enteredPoints = {{10, 10}, {60, 10}, {60, 60}};
    const QImage curve = drawn([&](QPainter& p) { photo.DrawNewPath(p, 10, 60, 0, 0, 0, 0, 1, 0, 0); });
    EXPECT_NE(curve, drawn([](QPainter&) {}));
}
