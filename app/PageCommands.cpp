/*
 * Changes the number and order of an album's slots while keeping the canvas on the right page. A
 * command checks the slot, has the view store or leave the canvas page, edits the slot arrays and
 * corrects m_currentSlot before the next SwitchPage, which stores the canvas into whatever slot is
 * current. m_pageSlots, m_ringPositions and m_pageCache share one index, so the helpers change
 * them together. Blank and pasted pages both end in insertRing; cutting is CopyPage followed by
 * DeletePage.
 */
#include "app/PageCommands.h"

#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "platform/Messages.h"
#include "app/PageClipboard.h"

#include <QStringList>

#include <algorithm>

namespace {

// Pages a slot holds: one in single-page albums, a spread of two otherwise.
int pagesPerSlot(const CAlbumData& album)
{
    return album.m_singlePage ? 1 : 2;
}

// to is the index after the entry has been taken out: moving 1 to 3 turns A B C D into A C D B. An
// array too short for either index is left alone; both indexes must be non-negative.
template <class T>
void moveEntry(std::vector<T>& entries, int from, int to)
{
    if (from >= static_cast<int>(entries.size()) || to >= static_cast<int>(entries.size()))
        return;
    T moved = std::move(entries[from]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
}

// The slot's entries of the three per-slot arrays go, and its pages with them.
void removeSlot(CAlbumData& album, int slot)
{
    album.m_pageSlots.erase(album.m_pageSlots.begin() + slot);
    // The position and cache arrays may be shorter than the slot array, so each has its own check.
    if (slot < static_cast<int>(album.m_ringPositions.size()))
        album.m_ringPositions.erase(album.m_ringPositions.begin() + slot);
    if (slot < static_cast<int>(album.m_pageCache.size()))
        album.m_pageCache.erase(album.m_pageCache.begin() + slot);
    album.m_pageCount -= pagesPerSlot(album);
}

void insertSlot(CAlbumData& album, int slot, std::unique_ptr<PageRing> ring)
{
    slot = std::min(slot, album.GetSlotCount());
    album.m_pageSlots.insert(album.m_pageSlots.begin() + slot, std::move(ring));
    // Brought to the old slot count first, so that the index is valid: with 5 slots and 3
    // positions, the positions grow to 5 and then to 6 with the new entry.
    album.m_ringPositions.resize(album.m_pageSlots.size() - 1, 0);
    album.m_ringPositions.insert(album.m_ringPositions.begin() + slot, 0);
    album.m_pageCache.resize(album.m_pageSlots.size() - 1);
    album.m_pageCache.insert(album.m_pageCache.begin() + slot, QImage());
    album.m_pageCount += pagesPerSlot(album);
}

} // namespace

PageCommands::MenuState PageCommands::ContextMenu(const CAlbumData& album, int selected, bool clipboardHasPage)
{
    MenuState state;
    const bool inTable = selected >= 0 && selected < album.GetSlotCount();
    state.deleteOrCut = album.m_pageCount > GetBasePageCount(album) && selected > 0 && inTable;
    state.insert = selected != -1 && inTable && album.m_pageCount <= kMaxPagesForInsert;
    state.copy = inTable;
    state.paste = clipboardHasPage;
    return state;
}

void PageCommands::pagesChanged()
{
    m_document.SetModifiedFlag(true);
    Env().SetChangedSinceAutosave(true);
}

int PageCommands::DeletePage(int slot)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album || !ContextMenu(*album, slot, false).deleteOrCut)
        return -1;
    if (platform::ShowMessage(QStringLiteral("是否永久删除该页面?"), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return -1;
    const int last = album->GetLastSlot();
    // The canvas leaves the page first, so nothing is stored into its slot.
    m_view.SwitchPage(slot == last ? slot - 1 : slot + 1, 0);
    removeSlot(*album, slot);
    // Deleting slot 3 of 0 to 5 went to 4, which is slot 3 after the removal; deleting slot 5 went
    // to 4, which keeps its number.
    m_document.m_currentSlot = slot == last ? slot - 1 : slot;
    m_view.SwitchPage(m_document.m_currentSlot, 1);
    pagesChanged();
    return m_document.m_currentSlot;
}

bool PageCommands::CopyPage(int slot)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album || !ContextMenu(*album, slot, false).copy)
        return false;
    m_view.StoreCanvasPage();
    if (PageClipboard::CopySlot(m_document, slot) != PageClipboard::CopyResult::Failed)
        return true;
    platform::ShowMessage(QStringLiteral("页面复制失败，剪贴板没有改变。"), platform::MB_ICONWARNING);
    return false;
}

int PageCommands::CutPage(int slot)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album || !ContextMenu(*album, slot, false).deleteOrCut)
        return -1;
    // Without a copy on the clipboard the page would be lost.
    if (!CopyPage(slot))
        return -1;
    return DeletePage(slot);
}

int PageCommands::InsertBlankPage(int slot)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album || !ContextMenu(*album, slot, false).insert)
        return -1;
    m_view.StoreCanvasPage();
    return insertRing(slot + 1, nullptr);
}

int PageCommands::PastePage(int slot)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album || slot < 0 || slot >= album->GetSlotCount())
        return -1;
    PageClipboard::Pasted pasted = PageClipboard::ReadPage(m_document);
    if (!pasted.read)
        return -1;
    m_view.StoreCanvasPage();
    if (pasted.page) {
        // Fitted to the page it goes in front of (or the last one).
        const int neighbour = slot + 1 < album->GetSlotCount() ? slot + 1 : slot;
        const CCanvasUndo* there = album->GetCurrentPage(neighbour);
        const IntRect r = there ? there->m_pageRect : pasted.page->m_pageRect;
        const QSizeF spread = album->GetSpreadSize(slot + 1);
        ScalePageRecord(*pasted.page, float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top),
                        float(spread.width()), float(spread.height()), album->m_singlePage == 0);
    }
    return insertRing(slot + 1, std::move(pasted.page));
}

int PageCommands::insertRing(int slot, std::unique_ptr<CCanvasUndo> page)
{
    CAlbumData& album = *m_document.GetAlbum();
    std::unique_ptr<PageRing> ring = CAlbumData::MakeRing();
    if (page)
        ring->back() = std::move(page);
    insertSlot(album, slot, std::move(ring));
    // The canvas's page moves with its slot.
    if (m_document.m_currentSlot >= slot)
        ++m_document.m_currentSlot;
    m_view.SwitchPage(slot, 0);
    // Neighbours whose page kind depends on their place are placed again.
    if (slot == album.GetLastSlot()) {
        // After an append the former last page sits at slot - 1 and is reloaded as an inner one;
        // after an insertion at 1 the former first inner page sits at 2. The new slot is switched
        // to last, so it ends as the current one.
        m_view.SwitchPage(slot - 1, 2);
        m_view.SwitchPage(slot, 1);
    } else if (slot == 1) {
        m_view.SwitchPage(2, 2);
        m_view.SwitchPage(1, 2);
    } else {
        m_view.SwitchPage(slot, 1);
    }
    pagesChanged();
    return m_document.m_currentSlot;
}

QString PageCommands::PageDragText(int slot)
{
    return QStringLiteral("%1,%2").arg(slot).arg(kPageDragKind);
}

int PageCommands::DraggedSlot(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return -1;
    bool slotOk = false, kindOk = false;
    const int slot = parts[0].trimmed().toInt(&slotOk);
    const int kind = parts[1].trimmed().toInt(&kindOk);
    // "7,5" gives 7, while "0,5" (the cover), "7,4" (another kind) and "7" (one part) give -1.
    return slotOk && kindOk && kind == kPageDragKind && slot > 0 ? slot : -1;
}

int PageCommands::InsertPosition(int along, int scroll, int pitch, int margin)
{
    if (pitch <= 0)
        return -1;
    // Half a pitch rounds to the nearest gap: with pitch 100, margin 10 and no scroll, 50 gives 90
    // / 100 = 0 and 70 gives 110 / 100 = 1. Negative offsets are caught first, since integer
    // division would turn -30 / 100 into 0.
    const int offset = pitch / 2 + scroll + along - margin;
    return offset < 0 ? -1 : offset / pitch;
}

int PageCommands::MovePage(int from, int to)
{
    CAlbumData* album = m_document.GetAlbum();
    if (!album)
        return -1;
    const int count = album->GetSlotCount();
    // Dropped indexes come from outside data: both are checked.
    if (from <= 0 || from >= count || to < 1 || to > count || to == from || to == from + 1)
        return -1;
    m_view.StoreCanvasPage();
    // to counts gaps before the removal, so a move to the right loses one: slot 2 to gap 5 ends at
    // 4. Gaps from and from + 1 were refused above because the page would stay put.
    const int moved = from < to ? to - 1 : to;
    moveEntry(album->m_pageSlots, from, moved);
    moveEntry(album->m_ringPositions, from, moved);
    moveEntry(album->m_pageCache, from, moved);
    // The canvas's page follows its slot, so that the switches below store
    // it where it now is.
    int& current = m_document.m_currentSlot;
    if (current == from) {
        current = moved;
    } else {
        // Traces the current slot through the removal and then the insertion: with 2 moved to 4,
        // current 3 becomes 2, while current 5 becomes 4 and then 5 again.
        const int without = current - (current > from ? 1 : 0);
        current = without + (without >= moved ? 1 : 0);
    }
    const int last = album->GetLastSlot();
    // The page that took over slot from is now the last or the first inner one, so it is reloaded
    // for its new place.
    if (from == last || from == 1) {
        m_view.SwitchPage(from, 2);
        m_view.SwitchPage(moved, 1);
    }
    // The same goes for the page pushed out of the first or last place, now at 2 or moved - 1. The
    // moved page is switched to last and stays current.
    if (moved == 1) {
        m_view.SwitchPage(2, 2);
        m_view.SwitchPage(moved, 1);
    } else if (moved == last) {
        m_view.SwitchPage(moved - 1, 2);
        m_view.SwitchPage(moved, 1);
    } else {
        m_view.SwitchPage(moved, 1);
    }
    pagesChanged();
    return moved;
}
