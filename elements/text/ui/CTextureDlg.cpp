/*
 * Shows sixteen texture tiles at a time and puts the clicked tile or a picture from disk into the
 * caller's working style. A new selection goes through refresh, which brings the bar, the name and
 * the tiles up to date and emits changed; scrolling goes through onAction. m_scroll is the
 * authority on the position and the bar is set from it. entry turns a tile number into a texture,
 * taking the user's picture from m_user.
 */
#include "elements/text/ui/CTextureDlg.h"

#include "platform/ui/CDlgButton.h"

#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/FileKindHelpers.h"
#include "document/ImageLoader.h"
#include "platform/Gbk.h"
#include "platform/ui/CTStatic.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace fe = fill_effects;

// The working style is held by reference and written directly, so it must outlive this widget.
CTextureDlg::CTextureDlg(CFontstyle& working, QWidget* parent) : QWidget(parent), m_working(working)
{
    setObjectName(QStringLiteral("CTextureDlg"));
    // Alt+T takes the focus to the tiles.
    setFocusPolicy(Qt::StrongFocus);
    CTStatic* tiles = MakeDialogLabel(this, QStringLiteral("图案(&T)"), Qt::white);
    tiles->setGeometry(10, 8, 80, 18);
    tiles->setBuddy(this);
    m_name = MakeDialogLabel(this, QString(), Qt::white);
    m_name->m_rounded = 1;
    m_name->m_frameColor = QColor(127, 157, 185);
    m_name->SetText(QString(), Qt::AlignCenter | Qt::TextSingleLine);
    m_name->setGeometry(10, 276, 238, 22);
    m_other = new CDlgButton(QStringLiteral("其它纹理..."), this);
    m_other->setGeometry(148, 306, 100, 24);
    connect(m_other, &QPushButton::clicked, this, &CTextureDlg::chooseOther);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setGeometry(252, 30, 17, 238);
    m_bar->setPageStep(20);
    connect(m_bar, &QAbstractSlider::actionTriggered, this, &CTextureDlg::onAction);
    // Dropping the thumb has its own signal, so it is passed on as SliderNoAction, which onAction
    // reads as the final position.
    connect(m_bar, &QAbstractSlider::sliderReleased, this, [this] { onAction(QAbstractSlider::SliderNoAction); });
    m_askPicture = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("图片文件 (*.png *.jpg *.bmp *.pcx *.tif *.gif *.ico *.wmf);;所有文件 (*.*)"));
    };
    // A style that already uses a picture of the user's brings it along. It must be in m_user
    // before refresh, which takes the shown name from there, and m_hasUser raises EntryCount from
    // 24 to 25.
    if (working.m_texture.m_number == fe::kUserTexture) {
        m_user = working.m_texture;
        m_hasUser = true;
        m_scroll.ShowUserEntry();
    }
    refresh();
}

CResImage CTextureDlg::entry(int k) const
{
    return k == fe::kUserTexture ? m_user : fe::BuiltInTexture(k);
}

QString CTextureDlg::ShownName() const
{
    return m_name->m_text;
}

void CTextureDlg::refresh()
{
    // The range comes first because the bar clamps a position to the range it has at that moment.
    m_bar->setRange(0, m_scroll.range);
    m_bar->setSliderPosition(m_scroll.position);
    // Stays empty when no entry matches the working texture, which clears the name field.
    QString name;
    for (int k = 0; k < EntryCount(); ++k) {
        if (!fe::IsSelectedTexture(m_working.m_texture, k))
            continue;
        name = k == fe::kUserTexture ? platform::FromGbk(GetFileNameFromPath(m_user.m_name))
                                     : QString::fromUtf8(fe::TextureNames()[std::size_t(k)]);
    }
    m_name->SetText(name, m_name->m_format);
    update();
    emit changed();
}

// Loads a tile's picture on first use and keeps it by entry number. A failed load is kept as a
// null image too, so it is not tried again at each repaint; paintEvent draws it white.
QImage CTextureDlg::picture(int k)
{
    const auto it = m_pictures.find(k);
    if (it != m_pictures.end())
        return it->second;
    CResImage reference = entry(k);
    CFolvexDoc* doc = Env().m_pDocument;
    QImage image = LoadResImageBitmap(reference, doc ? doc->GetWorkingStorage() : nullptr, Env().m_programFolder);
    if (!image.isNull())
        image = image.scaled(58, 58, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictures[k] = image;
    return image;
}

void CTextureDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // With first at 12, row 3 and column 1 give 12 + 12 + 1 = 25, one past the last entry
            // even with a user picture, so that tile stays blank.
            const int k = m_scroll.first + 4 * r + c;
            const QRect tile = fe::TextureTile(r, c);
            if (k >= EntryCount()) {
                // One pixel more on each side covers the place of the frame as well.
                p.fillRect(tile.adjusted(-1, -1, 1, 1), Qt::white);
                continue;
            }
            const QImage image = picture(k);
            if (image.isNull())
                p.fillRect(tile, Qt::white);
            else
                p.drawImage(tile, image);
            const bool chosen = fe::IsSelectedTexture(m_working.m_texture, k);
            p.setPen(chosen ? QPen(QColor(255, 0, 0), 1.5, Qt::DashLine) : QPen(QColor(0x7F, 0x9D, 0xB9), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(tile));
        }
    }
}

void CTextureDlg::mousePressEvent(QMouseEvent* event)
{
    // A negative result means the click hit no entry, and the selection stays.
    const int k = fe::TextureAt(event->position().toPoint(), m_scroll.first, EntryCount());
    if (k < 0)
        return;
    m_working.m_texture = entry(k);
    refresh();
}

// Turns the bar's actions into scroll requests. Qt emits actionTriggered before the bar takes on
// its new value, so the position set at the end decides where the bar comes to rest.
void CTextureDlg::onAction(int action)
{
    using R = fe::TextureScroll;
    R::Request request;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = R::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = R::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = R::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = R::PageDown;
        break;
    case QAbstractSlider::SliderNoAction: // the thumb was dropped
        request = R::ThumbPosition;
        break;
    case QAbstractSlider::SliderMove:
        // While the thumb is being dragged the tiles stand still; they move when it is dropped.
        return;
    default: // the ends are not taken
        request = R::Top;
        break;
    }
    m_scroll.Scroll(request, m_bar->sliderPosition());
    // The bar always shows the snapped position.
    m_bar->setSliderPosition(m_scroll.position);
    update();
    emit changed();
}

void CTextureDlg::chooseOther()
{
    // An unset m_askPicture counts as a cancelled file dialog.
    const QString path = m_askPicture ? m_askPicture() : QString();
    if (path.isEmpty())
        return;
    m_user = fe::UserTexture(path);
    m_hasUser = true;
    // Each user picture shares the same key, so without this the tile would go on showing the
    // previous one.
    m_pictures.erase(fe::kUserTexture);
    m_working.m_texture = m_user;
    m_scroll.ShowUserEntry();
    refresh();
}
