/*
 * Lets three pages edit one working style and hands the result to the current style on OK. The
 * pages hold references to m_working, so a change on one is at once visible to the others and to
 * the preview, and their changed signal merely asks for a repaint. Switching tabs also switches
 * the fill mode. Outside the dialog, the current style is written in accept and reject alone.
 */
#include "elements/text/ui/CFillmodeSet.h"

#include "platform/ui/CDlgButton.h"

#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/ImageLoader.h"
#include "elements/text/FillEffects.h"
#include "elements/text/ui/CGradientSet.h"
#include "elements/text/ui/CHatchDlg.h"
#include "elements/text/ui/CTextureDlg.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace fe = fill_effects;

CFillmodeSet::CFillmodeSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFillmodeSet"));
    setWindowTitle(QStringLiteral("填充效果"));
    setFixedSize(392, 392);
    CEnvParam& env = Env();
    // With no current style the pages start from a default one, and OK then has nothing to copy
    // into.
    if (env.m_pCurrentStyle)
        m_working.CopyFrom(*env.m_pCurrentStyle);
    // Taken before OpenOn and the pages see m_working, so Cancel restores the style as it was
    // found.
    m_saved.CopyFrom(m_working);
    const int tab = fe::OpenOn(m_working);

    m_tabs = new QTabWidget(this);
    m_tabs->setGeometry(8, 8, 290, 376);
    m_gradient = new CGradientSet(m_working);
    m_texture = new CTextureDlg(m_working);
    m_hatch = new CHatchDlg(m_working);
    m_tabs->addTab(m_gradient, QStringLiteral("渐变"));
    m_tabs->addTab(m_texture, QStringLiteral("纹理"));
    m_tabs->addTab(m_hatch, QStringLiteral("图案"));
    // A negative result means that no tab matches, and the gradient page is shown.
    m_tabs->setCurrentIndex(std::max(tab, 0));
    // Connected after the pages are added and the first tab is chosen, so merely opening the
    // dialog does not change the fill mode.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        m_working.m_fillMode = fe::FillModeForTab(index);
        // The gradient page copies the style into its controls, so it has to be brought up to date
        // when it comes to the front.
        if (index == 0)
            m_gradient->UpdateControls();
        update();
    });
    // The pages' message 1235: the preview is drawn again.
    for (QWidget* page :
         {static_cast<QWidget*>(m_gradient), static_cast<QWidget*>(m_texture), static_cast<QWidget*>(m_hatch)})
        connect(page, SIGNAL(changed()), this, SLOT(update()));

    (new QLabel(QStringLiteral("示例"), this))->setGeometry(306, 280, 70, 18);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(306, 30, 75, 24);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(306, 62, 75, 24);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CFillmodeSet::accept()
{
    CEnvParam& env = Env();
    if (env.m_pCurrentStyle)
        env.m_pCurrentStyle->CopyFrom(m_working);
    // Set even if nothing was altered: the fill counts as changed after any OK.
    env.m_changeFlags[ChangeFill] = 1;
    env.m_styleChanged = 1;
    QDialog::accept();
}

void CFillmodeSet::reject()
{
    CEnvParam& env = Env();
    if (env.m_pCurrentStyle)
        env.m_pCurrentStyle->CopyFrom(m_saved);
    env.m_styleChanged = 0;
    QDialog::reject();
}

void CFillmodeSet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = kPreview;
    const QColor none(0xEC, 0xE9, 0xD8);
    // Texture is handled apart, as an image stretched over the preview; the other modes go through
    // CreateBrush. A missing image or brush leaves the neutral colour.
    if (m_working.m_fillMode == CFontstyle::kTextureFill) {
        CResImage texture = m_working.m_texture;
        // The storage is passed as null when no document is open.
        CFolvexDoc* doc = Env().m_pDocument;
        const QImage image =
            LoadResImageBitmap(texture, doc ? doc->GetWorkingStorage() : nullptr, Env().m_programFolder);
        if (image.isNull())
            p.fillRect(r, none);
        else
            p.drawImage(r, image);
    } else if (const std::optional<QBrush> brush =
                   m_working.CreateBrush(false, 1.0f, r.x(), r.y(), r.width(), r.height())) {
        p.fillRect(r, *brush);
    } else {
        p.fillRect(r, none);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // The frame lies just outside the preview: r covers x 306 to 375, and the lines fall on 305
    // and 376.
    p.drawRect(r.adjusted(-1, -1, 0, 0));
}
