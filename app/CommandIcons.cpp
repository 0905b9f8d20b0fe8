#include "app/CommandIcons.h"

#include "app/CommandIds.h"
#include "app/RibbonDefinition.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws a tile when a button first shows it, so that building the ribbon
// does not render hundreds of pictures nobody has seen yet.
class TileIconEngine : public QIconEngine {
public:
    TileIconEngine(QString text, QColor colour) : m_text(std::move(text)), m_colour(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int edge = std::max(1, std::min(size.width(), size.height()));
        const QColor colour = mode == QIcon::Disabled ? QColor(170, 170, 170) : m_colour;
        return QPixmap::fromImage(CommandIcons::Tile(m_text, colour, edge));
    }
    QIconEngine* clone() const override { return new TileIconEngine(m_text, m_colour); }

private:
    QString m_text;
    QColor m_colour;
};

QString glyph(const QString& label)
{
    for (const QChar c : label) {
        if (c.isLetterOrNumber())
            return QString(c);
    }
    return QStringLiteral("·");
}

} // namespace

QColor CommandIcons::AreaColour(int id)
{
    if (id >= IDC_CALENDARYEAR && id <= ID_HOLIDAY_COLOR_MORE && id != IDC_TEXTALIGNMENT_TOP &&
        id != IDC_TEXTALIGNMENT_MID && id != IDC_TEXTALIGNMENT_BOTTOM && id != IDC_REFITFONT &&
        id != IDC_FONTALIGNMENT && id != IDC_TEXTALIGNMENT)
        return QColor(196, 92, 60); // calendar
    switch (id) {
    case IDD_FILE_NEW:
    case IDD_FILE_OPEN:
    case IDD_FILE_SAVE:
    case IDD_FILE_SAVE_AS:
    case ID_APP_EXIT:
        return QColor(52, 101, 164);
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
        return QColor(78, 154, 6);
    default:
        break;
    }
    if (id >= IDC_ZOOMOUT && id <= IDC_FULLSCREEN)
        return QColor(117, 80, 123); // view
    if ((id >= IDC_FONTSTYLE && id <= IDC_FONTALIGNRIGHT) || (id >= IDC_TEXTALIGNMENT && id <= IDC_FONT_AUTORETURN) ||
        id == IDC_FONTINSERT || id == IDC_FONTEDIT || id == IDC_FONTSHAPE)
        return QColor(32, 74, 135); // text
    if (id >= IDC_PHOTOSTYLE && id <= IDC_PHOTOCLIPSWITCH)
        return QColor(193, 125, 17); // photo
    if (id >= 32857 && id <= 32869)
        return QColor(143, 89, 2); // pages
    return QColor(85, 87, 83);
}

QImage CommandIcons::Tile(const QString& text, QColor colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    const qreal inset = size / 16.0;
    tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 5.0, size / 5.0);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    p.fillPath(tile, fill);
    p.setPen(QPen(colour.darker(140), size / 16.0));
    p.drawPath(tile);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(int(size * 0.62));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return image;
}

QIcon CommandIcons::Icon(int id)
{
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    const QIcon icon(new TileIconEngine(glyph(RibbonCommands::Label(id)), AreaColour(id)));
    cache.insert(id, icon);
    return icon;
}
