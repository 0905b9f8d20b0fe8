#include "document/ui/CReadProgress.h"

#include "document/AlbumFileReader.h"
#include "document/CEnvParam.h"

CReadProgress::CReadProgress(const AlbumFileContents& into, const QString& albumPath, QWidget* parent)
    : AlbumProgressDialog(
          Env().m_progress, albumPath,
          [into, albumPath](ProgressWorker& worker) {
              return AlbumFileReader(into).ReadAlbumFile(albumPath, worker.KeepGoingFlag(), &worker.State());
          },
          parent)
{
    setWindowTitle(QString::fromUtf8("正在打开画册文件......"));
}
