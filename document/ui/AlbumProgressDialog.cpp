/*
 * Runs a job on a worker thread behind a modal progress bar and turns the job's command into the
 * dialog's result. DoModal enters the modal loop, the first show event starts the worker, and a
 * timer copies the shared position into the bar. The job's end callback and a cancel both may lead
 * to finish, which acts once. Messages the job defers collect in a list shared under a mutex, and
 * DoModal shows them after the loop.
 */
#include "document/ui/AlbumProgressDialog.h"

#include "platform/ui/CDlgButton.h"

#include "platform/Messages.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AlbumProgressDialog::AlbumProgressDialog(platform::ProgressState& state, QString albumPath, ProgressWorker::Job job,
                                         QWidget* parent)
    : AlbumProgressDialog(&state, std::move(albumPath), std::move(job), parent)
{
}

AlbumProgressDialog::AlbumProgressDialog(platform::ProgressState* state, QString albumPath, ProgressWorker::Job job,
                                         QWidget* parent)
    : QDialog(parent), m_job(std::move(job)),
      m_ownProgress(state ? nullptr : std::make_unique<platform::ProgressState>()),
      m_worker(state ? *state : *m_ownProgress), m_albumPath(std::move(albumPath))
{
    setWindowTitle(QString::fromUtf8("正在保存画册......"));
    setModal(true);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progress%1").arg(kProgressBarId));
    m_progressBar->setRange(0, platform::ProgressState::kMaxPosition);
    m_progressBar->setTextVisible(false);
    m_cancelButton = new CDlgButton(QString::fromUtf8("取消"), this);
    // Keeps Enter from pressing Cancel, as a dialog's auto-default button would.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &AlbumProgressDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    resize(360, 100);
    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &AlbumProgressDialog::OnTimer);
}

AlbumProgressDialog::~AlbumProgressDialog()
{
    // The job must not outlive the dialog it reports to.
    m_worker.Cancel();
}

int AlbumProgressDialog::DoModal()
{
    const int command = exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
    // The job has ended (its end or Cancel waited for it).
    std::vector<platform::ScopedMessageDeferral::Message> reports;
    {
        // Swapped out under the lock, so that no message box is open while the mutex is held.
        std::lock_guard lock(m_deferred->mutex);
        reports.swap(m_deferred->messages);
    }
    for (const auto& m : reports)
        platform::ShowMessage(m.text, m.type, m.caption);
    return command;
}

void AlbumProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another show event; the job must start only once.
    if (!m_started) {
        m_started = true;
        OnInitDialog();
    }
}

void AlbumProgressDialog::OnInitDialog()
{
    m_progressBar->setValue(ProgressWorker::kStartPosition);
    m_timer->start();
    m_worker.Start(
        [job = m_job, deferred = m_deferred](ProgressWorker& worker) {
            // Kept also when the job throws.
            struct Keep {
                platform::ScopedMessageDeferral deferral;
                Deferred& to;
                ~Keep()
                {
                    std::vector<platform::ScopedMessageDeferral::Message> kept = deferral.Take();
                    std::lock_guard lock(to.mutex);
                    for (auto& m : kept)
                        to.messages.push_back(std::move(m));
                }
            } keep{{}, *deferred};
            return job(worker);
        },
        [this](int command) { finish(command); });
}

void AlbumProgressDialog::finish(int command)
{
    // reject can finish the dialog while the worker's posted end is still on its way; that second
    // call must change nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_timer->stop();
    // done is used directly because reject is overridden here and would cancel the worker again.
    done(command == platform::IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void AlbumProgressDialog::OnTimer()
{
    m_progressBar->setValue(m_worker.State().position);
}

void AlbumProgressDialog::reject()
{
    m_worker.Cancel();
    // A job that was past its last look at keep going ends the dialog with
    // its own command, whether or not its posted end has arrived yet.
    if (m_started && m_worker.Command() != 0) {
        finish(m_worker.Command());
        return;
    }
    m_timer->stop();
    QDialog::reject();
}
