/*
 * Shows the account settings and looks up the service agent while the page is in use. Load and
 * Save convert between the GBK strings in SystemSettings and the fields. m_passwordTyped tells
 * Save whether the empty-looking password field means "unchanged" or holds a new value. Agent
 * lookups run on a worker, and m_request lets their answers through only while they still match
 * the latest state of the agent field.
 */
#include "app/ui/CCountSetting.h"

#include "online/AccountRules.h"
#include "online/AgentQueries.h"
#include "online/ServiceWorker.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "app/ui/AccountCommands.h"
#include "platform/ui/CButtonST.h"
#include "platform/ui/CDlgButton.h"
#include "platform/ui/CTStatic.h"
#include "app/SystemSettings.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>

CCountSetting::CCountSetting(QWidget* parent) : SettingsPage(parent)
{
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"用户帐号：", "用户密码：", "服务代理：", "验证码："};
    QLineEdit** fields[] = {&m_account, &m_password, &m_agent, &m_code};
    const int limits[] = {account_rules::kAccountLimit, account_rules::kPasswordLimit, account_rules::kAgentLimit,
                          account_rules::kCodeLimit};
    // The three arrays share the index, which is also the grid row: 2 is the agent, with its name
    // label beside it, and 3 the code.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(label(QString::fromUtf8(captions[i])), i, 0);
        *fields[i] = new QLineEdit(this);
        (*fields[i])->setMaxLength(limits[i]);
        grid->addWidget(*fields[i], i, 1);
    }
    m_password->setEchoMode(QLineEdit::Password);
    // textEdited ignores clear and setText, so filling the page from code does not count as typing
    // a password.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    m_agentName = label(QString());
    m_agentName->setMinimumWidth(QFontMetrics(m_agentName->m_font).horizontalAdvance(QStringLiteral("服务代理姓名")));
    grid->addWidget(m_agentName, 2, 2);
    m_autoUse = checkButton(QStringLiteral("自动使用下列账号"), 314, 315);
    grid->addWidget(m_autoUse, 4, 0, 1, 2);
    m_register = new CDlgButton(QStringLiteral("注册帐号"), this);
    connect(m_register, &QPushButton::clicked, this, &CCountSetting::OnRegister);
    grid->addWidget(m_register, 0, 2);
    grid->setRowStretch(5, 1);
    // Typing makes a running lookup stale at once, before the field is left and a new one starts.
    connect(m_agent, &QLineEdit::textEdited, this, [this] { ++m_request; });
    m_agent->installEventFilter(this);
    m_code->installEventFilter(this);
}

// Moving from the agent straight to the code field raises both events and starts two lookups; the
// second number outdates the first, so at most one answer is used.
bool CCountSetting::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_agent && event->type() == QEvent::FocusOut) ||
        (watched == m_code && event->type() == QEvent::FocusIn))
        OnCheckAgent();
    return SettingsPage::eventFilter(watched, event);
}

void CCountSetting::OnCheckAgent()
{
    const std::string agent = platform::ToGbk(m_agent->text());
    const int request = ++m_request;
    ++m_pending;
    ServiceWorker::RunFor<AgentInfoAnswer>(
        this, [agent] { return AskAgentInfo(agent); },
        [this, request](const AgentInfoAnswer& answer) {
            // Dropped and failed answers count down as well, so Busy ends with the last reply.
            --m_pending;
            if (request != m_request)
                return;
            // A service that did not answer says nothing of the agent.
            if (!answer.answered)
                return;
            // The name is set even when no agent was found, replacing that of the previous one.
            // The warning needs text in the field, so leaving it empty raises no message.
            m_agentName->SetText(platform::FromGbk(answer.record.strings[2]), m_agentName->m_format);
            if (!answer.record.found && !m_agent->text().isEmpty()) {
                platform::ShowMessage(UnknownAgentText());
                m_agent->clear();
            }
        });
}

// A cancelled registration returns before the page is touched.
void CCountSetting::OnRegister()
{
    std::string account;
    if (!account_commands::RunRegistration(this, &account))
        return;
    // The page shows the new account; its password, remembered already,
    // stands behind the untouched field.
    m_account->setText(platform::FromGbk(account));
    m_password->clear();
    m_password->setPlaceholderText(QStringLiteral("（已保存，不变请留空）"));
    m_passwordTyped = false;
}

void CCountSetting::Load(const SystemSettings& s)
{
    m_account->setText(platform::FromGbk(s.account));
    m_agent->setText(platform::FromGbk(s.agent));
    m_code->setText(platform::FromGbk(s.code));
    m_password->clear();
    m_password->setPlaceholderText(s.hasStoredPassword ? QStringLiteral("（已保存，不变请留空）") : QString());
    m_passwordTyped = false;
    m_autoUse->setChecked(s.autoUseAccount != 0);
}

// Without typing, s.newPassword is left as the caller had it. Text typed and then erased still
// counts as typed and is stored as an empty password.
void CCountSetting::Save(SystemSettings& s) const
{
    s.account = platform::ToGbk(m_account->text());
    s.agent = platform::ToGbk(m_agent->text());
    s.code = platform::ToGbk(m_code->text());
    if (m_passwordTyped)
        s.newPassword = platform::ToGbk(m_password->text());
    s.autoUseAccount = m_autoUse->isChecked() ? 1 : 0;
}

void CCountSetting::ClearAccount()
{
    m_account->clear();
    m_password->clear();
    m_password->setPlaceholderText(QString());
    // Set although nobody typed: Save then passes on the emptied password, where false would keep
    // the stored one. Agent and code are left as they are.
    m_passwordTyped = true;
}
