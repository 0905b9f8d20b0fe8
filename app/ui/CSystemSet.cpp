/*
 * Edits the settings as a transaction: the constructor loads the pages from m_settings, accept()
 * collects them in m_typed, and onAccountAnswers() commits that copy once the account questions
 * are settled. The check runs either directly or on a worker thread, and both ways end in
 * onAccountAnswers(). m_checking and m_request guard the worker's way, so a late answer cannot
 * close a dialog that has moved on.
 */
#include "app/ui/CSystemSet.h"

#include "online/ServiceWorker.h"
#include "platform/Messages.h"
#include "app/ui/CCanvasSetting.h"
#include "app/ui/CCountSetting.h"
#include "app/ui/CSysinfobox.h"
#include "app/ui/CUndoSetting.h"

#include <QHBoxLayout>
#include <QLabel>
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
    // The tabs must stand in the order in which the pages are added below, because OnTabChange()
    // uses the tab index as the page index.
    for (const char* text : {"画面设置", "编辑设置", "帐号设置", "系统信息"})
        m_tabs->addTab(QString::fromUtf8(text));
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    m_canvasPage = new CCanvasSetting(dpi, m_pages);
    m_editPage = new CUndoSetting(styleInUse, registryStyle, m_pages);
    m_accountPage = new CCountSetting(m_pages);
    m_infoPage = new CSysinfobox(m_pages);
    for (QWidget* page : {static_cast<QWidget*>(m_canvasPage), static_cast<QWidget*>(m_editPage),
                          static_cast<QWidget*>(m_accountPage), static_cast<QWidget*>(m_infoPage)})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    buttons->insertWidget(0, m_status = new QLabel(this), 1);
    connect(m_ok, &QPushButton::clicked, this, &CSystemSet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CSystemSet::reject);
    connect(m_tabs, &QTabBar::currentChanged, this, &CSystemSet::OnTabChange);

    m_canvasPage->Load(m_settings);
    m_editPage->Load(m_settings);
    m_accountPage->Load(m_settings);
    OnTabChange(0);
    resize(420, 360);
}

void CSystemSet::OnTabChange(int index)
{
    // A tab bar reports -1 when it has no current tab.
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void CSystemSet::setChecking(bool checking)
{
    m_checking = checking;
    m_ok->setEnabled(!checking);
    m_pages->setEnabled(!checking);
    m_status->setText(checking ? QStringLiteral("正在验证帐号……") : QString());
}

void CSystemSet::accept()
{
    if (m_checking)
        return;
    // Starting from the current settings keeps the fields that no page writes.
    m_typed = m_settings;
    m_accountPage->Save(m_typed);
    m_canvasPage->Save(m_typed);
    m_editPage->Save(m_typed);
    const std::string account = m_typed.account, password = m_typed.Password();
    const std::string agent = m_typed.agent, code = m_typed.code;
    const int request = ++m_request;
    if (!AccountAnswers::NeedsService(account, code)) {
        onAccountAnswers(AccountAnswers::Ask(m_checks, account, password, agent, code));
        return;
    }
    setChecking(true);
    ServiceWorker::RunFor<AccountAnswers>(
        this,
        [checks = m_checks, account, password, agent, code] {
            // The job works on captured copies, so the worker thread touches neither the dialog
            // nor its widgets.
            return AccountAnswers::Ask(checks, account, password, agent, code);
        },
        [this, request](const AccountAnswers& answers) {
            // Both tests are needed. If OK number 1 is cancelled and OK number 2 is waiting, a
            // late answer to 1 finds m_checking set again, but its request 1 differs from
            // m_request 2 and it is dropped.
            if (m_checking && m_request == request)
                onAccountAnswers(answers);
        });
}

void CSystemSet::reject()
{
    // Clearing the flag makes the pending answer count for nothing and enables the pages again.
    if (m_checking)
        setChecking(false);
    QDialog::reject();
}

void CSystemSet::onAccountAnswers(const AccountAnswers& answers)
{
    if (m_checking)
        setChecking(false);
    // The settings and the user type stay local until the end, so a Yes to either question returns
    // to the dialog with m_settings and m_userType unchanged.
    SystemSettings s = m_typed;
    std::string userType = answers.userType;
    if (answers.user == 1) {
        if (platform::ShowMessage(QStringLiteral("用户账号或密码不正确，是否重新输入(Y/N)?"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return;
        // On No the account is dropped: the page is cleared first and then saved once more, so
        // that s loses the rejected account too.
        m_accountPage->ClearAccount();
        m_accountPage->Save(s);
        userType.assign(1, '0'); // assign: GCC 12 warns wrongly on = "0"
    }
    if (answers.agent == 0) {
        if (platform::ShowMessage(QStringLiteral("服务代理或验证码不正确，是否重新输入(Y/N)?"),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return;
    }
    m_settings = s;
    m_userType = userType;
    QDialog::accept();
}
