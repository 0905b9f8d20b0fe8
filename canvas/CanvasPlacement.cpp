// CanvasController: where the canvas window goes in the main view, the
// whole-view fit, zoom and scrolling.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/RectFitting.h"

#include <algorithm>
#include <cmath>

namespace {

// An inverted rectangle counts as empty too, so code that passes this check can rely on a positive
// width and height.
[[nodiscard]] bool isEmpty(const IntRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

int width(const IntRect& r)
{
    return r.right - r.left;
}

int height(const IntRect& r)
{
    return r.bottom - r.top;
}

// Room above the page for the page buttons.
int topRoom(const CanvasViewSettings& view, int withButtons, int without)
{
    return view.interfaceStyle == 0 || view.showPageButtons ? withButtons : without;
}

} // namespace

float CanvasController::ZoomFactor() const
{
    return ZoomFactorAt(m_zoomIndex);
}

// An index outside the table is clamped to the nearest entry, so the lookup cannot run past either
// end. The controller's own settings win over the shared environment when they exist.
float CanvasController::ZoomFactorAt(int index) const
{
    const auto& factors = m_ownSettings ? m_ownSettings->zoomFactors : Env().m_zoomFactors;
    return factors[size_t(std::clamp(index, 0, CEnvParam::kZoomFactorCount - 1))];
}

// The last entry of the table is the custom one. Only the table changes here; nothing is placed or
// redrawn.
void CanvasController::SetCustomZoomFactor(float factor)
{
    auto& factors = m_ownSettings ? m_ownSettings->zoomFactors : Env().m_zoomFactors;
    factors[CEnvParam::kZoomFactorCount - 1] = factor;
}

// Returns where the canvas window should go, or an empty rectangle when there is no canvas area,
// which callers must check before moving the window. The album is kept by address and SetZoom may
// use it again, so it has to outlive that use.
IntRect CanvasController::PlacePage(const CAlbumData& album, int pageIndex, bool markDirty)
{
    m_album = &album;
    const CanvasViewSettings view = Settings();
    CAlbumParam& g = m_albumParam;
    g.PlaceSlot(album, pageIndex, view.allowFlyPageEdit != 0);
    const float f = ZoomFactor();
    // Scroll bars get room only when the page is enlarged beyond its natural size.
    const int bars = f > 1.0f ? m_scrollBarExtent : 0;

    const IntRect& A = view.canvasArea;
    if (isEmpty(A))
        return IntRect{};
    if (m_zoomIndex == 1) {
        FitWholeView(markDirty);
        return g.m_windowRect;
    }

    const int pw = static_cast<int>(width(g.m_windowRect) * f);
    const int ph = static_cast<int>(height(g.m_windowRect) * f);
    IntRect window;
    const int W = width(A);
    // A page narrower than the canvas is centred, and the window grows by half a bar on each side.
    // With W 1000, pw 600, bars 16 and A.left 0 it runs from 192 to 808. A wider page fills the
    // canvas less a 2 pixel margin.
    if (pw < W) {
        window.left = (W - pw) / 2 - bars / 2 + A.left;
        window.right = (pw + W) / 2 + bars / 2 + A.left;
    } else {
        window.left = A.left + 2;
        window.right = A.right - 2;
    }
    const int t = view.interfaceStyle != 0 && !view.showPageButtons ? 0 : 25;
    const int H = height(A);
    if (ph < H - t) {
        // The vertical centring sits 11 pixels lower: with H 800, ph 400, no bars and A.top 0 the
        // window runs from 211 to 611.
        window.top = (H - ph) / 2 - bars / 2 + A.top + 11;
        window.bottom = (H + ph) / 2 + bars / 2 + A.top + 11;
    } else {
        window.top = A.top + t;
        window.bottom = A.bottom - 2;
    }
    const int offset = view.useRuler ? kRulerBand : 0;
    // The spread becomes relative to the canvas window, behind the ruler band if there is one. Its
    // size stays unzoomed; the zoom factor is applied separately, as in UpdateScrollSizes.
    g.m_spreadRect = IntRect{offset, offset, offset + width(g.m_spreadRect), offset + height(g.m_spreadRect)};
    if (markDirty) {
        for (auto& e : m_elements) {
            if (e)
                e->m_reRender = 1;
        }
        for (auto& b : m_backgrounds) {
            if (b)
                b->m_reRender = 1;
        }
    }
    return window;
}

// Works only at zoom index 1. It fits the spread into the canvas area, then scales the content by
// the change in spread width.
void CanvasController::FitWholeView(bool markDirty)
{
    const CanvasViewSettings view = Settings();
    const IntRect& A = view.canvasArea;
    if (m_zoomIndex != 1 || isEmpty(A))
        return;
    CAlbumParam& g = m_albumParam;
    // Copied before the spread rectangle is overwritten below, because the scale is new width over
    // old width.
    const IntRect old = g.m_spreadRect;
    const int t = topRoom(view, 25, 2);
    const bool ruler = view.useRuler != 0;
    const IntRect box = ruler ? IntRect{A.left + 22, A.top + t + 20, A.right - 2, A.bottom - 2}
                              : IntRect{A.left + 2, A.top + t, A.right - 2, A.bottom - 2};
    const IntRect fitted =
        FitRectKeepAspect(box, IntRect{0, 0, static_cast<int>(g.m_spreadWidth), static_cast<int>(g.m_spreadHeight)});
    g.m_windowRect = fitted;
    g.m_spreadRect = IntRect{0, 0, width(fitted), height(fitted)};
    if (ruler) {
        g.m_spreadRect = IntRect{kRulerBand, kRulerBand, width(fitted) + kRulerBand, height(fitted) + kRulerBand};
        // The window reaches out left and up by the ruler band, while its right and bottom edges
        // stay on the fitted page.
        g.m_windowRect.left -= kRulerBand;
        g.m_windowRect.top -= kRulerBand;
    }
    // An empty old spread gives no usable ratio and would divide by zero. Going from 800 to 1000
    // pixels gives 1.25, so a frame at x 40 moves to 50.
    if (!isEmpty(old))
        rescaleContent(float(width(g.m_spreadRect)) / float(width(old)), markDirty);
}

void CanvasController::rescaleContent(float s, bool markDirty)
{
    // Guides follow the spread even when markDirty is false; frames and styles change only when it
    // is true.
    m_guideV *= s;
    m_guideH *= s;
    if (!markDirty)
        return;
    auto scaleFrame = [s](CRendImage& e) {
        e.m_frameX *= s;
        e.m_frameY *= s;
        e.m_frameWidth *= s;
        e.m_frameHeight *= s;
        e.m_reRender = 1;
    };
    for (auto& e : m_elements) {
        if (!e)
            continue;
        scaleFrame(*e);
        if (!e->m_styles.empty() && e->m_styles[0]) {
            CFontstyle& style = *e->m_styles[0];
            // Line width and shadow offsets are limited after scaling: a width of 80 at a scale of
            // 1.5 stops at 100, not 120.
            style.m_lineWidth = std::min(style.m_lineWidth * s, 100.0f);
            style.m_shadowOffsetX = std::clamp(style.m_shadowOffsetX * s, -100.0f, 100.0f);
            style.m_shadowOffsetY = std::clamp(style.m_shadowOffsetY * s, -100.0f, 100.0f);
        }
        if (e->m_kind != kElementArtFont && e->m_kind != kElementPictureGroup)
            e->m_legacyScale *= s;
    }
    for (auto& b : m_backgrounds) {
        if (!b)
            continue;
        scaleFrame(*b);
        b->m_legacyScale *= s;
    }
}

// The view centre is held in millimetres of the page, so the same spot stays in the middle when
// the zoom changes. The scroll position in pixels is derived from it.
void CanvasController::UpdateScrollSizes()
{
    const IntRect& page = m_albumParam.m_spreadRect;
    const int w = width(page), h = height(page);
    const float r = m_albumParam.GetMmPerPixel();
    const float f = ZoomFactor();
    const IntRect A = Settings().canvasArea;
    if (m_zoomIndex == 1) {
        m_scrollTotal = QSize(100, 100);
        m_scrollMax = QPoint(0, 0);
        m_scrollPos = QPoint(0, 0);
        m_viewCentre = QPointF(w * 0.5f * r, h * 0.5f * r);
    } else {
        const int tw = static_cast<int>(w * f) + page.left, th = static_cast<int>(h * f) + page.top;
        m_scrollTotal = QSize(tw, th);
        m_scrollMax = QPoint(std::max(0, tw - 1), std::max(0, th - 1));
        // With r 0.5, f 2 and a canvas 1000 wide, a centre at 200 mm is pixel 400, or 800 zoomed,
        // which gives scroll position 300.
        const int sx = static_cast<int>(m_viewCentre.x() / r * f - width(A) * 0.5f);
        const int sy = static_cast<int>(m_viewCentre.y() / r * f - height(A) * 0.5f);
        m_scrollPos = QPoint(std::clamp(sx, 0, m_scrollMax.x()), std::clamp(sy, 0, m_scrollMax.y()));
        // Clamping may have moved the position, so the centre is worked out again from it. In the
        // same example a centre at 20 mm would need -420, becomes 0, and the centre ends at 125
        // mm.
        m_viewCentre =
            QPointF((width(A) * 0.5f + m_scrollPos.x()) / f * r, (height(A) * 0.5f + m_scrollPos.y()) / f * r);
    }
    if (m_window)
        m_window->ScrollStateChanged();
}

int CanvasController::ScrollPageStep(int bar) const
{
    const IntRect& page = m_albumParam.m_spreadRect;
    return std::max(1, (bar == 0 ? width(page) : height(page)) / 2);
}

// Any bar other than 0 means vertical. The limits come from the last UpdateScrollSizes, and the
// centre is updated along with the position so that the next call there keeps the place.
void CanvasController::ScrollTo(int bar, int position)
{
    m_lastScrollBar = bar == 0 ? 0 : 1;
    const IntRect A = Settings().canvasArea;
    const float r = m_albumParam.GetMmPerPixel();
    const float f = ZoomFactor();
    if (m_lastScrollBar == 0) {
        m_scrollPos.setX(std::clamp(position, 0, m_scrollMax.x()));
        m_viewCentre.setX((width(A) * 0.5f + m_scrollPos.x()) / f * r);
    } else {
        m_scrollPos.setY(std::clamp(position, 0, m_scrollMax.y()));
        m_viewCentre.setY((height(A) * 0.5f + m_scrollPos.y()) / f * r);
    }
    invalidate();
}

void CanvasController::SetZoom(int index)
{
    // Index 0 is refused, and choosing the current index does nothing, not even ending the zoom
    // tool.
    if (index == m_zoomIndex || index < 1 || index >= CEnvParam::kZoomFactorCount)
        return;
    CFolvexDoc* doc = document();
    const CAlbumData* a = doc ? doc->GetAlbum() : m_album;
    if (m_window)
        m_window->SetWaitCursor(true);
    // A zoom is no undo step: the ring keeps its redo steps and its edits.
    m_prompt.Hide();
    // Must be set before PlacePage, which reads the zoom factor through it.
    m_zoomIndex = index;
    if (a) {
        const int slot = doc ? doc->m_currentSlot : m_albumParam.m_slotNumber;
        const IntRect window = PlacePage(*a, slot, true);
        if (!isEmpty(window))
            AfterPlacement(window);
    }
    if (m_window)
        m_window->SetWaitCursor(false);
    if (m_toolMode == TM_ZOOM_WINDOW)
        m_toolMode = TM_SELECT;
}

void CanvasController::AfterPlacement(const IntRect& window, int notifyPreview)
{
    RenderPage(notifyPreview, 0, 1, 1);
    if (m_window)
        m_window->MoveWindow(window);
    UpdateScrollSizes();
    invalidate();
    Env().m_placedPage = m_albumParam.m_slotNumber;
}

// The client rectangle stored here also sets the size of the picture StartPageTurn draws on.
void CanvasController::OnSize(int cx, int cy)
{
    m_prompt.m_clientRect = QRect(0, 0, cx, cy);
    UpdateScrollSizes();
}

// Returns true when the ordinary paint may go ahead. During a page turn it leaves before touching
// any state.
bool CanvasController::BeginPaint(float dpiX, float dpiY)
{
    if (m_turning)
        return false;
    if (m_zoomIndex == 1) {
        m_scrollPos = QPoint(0, 0);
        const float r = m_albumParam.GetMmPerPixel();
        const IntRect& page = m_albumParam.m_spreadRect;
        m_viewCentre = QPointF(width(page) * 0.5f * r, height(page) * 0.5f * r);
    } else {
        const IntRect A = Settings().canvasArea;
        const float r = m_albumParam.GetMmPerPixel();
        const float f = ZoomFactor();
        m_viewCentre =
            QPointF((width(A) * 0.5f + m_scrollPos.x()) / f * r, (height(A) * 0.5f + m_scrollPos.y()) / f * r);
    }
    Env().m_screenDpiX = dpiX;
    Env().m_screenDpiY = dpiY;
    const CFolvexDoc* doc = document();
    if (!doc || doc->m_state == CFolvexDoc::StateConstructed)
        return false;
    if (doc->m_state == CFolvexDoc::StateNewAlbum || doc->m_state == CFolvexDoc::StateOpened ||
        doc->m_state == CFolvexDoc::StatePhotoList) {
        // One request per state: paints until the pages are made ask again
        // only after the main view has answered.
        if (!m_initPagesPosted) {
            // Set before posting, so that the callback's reset cannot be overwritten even if it
            // were to run at once.
            m_initPagesPosted = true;
            post([this](CanvasHost& host) {
                m_initPagesPosted = false;
                host.OnInitPages();
            });
        }
        return false;
    }
    return true;
}
