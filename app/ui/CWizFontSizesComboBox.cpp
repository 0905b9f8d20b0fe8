/*
 * Lists the sizes of one font record and preselects the one that fits the current style. Each size
 * is stored twice, as item text for the search in Initialize() and the edit field, and as item
 * data from which the delegate paints.
 */
#include "app/ui/CWizFontSizesComboBox.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Sizes in a fixed face, 17 pixels high, from the left edge.
class SizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QFont itemFont()
    {
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(17);
        return font;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->save();
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(itemFont());
        p->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QString::number(index.data(Qt::UserRole).toInt()));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Equals the pixel size set in itemFont(), so the two have to change together.
        return QSize(option.rect.width(), 17);
    }
};

} // namespace

CWizFontSizesComboBox::CWizFontSizesComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new SizeDelegate(this));
    QFont edit(QStringLiteral("Courier New"));
    edit.setPixelSize(16);
    edit.setWeight(QFont::DemiBold);
    lineEdit()->setFont(edit);
}

void CWizFontSizesComboBox::Initialize(CWizFontsEnumerator::Font& font, const FontSystem& system)
{
    clear();
    const CFontstyle* style = Env().m_pCurrentStyle;
    int s = style ? style->m_font.lfHeight : 0;
    // No style, or a height of zero or below, falls back to 8.
    if (s <= 0)
        s = 8;
    std::vector<uint16_t> sizes;
    font.GetFontSizes(sizes, system);
    for (uint16_t size : sizes)
        addItem(QString::number(size), int(size));
    if (count() == 0)
        return;
    // The first item from the second on (wrapping to the first) whose text
    // begins with the size.
    const QString text = QString::number(s);
    int found = -1;
    // With the sizes 8, 10 and 12 and a style size of 8, k = 1 and 2 try 10 and 12, and k = 3
    // wraps to index 0. The match is by prefix, so a size of 1 would stop at 10.
    for (int k = 1; k <= count() && found < 0; ++k) {
        const int i = k % count();
        if (itemText(i).startsWith(text))
            found = i;
    }
    setCurrentIndex(found);
    // Set last, so the field shows the style's own size even when the item found differs or none
    // was found.
    setEditText(text);
}
