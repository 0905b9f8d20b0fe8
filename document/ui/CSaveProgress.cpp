#include "document/ui/CSaveProgress.h"

#include "document/AlbumFileWriter.h"
#include "document/CEnvParam.h"

CSaveProgress::CSaveProgress(CFolvexDoc& doc, const QString& albumPath, QWidget* parent)
    : AlbumProgressDialog(
          Env().m_progress, albumPath,
          [&doc, albumPath](ProgressWorker& worker) {
              return AlbumFileWriter(doc).SaveAlbumFile(albumPath, worker.KeepGoingFlag(), &worker.State());
          },
          parent)
{
}
