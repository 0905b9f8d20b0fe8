/*
 * Builds the widgets that album dialogs have in common: push buttons, a row with OK and Cancel,
 * and two sets of radio buttons. What is made gets a Qt parent here or from the layout it joins,
 * so it is deleted along with its dialog. The radios are returned unchecked and unconnected, and
 * the calling dialog has to handle clicks and the checked state itself.
 */
#include "library/ui/DialogControls.h"

#include "platform/ui/CDlgButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace dialog_controls {

QPushButton* MakeButton(QWidget* parent, int id, const char* utf8)
{
    auto* b = new CDlgButton(QString::fromUtf8(utf8), parent);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    // Push buttons in a QDialog are auto-default, so Enter would press the focused one instead of
    // the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

void AddOkCancel(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(dialog);
    AddDialogButton(buttons, QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("button1"));
    AddDialogButton(buttons, QString::fromUtf8("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("button2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

std::array<QRadioButton*, 2> AddEditModeRadios(QWidget* parent, QGridLayout* grid, int row)
{
    grid->addWidget(new QLabel(QString::fromUtf8("编辑方式："), parent), row, 0);
    std::array<QRadioButton*, 2> radios{};
    const char* modes[] = {"双页编辑", "单页编辑"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(modes[i]), parent);
        radio->setObjectName(QStringLiteral("radio%1").arg(1145 + i));
        radio->setAutoExclusive(false);
        radios[size_t(i)] = radio;
        // The label takes column 0 and the radios columns 1 and 3 (1 + 0 * 2, 1 + 1 * 2), leaving
        // column 2 free.
        grid->addWidget(radio, row, 1 + i * 2);
    }
    return radios;
}

QGroupBox* MakeBindingRadios(QWidget* parent, std::array<QRadioButton*, 4>& radios)
{
    static constexpr int kIds[] = {1176, 1182, 1183, 1184};
    static constexpr const char* kNames[] = {"蝴蝶精装", "硬壳精装", "无线胶装", "铁圈简装"};
    auto* group = new QGroupBox(QString::fromUtf8("装订方式"), parent);
    auto* row = new QHBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kNames[i]), group);
        radio->setObjectName(QStringLiteral("radio%1").arg(kIds[i]));
        // Qt refuses to uncheck the checked button of an auto-exclusive set, so with it on a
        // dialog could not go back to no binding.
        radio->setAutoExclusive(false);
        radios[size_t(i)] = radio;
        row->addWidget(radio);
    }
    return group;
}

} // namespace dialog_controls
