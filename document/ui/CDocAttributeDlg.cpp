/*
 * Edits the document's seven text properties, converting between the stored GBK strings and the
 * Unicode text of the line edits. The caller fills the dialog with SetProperties and reads the
 * result with Properties(). Typed text reaches m_properties only in accept(), so after Cancel the
 * values are still those last set.
 */
#include "document/ui/CDocAttributeDlg.h"

#include "platform/Gbk.h"
#include "platform/ui/CDlgButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CDocAttributeDlg::CDocAttributeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("画册文档属性编辑"));
    static const char* const kLabels[] = {"标题(&T):", "主题(&S):", "作者(&A):", "单位(&O):",
                                          "类别(&E):", "关键词(K):", "备注(&C):"};
    auto* form = new QFormLayout;
    for (int i = 0; i < 7; ++i) {
        auto* edit = new QLineEdit(this);
        // The names run from edit990 to edit996; index i is also the property's place in the
        // array.
        edit->setObjectName(QStringLiteral("edit%1").arg(kFirstEditId + i));
        m_edits[static_cast<size_t>(i)] = edit;
        form->addRow(QString::fromUtf8(kLabels[i]), edit);
    }
    auto* buttons = new QDialogButtonBox(this);
    AddDialogButton(buttons, QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    AddDialogButton(buttons, QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDocAttributeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDocAttributeDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CDocAttributeDlg::SetProperties(const std::array<std::string, 7>& properties)
{
    m_properties = properties;
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(platform::FromGbk(properties[i]));
}

void CDocAttributeDlg::accept()
{
    // Read back before the base call, which closes the dialog and emits accepted().
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_properties[i] = platform::ToGbk(m_edits[i]->text());
    QDialog::accept();
}
