/*
 * Builds a small dialog with a fixed failure text and an OK button that closes it; Qt's parent
 * ownership frees the layout, label and buttons with the dialog.
 */
#include "uninstall/ui/CUninstDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace uninstall {

CUninstDlg::CUninstDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Velmora 卸载软件"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("velmora")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Velmora 系统卸载失败!"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace uninstall
