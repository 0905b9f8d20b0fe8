/*
 * Downloads a list of resource records behind a progress dialog. The job and its outcome live in
 * shared objects: the worker fills the outcome, and DoModal reads its message after the dialog has
 * ended.
 */
#include "online/ui/CGetnetResDlg.h"

#include "document/CEnvParam.h"
#include "platform/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QBoxLayout>

CGetnetResDlg::CGetnetResDlg(const std::vector<tagRESPARAM>& records, QWidget* parent, platform::ProgressState* state)
    : CGetnetResDlg(std::make_shared<ResourceDownloadJob>(), std::make_shared<ResourceDownloadJob::Outcome>(), records,
                    parent, state)
{
}

// The base is initialised before the members, so its worker function copies both pointers before
// they are moved into m_job and m_outcome. This is why the public constructor creates them first
// and delegates here.
CGetnetResDlg::CGetnetResDlg(std::shared_ptr<ResourceDownloadJob> job,
                             std::shared_ptr<ResourceDownloadJob::Outcome> outcome,
                             const std::vector<tagRESPARAM>& records, QWidget* parent, platform::ProgressState* state)
    : AlbumProgressDialog(
          state, {},
          [job, outcome](ProgressWorker& worker) {
              *outcome = job->Run(worker.State());
              return outcome->unreachable ? platform::IDCANCEL : platform::IDOK;
          },
          parent),
      m_job(std::move(job)), m_outcome(std::move(outcome))
{
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));
    setWindowTitle(QString::fromUtf8("正在下载资源文件......"));
    // The job is filled here, after the worker function was made but before a caller can run the
    // dialog.
    m_job->records = records;
    m_job->servers = Env().m_systemInfo;
    // The dialog's labels; this dialog leaves their values empty.
    auto* times = new QGridLayout;
    int row = 0;
    const std::pair<const char*, int> labels[] = {{"已 用 时:", 1138}, {"剩余时间:", 1140}, {"传输速度:", 1142}};
    for (const auto& [label, id] : labels) {
        times->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        auto* value = new QLabel(this);
        // The value labels can be found by name, such as static1138 for the elapsed time.
        value->setObjectName(QStringLiteral("static%1").arg(id));
        times->addWidget(value, row, 1);
        ++row;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(0, times);
}

int CGetnetResDlg::DoModal()
{
    const int result = AlbumProgressDialog::DoModal();
    // The message does not alter the result: a list worked through with some failures still
    // returns IDOK after the warning.
    const QString message = m_outcome->Message();
    if (!message.isEmpty())
        platform::ShowMessage(message, platform::MB_OK | platform::MB_ICONWARNING);
    return result;
}
