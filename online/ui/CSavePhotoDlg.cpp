/*
 * Shows a notice while a worker saves one element. Run opens the dialog, the first show event
 * starts the job, and the job's end closes the dialog, so that Run can return the result.
 */
#include "online/ui/CSavePhotoDlg.h"

#include "platform/Messages.h"

#include <QLabel>
#include <QVBoxLayout>

CSavePhotoDlg::CSavePhotoDlg(std::function<ElementSave::Result()> job, QWidget* parent)
    : QDialog(parent), m_job(std::move(job))
{
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("正在保存图片文件......"), this));
    resize(260, 80);
}

CSavePhotoDlg::~CSavePhotoDlg()
{
    // The worker function writes to this object, so it is cancelled before the members go.
    m_worker.Cancel();
}

ElementSave::Result CSavePhotoDlg::Run()
{
    exec();
    return m_result;
}

void CSavePhotoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the job must run only once.
    if (m_started)
        return;
    m_started = true;
    m_worker.Start(
        [this](ProgressWorker&) {
            m_result = m_job();
            return m_result == ElementSave::Result::Failed ? platform::IDCANCEL : platform::IDOK;
        },
        [this](int command) { done(command == platform::IDOK ? QDialog::Accepted : QDialog::Rejected); });
}
