/*
 * Builds the settings dialog and decides whether its input is accepted. The constructor loads
 * three of the pages from m_settings, and the tab bar's index selects the page shown. On OK,
 * accept() gathers the pages into a working copy, has the account and agent checked through the
 * supplied callbacks and only then replaces m_settings; cancelling leaves it as it was.
 */
#include "shell/CSystemSet.h"

#include "platform/Messages.h"
#include "shell/CCanvasSetting.h"
#include "shell/CCountSetting.h"
#include "shell/CSysinfobox.h"
#include "shell/CUndoSetting.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CSystemSet::CSystemSet(const SystemSettings& settings, double dpi, int styleInUse, const QString& registryStyle,
                       AccountChecks checks, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_checks(std::move(checks))
{
    setWindowTitle(QStringLiteral("系统设置"));
    auto* column = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    for (const char* text : {"画面设置", "编辑设置", "帐号设置", "系统信息"})
        m_tabs->addTab(QString::fromUtf8(text));
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    m_canvasPage = new CCanvasSetting(dpi, m_pages);
    m_editPage = new CUndoSetting(styleInUse, registryStyle, m_pages);
    m_accountPage = new CCountSetting(m_pages);
    m_infoPage = new CSysinfobox(m_pages);
    // Pages must be added in the order of the tab captions above, since OnTabChange uses the tab's
    // index as the page's index.
    for (QWidget* page : {static_cast<QWidget*>(m_canvasPage), static_cast<QWidget*>(m_editPage),
                          static_cast<QWidget*>(m_accountPage), static_cast<QWidget*>(m_infoPage)})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CSystemSet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CSystemSet::reject);
    // Connected only now because adding the first tab already emits currentChanged, at a time when
    // m_pages was still null.
    connect(m_tabs, &QTabBar::currentChanged, this, &CSystemSet::OnTabChange);

    m_canvasPage->Load(m_settings);
    m_editPage->Load(m_settings);
    m_accountPage->Load(m_settings);
    OnTabChange(0);
    resize(420, 360);
}

void CSystemSet::OnTabChange(int index)
{
    // A tab bar without a current tab reports -1.
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void CSystemSet::accept()
{
    // Working on a copy lets the early returns below go back to the open dialog with m_settings
    // untouched.
    SystemSettings s = m_settings;
    m_accountPage->Save(s);
    m_canvasPage->Save(s);
    m_editPage->Save(s);
    // An empty account counts as a wrong password without asking the service.
    const std::string password = s.Password();
    // 1 means refused; other results let the dialog go on. Without a check function a non-empty
    // account yields 0 and passes.
    const int user = s.account.empty() ? 1
                     : m_checks.checkUserPassword ? m_checks.checkUserPassword(s.account, password)
                                                  : 0;
    if (user == 1) {
        if (platform::ShowMessage(QStringLiteral("用户账号或密码不正确，是否重新输入(Y/N)?"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return;
        // The user chose not to retype: the page is cleared and saved again, so that the refused
        // account does not stay in s.
        m_accountPage->ClearAccount();
        m_accountPage->Save(s);
    }
    // Here 0 means refused, the reverse of the account check. Answering No keeps the typed agent
    // and code and carries on.
    if (!s.code.empty() && m_checks.checkAgentCode && m_checks.checkAgentCode(s.agent, s.code) == 0) {
        if (platform::ShowMessage(QStringLiteral("服务代理或验证码不正确，是否重新输入(Y/N)?"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return;
    }
    // Stored before the dialog closes, so that Settings() is up to date for whoever reacts to its
    // acceptance.
    m_settings = s;
    QDialog::accept();
}
