// CanvasController: the page going into and out of the canvas as a page
// record, and the page's undo ring of whole-page snapshots.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"

#include <algorithm>

namespace {

// Laid out like the lParam that Undo and Redo build: zoom index in the high 16 bits, hint in the
// low 16. Here 0xFFFF stands where the zoom index would be, and 0x0064 is 100, the value of
// kHintFromUndo.
constexpr uint32_t kUnchangedZoomAndHint = 0xFFFF0064;
// The last entry of the zoom table, whose factor the user sets.
constexpr int kCustomZoomIndex = CEnvParam::kZoomFactorCount - 1;
// Bit 16 of the wParam given to OnUndoState; bit 0 tells that undo is possible. With steps on both
// sides the value is 0x10001.
constexpr uint32_t kRedoAvailable = 0x10000;
constexpr uint32_t kHintFromUndo = 100;
constexpr int kMaxUndoDepth = 50;

} // namespace

// Caps the setting at kMaxUndoDepth but lets zero and negative values through, so callers test for
// d <= 0 or clamp with std::max.
int CanvasController::UndoDepth() const
{
    return std::min(Env().m_undoDepth, kMaxUndoDepth);
}

// Redo steps start at m_undoPos itself. Being const, this cannot resize the ring, so it checks the
// position against the ring's real size as well as the depth in force.
bool CanvasController::CanRedo() const
{
    const int position = m_undoPos;
    return position < UndoDepth() && position < int(m_undoRing.size()) && m_undoRing[size_t(position)];
}

// Brings the ring to depth + 1 entries and the position into 0..depth. Entries below m_undoPos are
// undo steps, those from m_undoPos up to depth - 1 are redo steps. Pushing, undoing and redoing
// store nothing at index depth; it keeps m_undoRing[m_undoPos] a valid access when the position
// equals depth.
void CanvasController::ensureRingSize()
{
    const int d = UndoDepth();
    if (d < 0)
        return;
    if (m_undoRing.size() != static_cast<size_t>(d) + 1)
        m_undoRing.resize(static_cast<size_t>(d) + 1);
    m_undoPos = std::clamp(m_undoPos, 0, d);
}

// Must run before the page is changed, since the snapshot is the state Undo returns to. The depth
// test spares cloning the whole page when no undo is kept.
void CanvasController::PushUndo(bool modified)
{
    if (UndoDepth() > 0)
        PushUndoStep(SnapshotPage(), modified);
}

// Takes ownership of a record of the page as it was before the edit, for callers that made the
// snapshot themselves.
void CanvasController::PushUndoStep(std::unique_ptr<CCanvasUndo> before, bool modified)
{
    const int d = UndoDepth();
    if (d <= 0)
        return;
    ensureRingSize();
    if (modified) {
        m_pageModified = 1;
        Env().SetChangedSinceAutosave(true);
        if (CFolvexDoc* doc = document())
            doc->SetModifiedFlag(true);
    }
    // With d = 3 and steps A, B, C at position 3, the rotation gives B, C, A; A is freed, the
    // position drops to 2, and the new step lands at index 2, leaving the position at 3 again.
    if (m_undoPos >= d) {
        // The ring is full: the oldest step goes.
        std::rotate(m_undoRing.begin(), m_undoRing.begin() + 1, m_undoRing.begin() + d);
        m_undoRing[d - 1].reset();
        m_undoPos = d - 1;
    }
    // A new edit ends the redo branch: the steps from the position upwards belong to a page state
    // that can no longer be reached.
    for (int i = m_undoPos; i < d; ++i)
        m_undoRing[i].reset();
    m_undoRing[m_undoPos] = std::move(before);
    ++m_undoPos;
    post([](CanvasHost& host) { host.OnUndoState(1, kUnchangedZoomAndHint); });
}

// Swaps the page with the step below the position. The slot that held the earlier state then holds
// the present one, which is just where Redo looks for it.
void CanvasController::Undo()
{
    ensureRingSize();
    if (m_undoPos <= 0 || !m_undoRing[m_undoPos - 1])
        return;
    --m_undoPos;
    // The zoom is the view's, not the page's: an undo keeps what is shown.
    const int zoom = m_zoomIndex;
    const QPointF centre = m_viewCentre;
    // Must come before LoadPage, which frees the present page first.
    std::unique_ptr<CCanvasUndo> current = SnapshotPage();
    LoadPage(std::move(m_undoRing[m_undoPos]));
    m_undoRing[m_undoPos] = std::move(current);
    m_zoomIndex = zoom;
    m_viewCentre = centre;
    const uint32_t wParam = kRedoAvailable + (m_undoPos > 0 ? 1 : 0);
    const uint32_t lParam = (uint32_t(m_zoomIndex) << 16) + kHintFromUndo;
    post([wParam, lParam](CanvasHost& host) { host.OnUndoState(wParam, lParam); });
    RenderPage(1, 0, 1, 1);
    UpdateScrollSizes();
    invalidate();
    m_toolMode = TM_SELECT;
}

// Mirror of Undo: the swap happens at m_undoPos and the position moves up afterwards, so the
// replaced page lies at m_undoPos - 1, where Undo finds it.
void CanvasController::Redo()
{
    ensureRingSize();
    const int d = UndoDepth();
    if (m_undoPos >= d || !m_undoRing[m_undoPos])
        return;
    const int zoom = m_zoomIndex;
    const QPointF centre = m_viewCentre;
    std::unique_ptr<CCanvasUndo> current = SnapshotPage();
    LoadPage(std::move(m_undoRing[m_undoPos]));
    m_undoRing[m_undoPos] = std::move(current);
    ++m_undoPos;
    m_zoomIndex = zoom;
    m_viewCentre = centre;
    const bool moreRedo = m_undoPos < d && m_undoRing[m_undoPos];
    // Undo is certain to be possible here, as the position has just been raised to at least 1.
    const uint32_t wParam = 1 + (moreRedo ? kRedoAvailable : 0);
    const uint32_t lParam = (uint32_t(m_zoomIndex) << 16) + kHintFromUndo;
    post([wParam, lParam](CanvasHost& host) { host.OnUndoState(wParam, lParam); });
    RenderPage(1, 0, 1, 1);
    UpdateScrollSizes();
    invalidate();
    m_toolMode = TM_SELECT;
}

// Builds a deep copy of elements, slots and backgrounds, so later edits don't reach the record.
// LoadPage is its counterpart: a page field added to one has to be added to the other.
std::unique_ptr<CCanvasUndo> CanvasController::SnapshotPage() const
{
    auto r = std::make_unique<CCanvasUndo>();
    r->m_pageBitmap = m_pageBitmap;
    CopyResImage(m_basePicture, r->m_basePicture);
    r->m_basePictureLayout = m_basePictureLayout;

    // The record numbers its elements in drawing order; every index the
    // canvas keeps is carried over to that numbering, so that a restored
    // selection names the same element.
    std::vector<int> position(m_elements.size(), -1);
    for (uint32_t entry : m_zOrder) {
        // Skips entries out of range, repeated or pointing at no element. With three elements and
        // z-order 2, 0, element 2 becomes 0 and element 0 becomes 1; element 1 is not in the
        // order, so it is left out and a selection of it maps to -1.
        if (entry >= m_elements.size() || position[entry] != -1 || !m_elements[entry])
            continue;
        position[entry] = static_cast<int>(r->m_elements.size());
        r->m_drawOrder.push_back(static_cast<uint32_t>(r->m_elements.size()));
        r->m_elements.push_back(m_elements[entry]->Clone());
    }
    auto remap = [&](int index) {
        return index >= 0 && index < static_cast<int>(position.size()) ? position[index] : -1;
    };
    r->m_selected = remap(m_selected);
    for (uint32_t entry : m_multiSelection) {
        // The value uint32_t(-1) is kept as a marker in the list. It needs its own branch, because
        // remap would turn it into -1 and it would be dropped like a lost element.
        if (entry == uint32_t(-1)) {
            r->m_multiSelection.push_back(entry);
        } else if (const int mapped = remap(static_cast<int>(entry)); mapped >= 0) {
            r->m_multiSelection.push_back(static_cast<uint32_t>(mapped));
        }
    }
    r->m_editedElement = remap(m_editElement);

    r->m_zoomIndex = m_zoomIndex;
    // A factor of 0 means none was stored; SetUndoSet applies only factors above 0.
    r->m_customZoomFactor = m_zoomIndex == kCustomZoomIndex ? ZoomFactorAt(kCustomZoomIndex) : 0.0f;
    r->m_viewCentreX = float(m_viewCentre.x());
    r->m_viewCentreY = float(m_viewCentre.y());
    r->m_backgroundMode = m_halfBackground;
    r->m_pageOption = m_pageOption;
    r->m_outputResolution = m_resolutionIndex;
    r->m_pageStyle.CopyFrom(m_pageStyle);
    r->m_pageRect = m_albumParam.m_spreadRect;
    r->m_pageExtent = m_albumParam.m_windowRect;
    r->m_pageWidth = m_albumParam.m_spreadWidth;
    r->m_pageHeight = m_albumParam.m_spreadHeight;
    r->m_slotNumber = m_albumParam.m_slotNumber;
    r->m_glyphEditing = m_glyphEditing;
    r->m_textEditState = m_editState;
    r->m_caret = m_caret;
    r->m_guideX = m_guideV;
    r->m_guideY = m_guideH;
    r->m_crossPageEditing = m_crossPageEditing;
    // Empty slots are squeezed out, so slot indices may shift in the record, whereas backgrounds
    // keep theirs.
    for (const auto& slot : m_slots) {
        if (slot)
            r->m_templateSlots.push_back(slot->Clone());
    }
    for (size_t i = 0; i < m_backgrounds.size(); ++i) {
        if (m_backgrounds[i])
            r->m_backgrounds[i] = m_backgrounds[i]->Clone();
    }
    return r;
}

// Leaves m_selected and m_editElement pointing at freed elements until resetPage sets them to -1,
// so LoadPage calls both in this order.
void CanvasController::freePage()
{
    m_pageBitmap = QImage();
    m_turnBitmap = QImage();
    m_dragPicture = QImage();
    m_elements.clear();
    m_slots.clear();
    for (auto& background : m_backgrounds)
        background.reset();
    m_zOrder.clear();
    m_multiSelection.clear();
}

void CanvasController::resetPage()
{
    CopyResImage(CResImage(), m_basePicture);
    m_basePictureLayout = 3;
    m_selected = -1;
    m_zoomIndex = 1;
    m_resolutionIndex = 1;
    m_scrollPos = QPoint(0, 0);
    m_viewCentre = QPointF(0, 0);
    m_halfBackground = 0;
    m_pageOption = 3;
    m_pageColourApplied = 0;
    m_editState = 0;
    m_glyphEditing = 0;
    m_editElement = -1;
    m_caret[kCaretLine] = 0;
    m_caret[kCaretCharacter] = 0;
    m_caret[kCaretFound] = 0;
    const IntRect& r = m_albumParam.m_spreadRect;
    const CAlbumData* a = album();
    const bool singlePage = !a || a->m_singlePage;
    // A spread 2000 wide puts the vertical guide at 200 for a single page and at 100 otherwise.
    // Having no album counts as single.
    m_guideV = float(r.right - r.left) / (singlePage ? 10.0f : 20.0f);
    m_guideH = float(r.bottom - r.top) / 10.0f;
    m_crossPageEditing = 0;
    m_pageStyle.CopyFrom(CFontstyle());
}

// Consumes the record by moving its contents out, so a caller that needs to keep it passes a
// clone. A null record leaves the blank default page with the album rectangles as they were.
void CanvasController::LoadPage(std::unique_ptr<CCanvasUndo> record)
{
    freePage();
    resetPage();
    if (!record)
        return;
    // Kept before the record overwrites it, for the comparison at the end.
    const IntRect oldWindow = m_albumParam.m_windowRect;
    CCanvasUndo& r = *record;
    m_albumParam.m_spreadRect = r.m_pageRect;
    m_albumParam.m_windowRect = r.m_pageExtent;
    m_albumParam.m_spreadWidth = r.m_pageWidth;
    m_albumParam.m_spreadHeight = r.m_pageHeight;
    m_albumParam.m_slotNumber = r.m_slotNumber;
    m_pageBitmap = r.m_pageBitmap;
    CopyResImage(r.m_basePicture, m_basePicture);
    m_basePictureLayout = r.m_basePictureLayout;
    m_selected = r.m_selected;
    m_zoomIndex = std::clamp(r.m_zoomIndex, 1, CEnvParam::kZoomFactorCount - 1);
    m_pageStyle.CopyFrom(r.m_pageStyle);
    m_halfBackground = r.m_backgroundMode;
    m_pageOption = r.m_pageOption;
    m_resolutionIndex = r.m_outputResolution;
    m_editState = r.m_textEditState;
    m_glyphEditing = r.m_glyphEditing;
    m_editElement = r.m_editedElement;
    m_caret = r.m_caret;
    m_guideV = r.m_guideX;
    m_guideH = r.m_guideY;
    m_crossPageEditing = r.m_crossPageEditing;
    m_multiSelection = std::move(r.m_multiSelection);
    m_slots = std::move(r.m_templateSlots);
    for (size_t i = 0; i < m_backgrounds.size(); ++i)
        m_backgrounds[i] = std::move(r.m_backgrounds[i]);
    m_zOrder = std::move(r.m_drawOrder);
    m_viewCentre = QPointF(r.m_viewCentreX, r.m_viewCentreY);
    m_elements = std::move(r.m_elements);
    record.reset();

    // Indices of a stored page are only trusted inside the page.
    const int n = static_cast<int>(m_elements.size());
    if (m_selected >= n)
        m_selected = -1;
    if (m_editElement >= n)
        m_editElement = -1;
    // The marker is larger than any element count and must be exempted by hand.
    std::erase_if(m_multiSelection, [n](uint32_t e) { return e != uint32_t(-1) && e >= uint32_t(n); });
    // A page read from a file knows only its selected element: it shows
    // selected, as the commands that act on it take it.
    if (m_multiSelection.empty() && m_selected >= 0)
        m_multiSelection.push_back(uint32_t(m_selected));

    // Undo and Redo put back their own zoom and centre after this, so a refit here doesn't change
    // their view.
    if (!(m_albumParam.m_windowRect == oldWindow))
        FitWholeView(true);
}

// Copies the ring into a set of depth + 1 entries: history first, the present page last. The ring
// itself stays untouched.
std::unique_ptr<PageRing> CanvasController::GetUndoSet(int& position) const
{
    const int d = std::max(UndoDepth(), 0);
    auto set = std::make_unique<PageRing>(static_cast<size_t>(d) + 1);
    for (int i = 0; i < d; ++i) {
        // An unmodified page is stored without history and with position 0. The size test covers a
        // ring not yet grown to the present depth.
        if (m_pageModified && i < static_cast<int>(m_undoRing.size()) && m_undoRing[i])
            (*set)[i] = ClonePageRecord(*m_undoRing[i]);
    }
    position = m_pageModified ? m_undoPos : 0;
    (*set)[d] = SnapshotPage();
    return set;
}

// Takes only clones from the set, which stays with its owner and can be loaded again. Without a
// page in the last entry the canvas is left blank with an empty ring.
void CanvasController::SetUndoSet(const PageRing* set, int position)
{
    const int d = std::max(UndoDepth(), 0);
    m_undoRing.clear();
    m_undoRing.resize(static_cast<size_t>(d) + 1);
    m_undoPos = 0;
    if (!set || set->empty() || !set->back()) {
        LoadPage(nullptr);
        return;
    }
    // The page is the set's last entry; a set of another depth than the
    // one in force keeps its page and drops its history.
    const CCanvasUndo& page = *set->back();
    // The view shows the page at the custom factor it was stored with.
    if (page.m_zoomIndex == kCustomZoomIndex && page.m_customZoomFactor > 0.0f)
        SetCustomZoomFactor(page.m_customZoomFactor);
    LoadPage(ClonePageRecord(page));
    m_pageModified = 0;
    // A set stored at depth 10 has 11 entries; at depth 20 the test expects 21, so the ring stays
    // empty at position 0.
    if (set->size() != static_cast<size_t>(d) + 1)
        return;
    m_undoPos = std::clamp(position, 0, d);
    for (int j = 0; j < d; ++j) {
        if ((*set)[j])
            m_undoRing[j] = ClonePageRecord(*(*set)[j]);
    }
}

void CanvasController::StorePageInto(CAlbumData& album, int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(album.m_pageSlots.size()))
        return;
    int position = 0;
    // GetUndoSet also fills in position, so this call has to come before the position is stored.
    album.SetPageSlot(slot, GetUndoSet(position));
    if (slot < static_cast<int>(album.m_ringPositions.size()))
        album.m_ringPositions[slot] = static_cast<uint32_t>(position);
}

// An unknown slot shows a blank page, and a slot with no stored ring position starts at 0.
IntRect CanvasController::ShowAlbumPage(const CAlbumData& album, int slot)
{
    PlacePage(album, slot, false);
    const bool known = slot >= 0 && slot < static_cast<int>(album.m_pageSlots.size());
    const int position = known && slot < static_cast<int>(album.m_ringPositions.size())
                             ? static_cast<int>(album.m_ringPositions[slot])
                             : 0;
    SetUndoSet(known ? album.m_pageSlots[slot].get() : nullptr, position);
    // Loading a record has replaced the rectangles and slot number in m_albumParam with the stored
    // ones, so the page is placed for this slot once more.
    return PlacePage(album, slot, false);
}
