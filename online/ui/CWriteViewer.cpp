#include "online/ui/CWriteViewer.h"

#include "document/AlbumPageSnapshot.h"
#include "platform/Messages.h"

CWriteViewer::CWriteViewer(std::shared_ptr<const AlbumPageSnapshot> pages, AlbumExport::Options options,
                           std::shared_ptr<const AlbumExport::Assets> assets, QWidget* parent)
    : AlbumProgressDialog(
          nullptr, options.outputPath,
          // The dialog outlives its job (it waits for it), and the job starts
          // only once the dialog shows.
          [pages, options, assets, this](ProgressWorker& worker) {
              const AlbumExport::Result r =
                  AlbumExport::Run(*pages, options, *assets, worker.State(), worker.KeepGoingFlag());
              *m_result = r;
              return r == AlbumExport::Result::Written ? platform::IDOK : platform::IDCANCEL;
          },
          parent),
      m_result(std::make_shared<AlbumExport::Result>(AlbumExport::Result::Cancelled))
{
    setWindowTitle(QStringLiteral("正在生成自浏览文件......"));
}
