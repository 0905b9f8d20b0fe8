/*
 * Exports the album to a viewer file or a folder of pictures, and imports a viewer file in place
 * of the album. Both commands do nothing while the document is busy with a file, and ask their
 * questions before the work starts. They then hold the document busy while a modal progress dialog
 * runs. Export works from a snapshot of the pages, whereas import fills an album and a storage
 * that ReplaceByImport hands to its callback.
 */
#include "app/ui/AlbumOutputCommands.h"

#include "document/AlbumPageSnapshot.h"
#include "document/CAlbumData.h"
#include "document/CFolvexDoc.h"
#include "online/AlbumExport.h"
#include "online/ViewerFileImport.h"
#include "online/ui/CExportAlbum.h"
#include "online/ui/CImportViewerFile.h"
#include "online/ui/Cpassword.h"
#include "online/ui/CWriteViewer.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "app/ui/CFolvexView.h"
#include "app/DocumentCommands.h"

#include "app/ui/FileQuestion.h"

namespace {

const QString kViewerFilter = QStringLiteral("数码画册(*.exe);;所有文件(*)");

} // namespace

AlbumOutputCommands::AlbumOutputCommands(CFolvexView& view) : m_view(view)
{
    // The function captures this, so it must not be called after the object is gone, and a copy of
    // it would still use this object's view.
    m_askPath = [this](bool save, const QString& filter) {
        return AskFilePath(m_view.window(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen,
                           QStringLiteral("exe"), filter);
    };
}

void AlbumOutputCommands::OnToViewerFile()
{
    CFolvexDoc* doc = m_view.Document();
    if (!doc || !doc->GetAlbum() || doc->IsAlbumFileBusy())
        return;
    CExportAlbum options(m_view.window());
    if (options.exec() != QDialog::Accepted)
        return;

    AlbumExport::Options o;
    o.resolutionIndex = options.ResolutionIndex();
    o.pictureMode = options.PictureMode();
    o.password = platform::ToGbk(options.Password());
    // Loaded only for the viewer file; in picture mode the object stays empty but is still passed
    // on to the writer.
    auto assets = std::make_shared<AlbumExport::Assets>();
    if (o.pictureMode) {
        o.outputPath = options.Folder();
        const QStringList existing = AlbumExport::ExistingPageFiles(o.outputPath, doc->GetAlbum()->GetSlotCount());
        if (!existing.isEmpty()) {
            // Lists at most three names and then an ellipsis, while the message gives the full
            // count: five existing files show three names and the number 5.
            const QString names = existing.size() > 3 ? existing.mid(0, 3).join(QStringLiteral("、")) + QStringLiteral("……")
                                                      : existing.join(QStringLiteral("、"));
            if (platform::ShowMessage(QStringLiteral("文件夹中已有画册图片 %1（共%2个），是否覆盖?").arg(names).arg(existing.size()),
                                      platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
                return;
        }
    } else {
        // The program's own resources come first: without them no file is asked for.
        if (!AlbumExport::LoadAssets(*assets)) {
            platform::ShowMessage(QStringLiteral("系统资源缺失，请重新安装!"), platform::MB_ICONERROR);
            return;
        }
        // A missing path function and a cancelled dialog both give an empty path, which ends the
        // command with nothing written.
        o.outputPath = m_askPath ? m_askPath(true, kViewerFilter) : QString();
        if (o.outputPath.isEmpty())
            return;
    }

    // Has to come before the snapshot, which is built from the album and would otherwise miss what
    // the canvas has yet to store.
    m_view.StoreCanvasPage();
    auto pages = std::make_shared<const AlbumPageSnapshot>(*doc->GetAlbum());
    // Declared before the progress dialog and so destroyed after it: the document stays held until
    // the dialog is gone.
    const DocumentBusyHold busy(doc);
    CWriteViewer progress(pages, o, assets, m_view.window());
    progress.DoModal();
}

void AlbumOutputCommands::OnImportViewerFile()
{
    CFolvexDoc* doc = m_view.Document();
    if (!doc || doc->IsAlbumFileBusy())
        return;
    DocumentCommands& commands = m_view.Documents();
    // Comes before the file question, so the user can settle unsaved work or stop here with the
    // album unchanged.
    if (!commands.SavePrompt())
        return;
    const QString path = m_askPath ? m_askPath(false, kViewerFilter) : QString();
    if (path.isEmpty())
        return;
    // The file is checked and its password asked here, before the album is touched.
    viewer_file::Contents contents;
    // The password function is handed over as a callback, leaving it to the inspection whether to
    // ask. Contents is used again below for the resolution question, the album name and the import
    // itself.
    if (!ViewerFileImport::Inspect(path, [this] { return Cpassword::Ask(m_view.window()); }, contents))
        return;
    // Stays false without a question when the pictures are not below the album's resolution.
    bool stretch = false;
    if (ViewerFileImport::PicturesBelowAlbumResolution(contents.trailer))
        stretch = platform::ShowMessage(QStringLiteral("画册的图像分辨率过低,是否拉伸图像(Y/N)?"),
                                        platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    const DocumentBusyHold busy(doc);
    // A failed import was told and kept the album.
    (void)commands.ReplaceByImport(platform::FromGbk(contents.trailer.albumName),
                             [&](CAlbumData& album, platform::NamedStorage& storage) {
                                 // The album is set up from the contents before the progress
                                 // dialog works on it. Only IDOK reports success to
                                 // ReplaceByImport. The callback captures local variables by
                                 // reference, so it must run before this function returns.
                                 ViewerFileImport::SetUpAlbum(contents, album);
                                 CImportViewerFile progress(path, contents, stretch, album, storage, m_view.window());
                                 return progress.DoModal() == platform::IDOK;
                             });
}
