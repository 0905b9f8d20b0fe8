/*
 * Connects the picture import to the progress dialog: the base runs the reading on its worker and
 * ends with the command returned here.
 */
#include "online/ui/CImportViewerFile.h"

#include "online/ViewerFileImport.h"
#include "platform/Messages.h"

CImportViewerFile::CImportViewerFile(const QString& path, const viewer_file::Contents& contents, bool stretch,
                                     CAlbumData& album, platform::NamedStorage& storage, QWidget* parent)
    : AlbumProgressDialog(
          nullptr, path,
          [path, contents, stretch, &album, &storage](ProgressWorker& worker) {
              // Cancel or a short file still ends with IDOK, because the pages read so far stay;
              // IDCANCEL means that the storage refused a stream.
              return ViewerFileImport::ReadPictures(path, contents, stretch, album, storage, worker.State(),
                                                    worker.KeepGoingFlag())
                         ? platform::IDOK
                         : platform::IDCANCEL;
          },
          parent)
{
    setWindowTitle(QStringLiteral("正在导入自浏览文件......"));
}
