/*
 * Runs the uninstall on a worker thread while a timer on the dialog's thread polls it. OnUninstall
 * asks its question, then starts the timer and the worker; onTimer copies progress and status into
 * the widgets until m_finished is set, then joins the worker and ends the dialog. A joinable
 * m_worker marks a run in progress: it blocks a second start, Cancel and closing until onTimer has
 * joined it.
 */
#include "uninstall/ui/CuninstallerDlg.h"

#include "platform/Messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace uninstall {

CuninstallerDlg::CuninstallerDlg(QString ownFile, UninstallPlaces places, QWidget* parent)
    : QDialog(parent), m_uninstaller(std::move(ownFile), std::move(places)), m_progress(new QProgressBar(this)),
      m_uninstall(new QPushButton(QStringLiteral("卸载"), this)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Velmora 卸载系统"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("velmora")));
    m_progress->setRange(0, Uninstaller::kProgressMax);
    m_progress->setValue(0);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_uninstall);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(420, minimumSizeHint().height());
    connect(m_uninstall, &QPushButton::clicked, this, &CuninstallerDlg::OnUninstall);
    connect(cancel, &QPushButton::clicked, this, &CuninstallerDlg::reject);
    connect(&m_timer, &QTimer::timeout, this, &CuninstallerDlg::onTimer);
}

CuninstallerDlg::~CuninstallerDlg()
{
    // Destroying a joinable std::thread ends the process, so the destructor waits for the run.
    if (m_worker.joinable())
        m_worker.join();
}

void CuninstallerDlg::OnUninstall()
{
    if (m_worker.joinable())
        return; // one run at a time
    const int answer = platform::ShowMessage(QStringLiteral("是否删除所有历史记录（Y/N）？"),
                                             platform::MB_YESNO | platform::MB_ICONQUESTION, windowTitle());
    m_uninstaller.SetDeleteAll(answer == platform::IDYES);
    m_finished = false;
    m_timer.start(10);
    m_worker = std::thread([this] {
        // The outcome is stored before the atomic flag, so a tick that sees m_finished true also
        // sees the final m_outcome.
        m_outcome = m_uninstaller.Run();
        m_finished = true;
    });
}

void CuninstallerDlg::onTimer()
{
    m_progress->setValue(m_uninstaller.Progress());
    m_status->setText(m_uninstaller.Status());
    if (!m_finished)
        return;
    // Stopped before the join, so that no later tick, for instance while the message below is
    // open, can call join() again on a thread that is already joined, which would throw.
    m_timer.stop();
    m_worker.join();
    if (m_outcome == Uninstaller::Outcome::Complete) {
        m_uninstaller.RemoveSettings();
        accept();
        return;
    }
    platform::ShowMessage(QStringLiteral("无法读取卸载列表，没有删除任何文件。"),
                          platform::MB_OK | platform::MB_ICONERROR, windowTitle());
    QDialog::reject();
}

void CuninstallerDlg::reject()
{
    if (!m_worker.joinable()) // never closed under a running worker
        QDialog::reject();
}

void CuninstallerDlg::closeEvent(QCloseEvent* event)
{
    if (m_worker.joinable())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace uninstall
