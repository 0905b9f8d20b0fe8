/*
 * Asks for a password in a modal dialog: the constructor wires OK to accept and Cancel to reject,
 * and Ask() turns that result into the typed text or nothing.
 */
#include "online/ui/Cpassword.h"

#include "platform/ui/CDlgButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Cpassword::Cpassword(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("密码输入"));
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请输入密码:"), this));
    row->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

std::optional<QString> Cpassword::Ask(QWidget* parent)
{
    Cpassword dialog(parent);
    // Cancel, Esc and the close box all end here. OK on an empty field gives an engaged optional
    // with an empty string, so callers must test the optional, not the text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_edit->text();
}
