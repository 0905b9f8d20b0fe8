// CanvasController: composing the page held by the canvas through the page
// renderer, and what the main view hears after a render.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"

namespace {

// Passed as the first argument of both OnUndoState calls in notifyPageRendered, so a render
// reports only the zoom and the selection flag.
constexpr uint32_t kUndoRedoUnchanged = 0x00640064;

} // namespace

// The element list, drawing order, slots, styles and base cache go in as pointers to the
// controller's own members, so the result must not outlive the controller and reflects later
// changes to those members.
PageContent CanvasController::Content()
{
    PageContent c;
    c.elements = &m_elements;
    c.zOrder = &m_zOrder;
    c.templateSlots = &m_slots;
    c.backgrounds = &m_backgrounds;
    c.basePicture = &m_basePicture;
    c.basePictureLayout = m_basePictureLayout;
    c.pageStyle = &m_pageStyle;
    c.resolutionIndex = m_resolutionIndex;
    c.crossPageEditing = m_crossPageEditing;
    c.geometry = m_albumParam;
    c.baseCache = &m_baseCache;
    if (const CAlbumData* a = album())
        c.SetAlbum(*a);
    // Settings owned by this canvas win over the shared environment when they are present.
    c.flyPageEdit = (m_ownSettings ? m_ownSettings->allowFlyPageEdit : Env().m_allowFlyPageEdit) != 0;
    return c;
}

void CanvasController::RenderPage(int notifyPreview, int paint, int drawMultiSelection, int notifyFormat)
{
    // An empty or inverted page rectangle ends the call before anything happens: the last bitmap
    // stays, and neither a repaint nor a notification follows.
    const IntRect& page = m_albumParam.m_spreadRect;
    if (page.right <= page.left || page.bottom <= page.top)
        return;
    if (m_editState != 0 && m_editElement != m_selected) {
        // Another element was chosen: typing ends as the user ends it, so
        // that a new text left empty goes.
        EndTextEditing();
        // EndTextEditing and endTextEditing are two methods that differ only in their first
        // letter. The nested render runs when the first left m_editState set; it gets past the
        // check above only because the second ends the editing state.
        if (m_editState != 0) {
            endTextEditing();
            RenderPage(1, 1, 1, 1);
        }
        return;
    }
    CEnvParam& env = Env();
    // The choice is taken only when a current style exists, because the second test is skipped
    // without one.
    if (env.m_pCurrentStyle && env.TakePageBackgroundChoice()) {
        // A format dialog chose a new page fill: it replaces the base picture.
        PushUndo(true);
        // The undo step is pushed before the style and the base picture are overwritten, so it can
        // still record the old ones.
        m_pageColourApplied = 1;
        m_pageStyle.CopyFrom(*env.m_pCurrentStyle);
        CopyResImage(CResImage(), m_basePicture);
    } else {
        env.ShowPageBackground(m_pageStyle.m_fillColor);
        m_pageColourApplied = 0;
    }
    ScreenRenderOptions options;
    // The bitmap is made in device pixels and later tagged with the same ratio, so Qt draws it at
    // its logical size. Zoom 0.5 on a ratio 2 screen renders at 1.0 and is shown at half that
    // size.
    options.zoom = ZoomFactor() * float(m_devicePixelRatio);
    const CanvasViewSettings view = Settings();
    options.dpiX = view.dpiX;
    options.dpiY = view.dpiY;
    options.leaveOut = drawMultiSelection ? nullptr : &m_multiSelection;
    options.multiSelection = &m_multiSelection;
    options.selected = m_selected;
    options.editState = m_editState;
    options.glyphEditing = m_glyphEditing;
    PageContent content = Content();
    m_pageBitmap = PageRenderer::RenderPage(content, options);
    m_pageBitmap.setDevicePixelRatio(m_devicePixelRatio);
    if (paint)
        RepaintWithSelection(0);
    notifyPageRendered(notifyPreview, notifyFormat);
}

void CanvasController::SetDevicePixelRatio(qreal ratio)
{
    // The negated comparison also turns away NaN, which a test for ratio <= 0 would let through.
    if (!(ratio > 0) || ratio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = ratio;
    // Before the first render there is nothing to redo, as RenderPage reads the new ratio itself.
    // Paint is 0 here, so this call requests no repaint.
    if (!m_pageBitmap.isNull())
        RenderPage(0, 0, 1, 0);
}

QImage CanvasController::RenderPageBitmap(int width, int height, int drawGuides, int albumSize, int transparent)
{
    OutputRenderOptions options;
    options.width = width;
    options.height = height;
    options.drawGuides = drawGuides != 0;
    options.albumSize = albumSize != 0;
    options.transparent = transparent != 0;
    // Works from the same content as the screen render but leaves m_pageBitmap, the selection and
    // the text editing alone.
    PageContent content = Content();
    return PageRenderer::RenderPageBitmap(content, options);
}

void CanvasController::notifyPageRendered(int notifyPreview, int notifyFormat)
{
    if (!m_host)
        return;
    if (notifyPreview)
        m_host->OnPagePreview(m_albumParam.m_slotNumber);
    if (!notifyFormat)
        return;
    // The zoom index fills the upper 16 bits and bit 0 tells whether an element is selected: index
    // 3 gives 0x00030001 with a selection and 0x00030000 without.
    const uint32_t zoom = uint32_t(m_zoomIndex) << 16;
    if (CRendImage* e = GetSelectedElement()) {
        e->CopyStyleToCurrent();
        // The element's own kind overrides the 4 of a multiple selection, so several elements
        // whose selected one is a photo report 1.
        int kind = m_multiSelection.size() > 1 ? 4 : 0;
        if (e->m_kind == kElementPhoto)
            kind = 1;
        else if (e->m_kind == kElementShape || e->m_kind == kElementBalloon || e->m_kind == kElementCombinedShape)
            kind = 3;
        // Art fonts report 2, except in state 3, the drag of characters out of the text, when no
        // selection kind is sent.
        const bool artFont = e->m_kind == kElementArtFont;
        if (artFont && m_editState != 3)
            m_host->OnSelectionKind(2);
        else if (!artFont)
            m_host->OnSelectionKind(kind);
        m_host->OnUndoState(kUndoRedoUnchanged, zoom | 1);
    } else {
        // The zoom is captured by value, so the posted call does not depend on this method's
        // locals.
        post([zoom](CanvasHost& host) { host.OnUndoState(kUndoRedoUnchanged, zoom); });
        m_host->OnSelectionKind(0);
    }
}

void CanvasController::GetTextEditState(std::array<int32_t, 14>& caret) const
{
    // The hit point, the caret's ends, its offsets and the found flag.
    for (int i = 3; i <= 10; ++i)
        caret[i] = 0;
    // With no caret to report, the entries outside 3 to 10 and the found flag keep what the caller
    // passed in. State 2, a press or paused typing, counts as no caret.
    caret[kCaretFound] = 0;
    const CRendImage* e = GetSelectedElement();
    if ((m_editState == 1 || m_editState == 3) && e &&
        (e->m_kind == kElementArtFont || e->m_kind == kElementBalloon || e->m_kind == kElementCalendar))
        caret = m_caret;
}

void CanvasController::RepaintWithSelection(int drawCaret)
{
    m_repaintCaret = drawCaret != 0;
    invalidate();
}
