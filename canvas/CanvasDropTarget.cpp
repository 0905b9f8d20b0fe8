/*
 * Decides what a drag over the canvas may do and carries out the drop. The dragged data is first
 * sorted into characters, a library item or files; entering and moving answer with a drop effect
 * and keep the drop mark up to date, and the drop itself sends the data to a handler by source and
 * kind. Files become library items and go the same way. Handlers for pictures, decorations and
 * characters read their input before the undo step is taken, so an unreadable file leaves the undo
 * ring alone. One flag, reset at the start of each drop, lets several files share a single undo
 * step.
 */
#include "canvas/CanvasDropTarget.h"

#include "canvas/CanvasController.h"
#include "canvas/CanvasHost.h"
#include "canvas/CanvasTemplateReaders.h"
#include "canvas/CharacterClipboard.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/FileKindHelpers.h"
#include "document/ImageLoader.h"
#include "document/StorageBlobs.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Dots per inch a picture file that names none is taken to have.
constexpr double kDefaultDpi = 96;
// Page units between the photos of one drop of several files.
constexpr double kFileCascade = 16;

// Kinds that take a mask, a border or a picture template.
[[nodiscard]] bool takesDecoration(int kind)
{
    return kind == kElementPhoto || kind == kElementPhoto2 || kind == kElementArtFont || kind == kElementShape ||
           kind == kElementCalendar;
}

// Converts dots per metre to dots per inch: 2835 gives about 72. A result of 1 or less, such as 0
// from a file without a resolution, falls back to 96, which also keeps the divisions in
// dropPicture away from zero.
double dpiOf(int dotsPerMeter)
{
    const double dpi = dotsPerMeter * 0.0254;
    return dpi > 1 ? dpi : kDefaultDpi;
}

// The path relative to the program folder, when the file lies inside it
// (no way up and out), else empty.
QString insideProgramFolder(const QString& path)
{
    // Canonical paths have links and dots resolved, so a link inside the folder that leads
    // elsewhere is judged by its target. For a path that does not exist they are empty.
    const QString folder = QFileInfo(Env().m_programFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return {};
    const QString relative = QDir(folder).relativeFilePath(file);
    // An absolute result means there is no relative way at all, as between two Windows drives.
    if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return {};
    return relative;
}

// A library picture as a reference: named relative to the program folder
// when the library mode leaves library files there (or always, for
// backgrounds) and the file is one of the program folder's, else copied
// into the working storage, never named by a way out of the program
// folder. False when the file is no picture or could not be copied.
[[nodiscard]] bool libraryReference(const QString& path, int number, bool alwaysInPlace, CResImage& out)
{
    // Decoding comes first so that a file that is no picture is not copied into the storage.
    if (DecodePictureFile(path).isNull())
        return false;
    const QString relative = insideProgramFolder(path);
    CResImage r;
    r.m_number = number;
    // Wanting the file in place is not enough: one outside the program folder is copied even when
    // alwaysInPlace is set.
    const bool inPlace = alwaysInPlace || Env().m_libraryPictureMode == CResImage::kLibraryMode;
    if (inPlace && !relative.isEmpty()) {
        r.m_name = platform::LocalPathToStored(relative);
        r.m_sourceKind = kImageFromFile;
        r.m_mode = CResImage::kLibraryMode;
    } else {
        const std::string stream = ImportFileToStorage(CurrentWorkingStorage(), path);
        if (stream.empty())
            return false;
        r.m_name = stream;
        r.m_sourceKind = kImageFromStorage;
        r.m_mode = 2; // embedded with the album
    }
    // The caller's reference is written only here, after the last possible failure.
    CopyResImage(r, out);
    return true;
}

} // namespace

// ------------------------------------------------------------------ drag data

CanvasDropData CanvasDropData::FromMimeData(const QMimeData& data, bool charactersDragging)
{
    // The order of the tests matters, because one drag can offer several formats. Characters count
    // only while our own text drag is running, so other text is not mistaken for it. Data with the
    // library format that can't be read ends the search instead of being tried as files. If
    // nothing fits, the source keeps its initial value.
    CanvasDropData d;
    if (charactersDragging && data.hasText()) {
        d.source = Source::Characters;
        d.text = data.text();
        return d;
    }
    if (data.hasFormat(QString::fromLatin1(library_drag::kMimeType))) {
        if (const auto item = library_drag::FromMimeData(data)) {
            d.source = Source::LibraryItem;
            d.item = *item;
        }
        return d;
    }
    if (data.hasUrls()) {
        // Web addresses are skipped; a drag with no local file among its URLs is not treated as a
        // file drag.
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                d.files << url.toLocalFile();
        }
        if (!d.files.isEmpty())
            d.source = Source::Files;
        return d;
    }
    // The library's own format is absent here, but FromMimeData gets a last chance to recognise
    // the data in another form.
    if (const auto item = library_drag::FromMimeData(data)) {
        d.source = Source::LibraryItem;
        d.item = *item;
    }
    return d;
}

// ------------------------------------------------------------------ helpers

std::optional<LibraryDragItem> CanvasDropTarget::ItemForFile(const QString& path)
{
    // Gives a file from outside the form of a library item, chosen by its extension in any letter
    // case. Folders and missing files give nothing. An unknown extension is taken for a photo, and
    // the decoder in dropPicture then accepts or refuses it.
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const QString ext = info.suffix().toLower();
    LibraryDragItem item;
    item.path = info.absoluteFilePath();
    if (ext == QLatin1String("mbk"))
        item.kind = ResourcePageTemplate;
    else if (ext == QLatin1String("pmf"))
        item.kind = ResourcePictureTemplate;
    else
        item.kind = kElementPhoto; // a picture, or a ".blk" combined picture
    return item;
}

bool CanvasDropTarget::PassesSampleCheck(const LibraryDragItem& item)
{
    // Only page templates of category 0 are tested: they need a sample.vlm or sample.txt beside
    // them. Anything else passes.
    if (item.kind != ResourcePageTemplate || item.category != 0)
        return true;
    const QDir folder = QFileInfo(item.path).absoluteDir();
    return QFileInfo::exists(folder.filePath(QStringLiteral("sample.vlm"))) ||
           QFileInfo::exists(folder.filePath(QStringLiteral("sample.txt")));
}

// Gives the factor that multiplies a picture's dpi in dropPicture, so a smaller one makes the
// photo larger: 0.5 doubles its width and height. An index outside 0 to 3 counts as 1.0.
double CanvasDropTarget::ResolutionFactor(int index)
{
    static constexpr double kFactors[] = {1.33, 1.0, 0.7, 0.5};
    return index >= 0 && index < 4 ? kFactors[index] : 1.0;
}

// Handlers call this just before their first change. OnDrop clears the flag, so five photos
// dropped together are undone in one step.
void CanvasDropTarget::pushUndoOnce()
{
    if (m_undoPushed)
        return;
    m_canvas.PushUndo(true);
    m_undoPushed = true;
}

// ------------------------------------------------------------------ drag enter and over

int CanvasDropTarget::libraryEffect(const LibraryDragItem& item, QPointF p, bool enter)
{
    // Answers for both entering and moving. With enter set it may also drop the current selection,
    // which is why the two cases are told apart.
    CanvasController& c = m_canvas;
    switch (item.kind) {
    case kElementPhoto:
    case kElementPhoto2:
    case ResourceBackground:
        if (!c.InPageRect(p))
            return DropNone;
        // The selection is cleared once, on entering, so that later moves don't render the page
        // again for it.
        if (enter && c.Selected() != -1) {
            c.SetSelected(-1);
            c.SelectElement(-1, 0);
            c.RenderPage(0, 1, 1, 0);
        }
        return DropCopy;
    case ResourceMask:
    case ResourceFrame:
    case ResourcePictureTemplate: {
        // A decoration needs an element of a suitable kind under the pointer; empty page is
        // refused.
        const int e = c.ElementAtPoint(-2, p);
        return e >= 0 && takesDecoration(c.Elements()[size_t(e)]->m_kind) ? DropCopy : DropNone;
    }
    case ResourcePageTemplate:
        if (!PassesSampleCheck(item))
            return DropNone;
        // The condition groups as (enter or in page), so a page template is accepted anywhere on
        // entering, but while moving only over the page.
        return enter || c.InPageRect(p) ? DropCopy : DropNone;
    default:
        return DropNone;
    }
}

// Moves the caret along under the dragged text and answers move, or copy with Ctrl. The answer
// matters later: dropCharacters deletes the selected text only for a move.
int CanvasDropTarget::characterEffect(int keyFlags, QPointF p)
{
    CanvasController& c = m_canvas;
    if (c.EditedElement() < 0 || !c.IsValidElement(c.EditedElement()) || !c.EditedText())
        return DropNone;
    const bool found = c.LocateCaret(p, 0);
    c.SetCaretBlink(10);
    // The page is drawn before the result is looked at, so the caret display is refreshed even
    // where no drop is possible.
    c.RenderPage(0, 1, 1, 0);
    if (!found)
        return DropNone;
    return (keyFlags & MK_CONTROL) ? DropCopy : DropMove;
}

int CanvasDropTarget::OnDragEnter(const CanvasDropData& data, int keyFlags, QPoint client)
{
    const QPointF p = m_canvas.ClientToPage(client);
    switch (data.source) {
    case CanvasDropData::Source::Characters:
        // Characters are accepted only in edit state 3, the same state OnDrop asks for.
        return m_canvas.EditState() == 3 ? characterEffect(keyFlags, p) : DropNone;
    case CanvasDropData::Source::LibraryItem:
        m_canvas.SetDropKind(data.item.kind);
        return libraryEffect(data.item, p, true);
    case CanvasDropData::Source::Files:
        return m_canvas.InPageRect(p) ? DropCopy : DropNone;
    default:
        return DropNone;
    }
}

int CanvasDropTarget::OnDragOver(const CanvasDropData& data, int keyFlags, QPoint client)
{
    CanvasController& c = m_canvas;
    const QPointF p = c.ClientToPage(client);
    switch (data.source) {
    case CanvasDropData::Source::Characters:
        return c.EditState() == 3 ? characterEffect(keyFlags, p) : DropNone;
    case CanvasDropData::Source::LibraryItem:
    case CanvasDropData::Source::Files: {
        const bool files = data.source == CanvasDropData::Source::Files;
        // Files are tracked as photos whatever their extension, since they are not looked at until
        // the drop.
        const int kind = files ? kElementPhoto : data.item.kind;
        c.SetDropOnElement((keyFlags & MK_CONTROL) != 0);
        const int effect = files ? (c.InPageRect(p) ? DropCopy : DropNone) : libraryEffect(data.item, p, false);
        if (kind == kElementPhoto) {
            const int slot = c.SlotAtPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
            // The mark shows that the photo would go into something: a slot under the pointer, or
            // with Ctrl held any element there.
            const bool mark = effect != DropNone && (slot != -1 || (c.DropOnElement() && c.ElementAtPoint(-2, p) >= 0));
            // Repaints only when the mark appears, goes away or moves to another client position;
            // drag-over also arrives while the pointer rests.
            if (mark != c.DragDropMark() || (mark && c.DragClient() != client)) {
                c.SetDragDropMark(mark, client);
                c.RepaintWithSelection(0);
            }
        }
        return effect;
    }
    default:
        return DropNone;
    }
}

void CanvasDropTarget::OnDragLeave()
{
    if (!m_canvas.DragDropMark())
        return;
    m_canvas.ClearDragDropMark();
    m_canvas.RepaintWithSelection(0);
}

// ------------------------------------------------------------------ drop

bool CanvasDropTarget::OnDrop(const CanvasDropData& data, int effect, int keyFlags, QPoint client)
{
    CanvasController& c = m_canvas;
    const QPointF p = c.ClientToPage(client);
    // Starts a fresh undo step for this drop. Without the reset, pushUndoOnce would still count
    // the step of an earlier drop as taken.
    m_undoPushed = false;
    if (c.DragDropMark()) {
        c.ClearDragDropMark();
        c.RepaintWithSelection(0);
    }
    switch (data.source) {
    case CanvasDropData::Source::Characters:
        return c.EditState() == 3 && dropCharacters(data, effect, p);
    case CanvasDropData::Source::LibraryItem:
        // The Ctrl key is read again from the drop's own flags, so its state at release decides,
        // not that of the last move.
        c.SetDropOnElement((keyFlags & MK_CONTROL) != 0);
        return DropLibraryItem(data.item, p);
    case CanvasDropData::Source::Files:
        c.SetDropOnElement((keyFlags & MK_CONTROL) != 0);
        return dropFiles(data.files, p);
    default:
        return false;
    }
}

// Drops the files one after another, each 16 units right of and below the last: from (100,100) the
// second lands at (116,116). A point off the page starts again at p. A file that is refused is
// skipped without using up a position, and one success is enough for true.
bool CanvasDropTarget::dropFiles(const QStringList& files, QPointF p)
{
    bool changed = false;
    QPointF at = p;
    for (const QString& file : files) {
        const std::optional<LibraryDragItem> item = ItemForFile(file);
        if (!item || !DropLibraryItem(*item, at))
            continue;
        changed = true;
        at += QPointF(kFileCascade, kFileCascade);
        if (!m_canvas.InPageRect(at))
            at = p;
    }
    return changed;
}

bool CanvasDropTarget::DropLibraryItem(const LibraryDragItem& item, QPointF p)
{
    CanvasController& c = m_canvas;
    // Any running tool and pressed state end here, even if the item turns out to be unusable.
    c.SetToolMode(TM_SELECT);
    c.SetPressed(false);
    if (item.path.isEmpty())
        return false;
    c.SetDropKind(item.kind);
    // A combined picture comes with a photo kind, so only its extension tells it from a plain
    // picture.
    const bool combined = GetResourceFileExtension(platform::LocalPathToStored(item.path), item.kind) == ".blk";
    switch (item.kind) {
    case kElementPhoto:
    case kElementPhoto2:
        return combined ? dropCombinedPicture(item.path, item.kind, p) : dropPicture(item.path, item.kind, p);
    case ResourceMask:
    case ResourceFrame:
        return dropDecoration(item.path, item.kind, p);
    case ResourceBackground:
        return dropBackground(item.path);
    case ResourcePageTemplate:
        // The sample check is repeated because a template dropped as a file was tracked as a photo
        // and has not been checked yet.
        return PassesSampleCheck(item) && dropPageTemplate(item, p);
    case ResourcePictureTemplate:
        return dropPictureTemplate(item.path, p);
    default:
        // Nothing of ours: the drag source keeps its data.
        return false;
    }
}

// Works out size and place first, then copies the file into the storage, then builds the element.
// Only kElementPhoto is fitted to the page; the other kind keeps its computed size at p.
bool CanvasDropTarget::dropPicture(const QString& path, int kind, QPointF p)
{
    CanvasController& c = m_canvas;
    platform::NamedStorage* storage = CurrentWorkingStorage();
    if (!storage)
        return false;
    const QImage image = DecodePictureFile(path);
    if (image.isNull())
        return false;
    // A camera's photo enters the album upright: its element turns it.
    const int orientation = PictureFileOrientationCode(path);
    // The low two bits of the code are quarter turns and the rest is the flip, so 5 means one turn
    // and flip 1. An odd number of turns swaps width and height, and with them the two
    // resolutions.
    const bool turned = (orientation & 1) != 0;
    const QSize pixels = turned ? image.size().transposed() : image.size();
    const int dotsX = turned ? image.dotsPerMeterY() : image.dotsPerMeterX();
    const int dotsY = turned ? image.dotsPerMeterX() : image.dotsPerMeterY();
    const double f = ResolutionFactor(c.ResolutionIndex());
    // Page units per millimetre. A width goes from pixels to inches to millimetres to page units:
    // 960 pixels at 96 dpi and factor 1.0 are 254 mm, and at factor 0.5 they are 508 mm.
    const double perMm = 1.0 / double(c.AlbumParam().GetMmPerPixel());
    double w = pixels.width() * 25.4 / (dpiOf(dotsX) * f) * perMm;
    double h = pixels.height() * 25.4 / (dpiOf(dotsY) * f) * perMm;
    QPointF origin = p;
    if (kind == kElementPhoto) {
        if (w < 6 || h < 6) {
            if (platform::ShowMessage(QStringLiteral("图像太小，将按低分辨率调入，是否继续(Y/N)"),
                                      platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
                return false;
            // If the user agrees, a tiny picture comes in at one page unit per pixel instead of
            // its resolution size.
            w = pixels.width();
            h = pixels.height();
        }
        // A photo larger than the page in view (a camera's 72-dpi photo is
        // metres wide) comes in fitted to it, wholly inside it.
        const IntRect page = c.PageRect();
        // The room is the part of the page in view. With an empty client rectangle, or a view that
        // doesn't touch the page, it stays the whole page.
        QRectF room(page.left, page.top, page.right - page.left, page.bottom - page.top);
        const QRect client = c.Prompt().m_clientRect;
        if (!client.isEmpty()) {
            const QRectF visible =
                QRectF(c.ClientToPage(client.topLeft()), c.ClientToPage(client.bottomRight())).normalized();
            if (room.intersects(visible))
                room &= visible;
        }
        const bool oversized = w > room.width() || h > room.height();
        if (oversized) {
            // The smaller ratio keeps the proportions and fits both sides: 3000 by 2000 in a room
            // of 1000 by 800 takes 1/3 and becomes 1000 by about 667.
            const double k = std::min(room.width() / w, room.height() / h);
            w *= k;
            h *= k;
            // Rounding can leave right - w slightly below left, and std::clamp requires its lower
            // bound not to exceed the upper; the max ensures that.
            origin.setX(std::clamp(p.x(), room.left(), std::max(room.left(), room.right() - w)));
            origin.setY(std::clamp(p.y(), room.top(), std::max(room.top(), room.bottom() - h)));
        }
        // Else the photo's centre stays on the page.
        if (!oversized && p.x() + w / 2 > page.right) {
            // Twice the distance to the edge, less one, puts the centre half a unit inside. With
            // p.x 900, page.right 1000 and w 400, the width becomes 199, the centre 999.5, and the
            // height shrinks by 199/400. The vertical test below then works with the reduced
            // height.
            const double fitted = (page.right - p.x()) * 2 - 1;
            h *= fitted / w;
            w = fitted;
        }
        if (!oversized && p.y() + h / 2 > page.bottom) {
            const double fitted = (page.bottom - p.y()) * 2 - 1;
            w *= fitted / h;
            h = fitted;
        }
        // Catches sizes below one unit, among them the negative ones that arise when p lies beyond
        // the right or bottom edge. Written as a negation, it refuses NaN too.
        if (!(w >= 1 && h >= 1))
            return false;
    }
    // The import waits until the checks and the question are over, so a refused picture leaves no
    // stream in the storage.
    const std::string stream = ImportFileToStorage(storage, path);
    if (stream.empty())
        return false;
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kind;
    e->m_name = e->m_previousName = stream;
    // The element draws on the stored copy; the original path is only kept alongside it.
    e->m_auxText = platform::LocalPathToStored(QFileInfo(path).absoluteFilePath());
    e->m_storageKind = kImageFromStorage;
    e->m_pixelWidth = float(pixels.width());
    e->m_pixelHeight = float(pixels.height());
    e->m_quarterTurns = orientation & 3;
    e->m_flipState = orientation >> 2;
    // The frame uses origin, which may have been shifted to fit, while placeDroppedElement below
    // still gets the real drop point.
    e->m_frameX = float(origin.x());
    e->m_frameY = float(origin.y());
    e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = float(w);
    e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = float(h);
    e->m_legacyScale = 1.0f;
    e->m_reRender = 1;
    placeDroppedElement(std::move(e), p, kind == kElementPhoto);
    return true;
}

bool CanvasDropTarget::dropCombinedPicture(const QString& path, int kind, QPointF p)
{
    // The reader is a hook that may be unset; then the drop is refused like an unreadable file. A
    // loaded group keeps its own size and only its position is set.
    const auto& read = GetCanvasTemplateReaders().loadCombinedPicture;
    std::unique_ptr<CRendImage> group = read ? read(path) : nullptr;
    if (!group)
        return false;
    group->m_frameX = float(p.x());
    group->m_frameY = float(p.y());
    if (kind == kElementPhoto)
        group->m_reRender = 1;
    placeDroppedElement(std::move(group), p, kind == kElementPhoto);
    return true;
}

void CanvasDropTarget::placeDroppedElement(std::unique_ptr<CRendImage> element, QPointF p, bool photoRules)
{
    // The undo step must be taken before the canvas receives the element, or it would already
    // contain the change.
    pushUndoOnce();
    m_canvas.PlaceDroppedElement(std::move(element), p, photoRules);
}

bool CanvasDropTarget::dropDecoration(const QString& path, int kind, QPointF p)
{
    CanvasController& c = m_canvas;
    const int index = c.ElementAtPoint(-2, p);
    if (index < 0)
        return false;
    CResImage reference;
    // The reference is made ready before the undo step and before the old decoration is cleared,
    // so a failure here leaves the element as it was.
    if (!libraryReference(path, kind, false, reference))
        return false;
    pushUndoOnce();
    CRendImage& e = *c.Elements()[size_t(index)];
    // Only the decoration of the dropped kind is replaced: a new mask leaves the frame in place,
    // and a new frame the mask.
    if (kind == ResourceMask) {
        e.ClearMask();
        CopyResImage(reference, e.m_mask);
    } else {
        e.ClearFrame();
        CopyResImage(reference, e.m_frame);
    }
    e.m_reRender = 1;
    c.RenderPage(1, 1, 1, 1);
    return true;
}

bool CanvasDropTarget::dropBackground(const QString& path)
{
    CanvasController& c = m_canvas;
    CResImage reference;
    // With alwaysInPlace set, a background from the program folder is referenced there in any
    // library mode.
    if (!libraryReference(path, ResourceBackground, true, reference))
        return false;
    pushUndoOnce();
    c.SetBasePicture(reference, 3);
    c.RenderPage(1, 1, 1, 1);
    return true;
}

bool CanvasDropTarget::dropPageTemplate(const LibraryDragItem& item, QPointF p)
{
    CanvasController& c = m_canvas;
    const auto& apply = GetCanvasTemplateReaders().applyPageTemplate;
    if (!apply)
        return false;
    const IntRect& spread = c.AlbumParam().m_spreadRect;
    const CAlbumData* album = c.CurrentAlbum();
    const bool single = !album || album->m_singlePage;
    // Side 1 is the left half of the spread, or the whole of a single page; having no album counts
    // as single. On a spread 2000 wide, x 1200 gives side 2, but side 1 when single.
    const int side = p.x() < (spread.right - spread.left) / 2 || single ? 1 : 2;
    if (apply(c, library_drag::Build(item), side) != 1)
        return false;
    const CFolvexDoc* doc = c.Document();
    // With a document that is not ready yet, PostInitPages is called in place of rendering at
    // once.
    if (!doc || doc->m_state == CFolvexDoc::StateReady)
        c.RenderPage(1, 1, 1, 1);
    else
        c.PostInitPages();
    return true;
}

bool CanvasDropTarget::dropPictureTemplate(const QString& path, QPointF p)
{
    CanvasController& c = m_canvas;
    const auto& load = GetCanvasTemplateReaders().loadPictureTemplate;
    const int index = c.ElementAtPoint(-2, p);
    if (!load || index < 0)
        return false;
    CRendImage& e = *c.Elements()[size_t(index)];
    // Read into a copy first, so that a file that can't be read leaves the
    // element and the undo ring as they were.
    std::unique_ptr<CRendImage> copy = e.Clone();
    // The copy is emptied before loading so that it holds only what the template brings. A
    // template without a mask or frame therefore takes the element's own away.
    copy->ClearMask();
    copy->ClearFrame();
    if (!load(*copy, path))
        return false;
    pushUndoOnce();
    e.ClearMask();
    e.ClearFrame();
    // Mask, frame and transparency are what the element takes over; other changes the loader may
    // make to the copy are lost with it.
    CopyResImage(copy->m_mask, e.m_mask);
    CopyResImage(copy->m_frame, e.m_frame);
    e.m_transparency = copy->m_transparency;
    e.m_reRender = 1;
    c.RenderPage(1, 1, 1, 1);
    return true;
}

// ------------------------------------------------------------------ characters

bool CanvasDropTarget::dropCharacters(const CanvasDropData& data, int effect, QPointF p)
{
    CanvasController& c = m_canvas;
    // Leaves the drag state first, so that it ends even when the drop is refused below.
    c.SetEditState(1);
    if (c.EditedElement() < 0 || !c.IsValidElement(c.EditedElement()))
        return false;
    CArtfont* t = c.EditedText();
    if (!t || !c.LocateCaret(p, 0))
        return false;
    int line = c.CaretWords()[CanvasController::kCaretLine];
    int character = c.CaretWords()[CanvasController::kCaretCharacter];
    // Text can't be dropped into its own selection: a move would delete the very place it is to be
    // inserted at.
    if (t->IsInSelection(line, character) == 1)
        return false;
    // Only our own character file is read.
    const QString own = CharacterClipboard::FilePath();
    if (own.isEmpty() || QFileInfo(data.text).absoluteFilePath() != QFileInfo(own).absoluteFilePath())
        return false;
    std::string text;
    std::vector<std::unique_ptr<CFontstyle>> styles;
    if (!CharacterClipboard::Read(own, text, styles))
        return false;
    pushUndoOnce();
    if (effect == DropMove) {
        // The caret stays on the same text once the selection is gone.
        const int startLine = t->m_selStartLine, endLine = t->m_selEndLine;
        const int startChar = t->m_selStartChar, endChar = t->m_selEndChar;
        if (line == endLine && character >= endChar) {
            if (startLine == endLine)
                character -= endChar - startChar;
            else
                character = startChar + character - endChar;
            line = startLine;
        } else if (line > endLine) {
            line -= endLine - startLine;
        }
        // This has to run before the selection fields are overwritten below. For a copy it is
        // skipped and the original text stays.
        t->DeleteSelection(1);
    }
    // Start and end are set equal, leaving an empty selection at the drop point for InsertText.
    t->m_selStartLine = t->m_selEndLine = line;
    t->m_selStartChar = t->m_selEndChar = character;
    t->InsertText(text, &styles);
    t->m_reRender = 1;
    // Both the text and the element that holds it are marked, so that the render below redraws the
    // two.
    c.Elements()[size_t(c.EditedElement())]->m_reRender = 1;
    c.RenderPage(1, 1, 1, 1);
    return true;
}
