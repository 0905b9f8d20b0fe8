/*
 * Builds a small box with the program title in bold, the contact text from the settings when there
 * is one, and a button that closes it.
 */
#include "app/ui/CAboutDlg.h"

#include "document/CEnvParam.h"
#include "platform/Gbk.h"
#include "platform/SettingsStore.h"
#include "platform/ui/CDlgButton.h"

#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("联系我们"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(TitleText(), this);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    layout->addWidget(m_title);
    const QString contact =
        platform::SettingsStore::GetString(QString::fromLatin1(CEnvParam::kSettingsKey), QStringLiteral("CONTACT"));
    // Without a stored contact no label is made, so no blank row stands between title and button.
    if (!contact.isEmpty()) {
        auto* details = new QLabel(contact, this);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(details);
    }
    auto* ok = new CDlgButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

QString CAboutDlg::TitleText()
{
    // The version is held as GBK bytes and is converted before it joins the title.
    return QStringLiteral("Velmora ") + platform::FromGbk(Env().m_programVersion);
}

QString CAboutDlg::ShownTitle() const
{
    return m_title->text();
}
