/*
 * Saves the document through the progress dialog's worker; doc is captured by reference and must
 * outlive the job.
 */
#include "document/ui/CSaveProgress.h"

#include "document/AlbumFileWriter.h"

CSaveProgress::CSaveProgress(CFolvexDoc& doc, const QString& albumPath, QWidget* parent)
    : AlbumProgressDialog(
          nullptr, albumPath,
          [&doc, albumPath](ProgressWorker& worker) {
              return AlbumFileWriter(doc).SaveAlbumFile(albumPath, worker.KeepGoingFlag(), &worker.State());
          },
          parent)
{
}
