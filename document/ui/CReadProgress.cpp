/*
 * Gives the progress dialog its job for opening an album: either read the file with an
 * AlbumFileReader, or wait for a read that has already been started.
 */
#include "document/ui/CReadProgress.h"

#include "document/AlbumFileReader.h"
#include "document/PreparedAlbumRead.h"

CReadProgress::CReadProgress(const AlbumFileContents& into, const QString& albumPath, QWidget* parent)
    : AlbumProgressDialog(
          nullptr, albumPath,
          [into, albumPath](ProgressWorker& worker) {
              return AlbumFileReader(into).ReadAlbumFile(albumPath, worker.KeepGoingFlag(), &worker.State());
          },
          parent)
{
    setWindowTitle(QString::fromUtf8("正在打开画册文件......"));
}

// read is captured by reference, so it has to stay alive until the job returns.
CReadProgress::CReadProgress(PreparedAlbumRead& read, QWidget* parent)
    : AlbumProgressDialog(
          nullptr, read.Path(),
          [&read](ProgressWorker& worker) { return read.Wait(worker.KeepGoingFlag(), &worker.State()); }, parent)
{
    setWindowTitle(QString::fromUtf8("正在打开画册文件......"));
}
