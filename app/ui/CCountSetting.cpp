#include "app/ui/CCountSetting.h"

#include "platform/Gbk.h"
#include "app/ui/CTStatic.h"
#include "app/SystemSettings.h"

#include <QGridLayout>
#include <QLineEdit>

CCountSetting::CCountSetting(QWidget* parent) : SettingsPage(parent)
{
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"用户帐号：", "用户密码：", "服务代理：", "验证码："};
    QLineEdit** fields[] = {&m_account, &m_password, &m_agent, &m_code};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(label(QString::fromUtf8(captions[i])), i, 0);
        *fields[i] = new QLineEdit(this);
        grid->addWidget(*fields[i], i, 1);
    }
    m_account->setMaxLength(20);
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    grid->setRowStretch(4, 1);
}

void CCountSetting::Load(const SystemSettings& s)
{
    m_account->setText(platform::FromGbk(s.account));
    m_agent->setText(platform::FromGbk(s.agent));
    m_code->setText(platform::FromGbk(s.code));
    m_password->clear();
    m_password->setPlaceholderText(s.hasStoredPassword ? QStringLiteral("（已保存，不变请留空）") : QString());
    m_passwordTyped = false;
}

void CCountSetting::Save(SystemSettings& s) const
{
    s.account = platform::ToGbk(m_account->text());
    s.agent = platform::ToGbk(m_agent->text());
    s.code = platform::ToGbk(m_code->text());
    if (m_passwordTyped)
        s.newPassword = platform::ToGbk(m_password->text());
}

void CCountSetting::ClearAccount()
{
    m_account->clear();
    m_password->clear();
    m_password->setPlaceholderText(QString());
    m_passwordTyped = true;
}
