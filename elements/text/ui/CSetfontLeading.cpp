/*
 * Asks for four spacing values, with a preset list and a number field for each, and stores them in
 * the shared environment. Run() is the whole path: Ask() fills the dialog from the environment and
 * returns the accepted values, and Run() writes them back. The number fields are what counts on
 * OK; the lists merely fill them in.
 */
#include "elements/text/ui/CSetfontLeading.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/text/SpacingPresets.h"
#include "elements/text/ui/DialogButtonRow.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rows: character spacing, line spacing, side gap, top gap.
struct Row {
    const char* label;
    int comboId;
    int editId;
    const std::vector<SpacingPreset>& (*presets)();
    int min, max;
};
// The row order is a contract: ShowValues and accept use the same indexes, 0 for character
// spacing, 1 for line spacing, 2 for the side gap and 3 for the top gap.
const Row kRows[4] = {
    {"字间距", 1063, 990, spacing::CharacterSpacing, spacing::kSpacingMin, spacing::kSpacingMax},
    {"行间距", 1099, 991, spacing::LineSpacing, spacing::kSpacingMin, spacing::kSpacingMax},
    {"左右边距", 1102, 992, spacing::Gaps, spacing::kGapMin, spacing::kGapMax},
    {"上下边距", 1019, 993, spacing::Gaps, spacing::kGapMin, spacing::kGapMax},
};

} // namespace

CSetfontLeading::CSetfontLeading(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("字间距与行间距设置"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        const Row& row = kRows[r];
        grid->addWidget(new QLabel(QString::fromUtf8(row.label)), r, 0);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("ctl%1").arg(row.comboId));
        for (const SpacingPreset& p : row.presets())
            combo->addItem(QString::fromUtf8(p.text));
        grid->addWidget(combo, r, 1);
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("ctl%1").arg(row.editId));
        edit->setMaximumWidth(70);
        grid->addWidget(edit, r, 2);
        grid->addWidget(new QLabel(QStringLiteral("%")), r, 3);
        m_combos[std::size_t(r)] = combo;
        m_edits[std::size_t(r)] = edit;
        // activated fires for a choice by the user and not for setCurrentIndex, so ShowValues
        // doesn't trigger it and a value without a preset keeps its number.
        connect(combo, &QComboBox::activated, this, [this, r, edit](int index) {
            const auto& list = kRows[r].presets();
            if (index < 0 || index >= int(list.size()))
                return;
            // A negative preset value marks an entry with no number of its own: the field keeps
            // its text and takes the focus for typing. Other entries put their value into the
            // field.
            if (list[std::size_t(index)].value < 0)
                edit->setFocus();
            else
                edit->setText(QString::number(list[std::size_t(index)].value));
        });
    }
    top->addLayout(grid);
    AddOkCancelRow(top, this);
}

QWidget* CSetfontLeading::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}

void CSetfontLeading::ShowValues()
{
    const int values[4] = {m_charSpacing, m_lineSpacing, m_sideGap, m_topGap};
    for (int r = 0; r < 4; ++r) {
        m_combos[std::size_t(r)]->setCurrentIndex(spacing::PresetIndex(kRows[r].presets(), values[r]));
        m_edits[std::size_t(r)]->setText(QString::number(values[r]));
    }
}

// Checks all four fields before storing any, so a bad one leaves the members as they were. The
// first field that isn't a whole number within its row's limits, both ends included, is reported
// and selected, and the dialog stays open.
void CSetfontLeading::accept()
{
    int values[4] = {};
    for (int r = 0; r < 4; ++r) {
        bool ok = false;
        const int v = m_edits[std::size_t(r)]->text().trimmed().toInt(&ok);
        if (!ok || v < kRows[r].min || v > kRows[r].max) {
            platform::ShowMessage(QStringLiteral("请输入 %1 到 %2 之间的整数。").arg(kRows[r].min).arg(kRows[r].max),
                                  platform::MB_OK | platform::MB_ICONWARNING);
            m_edits[std::size_t(r)]->setFocus();
            m_edits[std::size_t(r)]->selectAll();
            return;
        }
        values[r] = v;
    }
    m_charSpacing = values[0];
    m_lineSpacing = values[1];
    m_sideGap = values[2];
    m_topGap = values[3];
    QDialog::accept();
}

// Reads the environment but doesn't change it; a cancelled dialog gives an empty result.
std::optional<FormatToolbar::Spacing> CSetfontLeading::Ask(QWidget* parent)
{
    const CEnvParam& env = Env();
    CSetfontLeading dialog(parent);
    // Without a current style the dialog shows the character spacing it was constructed with.
    if (env.m_pCurrentStyle)
        dialog.m_charSpacing = env.m_pCurrentStyle->m_charSpacing;
    dialog.m_lineSpacing = env.m_lineSpacing;
    dialog.m_sideGap = env.m_textMarginX;
    dialog.m_topGap = env.m_textMarginY;
    dialog.ShowValues();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FormatToolbar::Spacing{dialog.m_charSpacing, dialog.m_lineSpacing, dialog.m_sideGap, dialog.m_topGap};
}

// Returns true after OK even if the values are the same as before, and false on Cancel with
// nothing written.
bool CSetfontLeading::Run(QWidget* parent)
{
    const std::optional<FormatToolbar::Spacing> values = Ask(parent);
    if (!values)
        return false;
    CEnvParam& env = Env();
    // Character spacing belongs to the current style and is dropped when there is none; the other
    // three values are stored in the environment itself.
    if (env.m_pCurrentStyle)
        env.m_pCurrentStyle->m_charSpacing = values->character;
    env.m_lineSpacing = values->line;
    env.m_textMarginX = values->side;
    env.m_textMarginY = values->top;
    return true;
}
