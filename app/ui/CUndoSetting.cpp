/*
 * Keeps the edit settings in plain members that stand between the settings record and the
 * controls. Load() fills the members and loadControls() shows them; user actions write back to the
 * members, and Save() reads only those, never the controls. The signals connected are ones that
 * user actions raise, so showing values does not feed back into the members.
 */
#include "app/ui/CUndoSetting.h"

#include "platform/Messages.h"
#include "platform/ui/CButtonST.h"
#include "platform/ui/CTStatic.h"
#include "app/SystemSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>

CUndoSetting::CUndoSetting(int styleInUse, const QString& registryStyle, QWidget* parent)
    : SettingsPage(parent), m_styleInUse(styleInUse), m_registryStyle(registryStyle)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("可恢复次数：")), 0, 0);
    m_undoField = new QLineEdit(this);
    grid->addWidget(m_undoField, 0, 1);
    grid->addWidget(label(QStringLiteral("键盘移动间距：")), 1, 0);
    m_stepField = new QLineEdit(this);
    grid->addWidget(m_stepField, 1, 1);
    grid->addWidget(label(QStringLiteral("像素")), 1, 2);
    // Each field reports twice: textEdited takes valid values silently while typing, and
    // editingFinished also complains about a bad one.
    for (QLineEdit* field : {m_undoField, m_stepField}) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { OnNumberEdited(field, false); });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { OnNumberEdited(field, true); });
    }
    m_templates = new QComboBox(this);
    m_templates->addItems({QStringLiteral("使用全部模板"), QStringLiteral("标准画册模板")});
    // Style template i lands at index i + 1, so 1 is at index 2 and 10 at index 11. The index
    // itself is the stored templateSet, so the order of the items must not change.
    for (int i = 1; i <= 10; ++i)
        m_templates->addItem(QStringLiteral("风格模板%1").arg(i));
    connect(m_templates, &QComboBox::activated, this, &CUndoSetting::OnTemplateSet);
    grid->addWidget(m_templates, 2, 0, 1, 2);
    m_switchCheck = checkButton(m_styleInUse == 1 ? QStringLiteral("切换至XP风格    ")
                                                  : QStringLiteral("切换至Ribbon风格"),
                                314, 315);
    m_startCheck = checkButton(QStringLiteral("启动时选择画册类型"), 314, 315);
    m_mailCheck = checkButton(QStringLiteral("使用邮件发送订单"), 314, 315);
    m_titleCheck = checkButton(QStringLiteral("允许编辑扉页"), 314, 315);
    const std::pair<CButtonST*, int*> checks[] = {{m_switchCheck, &m_switchStyle},
                                                  {m_startCheck, &m_chooseTypeAtStart},
                                                  {m_mailCheck, &m_orderByMail},
                                                  {m_titleCheck, &m_editTitlePage}};
    int row = 3;
    for (const auto& [button, member] : checks) {
        // Copied out of the structured binding, which a lambda cannot capture before C++20. The
        // pointer leads into this page, which is also the connection's context object, so the
        // connection ends with it.
        int* value = member;
        connect(button, &QAbstractButton::clicked, this, [value](bool on) { *value = on ? 1 : 0; });
        grid->addWidget(button, row++, 0, 1, 3);
    }
    // The four check buttons took rows 3 to 6, so row is 7 here and the stretch goes to row 8.
    grid->addWidget(label(QStringLiteral("注：本设置将在您的下次启动后生效")), row, 0, 1, 3);
    grid->setRowStretch(row + 1, 1);
}

void CUndoSetting::Load(const SystemSettings& s)
{
    m_undoLevels = s.undoLevels;
    m_keyStep = s.keyStep;
    m_layoutMode = s.layoutMode;
    m_templateSet = s.templateSet;
    m_chooseTypeAtStart = s.chooseTypeAtStart;
    m_orderByMail = s.orderByMail;
    m_editTitlePage = s.editTitlePage;
    // A forcing template set overrides the stored choice, and the box is locked to show that it
    // cannot be changed.
    if (SystemSettings::TemplateSetForcesTypeChoice(m_templateSet))
        m_chooseTypeAtStart = 1;
    m_startCheck->setEnabled(!SystemSettings::TemplateSetForcesTypeChoice(m_templateSet));
    // A switch asked for earlier in this run shows as on.
    m_switchStyle = SystemSettings::InitialSwitchStyle(m_registryStyle, m_styleInUse);
    loadControls();
}

void CUndoSetting::Save(SystemSettings& s) const
{
    s.undoLevels = m_undoLevels;
    s.keyStep = m_keyStep;
    // No control on this page edits the layout mode; it is carried from Load() to Save().
    s.layoutMode = m_layoutMode;
    s.templateSet = m_templateSet;
    s.switchStyle = m_switchStyle;
    s.chooseTypeAtStart = m_chooseTypeAtStart;
    s.orderByMail = m_orderByMail;
    s.editTitlePage = m_editTitlePage;
}

void CUndoSetting::loadControls()
{
    m_undoField->setText(QString::number(m_undoLevels));
    m_stepField->setText(QString::number(m_keyStep));
    {
        const QSignalBlocker block(m_templates);
        m_templates->setCurrentIndex(m_templateSet);
    }
    m_switchCheck->setChecked(m_switchStyle != 0);
    m_startCheck->setChecked(m_chooseTypeAtStart != 0);
    m_mailCheck->setChecked(m_orderByMail != 0);
    m_titleCheck->setChecked(m_editTitlePage != 0);
}

void CUndoSetting::OnTemplateSet(int index)
{
    m_templateSet = index;
    const bool forced = SystemSettings::TemplateSetForcesTypeChoice(index);
    // Leaving a forcing set only unlocks the box: the choice stays at 1 until the user clears it.
    // loadControls() also resets both number fields to their last accepted values.
    if (forced) {
        m_chooseTypeAtStart = 1;
        loadControls();
    }
    m_startCheck->setEnabled(!forced);
}

void CUndoSetting::OnNumberEdited(QLineEdit* field, bool finished)
{
    const bool undo = field == m_undoField;
    const int low = 1, high = undo ? 50 : 100;
    int& member = undo ? m_undoLevels : m_keyStep;
    bool ok = false;
    // Text that is empty or not a number leaves ok false and is handled like a value out of range.
    // Typing 75 into the undo field stores 7 at the first key; 75 is above 50 and is not stored,
    // so finishing shows the message and puts 7 back.
    const int v = field->text().trimmed().toInt(&ok);
    if (ok && v >= low && v <= high) {
        member = v;
        return;
    }
    if (!finished)
        return;
    platform::ShowMessage(QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(low).arg(high),
                          platform::MB_OK | platform::MB_ICONWARNING);
    field->setText(QString::number(member));
}
