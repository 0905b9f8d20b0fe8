/*
 * Turns the selected elements into a file that carries their pictures with it, and such a file
 * back into elements on the current page. Copy writes the file and then offers its path; Cut is a
 * copy followed by disabling the originals; Paste finds the path and hands it to PasteFile, which
 * reads the file to its end before it touches the page. The stamp of the last copy, kept for the
 * whole run, tells a paste whether the copied pictures are in the storage it works in. Saving the
 * selection as a picture goes another way: it is rendered into one image and written as PNG.
 */
#include "canvas/ElementClipboard.h"

#include "canvas/CSelectImage.h"
#include "canvas/CanvasController.h"
#include "canvas/CanvasHost.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/ClipboardFile.h"
#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "document/RectFitting.h"
#include "document/StorageBlobs.h"
#include "elements/shapes/CBlockImage.h"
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
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace {

// What the last copy of this run was made from: a paste with the same stamp
// into the same working storage may keep the picture references.
struct LastCopy {
    std::string stamp;
    QString storage;
};
LastCopy& lastCopy()
{
    static LastCopy copy;
    return copy;
}

QString storagePath(const platform::NamedStorage* storage)
{
    return storage ? storage->Path() : QString();
}

// For these kinds a paste scales the frame but leaves m_legacyScale alone; for the others both
// change by the same factor.
[[nodiscard]] bool keepsOwnScale(int kind)
{
    return kind == kElementArtFont || kind == kElementPictureGroup;
}

} // namespace

QString ElementClipboard::FilePath()
{
    return clipboard_file::PathInTempFolder(kFileName);
}

bool ElementClipboard::HasElements()
{
    return clipboard_file::Holds(kFormat);
}

bool ElementClipboard::HasSelection() const
{
    // The test for zero or more keeps the -1 that stands for no selection from counting as an
    // element, whatever IsValidElement makes of it.
    return m_canvas.IsValidElement(m_canvas.Selected()) && m_canvas.Selected() >= 0;
}

// ------------------------------------------------------------------ copy and cut

ElementClipboard::CopyResult ElementClipboard::WriteFile(const QString& path)
{
    CanvasController& c = m_canvas;
    if (!HasSelection())
        return CopyResult::Nothing;
    // Typing has to end before the loop below, because the clones take the elements as they stand
    // at that moment.
    if (c.EditState() != 0)
        c.StopTyping();
    CSelectImage copied;
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    for (uint32_t entry : c.MultiSelection()) {
        // An entry of uint32_t(-1) stands for the element in Selected(); other entries are indices
        // themselves. With Selected() at 4, the entries -1 and 7 copy elements 4 and 7.
        const int index = entry == uint32_t(-1) ? c.Selected() : static_cast<int>(entry);
        if (!c.IsValidElement(index))
            continue;
        std::unique_ptr<CRendImage> clone = c.Elements()[size_t(index)]->Clone();
        clone->m_templateSlot = -1;
        clone->m_reserved[0] = -1; // no template placed it
        // The names come from the clones that go into the record, so the picture list written
        // after it covers the elements in the file and not the rest of the page.
        clone->CollectImageFiles(names, kinds);
        copied.m_elements.push_back(std::move(clone));
    }
    if (copied.m_elements.empty())
        return CopyResult::Nothing;
    copied.m_name = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")).toStdString();
    copied.m_pageRect = c.AlbumParam().m_spreadRect;

    platform::NamedStorage* storage = CurrentWorkingStorage();
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return CopyResult::Failed;
    bool allPictures = false;
    platform::WriteContext context;
    try {
        platform::ArchiveWriter ar(file, context);
        copied.WriteRecord(ar);
        allPictures = WriteEmbeddedImages(ar, storage, names, kinds) == 1;
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return CopyResult::Failed;
    }
    // A write can also fail without throwing, noted in the context alone. Both ways cancel the
    // save file, so an earlier file at this path stays as it was.
    if (context.Failed()) {
        file.cancelWriting();
        context.ShowMessageOnce();
        return CopyResult::Failed;
    }
    if (!platform::CommitSaveFile(file))
        return CopyResult::Failed;
    // The stamps change after the commit and not before. A failed copy therefore leaves the old
    // file together with the old stamps, and that file can still be recognised as this run's own
    // copy.
    if (CFolvexDoc* doc = c.Document())
        doc->m_copyStamp = copied.m_name;
    lastCopy() = {copied.m_name, storagePath(storage)};
    return allPictures ? CopyResult::Written : CopyResult::PicturesMissing;
}

ElementClipboard::CopyResult ElementClipboard::Copy()
{
    if (!HasSelection())
        return CopyResult::Nothing;
    const QString path = FilePath();
    const CopyResult result = WriteFile(path);
    // PicturesMissing passes this test on purpose: its file has been committed and is offered
    // after the warning.
    if (result == CopyResult::Failed || result == CopyResult::Nothing)
        return result;
    if (result == CopyResult::PicturesMissing)
        platform::ShowMessage(QStringLiteral("部分照片在保存中出现错误，请择机重新保存！"), platform::MB_ICONWARNING);
    clipboard_file::Offer(kFormat, path);
    return result;
}

bool ElementClipboard::Cut()
{
    CanvasController& c = m_canvas;
    const CopyResult copied = Copy();
    if (copied == CopyResult::Failed || copied == CopyResult::Nothing)
        return false;
    c.PushUndo(true);
    for (uint32_t entry : c.MultiSelection()) {
        const int index = entry == uint32_t(-1) ? c.Selected() : static_cast<int>(entry);
        // The element is marked and stays in Elements(), so the remaining entries of the selection
        // still point at the right elements. The selection is cleared after the loop because an
        // entry of -1 is looked up through Selected().
        if (c.IsValidElement(index))
            c.Elements()[size_t(index)]->m_disabled = 1;
    }
    c.SetSelected(-1);
    c.SelectElement(-1, 0);
    c.RenderPage(1, 1, 1, 1);
    c.PostPageContentChanged(1);
    return true;
}

// ------------------------------------------------------------------ paste

bool ElementClipboard::readFile(const QString& path, CSelectImage& copied, std::vector<std::string>& oldNames,
                                std::vector<std::string>& newNames)
{
    platform::NamedStorage* storage = CurrentWorkingStorage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Taken before the first picture is read in, so that a failure further on can tell the streams
    // this paste added from those that were there.
    const std::vector<std::string> before = storage ? storage->StreamNames() : std::vector<std::string>();
    bool ok = true;
    {
        // The records' own messages give way to the paste's one.
        platform::ScopedMessageCapture quiet;
        try {
            platform::ArchiveReader ar(file);
            copied.ReadRecord(ar, CSelectImage::kSchema);
            ok = !ar.Context().Failed();
            // A paste into a storage with another path fails the test below even though the stamps
            // agree, since the names in the file then say nothing about the streams there. An
            // empty stamp doesn't match either.
            const LastCopy& last = lastCopy();
            const CFolvexDoc* doc = m_canvas.Document();
            // Copied by this run into this very storage: the streams it
            // names are the copied pictures themselves.
            const bool sameStorage = !copied.m_name.empty() && copied.m_name == last.stamp &&
                                     (!doc || doc->m_copyStamp == copied.m_name) && storage &&
                                     storagePath(storage) == last.storage;
            const int32_t count = ok ? EmbeddedImageList::ReadCount(ar) : 0;
            for (int32_t i = 0; i < count; ++i) {
                EmbeddedImageList::Entry e = EmbeddedImageList::ReadEntry(ar, storage, sameStorage);
                // Both lists grow by one for each entry, so newNames[i] belongs to oldNames[i].
                // RenameImageFiles is given them as such pairs.
                newNames.push_back(e.TakeRename());
                oldNames.push_back(std::move(e.oldName));
            }
        } catch (const platform::ArchiveError&) {
            ok = false;
        }
    }
    if (!ok && storage) {
        // Pictures of a paste that failed go again.
        const std::set<std::string> had(before.begin(), before.end());
        for (const std::string& name : storage->StreamNames()) {
            if (!had.count(name))
                (void)storage->DeleteStream(name); // a picture left behind is named by nothing
        }
    }
    return ok;
}

bool ElementClipboard::PasteFile(const QString& path)
{
    CanvasController& c = m_canvas;
    CSelectImage copied;
    std::vector<std::string> oldNames, newNames;
    c.SetWaitCursor(true);
    const bool read = readFile(path, copied, oldNames, newNames);
    c.SetWaitCursor(false);
    if (!read) {
        clipboard_file::ReportPasteFailed();
        return false;
    }
    // A readable file without elements ends here with no message, and before an undo step is
    // pushed for a paste that changes nothing.
    if (copied.m_elements.empty())
        return false;
    c.PushUndo(true);
    for (auto& e : copied.m_elements)
        e->RenameImageFiles(oldNames, newNames);

    // From the page they were copied on to this one, keeping their size
    // relative to the page.
    const IntRect& source = copied.m_pageRect;
    const IntRect fitted = FitRectKeepAspect(c.AlbumParam().m_spreadRect, source);
    const int sourceWidth = std::abs(source.right - source.left);
    // With a source 2000 wide and a fitted rectangle 1000 wide, the scale is 0.5: a frame at x 300
    // and 400 wide goes to 150 and 200 wide. The position of the fitted rectangle isn't used. A
    // source of no width gives 1 and avoids a division by zero.
    const float scale = sourceWidth > 0 ? float(fitted.right - fitted.left) / float(sourceWidth) : 1.0f;
    for (auto& e : copied.m_elements) {
        e->m_frameX *= scale;
        e->m_frameY *= scale;
        e->m_frameWidth *= scale;
        e->m_frameHeight *= scale;
        if (!keepsOwnScale(e->m_kind))
            e->m_legacyScale *= scale;
        e->m_reRender = 1;
    }

    // Not exactly over elements that are there: one grid step further for
    // each one they would cover.
    const int step = c.GridStepUnits();
    // One pass in list order, each test made with the offset reached so far. With a step of 10, a
    // copy at (50, 50) over an element of equal frame gets offset 10; if a later element of that
    // size sits at (60, 60), it gets 20. One shared offset keeps the pasted elements in place
    // relative to each other.
    float offset = 0;
    for (size_t i = 0; i < c.Elements().size(); ++i) {
        const CRendImage* there = c.Elements()[i].get();
        if (!there || !there->IsEditable())
            continue;
        const bool covers = std::any_of(copied.m_elements.begin(), copied.m_elements.end(), [&](const auto& e) {
            return e->m_frameX + offset == there->m_frameX && e->m_frameY + offset == there->m_frameY &&
                   e->m_frameWidth == there->m_frameWidth && e->m_frameHeight == there->m_frameHeight;
        });
        if (covers)
            offset += float(step);
    }

    c.SetMultiSelection({});
    for (auto& e : copied.m_elements) {
        e->m_frameX += offset;
        e->m_frameY += offset;
        // The element is moved away here, so its frame must be shifted before this call, and the
        // pointers left in the copied list are empty afterwards.
        const int index = c.AppendElementOnTop(std::move(e));
        c.SetSelected(index);
        c.SelectElement(index, 1);
    }
    c.RenderPage(1, 1, 1, 1);
    c.PostPageContentChanged(1);
    return true;
}

bool ElementClipboard::Paste()
{
    if (!HasElements())
        return false;
    const QString path = clipboard_file::OwnPath(kFormat, FilePath());
    if (path.isEmpty()) {
        // Another program's data under our format name.
        clipboard_file::ReportPasteFailed();
        return false;
    }
    return PasteFile(path);
}

// ------------------------------------------------------------------ the selection as a picture

double ElementClipboard::OutputScale() const
{
    const CanvasController& c = m_canvas;
    const CAlbumData* album = c.CurrentAlbum();
    const IntRect& page = c.AlbumParam().m_spreadRect;
    const int width = page.right - page.left;
    // Without an album or a usable page size the scale falls back to 1. The negated comparison
    // also catches a spread width that is not a number.
    if (!album || width <= 0 || !(c.AlbumParam().m_spreadWidth > 0))
        return 1.0;
    // Millimetres over 25.4 are inches. At a resolution of 300, a spread 254 mm wide is 3000
    // pixels; on a page 1000 units wide that makes 3 pixels per unit.
    return album->m_resolutionX * double(c.AlbumParam().m_spreadWidth) / 25.4 / width;
}

QImage ElementClipboard::RenderSelection(double scale)
{
    CanvasController& c = m_canvas;
    CBlockImage group;
    // Walks the stacking order and not the selection order, so members of the group overlap as
    // they do on the page. The selected element may be listed as -1 in the multiple selection,
    // hence the second half of the test.
    for (uint32_t entry : c.ZOrder()) {
        const int index = static_cast<int>(entry);
        const bool selected = c.IsInMultiSelection(index) || (index == c.Selected() && c.IsInMultiSelection(-1));
        if (!selected || !c.IsValidElement(index))
            continue;
        CRendImage& e = *c.Elements()[size_t(index)];
        // A member takes its picture's place from the element's last render.
        if (!e.HasCachedPicture())
            e.Render(0, 0, 0, 0, c.ZoomFactor(), nullptr, 0);
        group.m_members.push_back(std::make_unique<CBlockRImage>(e));
    }
    if (group.m_members.empty())
        return {};
    if (group.m_members.size() == 1) {
        // One element draws as itself.
        CRendImage& single = *group.m_members[0]->m_element;
        // The element may hold a picture drawn at the zoom factor; the flag asks for a new one at
        // the scale wanted here.
        single.m_reRender = 1;
        const QImage* picture = single.Render(0, 0, 0, 0, float(scale), nullptr, 0);
        return picture ? *picture : QImage();
    }
    group.RecalcBounds();
    group.m_reRender = 1;
    const QImage* picture = group.Render(0, 0, 0, 0, float(scale), nullptr, 0);
    // Returned by value, as the group that was rendered is local and ends with this call.
    return picture ? *picture : QImage();
}

bool ElementClipboard::SaveSelectionAsPicture(const QString& path)
{
    const QImage picture = RenderSelection(OutputScale());
    if (picture.isNull() || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return platform::CommitSaveFile(file);
}
