/*
 * Draws a grid of hatch samples in the working colours and lets a click choose one. The style
 * passed in is edited in place, so a click or a colour change takes effect at once and is
 * announced through changed(). Tile positions and hit tests both come from fill_effects, which
 * keeps what is drawn and what is clicked in step.
 */
#include "elements/text/ui/CHatchDlg.h"

#include "document/CFontstyle.h"
#include "elements/text/ColorMenuModel.h"
#include "elements/text/ComboSample.h"
#include "elements/text/FillEffects.h"
#include "elements/text/ui/FillPageColours.h"
#include "platform/ui/CTStatic.h"

#include <QMouseEvent>
#include <QPainter>

namespace fe = fill_effects;

CHatchDlg::CHatchDlg(CFontstyle& working, QWidget* parent) : QWidget(parent), m_working(working)
{
    setObjectName(QStringLiteral("CHatchDlg"));
    // Alt+T takes the focus to the tiles.
    setFocusPolicy(Qt::StrongFocus);
    CTStatic* tiles = MakeDialogLabel(this, QStringLiteral("图案(&T)"), Qt::white);
    tiles->setGeometry(5, 8, 80, 18);
    tiles->setBuddy(this);
    m_name = MakeDialogLabel(this, QString(), Qt::white);
    m_name->m_rounded = 1;
    m_name->m_frameColor = QColor(127, 157, 185);
    m_name->SetText(QString(), Qt::AlignCenter | Qt::TextSingleLine);
    m_name->setGeometry(5, 180, 270, 22);
    CTStatic* foreground = MakeDialogLabel(this, QStringLiteral("前景(&F)"), Qt::white);
    foreground->setGeometry(12, 240, 80, 18);
    CTStatic* background = MakeDialogLabel(this, QStringLiteral(" 背景(&B)"), Qt::white);
    background->setGeometry(147, 240, 80, 18);
    // The specs are in button order: index 0 is the foreground button and 1 the background one,
    // and the setBuddy calls below rely on it.
    m_colours = new FillPageColours(this, working, CFontstyle::kHatchFill,
                                    {FillPageColours::Spec{QRect(12, 260, 120, 22), ComboSample::HatchForeground, 4,
                                                           ColorMenuModel::TargetHatchForeground, QPoint(12, 283)},
                                     FillPageColours::Spec{QRect(147, 260, 120, 22), ComboSample::HatchBackground, 0,
                                                           ColorMenuModel::TargetHatchBackground, QPoint(147, 283)}});
    foreground->setBuddy(m_colours->Button(0));
    background->setBuddy(m_colours->Button(1));
    refreshName();
    connect(m_colours, &FillPageColours::changed, this, [this] {
        update();
        emit changed();
    });
}

QString CHatchDlg::ShownName() const
{
    return m_name->m_text;
}

void CHatchDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& entries = fe::HatchEntries();
    // Tiles are painted from a scratch copy, because the loop overwrites the hatch style for each
    // tile and the working style must keep its own. The fill mode is forced to hatch on the copy,
    // so samples appear even while the working style uses another fill.
    CFontstyle tile;
    tile.CopyFrom(m_working);
    tile.m_fillMode = CFontstyle::kHatchFill;
    for (int k = 0; k < int(entries.size()); ++k) {
        const QRect r = fe::HatchTile(k);
        tile.m_hatchStyle = entries[std::size_t(k)].hatchStyle;
        if (const std::optional<QBrush> brush = tile.CreateBrush(false, 1.0f, r.x(), r.y(), r.width(), r.height()))
            p.fillRect(r, *brush);
        const bool chosen = tile.m_hatchStyle == m_working.m_hatchStyle;
        p.setPen(chosen ? QPen(QColor(255, 0, 0), 1.5, Qt::DashLine) : QPen(QColor(0x7F, 0x9D, 0xB9), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r));
    }
}

void CHatchDlg::refreshName()
{
    // A negative index means the working hatch isn't in the table, and the name box is then blank.
    // Passing m_format back keeps the centred single-line layout set in the constructor.
    const int k = fe::HatchEntryOf(m_working.m_hatchStyle);
    m_name->SetText(k < 0 ? QString() : QString::fromUtf8(fe::HatchEntries()[std::size_t(k)].name), m_name->m_format);
}

void CHatchDlg::mousePressEvent(QMouseEvent* event)
{
    const int k = fe::HatchAt(event->position().toPoint());
    // A click that hits no tile leaves the style alone and emits nothing.
    if (k < 0)
        return;
    m_working.m_hatchStyle = fe::HatchEntries()[std::size_t(k)].hatchStyle;
    refreshName();
    update();
    emit changed();
}
