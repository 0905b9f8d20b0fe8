/*
 * Draws the pictures of the ribbon and its galleries. Icon hands out one QIcon per command id,
 * whose engine asks for pixels when it is painted; the engine goes through KeptTile to the
 * DrawnPictureCache, with Tile as the function that draws. ShapeTile and ThreeDTile draw afresh at
 * each call. The icon cache and the engines' pixmaps have no lock and belong to the GUI thread, as
 * QPixmap does.
 */
#include "app/CommandIcons.h"

#include "geometry/CreateShapeElement.h"

#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "elements/text/SolidEffectPresets.h"
#include "app/CommandRegistry.h"
#include "platform/DrawnPictureCache.h"
#include "platform/InterfaceFont.h"
#include "app/RibbonDefinition.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws a tile when a button first shows it, so that building the ribbon
// does not render hundreds of pictures nobody has seen yet. A drawn tile is
// kept: the buttons that share a command, and every repaint, reuse it.
class TileIconEngine : public QIconEngine {
public:
    TileIconEngine(QString text, QColor colour) : m_text(std::move(text)), m_colour(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Tiles are square, with the shorter side as the edge, and at least 1 pixel because an
        // image of size 0 can't be painted on. In a 32 by 16 rectangle, paint stretches a 16 pixel
        // tile over the whole width.
        const int edge = std::max(1, std::min(size.width(), size.height()));
        const bool disabled = mode == QIcon::Disabled;
        // Edge and state share one number: 16 gives 32 when enabled and 33 when disabled, so no
        // two tiles collide. The other icon modes look like the normal one.
        const int key = edge * 2 + (disabled ? 1 : 0);
        if (const auto it = m_drawn.constFind(key); it != m_drawn.constEnd())
            return *it;
        const QPixmap drawn =
            QPixmap::fromImage(CommandIcons::KeptTile(m_text, disabled ? QColor(170, 170, 170) : m_colour, edge));
        m_drawn.insert(key, drawn);
        return drawn;
    }
    QIconEngine* clone() const override { return new TileIconEngine(m_text, m_colour); }

private:
    QString m_text;
    QColor m_colour;
    QHash<int, QPixmap> m_drawn; // by edge and whether disabled
};

// Takes the first letter or digit, skipping signs and spaces: "新建(&N)" gives 新. An empty label, or
// one of signs alone, gives the dot.
QString glyph(const QString& label)
{
    for (const QChar c : label) {
        if (c.isLetterOrNumber())
            return QString(c);
    }
    return QStringLiteral("·");
}

} // namespace

// An id that is not in the registry counts as Other and gets the grey at the end.
QColor CommandIcons::AreaColour(int id)
{
    const commands::Row* row = commands::Find(id);
    switch (row ? row->area : commands::Area::Other) {
    case commands::Area::Calendar:
        return QColor(196, 92, 60);
    case commands::Area::File:
        return QColor(52, 101, 164);
    case commands::Area::Edit:
        return QColor(78, 154, 6);
    case commands::Area::View:
        return QColor(117, 80, 123);
    case commands::Area::Text:
        return QColor(32, 74, 135);
    case commands::Area::Photo:
        return QColor(193, 125, 17);
    case commands::Area::Page:
        return QColor(143, 89, 2);
    case commands::Area::Other:
        break;
    }
    return QColor(85, 87, 83);
}

QImage CommandIcons::Tile(const QString& text, QColor colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The measures follow the size: at 32 the inset is 2, the corner radius 6.4, the pen 2 and the
    // font 19 pixels. The pen is centred on the path, so half of its width falls outside, into the
    // room the inset leaves.
    const qreal inset = size / 16.0;
    tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 5.0, size / 5.0);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    p.fillPath(tile, fill);
    p.setPen(QPen(colour.darker(140), size / 16.0));
    p.drawPath(tile);
    QFont font(platform::InterfaceFontFamily());
    font.setPixelSize(int(size * 0.62));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return image;
}

QImage CommandIcons::KeptTile(const QString& text, QColor colour, int size)
{
    // The key has to name everything that changes the drawing. A new parameter of Tile must go in
    // here too, or different tiles would share one picture.
    const QString key = QStringLiteral("tile/%1/%2/%3").arg(text, colour.name(QColor::HexArgb)).arg(size);
    return DrawnPictureCache::Instance().Get(key, [&] { return Tile(text, colour, size); });
}

QImage CommandIcons::ShapeTile(int shapeId, QColor colour, int size)
{
    const qreal inset = size / 8.0;
    const QPainterPath outline = ShapeOutlinePath(shapeId, QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    if (outline.isEmpty())
        return Tile(QString::number(shapeId), colour, size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Closed means more than two path elements with the last point on the first. Ids above
    // kArchCurve are filled even when this test fails; other open outlines are just stroked.
    const bool closed = outline.elementCount() > 2 &&
                        QPointF(outline.elementAt(0)) == QPointF(outline.elementAt(outline.elementCount() - 1));
    if (closed || shapeId > shape_ids::kArchCurve)
        p.fillPath(outline, colour.lighter(160));
    p.setPen(QPen(colour.darker(120), std::max(1.0, size / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(outline);
    return image;
}

// At size 32 the sample is 20 by 15 pixels and starts at 6 and 8.5, which centres it. It is
// painted flat first, then drawn onto the corners that a temporary CRendImage projects for the
// preset's angles.
QImage CommandIcons::ThreeDTile(int preset, int size)
{
    // The sample: sky, a hill and the sun in a thin frame, 4:3.
    const int w = std::max(4, size * 5 / 8), h = std::max(3, w * 3 / 4);
    QImage sample(w, h, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends this painter before the sample is used as a source below.
        QPainter p(&sample);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(86, 156, 222));
        sky.setColorAt(1, QColor(214, 236, 250));
        p.fillRect(sample.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 204, 60));
        p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.14, h * 0.14);
        QPainterPath hill;
        hill.moveTo(0, h * 0.7);
        hill.quadTo(w * 0.35, h * 0.45, w, h * 0.68);
        hill.lineTo(w, h);
        hill.lineTo(0, h);
        hill.closeSubpath();
        p.setBrush(QColor(92, 160, 64));
        p.drawPath(hill);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel offset puts the 1 pixel pen exactly on the outer pixels of the sample.
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    }
    CRendImage turned;
    turned.m_frameX = turned.m_renderX = (size - w) / 2.0f;
    turned.m_frameY = turned.m_renderY = (size - h) / 2.0f;
    turned.m_frameWidth = turned.m_renderWidth = float(w);
    turned.m_frameHeight = turned.m_renderHeight = float(h);
    const std::array<double, 3> angles = ThreeDPreset(preset);
    turned.m_angleX = angles[0];
    turned.m_angleY = angles[1];
    turned.m_angleZ = angles[2];
    const std::array<QPointF, 3> corners = turned.Project3D(1.0f);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    CRendImage::DrawPictureOnto(p, sample, corners[0], corners[1], corners[2]);
    return image;
}

QIcon CommandIcons::Icon(int id)
{
    // Label and colour are read once per id, so a label that changes later doesn't reach an icon
    // already made. The QIcon owns the engine passed to it.
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    const QIcon icon(new TileIconEngine(glyph(RibbonCommands::Label(id)), AreaColour(id)));
    cache.insert(id, icon);
    return icon;
}
