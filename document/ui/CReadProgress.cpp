#include "document/ui/CReadProgress.h"

#include "document/AlbumFileReader.h"
#include "document/CEnvParam.h"

CReadProgress::CReadProgress(CFolvexDoc& doc, const QString& albumPath, QWidget* parent)
    : AlbumProgressDialog(
          Env().m_progress, albumPath,
          [&doc, albumPath](ProgressWorker& worker) {
              return AlbumFileReader(doc).ReadAlbumFile(albumPath, worker.KeepGoingFlag());
          },
          parent)
{
    setWindowTitle(QString::fromUtf8("正在打开画册文件......"));
}
