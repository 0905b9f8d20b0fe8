/*
 * Collects a new account's data and registers it through the service. Leaving a field refreshes
 * its hint, and the account hint needs a lookup on a worker; submitting sends the whole form in
 * another worker call. The hints are advice and do not hold back onSubmit, which makes its own
 * check of account and e-mail first. The dialog closes as accepted only when the service reports
 * the account registered, and Account and Password then read the fields.
 */
#include "app/ui/CCountRegs.h"

#include "app/ui/AccountFields.h"
#include "platform/ui/CDlgButton.h"
#include "online/AccountRules.h"
#include "online/AccountService.h"
#include "online/ServiceWorker.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using U = tagUSERINFO;
using namespace account_rules;

CCountRegs::CCountRegs(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("帐号注册"));
    auto* grid = new QGridLayout(this);
    // Builds one row of caption, edit and red hint label, and returns the last two for std::tie to
    // store in the members.
    const auto field = [&](const char* caption, int row) {
        auto* edit = new QLineEdit(this);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        auto* hint = new QLabel(this);
        hint->setStyleSheet(QStringLiteral("color: #c00000"));
        grid->addWidget(hint, row, 2, 1, 2);
        return std::pair{edit, hint};
    };
    std::tie(m_account, m_accountHint) = field("用户帐号：", 0);
    m_account->setMaxLength(kAccountLimit);
    // The password row's hint is not kept in a member, since no text is set in it; the comparison
    // of both passwords shows beside the confirmation.
    QLabel* passwordHint = nullptr;
    std::tie(m_password, passwordHint) = field("用户密码：", 1);
    std::tie(m_confirmation, m_confirmationHint) = field("确认密码：", 2);
    for (QLineEdit* edit : {m_password, m_confirmation}) {
        edit->setMaxLength(kPasswordLimit);
        edit->setEchoMode(QLineEdit::Password);
    }
    m_fields = new AccountFields(this, grid, 3);
    m_emailHint = new QLabel(this);
    m_emailHint->setStyleSheet(QStringLiteral("color: #c00000"));
    grid->addWidget(m_emailHint, 8, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_submit = new CDlgButton(QStringLiteral("提交"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_submit->setDefault(true);
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 9, 0, 1, 4);
    connect(m_submit, &QPushButton::clicked, this, &CCountRegs::onSubmit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The hints hang on these three fields losing the focus; the password field has no filter, so
    // changing it later does not refresh the confirmation hint.
    for (QLineEdit* edit : {m_account, m_confirmation, m_fields->m_email})
        edit->installEventFilter(this);

    // Blocks "提交" until the lists are there; unreadable lists close the dialog.
    setSubmitting(true);
    m_fields->LoadLists(InitUserRecord(), [this](bool readable) {
        setSubmitting(false);
        if (!readable)
            reject();
    });
}

std::string CCountRegs::Account() const
{
    return platform::ToGbk(m_account->text());
}

std::string CCountRegs::Password() const
{
    return platform::ToGbk(m_password->text());
}

// Counts running account lookups too, although these do not disable "提交".
bool CCountRegs::Busy() const
{
    return m_submitting || m_pending > 0 || m_fields->Busy();
}

void CCountRegs::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_submit->setEnabled(!submitting);
}

// Only watches: each event goes on to the base class, so the fields still handle their focus
// change.
bool CCountRegs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_account)
            onAccountLeft();
        else if (watched == m_confirmation)
            m_confirmationHint->setText(ConfirmationHint(m_password->text(), m_confirmation->text()));
        else if (watched == m_fields->m_email && EmailHintApplies(m_fields->m_email->text()))
            m_emailHint->setText(EmailHint(m_fields->m_email->text()));
    }
    return QDialog::eventFilter(watched, event);
}

// Each call takes a new number, and an answer is shown only if its number is still the latest.
// Leaving with "ab" takes 1 and with "abc" takes 2; a late answer for "ab" finds 1 against 2 and
// is dropped.
void CCountRegs::onAccountLeft()
{
    const QString typed = m_account->text();
    const int request = ++m_accountRequest;
    // An empty name needs no lookup, but it has taken a number, so an earlier answer cannot
    // overwrite this hint.
    if (typed.isEmpty()) {
        m_accountHint->setText(AccountHint(typed, false));
        return;
    }
    ++m_pending;
    const std::string account = platform::ToGbk(typed);
    ServiceWorker::RunFor<account_service::Existence>(
        this, [account] { return account_service::AccountExists(account); },
        [this, typed, request](const account_service::Existence& existence) {
            // Counted down before the number is compared, or dropped answers would leave Busy true
            // for good.
            --m_pending;
            if (request == m_accountRequest)
                m_accountHint->setText(AccountHint(typed, existence.exists));
        });
}

void CCountRegs::onSubmit()
{
    if (m_submitting)
        return;
    const QString fault = RegistrationFormFault(m_account->text(), m_fields->m_email->text());
    if (!fault.isEmpty()) {
        platform::ShowMessage(fault);
        return;
    }
    // Everything is read from the widgets here and captured by value, so the worker does not touch
    // the dialog. The confirmation travels beside the form and is not compared here.
    tagUSERINFO form = InitUserRecord();
    form[U::AccountId] = Account();
    form[U::Password] = Password();
    m_fields->Fill(form);
    const std::string confirmation = platform::ToGbk(m_confirmation->text());
    setSubmitting(true);
    ServiceWorker::RunFor<account_service::RegistrationOutcome>(
        this, [form, confirmation] { return account_service::Register(form, confirmation); },
        [this](const account_service::RegistrationOutcome& outcome) {
            // The button comes back whatever the outcome, and after a failure the fields keep
            // their contents for another try.
            setSubmitting(false);
            platform::ShowMessage(outcome.message);
            if (outcome.registered)
                accept();
        });
}
