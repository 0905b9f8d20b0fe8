/*
 * Carries one album page through a temporary file whose path goes on the clipboard, and reads it
 * back. CopySlot has WritePageFile build the file and offers its path once that has succeeded;
 * ReadPage finds the path and hands it to ReadPageFile. Writer and reader share one order and must
 * change together: stamp, page flag, page record if the flag is 1, then the pictures. A failed
 * read hands out no partly read page.
 */
#include "app/PageClipboard.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/ClipboardFile.h"
#include "document/EmbeddedImageList.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>


QString PageClipboard::FilePath()
{
    return clipboard_file::PathInTempFolder(kFileName);
}

bool PageClipboard::HasPage()
{
    return clipboard_file::Holds(kFormat);
}

PageClipboard::CopyResult PageClipboard::CopySlot(CFolvexDoc& doc, int slot)
{
    const QString path = FilePath();
    if (path.isEmpty())
        return CopyResult::Failed;
    const CopyResult result = WritePageFile(doc, slot, path);
    if (result == CopyResult::Failed)
        return result;
    // Missing pictures are a warning, not a failure: the page is still offered on the clipboard.
    if (result == CopyResult::PicturesMissing)
        platform::ShowMessage(QStringLiteral("部分照片在保存中出现错误，请择机重新保存！"), platform::MB_ICONWARNING);
    clipboard_file::Offer(kFormat, path);
    return result;
}

PageClipboard::CopyResult PageClipboard::WritePageFile(CFolvexDoc& doc, int slot, const QString& path)
{
    const CAlbumData* album = doc.GetAlbum();
    const CCanvasUndo* page = album ? album->GetCurrentPage(slot) : nullptr;
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")).toStdString();
    doc.m_copyStamp = stamp;
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    // For an empty slot both lists stay empty, and the file gets flag 0 and a picture list for no
    // names.
    if (page)
        ListUsedFiles(*page, names, kinds);

    // QSaveFile replaces the target on commit, so a copy that fails before then leaves an earlier
    // file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CopyResult::Failed;
    bool allPictures = false;
    platform::WriteContext context;
    try {
        platform::ArchiveWriter ar(file, context);
        ar.WriteString(stamp);
        ar.WriteI32(page ? 1 : 0);
        if (page)
            page->WriteRecord(ar);
        allPictures = WriteEmbeddedImages(ar, doc.GetWorkingStorage(), names, kinds) == 1;
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return CopyResult::Failed;
    }
    // Besides throwing ArchiveError, the writer can record an error in the context, so getting
    // here doesn't prove that the page was written whole.
    if (context.Failed()) {
        file.cancelWriting();
        context.ShowMessageOnce();
        return CopyResult::Failed;
    }
    if (!platform::CommitSaveFile(file))
        return CopyResult::Failed;
    return allPictures ? CopyResult::Written : CopyResult::PicturesMissing;
}

PageClipboard::Pasted PageClipboard::ReadPage(CFolvexDoc& doc)
{
    const QString path = clipboard_file::OwnPath(kFormat, FilePath());
    if (path.isEmpty())
        return {};
    return ReadPageFile(doc, path);
}

PageClipboard::Pasted PageClipboard::ReadPageFile(CFolvexDoc& doc, const QString& path)
{
    Pasted pasted;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clipboard_file::ReportPasteFailed();
        return pasted;
    }
    std::vector<std::string> oldNames, newNames;
    try {
        platform::ArchiveReader ar(file);
        ar.ReadString(); // the copy stamp: pictures are renamed whatever it says
        const int32_t flag = ar.ReadI32();
        // Any other flag means the data isn't laid out as WritePageFile writes it; the catch below
        // reports the failed paste.
        if (flag != 0 && flag != 1)
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page flag");
        if (flag == 1) {
            pasted.page = std::make_unique<CCanvasUndo>();
            pasted.page->ReadRecord(ar, CCanvasUndo::kClassInfo.schema);
            // The paste's message stands for the records' own.
            if (ar.Context().Failed()) {
                clipboard_file::ReportPasteFailed();
                return {};
            }
        }
        const int32_t count = EmbeddedImageList::ReadCount(ar);
        for (int32_t i = 0; i < count; ++i) {
            EmbeddedImageList::Entry e = EmbeddedImageList::ReadEntry(ar, doc.GetWorkingStorage());
            // Both lists grow together, so newNames[i] is the new name of oldNames[i].
            newNames.push_back(e.TakeRename());
            oldNames.push_back(std::move(e.oldName));
        }
    } catch (const platform::ArchiveError&) {
        clipboard_file::ReportPasteFailed();
        return {};
    }
    // Always renamed: the names the copy had may mean other pictures in
    // this storage (another album was opened since, with a fresh storage).
    if (pasted.page)
        RenameUsedFiles(*pasted.page, oldNames, newNames);
    // Set last, and for flag 0 too, so a caller can tell a copied empty slot (read true, page
    // null) from a failure.
    pasted.read = true;
    return pasted;
}
