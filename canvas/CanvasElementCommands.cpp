// CanvasController: the commands on the selected element and on the page
// that need no drag: z-order, deletes, transparency, select all, the end of
// typing, the character commands, the page layout grid and the page style
// for every page.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "canvas/CharacterClipboard.h"
#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/PageRenderer.h"
#include "geometry/CFontElement.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// A text with nothing but white space, which leaving it or select all
// deletes (a picture title stays, empty or not).
[[nodiscard]] bool isEmptyText(const CRendImage& e)
{
    // An element that is not a text fails the cast and counts as not empty, so the callers need
    // not sort out types first.
    const auto* a = dynamic_cast<const CArtfont*>(&e);
    if (!a || a->m_cellKind == CArtfont::kTitleBoxCell)
        return false;
    // std::all_of is true for an empty range, so a text without a single character counts as empty
    // too. Comparing byte by byte works for GBK text because the second byte of a GBK pair is 0x40
    // or above and cannot be mistaken for a space, tab, CR or LF.
    return std::all_of(a->m_text.begin(), a->m_text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Plain text from another program: lines joined by CR LF as texts keep them.
std::string plainTextLines(const QString& text)
{
    QString lines = text;
    // The order of the replacements matters. CR LF pairs are folded to LF before lone CRs are,
    // otherwise a pair would count as two line ends. "a CRLF b CR c" becomes "a LF b LF c", and
    // the last step then turns both LFs into CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::ToGbk(lines);
}

} // namespace

// ------------------------------------------------------------------ z-order

void CanvasController::OnBringToFront()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    // The z-order holds indices into m_elements, bottom first, so the last entry is the top. With
    // the order 4, 7, 2 and element 4 selected, the result is 7, 2, 4. An element missing from the
    // order is not added.
    if (const int at = IndexInZOrder(m_selected); at >= 0) {
        m_zOrder.erase(m_zOrder.begin() + at);
        m_zOrder.push_back(uint32_t(m_selected));
    }
    // A raised element gives up its background overlay, which changes how it looks, so it has to
    // be rendered again.
    e->m_backgroundOverlay = 0;
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnSendToBack()
{
    if (!GetSelectedElement())
        return;
    // The place is looked up before the undo step is pushed, so an element without a place in the
    // z-order leaves no empty step behind.
    const int at = IndexInZOrder(m_selected);
    if (at < 0)
        return;
    PushUndo(true);
    m_zOrder.erase(m_zOrder.begin() + at);
    m_zOrder.insert(m_zOrder.begin(), uint32_t(m_selected));
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnStepForward()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    const int at = IndexInZOrder(m_selected);
    const int top = int(m_zOrder.size()) - 1;
    if (at >= 0 && at < top) {
        // Past the deleted elements above it, to the top at most.
        int to = at + 1;
        // With the order 1, 5, 3 where 5 is deleted, stepping 1 forward swaps it with 3 and gives
        // 3, 5, 1; a swap with 5 would show no change. The bound on top keeps the index inside the
        // order even when the elements above are all deleted.
        while (to < top && !IsValidElement(int(m_zOrder[size_t(to)])))
            ++to;
        std::swap(m_zOrder[size_t(at)], m_zOrder[size_t(to)]);
    }
    e->m_backgroundOverlay = 0;
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnStepBackward()
{
    if (!GetSelectedElement())
        return;
    PushUndo(true);
    const int at = IndexInZOrder(m_selected);
    if (at > 0) {
        // The mirror image of stepping forward: deleted entries below are skipped, down to place 0
        // at the lowest. The overlay flag is left alone here.
        int to = at - 1;
        while (to > 0 && !IsValidElement(int(m_zOrder[size_t(to)])))
            --to;
        std::swap(m_zOrder[size_t(at)], m_zOrder[size_t(to)]);
    }
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnUnderBackground()
{
    if (!GetSelectedElement())
        return;
    // One step for the whole command: undo brings the element back where it was.
    SendBehindBackground(1);
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ deletes

void CanvasController::OnDeleteMask()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    e->ClearMask();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteFramePicture()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    e->ClearFrame();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteBasePicture()
{
    // An empty name means the page has no base picture, so no undo step is spent on it.
    if (m_basePicture.m_name.empty())
        return;
    PushUndo(true);
    m_basePicture.Clear();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnClearSelection()
{
    // A multiple selection can exist while m_selected is -1, so both are tested. The page is drawn
    // in either case.
    if (m_selected != -1 || !m_multiSelection.empty()) {
        m_selected = -1;
        SelectElement(-1, 0);
    }
    RenderPage(1, 1, 1, 1);
}

void CanvasController::BackgroundsToElements()
{
    PushUndo(true);
    // Ownership moves from the background to the element list, which leaves the background entry
    // null. New elements go to the end of m_elements because the z-order stores indices, and these
    // must stay valid. As each one is inserted at the bottom, the second background ends up below
    // the first.
    for (auto& background : m_backgrounds) {
        if (!background)
            continue;
        m_elements.push_back(std::move(background));
        m_zOrder.insert(m_zOrder.begin(), uint32_t(m_elements.size() - 1));
    }
    RenderPage(1, 1, 1, 1);
}

void CanvasController::SetBasePictureFile(const std::string& storedName, int layout)
{
    PushUndo(true);
    m_basePicture.m_name = storedName;
    m_basePicture.m_number = 4;
    m_basePicture.m_sourceKind = kImageFromFile;
    m_basePicture.m_mode = 2;
    m_basePictureLayout = layout;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteLayout()
{
    PushUndo(true);
    m_slots.clear();
    // Links from elements to slots are indices into m_slots, so they have to go together with the
    // slots they point at.
    ClearSlotLinks();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteBackground(int which)
{
    // The range test comes first because the last condition indexes m_backgrounds with the value.
    if (which < 0 || which > 1 || !m_backgrounds[size_t(which)])
        return;
    PushUndo(true);
    m_backgrounds[size_t(which)].reset();
    // Pictures cached with the old background must not be shown again: slot caches are emptied,
    // and elements with a background overlay are marked for rendering.
    for (auto& slot : m_slots) {
        if (slot)
            slot->m_cachedPicture = QImage();
    }
    for (auto& e : m_elements) {
        if (e && e->m_backgroundOverlay)
            e->m_reRender = 1;
    }
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteBorder()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    e->m_outline.clear();
    e->m_shapeId = -1;
    // The line is switched off in the first style alone; further styles keep their dash setting.
    // Deleting the shadow, by contrast, goes through the whole list of styles.
    if (!e->m_styles.empty() && e->m_styles[0])
        e->m_styles[0]->m_lineDash = CFontstyle::kNoLine;
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteShadow()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    for (auto& style : e->m_styles) {
        if (style)
            style->m_shadowOn = 0;
    }
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ transparency

void CanvasController::OnSetTransparency()
{
    CRendImage* e = GetSelectedElement();
    if (!e || !m_transparencyDialog)
        return;
    // The step comes first: a cancelled dialog leaves it in the ring.
    PushUndo(true);
    int value = e->m_transparency;
    if (!m_transparencyDialog(value))
        return;
    // The dialog's answer is not relied on to be in range: 130 is stored as 100 and -5 as 0.
    e->m_transparency = std::clamp(value, 0, 100);
    // A text is not marked for rendering here; the other kinds are.
    if (e->m_kind != kElementArtFont)
        e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ selection

void CanvasController::OnSelectAll()
{
    // Noted before the loop, because the loop selects elements itself and the test after it asks
    // about the state the user started from.
    const bool none = m_selected == -1;
    m_multiSelection.clear();
    int highest = -1;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        if (!IsValidElement(i))
            continue;
        CRendImage& e = *m_elements[size_t(i)];
        // Blank texts are disabled instead of selected. They keep their place in m_elements, so
        // the indices in the z-order stay right.
        if (e.m_kind == kElementArtFont && isEmptyText(e)) {
            e.m_disabled = 1;
            continue;
        }
        SelectElement(i, 1);
        highest = i;
    }
    // Without an earlier selection the valid element with the highest index becomes the main one,
    // which need not be the topmost on the page. With no element to select this stays -1.
    if (none)
        m_selected = highest;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ typing

void CanvasController::EndTextEditing()
{
    if (m_editState == 0 || m_editElement < 0 || m_editElement >= int(m_elements.size()) ||
        !m_elements[size_t(m_editElement)])
        return;
    CRendImage& e = *m_elements[size_t(m_editElement)];
    // The text under typing is either the element itself or a text held by another element. In the
    // second case e is the holder and text a different object, which is why both are marked for
    // rendering below.
    CArtfont* text = e.m_kind == kElementArtFont ? dynamic_cast<CArtfont*>(&e) : EditedText();
    if (!text)
        return;
    // The address test limits the removal to a text that is an element of its own; a text inside
    // another element does not take its holder with it.
    if (&e == text && text->m_text.empty() && text->m_cellKind != CArtfont::kTitleBoxCell)
        e.m_disabled = 1;
    // The selection is collapsed to its start, so no highlighted characters remain once typing has
    // ended.
    text->m_selEndLine = text->m_selStartLine;
    text->m_selEndChar = text->m_selStartChar;
    text->m_reRender = 1;
    e.m_reRender = 1;
    m_glyphEditing = 0;
    // A different member, spelled with a small e, so this is not a recursive call.
    endTextEditing();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteCharacters()
{
    CArtfont* t = TypedText();
    if (!t)
        return;
    PushUndo(true);
    if (!t->DeleteSelection(1))
        return;
    // The caret is kept apart from the text's own selection and has to be brought to where the
    // deletion left it.
    m_caret[kCaretLine] = t->m_selStartLine;
    m_caret[kCaretCharacter] = t->m_selStartChar;
    t->m_reRender = 1;
    // The typed text may belong to the selected element without being that element, so the
    // selected one is marked as well.
    if (CRendImage* e = GetSelectedElement())
        e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

bool CanvasController::OnCopyCharacters()
{
    CArtfont* t = TypedText();
    if (!t)
        return false;
    std::vector<std::unique_ptr<CFontstyle>> styles;
    const std::string text = t->GetSelectedText(&styles);
    // Returning false for an empty selection also keeps a cut from going on to the deletion.
    if (text.empty())
        return false;
    const QString path = CharacterClipboard::FilePath();
    // A file that cannot be written leaves the clipboard as it was.
    if (!CharacterClipboard::Write(path, text, styles))
        return false;
    // The clipboard receives the path of the character file, not the characters. Pasting compares
    // the clipboard text with that path to tell styled characters from ordinary text.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(path);
    return true;
}

void CanvasController::OnCutCharacters()
{
    // The characters go only once they are safe on the clipboard.
    if (OnCopyCharacters())
        OnDeleteCharacters();
}

void CanvasController::OnPasteCharacters()
{
    CArtfont* t = TypedText();
    if (!t)
        return;
    PushUndo(true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString pasted = clipboard ? clipboard->text() : QString();
    if (pasted.isEmpty())
        return;
    const QString path = CharacterClipboard::FilePath();
    // An exact match with the path means our own copied characters, read back with their styles.
    // Other text goes in as plain characters.
    if (!path.isEmpty() && pasted == path) {
        std::string text;
        std::vector<std::unique_ptr<CFontstyle>> styles;
        if (!CharacterClipboard::Read(path, text, styles) || text.empty())
            return;
        t->InsertText(text, styles.empty() ? nullptr : &styles);
    } else {
        t->InsertText(plainTextLines(pasted), nullptr);
    }
    // Typing goes on after the pasted characters.
    t->m_selStartLine = t->m_selEndLine;
    t->m_selStartChar = t->m_selEndChar;
    m_caret[kCaretLine] = t->m_selEndLine;
    m_caret[kCaretCharacter] = t->m_selEndChar;
    t->m_reRender = 1;
    if (CRendImage* e = GetSelectedElement())
        e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ page layout

void CanvasController::OnPageLayout()
{
    PageLayoutGrid grid;
    if (m_pageLayoutDialog && m_pageLayoutDialog(grid))
        (void)ApplyPageLayout(grid); // the dialog refuses a grid without photos with its own message
}

bool CanvasController::ApplyPageLayout(const PageLayoutGrid& g)
{
    // A grid the page cannot hold is refused before anything changes.
    constexpr int kMostSlots = 1000;
    // Dividing instead of multiplying avoids an integer overflow: with 3 rows the limit is 1000 /
    // 3 = 333 columns. The rows are tested first, so the division never meets zero. The limit
    // holds for one page side, and the negated comparisons also refuse NaN sizes.
    if (g.columns <= 0 || g.rows <= 0 || g.columns > kMostSlots / g.rows || !(g.photoWidth > 0) || !(g.photoHeight > 0))
        return false;
    PushUndo(true);
    m_slots.clear();
    const float pageWidth = m_albumParam.m_spreadWidth, pageHeight = m_albumParam.m_spreadHeight;
    const int sides = g.bothPages ? 2 : 1;
    for (int side = 1; side <= sides; ++side) {
        // The right page's grid lies half a spread further, its layers after the left's.
        const float shift = side == 2 ? pageWidth / 2 : 0.0f;
        for (int row = 0; row < g.rows; ++row) {
            for (int column = 0; column < g.columns; ++column) {
                auto slot = std::make_unique<CModelArea>();
                // With a left margin of 10, photos 50 wide and a spacing of 5, column 2 starts at
                // 55 * 2 + 10 = 120. On a spread 400 wide the right page adds 200, giving 320.
                slot->m_x = (g.spacingX + g.photoWidth) * float(column) + g.left + shift;
                slot->m_y = (g.spacingY + g.photoHeight) * float(row) + g.top;
                slot->m_width = g.photoWidth;
                slot->m_height = g.photoHeight;
                slot->m_designWidth = g.bothPages ? pageWidth / 2 : pageWidth;
                slot->m_designHeight = pageHeight;
                slot->m_layoutCode = g.bothPages ? 3 : 4;
                slot->m_side = g.bothPages ? side : 1;
                // The count before the slot is added serves as its layer, so layers run from 0
                // without gaps. For 2 rows of 3 on both pages the right page starts at layer 6.
                slot->m_reserved1 = int32_t(m_slots.size()); // its layer
                m_slots.push_back(std::move(slot));
            }
        }
    }
    ClearSlotLinks();
    RenderPage(1, 1, 1, 1);
    return true;
}

// ------------------------------------------------------------------ page style to every page

void CanvasController::OnBackgroundColourToAllPages()
{
    CFolvexDoc* doc = document();
    CAlbumData* a = doc ? doc->GetAlbum() : nullptr;
    if (!a)
        return;
    if (m_window)
        m_window->SetWaitCursor(true);
    // This page takes one undo step; the others change in the album.
    PushUndo(true);
    m_basePicture.Clear();
    // The last spread can be named by a special value instead of its index. It is resolved here so
    // that the loop recognises the current page and skips it.
    const int here =
        m_albumParam.m_slotNumber == CAlbumParam::kLastSpreadSlot ? a->GetLastSlot() : m_albumParam.m_slotNumber;
    // The preview cache may be shorter than the slot list; it is grown so that storing by slot
    // index below stays in bounds.
    const int count = int(a->m_pageSlots.size());
    if (int(a->m_pageCache.size()) < count)
        a->m_pageCache.resize(size_t(count));
    for (int slot = 0; slot < count; ++slot) {
        PageRing* ring = a->m_pageSlots[size_t(slot)].get();
        if (slot == here || !ring || ring->empty() || !ring->back())
            continue;
        // The newest entry of the ring is the page's current state and is changed in place, so no
        // step is added to that page's ring.
        CCanvasUndo& page = *ring->back();
        page.m_pageStyle.CopyFrom(m_pageStyle);
        page.m_basePicture.Clear();
        page.m_cachedBasePicture = QImage();
        // Its preview from a canvas of its own: this page stays as it is.
        CanvasController worker;
        // The worker reads the page from the album, so this has to follow the changes above or the
        // preview would show the old style.
        worker.ShowAlbumPage(*a, slot);
        worker.RenderPage(0, 0, 0, 0);
        a->m_pageCache[size_t(slot)] = worker.m_pageBitmap;
    }
    RenderPage(1, 1, 1, 1);
    if (m_host)
        m_host->OnPageContentChanged(0);
    if (m_window)
        m_window->SetWaitCursor(false);
}
