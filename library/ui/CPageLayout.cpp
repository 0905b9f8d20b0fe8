/*
 * Connects eight edits, three combo boxes and two radio buttons to m_layout, which does the
 * calculation. The edits and PageLayoutTexts share one order: 0 and 1 the photo size, 2 and 3 the
 * border, 4 and 5 the spacing, 6 and 7 the photo count. A choice in a combo box or radio goes into
 * m_layout before showValues reads the texts back. Typed text takes another path: edited tries it
 * silently on each change, and accept checks it again and reports what is wrong.
 */
#include "library/ui/CPageLayout.h"

#include "platform/Messages.h"
#include "platform/ui/CDlgButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order of the items matters: the handlers pass the combo index straight to PageLayout, so a
// moved entry would choose something else.
QComboBox* MakeCombo(QWidget* parent, int id, std::initializer_list<const char*> items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("combo%1").arg(id));
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

} // namespace

CPageLayout::CPageLayout(float spreadWidth, float spreadHeight, bool singlePageAlbum, QWidget* parent)
    : QDialog(parent), m_layout(spreadWidth, spreadHeight, singlePageAlbum)
{
    setWindowTitle(QStringLiteral("页面布置对话框"));
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));

    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("combo1063"));
    // Filled in the order of Presets(), because the index goes unchanged to ChoosePreset.
    for (const auto& preset : PageLayout::Presets())
        m_preset->addItem(QString::fromUtf8(preset.text));
    m_borderStyle = MakeCombo(this, 1102, {"居中布置", "自定义边界"});
    m_arrangement = MakeCombo(this, 1019, {"紧密布置", "均匀布置", "自定义间距"});
    for (int i = 0; i < 8; ++i) {
        m_edits[size_t(i)] = new QLineEdit(this);
        // The number in the name is the control id that accept turns back into an index into
        // m_edits.
        m_edits[size_t(i)]->setObjectName(QStringLiteral("edit%1").arg(PageLayout::kFirstEdit + i));
    }
    m_singleLayout = new QRadioButton(QStringLiteral("单页布置"), this);
    m_singleLayout->setObjectName(QStringLiteral("radio1145"));
    m_doubleLayout = new QRadioButton(QStringLiteral("双页布置"), this);
    m_doubleLayout->setObjectName(QStringLiteral("radio1146"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and moves on; a null b leaves the third column empty. Row is captured
    // by reference, so after the eight calls below it is 8 and the unit note lands under the last
    // pair.
    auto pairRow = [&](const char* label, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        ++row;
    };
    pairRow("照片规格：", m_preset, nullptr);
    pairRow("照片尺寸：", m_edits[0], m_edits[1]);
    pairRow("照片数量：", m_edits[6], m_edits[7]);
    pairRow("边界形式：", m_borderStyle, nullptr);
    pairRow("边界宽度：", m_edits[2], m_edits[3]);
    pairRow("照片布置：", m_arrangement, nullptr);
    pairRow("照片间距：", m_edits[4], m_edits[5]);
    pairRow("", m_singleLayout, m_doubleLayout);
    grid->addWidget(new QLabel(QStringLiteral("尺寸单位：  毫米"), this), row, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(this);
    AddDialogButton(buttons, QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    AddDialogButton(buttons, QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // A single-page album offers no choice: both radios are disabled, with the double layout shown
    // as checked. The toggled signals aren't connected yet, so neither branch calls
    // ChooseSinglePageLayout.
    if (m_layout.SinglePageAlbum()) {
        m_singleLayout->setEnabled(false);
        m_doubleLayout->setEnabled(false);
        m_doubleLayout->setChecked(true);
    } else {
        m_singleLayout->setChecked(true);
    }
    showValues(true);
    enableEdits();

    // The connections come last so that filling the controls above doesn't run the handlers on a
    // half-built dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CPageLayout::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_preset, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_layout.ChoosePreset(index);
        showValues(true);
        enableEdits();
    });
    connect(m_borderStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_layout.ChooseBorderStyle(index);
        showValues(false);
        enableEdits();
    });
    connect(m_arrangement, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_layout.ChooseArrangement(index);
        showValues(true);
        enableEdits();
    });
    // A switch toggles both radios, one off and one on. Acting only on the one that goes on
    // computes the layout once for each switch.
    connect(m_singleLayout, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_layout.ChooseSinglePageLayout(true);
            showValues(false);
        }
    });
    connect(m_doubleLayout, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_layout.ChooseSinglePageLayout(false);
            showValues(false);
        }
    });
    // The textEdited signal follows the user's typing only. With textChanged, the setText calls in
    // showValues would run edited again.
    for (QLineEdit* edit : m_edits)
        connect(edit, &QLineEdit::textEdited, this, &CPageLayout::edited);
}

void CPageLayout::edited()
{
    // All eight texts are read together, because ReadTexts takes the whole set rather than the one
    // that changed.
    PageLayoutTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_edits[i]->text();
    // A value that can't be taken yet (half typed) waits for OK's check.
    if (!m_layout.ReadTexts(texts))
        showValues(false);
}

// The computed measures go into their edits; with allEdits every edit shows
// its value (a preset or arrangement changed them), else only the edits that
// take no input, so that a typed text is never rewritten under the caret.
void CPageLayout::showValues(bool allEdits)
{
    const PageLayoutTexts texts = m_layout.Texts();
    for (size_t i = 0; i < texts.size(); ++i) {
        QLineEdit* edit = m_edits[i];
        // Equal text is left alone, since setText would move the cursor to the end and drop the
        // edit's undo history.
        if ((allEdits || !edit->isEnabled()) && edit->text() != texts[i])
            edit->setText(texts[i]);
    }
}

void CPageLayout::enableEdits()
{
    // The edits are switched in pairs. The photo counts, edits 6 and 7, are not touched here and
    // remain open for input in every mode.
    m_edits[0]->setEnabled(m_layout.SizeEditable());
    m_edits[1]->setEnabled(m_layout.SizeEditable());
    m_edits[2]->setEnabled(m_layout.BorderEditable());
    m_edits[3]->setEnabled(m_layout.BorderEditable());
    m_edits[4]->setEnabled(m_layout.SpacingEditable());
    m_edits[5]->setEnabled(m_layout.SpacingEditable());
}

void CPageLayout::accept()
{
    PageLayoutTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_edits[i]->text();
    // The check runs on what the edits show now, because edited may have left a half-typed value
    // unreported.
    if (const auto error = m_layout.ReadTexts(texts)) {
        platform::ShowMessage(error->message);
        // An error with control id kFirstEdit + 3 puts the focus on m_edits[3], the second border
        // width. The id must belong to one of the eight edits.
        m_edits[size_t(error->controlId - PageLayout::kFirstEdit)]->setFocus();
        return;
    }
    QDialog::accept();
}
