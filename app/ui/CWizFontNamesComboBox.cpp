/*
 * Offers the enumerated fonts as a sorted list whose rows differ from the record order.
 * Initialize() therefore stores each record's index as item data, which GetSelectedFont() turns
 * back into a record and the delegate uses to tell real items from others. Both methods need the
 * same enumerator contents, since the index means nothing in another list.
 */
#include "app/ui/CWizFontNamesComboBox.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "platform/Gbk.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// List items in their own face, 17 pixels high, 5 pixels from the left;
// the selected one in the highlight colours.
class FaceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QFont faceFont(const QString& face)
    {
        QFont font(face);
        font.setPixelSize(17);
        font.setWeight(QFont::Normal);
        return font;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        bool valid = false;
        index.data(Qt::UserRole).toInt(&valid);
        // An item without a record index gets its background but no text.
        if (!valid)
            return;
        p->save();
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(faceFont(index.data().toString()));
        p->drawText(option.rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data().toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        bool valid = false;
        index.data(Qt::UserRole).toInt(&valid);
        const QFontMetrics m(faceFont(valid ? index.data().toString() : QStringLiteral("Courier New")));
        return QSize(option.rect.width(), m.height());
    }
};

} // namespace

CWizFontNamesComboBox::CWizFontNamesComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new FaceDelegate(this));
    // The edit field in a fixed face.
    QFont edit(QStringLiteral("Courier New"));
    edit.setPixelSize(14);
    edit.setWeight(QFont::Medium);
    lineEdit()->setFont(edit);
}

void CWizFontNamesComboBox::Initialize(const CWizFontsEnumerator& fonts)
{
    clear();
    // Parallel to the records, skipped names included, so it is indexed by record and not by row.
    m_faceNames.assign(fonts.m_fonts.size(), QString());
    std::vector<std::string> listed; // GBK bytes of the listed names, in list order
    for (std::size_t i = 0; i < fonts.m_fonts.size(); ++i) {
        const QString& name = fonts.m_fonts[i].m_name;
        m_faceNames[i] = name;
        if (name.startsWith(QLatin1Char('@')))
            continue;
        // Byte order of the names; equal names go after.
        const std::string bytes = platform::ToGbk(name);
        // std::string compares bytes as unsigned, so names that begin with a GBK lead byte follow
        // the ASCII ones. listed mirrors the rows of the combo box, which makes the position found
        // here the row to insert at.
        const auto at = std::upper_bound(listed.begin(), listed.end(), bytes);
        const int row = int(at - listed.begin());
        listed.insert(at, bytes);
        // With the records Beta, @Beta and Alpha, row 0 becomes Alpha with data 2 and row 1 Beta
        // with data 0.
        insertItem(row, name, int(i));
    }
    if (fonts.m_fonts.empty())
        return;
    const CFontstyle* style = Env().m_pCurrentStyle;
    const QString face = style ? platform::FromGbk(style->FaceName()) : QString();
    // A face that is not listed gives -1, which leaves no item selected and makes
    // GetSelectedFont() return null. The edit text is set afterwards because selecting an item
    // changes it.
    setCurrentIndex(findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEditText(face);
}

const CWizFontsEnumerator::Font* CWizFontNamesComboBox::GetSelectedFont(const CWizFontsEnumerator& fonts)
{
    const int item = currentIndex();
    if (item < 0)
        return nullptr;
    bool valid = false;
    const int index = itemData(item).toInt(&valid);
    if (!valid || index < 0 || index >= int(fonts.m_fonts.size()))
        return nullptr;
    // The pointer leads into the caller's vector and is good only until that vector changes or
    // goes away.
    return &fonts.m_fonts[std::size_t(index)];
}
