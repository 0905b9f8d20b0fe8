/*
 * Builds a fixed-size popup of tool buttons from the table in photo_shape, which supplies id,
 * place, tooltip and either a text or a picture. A click closes the popup and passes the id to
 * photo_shape::Run.
 */
#include "elements/text/ui/CPhotoshapeDlg.h"

#include "elements/text/PhotoShapeCommands.h"

#include <QPainter>
#include <QToolButton>

namespace {

const QColor kBackground(196, 218, 249);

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
            button->setIcon(QIcon(QPixmap::fromImage(photo_shape::Picture(b.id))));
            // The icon is 2 pixels smaller than the button each way, leaving a 1 pixel margin.
            button->setIconSize(b.rect.size() - QSize(2, 2));
        }
        const int id = b.id;
        connect(button, &QToolButton::clicked, this, [this, id] {
            // Hidden first, because an open popup grabs mouse and keyboard input that anything
            // opened by the command would need.
            hide();
            photo_shape::Run(id);
        });
    }
}

QToolButton* CPhotoshapeDlg::Button(int id) const
{
    // Gives null for an id not in the table.
    return findChild<QToolButton*>(QStringLiteral("ctl%1").arg(id));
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
