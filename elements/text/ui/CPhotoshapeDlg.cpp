#include "elements/text/ui/CPhotoshapeDlg.h"

#include "geometry/CreateShapeElement.h"
#include "elements/text/PhotoShapeCommands.h"

#include <QPainter>
#include <QToolButton>

namespace {

const QColor kBackground(196, 218, 249);

// A free clip outline: three straight sides or a curve, with a plus sign for
// the buttons that add a clip area.
QPainterPath clipPicture(int id, const QRectF& box)
{
    QPainterPath path;
    const bool curves = id == photo_shape::kClipByCurves || id == photo_shape::kAddClipByCurves;
    path.moveTo(box.left(), box.bottom());
    if (curves) {
        path.cubicTo(box.left(), box.top(), box.right(), box.top(), box.right(), box.center().y());
        path.quadTo(box.right(), box.bottom(), box.left(), box.bottom());
    } else {
        path.lineTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.closeSubpath();
    }
    return path;
}

} // namespace

CPhotoshapeDlg::CPhotoshapeDlg(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setFixedSize(109, 200);
    for (const photo_shape::Button& b : photo_shape::Buttons()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ctl%1").arg(b.id));
        button->setGeometry(b.rect);
        button->setAutoRaise(true);
        button->setToolTip(QString::fromUtf8(b.tooltip).remove(QLatin1Char('\r')));
        if (b.text) {
            button->setText(QString::fromUtf8(b.text));
        } else {
            button->setIcon(QIcon(QPixmap::fromImage(ButtonPicture(b.id))));
            button->setIconSize(b.rect.size() - QSize(2, 2));
        }
        const int id = b.id;
        connect(button, &QToolButton::clicked, this, [this, id] {
            hide();
            photo_shape::Run(id);
        });
    }
}

QToolButton* CPhotoshapeDlg::Button(int id) const
{
    return findChild<QToolButton*>(QStringLiteral("ctl%1").arg(id));
}

QImage CPhotoshapeDlg::ButtonPicture(int id)
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF box(2.5, 2.5, 13, 13);
    const QPainterPath path = photo_shape::ClipToolMode(id) ? clipPicture(id, box) : ShapeOutlinePath(id, box);
    if (path.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 130), 1));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(path);
    if (id == photo_shape::kAddClipByLines || id == photo_shape::kAddClipByCurves) {
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(QPointF(12, 3), QPointF(12, 9));
        p.drawLine(QPointF(9, 6), QPointF(15, 6));
    }
    return image;
}

void CPhotoshapeDlg::ShowAt(QPoint globalTopLeft)
{
    move(globalTopLeft);
    show();
    raise();
}

void CPhotoshapeDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
}
