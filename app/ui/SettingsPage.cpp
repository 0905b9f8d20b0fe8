/*
 * Paints the page white and makes check boxes and labels with white backgrounds to match, each
 * given a minimum size that fits its text.
 */
#include "app/ui/SettingsPage.h"

#include "platform/ui/CButtonST.h"
#include "platform/ui/CTStatic.h"
#include "app/ShellPictures.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {}

void SettingsPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

CButtonST* SettingsPage::checkButton(const QString& caption, int onPicture, int offPicture)
{
    auto* b = new CButtonST(this);
    b->setText(caption);
    b->SetCheckBox(true);
    b->m_drawBorder = 0;
    b->SetBitmaps(ShellPictures::Bitmap(onPicture), Qt::white, ShellPictures::Bitmap(offPicture), Qt::white);
    b->m_bgIn = b->m_bgOut = b->m_bgFocus = Qt::white;
    // Set before measuring, so that the caption is measured in the font the button will paint it
    // with.
    b->m_font = font();
    // The button paints its own caption: room for picture and caption.
    const QFontMetrics metrics(b->m_font);
    // The size hint is widened by the caption and 8 pixels; the height is whichever is larger, the
    // hint or the text line plus 6.
    b->setMinimumSize(b->sizeHint().width() + metrics.horizontalAdvance(caption) + 8,
                      std::max(b->sizeHint().height(), metrics.height() + 6));
    return b;
}

CTStatic* SettingsPage::label(const QString& text)
{
    auto* l = new CTStatic(this);
    l->SetText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    l->m_faceColor = Qt::white;
    // Measured in the label's own font, not the page's, with a few pixels to spare.
    const QFontMetrics metrics(l->m_font);
    l->setMinimumSize(metrics.horizontalAdvance(text) + 6, metrics.height() + 4);
    return l;
}
