/*
 * Builds the popup in which a shape or balloon is picked, and paints its button pictures in code.
 * The constructor walks the cartoon_picker tables and asks ButtonPicture for three pictures per
 * button; that looks the bitmap id up in the same table and draws the matching figure. A click
 * records the choice, runs m_postPicked and closes the window. Closing also deletes the dialog,
 * and the destructor then runs m_onClosed, so an owner must drop its pointer there.
 */
#include "elements/composite/ui/CCartoonShapeDlg.h"

#include "document/CRendImage.h"
#include "elements/composite/CCartoonElement.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/composite/CartoonShapePicker.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "platform/ui/CIconMenuButton.h"
#include "platform/ui/CTStatic.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class State { Normal, Hover, Disabled };

struct PictureName {
    int shapeId = 0;
    cartoon_picker::Group group = cartoon_picker::Group::Basic;
    State state = State::Normal;
};

// The button and state a bitmap resource id stands for.
bool nameOf(int bitmapId, PictureName& name)
{
    using cartoon_picker::Group;
    for (const cartoon_picker::Button& b : cartoon_picker::Buttons()) {
        for (const auto& [id, state] :
             {std::pair{b.normalBitmap, State::Normal}, std::pair{b.hoverBitmap, State::Hover},
              std::pair{b.disabledBitmap, State::Disabled}}) {
            // An id of 0 matches nothing, even where the table holds 0 for a state. After a miss
            // name is unchanged, so the result must be checked before it is used.
            if (id != 0 && id == bitmapId) {
                name = {b.id, b.group, state};
                return true;
            }
        }
    }
    return false;
}

QPainterPath basicShape(int id, const QRectF& box)
{
    QPainterPath path;
    if (id == shape_ids::kStraightLine) {
        path.moveTo(box.bottomLeft());
        path.lineTo(box.topRight());
        return path;
    }
    if (id == shape_ids::kArchCurve) {
        path.moveTo(box.bottomLeft());
        // The control point lies half a height above the box, but the curve only goes part of the
        // way to it. For the box (3, 3, 14, 14) it is at y = -4, the ends are at y = 17, and the
        // arch peaks at y = 6.5, inside the picture.
        path.quadTo(QPointF(box.center().x(), box.top() - box.height() / 2), box.bottomRight());
        return path;
    }
    return ShapeOutlinePath(id, box);
}

// A balloon of the shape id with its lead line, merged into one figure.
QPainterPath balloonShape(int id, const QRectF& frame, QPointF tip)
{
    CCartoonElement balloon(CreateShapeElement(id, kElementBalloon), cartoon::LeadKindForShape(id), float(frame.x()),
                            float(frame.y()), float(frame.width()), float(frame.height()));
    balloon.ResetTips(float(tip.x()), float(tip.y()));
    QPainterPath path;
    BuildBalloonPath(path, balloon, false);
    // With the winding rule the overlap of body and lead line counts as inside, and simplified()
    // then drops the inner edges, so the pen follows one outer outline.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

QImage drawPicture(const PictureName& n)
{
    using cartoon_picker::Group;
    const bool basic = n.group == Group::Basic;
    // Basic shapes get a 14 pixel box with a margin of 3 on each side, which makes 20. The figure
    // boxes and tips below are fitted to these two sizes and must change with them.
    QImage image(basic ? QSize(20, 20) : QSize(40, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor line = n.state == State::Disabled ? QColor(160, 160, 160)
                        : n.state == State::Hover  ? QColor(0, 70, 170)
                                                   : QColor(40, 40, 40);
    const QColor fill = n.state == State::Disabled ? QColor(230, 230, 230)
                        : n.state == State::Hover  ? QColor(255, 236, 170)
                                                   : QColor(255, 255, 255);
    g.setPen(QPen(line, 1));
    g.setBrush(fill);
    if (basic) {
        const QPainterPath p = basicShape(n.shapeId, QRectF(3, 3, 14, 14));
        // Ids up to the arch are drawn without a fill; a brush would colour the area between the
        // arch and its chord.
        if (n.shapeId <= shape_ids::kArchCurve)
            g.setBrush(Qt::NoBrush);
        g.drawPath(p);
    } else if (n.group == Group::Comic) {
        g.drawPath(balloonShape(n.shapeId, QRectF(3, 2, 34, 20), QPointF(11, 30)));
    } else {
        // The balloon follows a smaller one it chains to.
        g.setBrush(n.state == State::Disabled ? fill : QColor(220, 220, 220));
        g.drawPath(balloonShape(shape_ids::kFirstBalloon, QRectF(2, 2, 18, 12), QPointF(6, 18)));
        g.setBrush(fill);
        // This tip, (11, 8), lies inside the smaller balloon's frame, which spans 2 to 20 across
        // and 2 to 14 down. Drawing this balloon second puts its lead line on top, so the two look
        // chained.
        g.drawPath(balloonShape(n.shapeId, QRectF(16, 13, 22, 16), QPointF(11, 8)));
    }
    return image;
}

} // namespace

CCartoonShapeDlg::CCartoonShapeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The dialog must be created with new, because Qt deletes it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(cartoon_picker::kWidth, cartoon_picker::kHeight);
    for (const cartoon_picker::Label& l : cartoon_picker::Labels()) {
        CTStatic* label = MakeDialogLabel(this, QString(), QColor(QRgb(cartoon_picker::kLabelFace)));
        label->m_textColor = QColor(QRgb(cartoon_picker::kLabelText));
        label->SetText(l.text, Qt::AlignCenter | Qt::TextSingleLine);
        label->setGeometry(l.rect);
    }
    for (const cartoon_picker::Button& b : cartoon_picker::Buttons()) {
        auto* button = new CIconMenuButton(this);
        button->setGeometry(b.rect);
        button->m_normalBitmap = ButtonPicture(b.normalBitmap);
        button->m_hoverBitmap = ButtonPicture(b.hoverBitmap);
        button->m_disabledBitmap = ButtonPicture(b.disabledBitmap);
        // The id is copied so that the lambda doesn't refer to the loop variable.
        const int id = b.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { onClicked(id); });
        m_buttons[id] = button;
    }
}

CCartoonShapeDlg::~CCartoonShapeDlg()
{
    // This runs however the dialog is destroyed, with or without a pick. The buttons still exist
    // here, as Qt deletes child widgets later, in the base destructor.
    if (m_onClosed)
        m_onClosed();
}

void CCartoonShapeDlg::SetExtendedEnabled(bool enabled)
{
    for (const cartoon_picker::Button& b : cartoon_picker::Buttons())
        if (b.group == cartoon_picker::Group::Extended)
            m_buttons.at(b.id)->setEnabled(enabled);
}

CIconMenuButton* CCartoonShapeDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QImage CCartoonShapeDlg::ButtonPicture(int bitmapId)
{
    PictureName name;
    return bitmapId && nameOf(bitmapId, name) ? drawPicture(name) : QImage();
}

void CCartoonShapeDlg::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), QColor::fromRgba(cartoon_picker::kBackground));
}

void CCartoonShapeDlg::onClicked(int id)
{
    // The choice is recorded even when no handler is set. The handler runs before close(), so the
    // owner hears of the pick before m_onClosed.
    const uint32_t wParam = cartoon_picker::Choose(id);
    if (m_postPicked)
        m_postPicked(wParam);
    close();
}
