/*
 * Lays out the photo shape panel, draws its button pictures and routes its clicks. ClipToolMode
 * tells the four clip ids from the rest by a non-zero result, and Run, Picture and GalleryCommand
 * all rely on that answer. Run first records the id in the shared environment, then hands the
 * command to the canvas or the main view.
 */
#include "elements/text/PhotoShapeCommands.h"

#include "document/CEnvParam.h"
#include "document/CanvasServices.h"
#include "document/MainViewServices.h"
#include "geometry/CreateShapeElement.h"

#include <QPainter>
#include <QPainterPath>

namespace photo_shape {

namespace {

// A free clip outline: three straight sides or a curve.
QPainterPath clipPicture(int id, const QRectF& box)
{
    QPainterPath path;
    const bool curves = id == kClipByCurves || id == kAddClipByCurves;
    path.moveTo(box.left(), box.bottom());
    if (curves) {
        path.cubicTo(box.left(), box.top(), box.right(), box.top(), box.right(), box.center().y());
        // Ends on the starting corner, so the curved outline needs no closeSubpath.
        path.quadTo(box.right(), box.bottom(), box.left(), box.bottom());
    } else {
        path.lineTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.closeSubpath();
    }
    return path;
}

} // namespace

const std::vector<Button>& Buttons()
{
    static const std::vector<Button> buttons = [] {
        std::vector<Button> b;
        const char* shapeTip = "可移动边框上的小黄点，\r\n根据预定的规律改变照片形状";
        // Ids run row by row: r = 2, c = 3 gives 711 at x 80 to 99, y 75 to 94. A QRect made from
        // two points includes both corners, so each button is 20 pixels wide with a gap of 5.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                b.push_back({700 + 4 * r + c, QRect(QPoint(5 + 25 * c, 25 + 25 * r), QPoint(24 + 25 * c, 44 + 25 * r)),
                             shapeTip, nullptr});
        b.push_back({kClipByLines, QRect(QPoint(5, 175), QPoint(24, 194)),
                     "用直线或二次贝塞尔曲线（按下CTRL键）\r\n定义图片的裁剪区域", nullptr});
        b.push_back({kClipByCurves, QRect(QPoint(30, 175), QPoint(49, 194)), "用三次贝塞尔样条曲线定义图片的裁剪区域",
                     nullptr});
        b.push_back({kAddClipByLines, QRect(QPoint(55, 175), QPoint(74, 194)),
                     "用直线或二次贝塞尔曲线（按下CTRL键）\r\n增加一个裁剪区域", nullptr});
        b.push_back({kAddClipByCurves, QRect(QPoint(80, 175), QPoint(99, 194)), "用三次贝塞尔样条曲线增加一个裁剪区域",
                     nullptr});
        b.push_back({kInvertClip, QRect(QPoint(5, 0), QPoint(99, 24)), "可选择裁剪图形区域内或图形区域外", "裁剪取反"});
        return b;
    }();
    return buttons;
}

int ClipToolMode(int id)
{
    // The modes don't follow the numeric order of the ids (33108 gives 29, 33109 gives 28), so
    // they are matched one by one.
    switch (id) {
    case kClipByLines:
        return 27;
    case kClipByCurves:
        return 28;
    case kAddClipByLines:
        return 29;
    case kAddClipByCurves:
        return 30;
    default:
        return 0;
    }
}

void Run(int id)
{
    CEnvParam& env = Env();
    // Set before the view check, so the id is kept even when there is no main view.
    env.m_artShapeId = id;
    MainViewServices* view = env.m_pMainViewServices;
    if (!view)
        return;
    // The canvas collects the new clip outline in these.
    env.ClearCurve();
    CanvasServices* canvas = view->Canvas();
    if (id == kInvertClip) {
        if (canvas)
            canvas->ExecuteCommand(id);
    } else if (const int mode = ClipToolMode(id)) {
        if (canvas)
            canvas->SetToolMode(mode);
    } else {
        // An id that is neither the invert command nor a clip tool lands here, unknown ones
        // included.
        view->PostApplyCurrentStyle(id, 0);
    }
}

QImage Picture(int id, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Half-pixel edges (2.5 to 15.5) put the 1-wide outline on whole pixels at size 18.
    const QRectF box(2.5, 2.5, 13, 13);
    const QPainterPath path = ClipToolMode(id) ? clipPicture(id, box) : ShapeOutlinePath(id, box);
    if (path.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on the panel's 18-pixel grid; the add buttons carry a plus sign.
    p.scale(size / 18.0, size / 18.0);
    p.setPen(QPen(QColor(40, 70, 130), 1));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(path);
    if (id == kAddClipByLines || id == kAddClipByCurves) {
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(QPointF(12, 3), QPointF(12, 9));
        p.drawLine(QPointF(9, 6), QPointF(15, 6));
    }
    return image;
}

int GalleryCommand(int index)
{
    // Index 4 gives 700 and 27 gives 723; larger indexes just continue the count.
    if (index >= 4)
        return 696 + index;
    // Index 1 looks for mode 28 and finds kClipByCurves; a negative index matches no mode and ends
    // at 0.
    for (int id : {kClipByLines, kClipByCurves, kAddClipByLines, kAddClipByCurves})
        if (ClipToolMode(id) == 27 + index)
            return id;
    return 0;
}

} // namespace photo_shape
