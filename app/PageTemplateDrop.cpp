/*
 * Connects the canvas to the template library through three callbacks and carries out the drop of
 * a page template. The page template callback parses the dragged text and calls DropPageTemplate,
 * which opens a matching sample album if there is one, or else applies the template to a page
 * snapshot and loads that back. A result of 0 means that nothing was applied or opened.
 */
#include "app/PageTemplateDrop.h"

#include "canvas/CanvasController.h"
#include "canvas/CanvasTemplateReaders.h"
#include "document/CCanvasUndo.h"
#include "document/CurrentWorkingStorage.h"
#include "document/LibraryDragText.h"
#include "elements/shapes/CBlockImage.h"
#include "library/CombinedPictureFile.h"
#include "library/PageTemplateApply.h"
#include "library/PageTemplateFile.h"
#include "library/PictureTemplateFile.h"
#include "platform/Messages.h"
#include "app/DocumentCommands.h"

void InstallCanvasTemplateReaders(DocumentCommands* documents)
{
    if (!documents) {
        SetCanvasTemplateReaders({});
        return;
    }
    CanvasTemplateReaders readers;
    // The callback keeps the bare documents pointer, so that object must outlive the installed
    // readers; a call with null replaces them with empty ones.
    readers.applyPageTemplate = [documents](CanvasController& canvas, const QString& text, int side) {
        const std::optional<LibraryDragItem> item = library_drag::Parse(text);
        return item ? DropPageTemplate(canvas, item->path, item->category, side, documents) : 0;
    };
    readers.loadPictureTemplate = [](CRendImage& element, const QString& path) {
        return LoadPictureTemplate(element, path);
    };
    readers.loadCombinedPicture = [](const QString& path) -> std::unique_ptr<CRendImage> {
        return LoadCombinedPicture(path);
    };
    SetCanvasTemplateReaders(std::move(readers));
}

int DropPageTemplate(CanvasController& canvas, const QString& path, int category, int side, DocumentCommands* documents)
{
    if (documents) {
        const QString sample = FindSampleAlbum(path, category);
        if (!sample.isEmpty())
            return documents->OpenSampleAlbum(sample) ? 1 : 0;
    }
    // The template works on this snapshot, so one that fails to apply returns before the canvas is
    // given a new page.
    std::unique_ptr<CCanvasUndo> page = canvas.SnapshotPage();
    TemplateTarget target;
    target.page = page.get();
    target.singlePages = !canvas.PlacedAlbum() || canvas.PlacedAlbum()->m_singlePage != 0;
    target.storage = CurrentWorkingStorage();
    QString message;
    if (!ApplyPageTemplate(target, path, category, side, &message)) {
        if (!message.isEmpty())
            platform::ShowMessage(message);
        return 0;
    }
    canvas.PushUndo(true);
    // Ownership passes on here; target.page merely borrowed the same page and must not be used
    // afterwards.
    canvas.LoadPage(std::move(page));
    canvas.RenderPage(0, 0, 1, 1);
    return 1;
}
