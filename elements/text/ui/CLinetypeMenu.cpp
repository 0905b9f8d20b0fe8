/*
 * Shows a popup of five line samples and writes the chosen dash into the current style of the
 * shared environment. The position in kDashes ties it together: it gives the sample drawn, the
 * entry id and the dash stored.
 */
#include "elements/text/ui/CLinetypeMenu.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/text/ui/CColorButton.h"

#include <QPainter>

CLinetypeMenu::CLinetypeMenu(QWidget* owner) : QWidget(owner, Qt::Popup)
{
    setObjectName(QStringLiteral("CLinetypeMenu"));
    resize(131, 114);
    for (int i = 0; i < 5; ++i) {
        auto* entry = new CColorButton(this);
        // Both corners are inclusive, so entries are 124 by 20 and touch: entry 0 covers y 5 to
        // 24, entry 1 starts at 25.
        entry->setGeometry(QRect(QPoint(3, 5 + 20 * i), QPoint(126, 24 + 20 * i)));
        entry->m_lineSample = 1;
        entry->m_dashStyle = kDashes[std::size_t(i)];
        const int id = 10 + i;
        connect(entry, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        m_entries[std::size_t(i)] = entry;
    }
}

void CLinetypeMenu::ShowAt(QPoint globalTopLeft)
{
    move(globalTopLeft);
    resize(131, 114);
    show();
}

void CLinetypeMenu::choose(int id)
{
    CEnvParam& env = Env();
    if (env.m_pCurrentStyle)
        env.m_pCurrentStyle->m_lineDash = kDashes[std::size_t(id - 10)];
    // The flags are set even when there is no current style to write to.
    env.m_changeFlags[ChangeLineDash] = 1;
    env.m_styleChanged = 1;
    if (QWidget* owner = parentWidget())
        owner->repaint();
    hide();
    emit chosen();
}

void CLinetypeMenu::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(246, 246, 246));
}
