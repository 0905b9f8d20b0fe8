// Balloon editing on the canvas: the drag modes that presses on a comic
// element's balloon parts start, the lead-line and balloon menus, adding a
// balloon after the last one, deleting the current one, and turning a shape
// into a comic element.
#include "canvas/CanvasController.h"

#include "document/CCanvasUndo.h"
#include "document/CFontstyle.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMenuOffset = 7;

// The shadow of the first style run is switched off while a drag redraws
// the element at every step, and back on afterwards.
class ShadowPause {
public:
    // Does nothing for an element without styles or with a null first style.
    explicit ShadowPause(CRendImage& e) : m_style(e.m_styles.empty() ? nullptr : e.m_styles[0].get())
    {
        if (m_style) {
            m_saved = m_style->m_shadowOn;
            m_style->m_shadowOn = 0;
        }
    }
    ~ShadowPause()
    {
        if (m_style)
            m_style->m_shadowOn = m_saved;
    }
    ShadowPause(const ShadowPause&) = delete;
    ShadowPause& operator=(const ShadowPause&) = delete;

private:
    // Not owned; the style has to outlive the pause, as the destructor writes to it.
    CFontstyle* m_style;
    int32_t m_saved = 0;
};

[[nodiscard]] bool outlineHasAdjustHandles(const CFontElement& outline, const QRectF& frame)
{
    // The handle lists are filled only because the call needs them; the answer is whether its
    // result is nonzero.
    std::vector<QPointF> handles, from, to;
    return outline.GetAdjustHandles(handles, from, to, frame) != 0;
}

} // namespace

// Null unless the selected element has the balloon kind and really is a CCartoonImage; the editing
// methods below start from this check.
CCartoonImage* CanvasController::SelectedCartoon() const
{
    CRendImage* e = GetSelectedElement();
    return e && e->m_kind == kElementBalloon ? dynamic_cast<CCartoonImage*>(e) : nullptr;
}

bool CanvasController::IsBalloonMode(int mode)
{
    return (mode >= TM_BALLOON_ADJUST && mode <= TM_BALLOON_POINT) || mode == TM_BALLOON_HANDLE ||
           mode == TM_BALLOON_BASE;
}

// Translates the part that was hit into a tool mode, or -1 when the hit starts no balloon drag.
// For some parts it also changes the element's edit state, so it is more than a lookup.
int CanvasController::BalloonDragMode(CCartoonImage& e, int hitCode)
{
    // A frame drag also makes the active balloon the edited one, which is what BalloonMenu later
    // checks to enable its items.
    const auto editFrame = [&](int mode) {
        e.m_editState = CCartoonImage::kEditText;
        e.m_editedBalloon = e.m_activeOutline;
        return mode;
    };
    switch (hitCode) {
    case kHitLeadWidth:
        return TM_BALLOON_BASE;
    case kHitBalloonHandle:
        e.m_editState = CCartoonImage::kEditHandle;
        return TM_BALLOON_HANDLE;
    case kHitAdjust:
        return TM_BALLOON_ADJUST;
    case kHitTip:
        return TM_BALLOON_POINT;
    // Frame modes are computed by offset: kHitSideX0 gives TM_BALLOON_FRAME1 and the code three
    // further on gives TM_BALLOON_FRAME1 + 3. Both enumerations must therefore list these parts in
    // the same order without gaps.
    default:
        // The frame's sides, corners and body, each a drag of its own.
        if (hitCode >= kHitSideX0 && hitCode <= kHitBody)
            return editFrame(TM_BALLOON_FRAME1 + hitCode - kHitSideX0);
        return -1;
    }
}

void CanvasController::DragBalloonStep(QPointF p)
{
    CCartoonImage* e = SelectedCartoon();
    if (!e)
        return;
    // Copies are converted for the element's rotation; m_pressPoint itself stays a page point.
    QPointF pointer = p, previous = m_pressPoint;
    e->GetElementRotatedPoint(pointer);
    e->GetElementRotatedPoint(previous);
    // Lives until the function returns, so RenderPage below still draws without the shadow, and
    // the early return in the catch restores it too.
    const ShadowPause pause(*e);
    if (m_toolMode == TM_BALLOON_BASE) {
        if (CCartoonElement* b = e->SelectedBalloonOrNull()) {
            const QPointF local = e->PageToLocal(pointer);
            const QPointF c = b->FrameCentre();
            const float d = float(
                TruncateToDevice(GetPointDistance(float(local.x()), float(local.y()), float(c.x()), float(c.y()))));
            // The lead width follows the pointer's distance from the balloon's centre, but only
            // between a tenth and half of the shorter side. For a balloon of 200 by 100, t is 10
            // and distances from above 10 to below 50 are taken; others leave the width as it was.
            const float t = std::min(std::fabs(b->m_width), std::fabs(b->m_height)) / 10;
            if (t < d && d < 5 * t)
                b->m_leadWidth = d;
        }
    } else if (m_toolMode == TM_BALLOON_ADJUST) {
        e->m_enteredPoints = {pointer, previous};
        e->DragLeadTip();
    } else if (m_toolMode >= TM_BALLOON_FRAME1 && m_toolMode <= TM_BALLOON_POINT) {
        e->m_enteredPoints = {pointer, previous};
        try {
            UpdateBalloonGeometry(*e, m_toolMode);
        } catch (const std::invalid_argument&) {
            // The balloon under the drag is no longer selected (gone from
            // the element meanwhile): the step changes nothing.
            return;
        }
        // The next step starts from here, so each step passes on only the movement since the last
        // one. A step that failed above leaves the old point in place.
        m_pressPoint = p;
    } else {
        return;
    }
    e->m_reRender = 1;
    RenderPage(0, 1, 1, 0);
}

// The last drag step was drawn with the shadow paused, so the element is flagged to be rendered
// again.
void CanvasController::EndBalloonDrag()
{
    if (CCartoonImage* e = SelectedCartoon())
        e->m_reRender = 1;
}

// Returns a menu without items when there is no current balloon. The context menu enables deleting
// and reshaping only while a balloon is being edited; the handle menu does not ask for that.
PopupMenu CanvasController::BalloonMenu(bool contextMenu)
{
    PopupMenu menu;
    CCartoonImage* e = SelectedCartoon();
    CCartoonElement* b = e ? cartoon::CurrentBalloon(*e) : nullptr;
    if (!b)
        return menu;
    const bool editing = e->m_editState == CCartoonImage::kEditText && e->m_editedBalloon >= 0 &&
                         size_t(e->m_editedBalloon) < e->m_balloons.size();
    menu.title = contextMenu ? QStringLiteral("漫画编辑") : QStringLiteral("漫画弹出菜单");
    const int kind = b->m_leadKind;
    menu.items.push_back(PopupMenuItem::Make(cartoon::IDM_ADDLEAD, "增加引线"));
    PopupMenuItem kinds = PopupMenuItem::Make(0, "引线类型");
    kinds.items = {PopupMenuItem::Make(cartoon::IDM_LINELEAD, "直线引线", true, kind == 1),
                   PopupMenuItem::Make(cartoon::IDM_ARCLEAD, "弧形引线", true, kind == 3),
                   PopupMenuItem::Make(cartoon::IDM_BEADLEAD, "珠串引线", true, kind == 2)};
    menu.items.push_back(kinds);
    // At least two tips are needed, so that a balloon cannot lose its last lead through this item.
    menu.items.push_back(PopupMenuItem::Make(cartoon::IDM_DELETELEAD, "删除引线", b->m_tips.size() >= 2));
    menu.items.push_back(PopupMenuItem::Make(IDM_DELCARTNODE, "删除本节点", !contextMenu || editing));
    // The outline may change its shape while its adjust handles are on.
    const bool mayChange = b->m_outline && b->m_outline->m_handleEnabled;
    const bool reshapes = b->m_outline && outlineHasAdjustHandles(*b->m_outline, b->Frame());
    // Forbidding changes is offered only when the outline has adjust handles; allowing them needs
    // just an outline.
    menu.items.push_back(PopupMenuItem::Make(cartoon::IDM_FIXSHAPE, mayChange ? "禁止改变外形" : "允许改变外形",
                                             b->m_outline && !(mayChange && !reshapes) && (!contextMenu || editing)));
    return menu;
}

void CanvasController::ShowBalloonHandleMenu()
{
    CCartoonImage* e = SelectedCartoon();
    if (e && !e->m_balloons.empty() && !e->m_balloons.front()->m_tips.empty()) {
        const PopupMenu menu = BalloonMenu(false);
        CCartoonElement* b = e->SelectedBalloonOrNull();
        if (b && !b->m_tips.empty()) {
            // At the balloon's handle, halfway from its centre to its first tip.
            const QPointF h = e->LocalToPage((b->FrameCentre() + b->m_tips.front()) / 2);
            const QPointF c = e->FrameCentre();
            // The handle is computed on the unturned element, so it is turned about the element's
            // centre before being converted to client coordinates.
            const QPointF turned = RotatePointAboutTruncated(float(c.x()), float(c.y()), float(h.x()), float(h.y()),
                                                             e->m_rotation * kDegToRad);
            const QPoint at = PageToClient(turned) + QPoint(kMenuOffset, kMenuOffset);
            runBalloonMenuCommand(*e, m_trackPopupMenu ? m_trackPopupMenu(menu, at) : 0);
        }
    }
    // Reached whether or not a menu was shown, so the press never leaves the handle mode switched
    // on.
    m_pressed = 0;
    m_toolMode = TM_SELECT;
}

bool CanvasController::OnBalloonContextMenu(QPoint client)
{
    CCartoonImage* e = SelectedCartoon();
    if (!e || m_multiSelection.size() != 1)
        return false;
    // The pointer is turned back instead of turning the frame, which allows a plain rectangle
    // test; normalizing copes with mirrored frames of negative size.
    QPointF p = ClientToPage(client);
    e->UnrotatePoint(p);
    if (!QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight).normalized().contains(p))
        return false;
    const PopupMenu menu = BalloonMenu(true);
    // An empty menu or a missing tracker gives 0, which runs nothing; the click still counts as
    // handled.
    runBalloonMenuCommand(*e, m_trackPopupMenu && !menu.items.empty() ? m_trackPopupMenu(menu, client) : 0);
    return true;
}

bool CanvasController::OnBalloonCommand(int id)
{
    CCartoonImage* e = SelectedCartoon();
    if (!e || m_multiSelection.size() != 1)
        return false;
    // Deleting takes its own path because OnDeleteBalloonNode pushes its undo step itself;
    // runBalloonEdit would add a second one.
    if (id == IDM_DELCARTNODE) {
        if (cartoon::BalloonToDelete(*e) < 0)
            return false;
        OnDeleteBalloonNode();
        return true;
    }
    return runBalloonEdit(*e, id);
}

// The snapshot is taken before the command but pushed only if the command succeeds, so a refused
// command leaves no empty undo step.
bool CanvasController::runBalloonEdit(CCartoonImage& e, int id)
{
    std::unique_ptr<CCanvasUndo> before = SnapshotPage();
    if (!cartoon::RunBalloonCommand(e, id))
        return false;
    PushUndoStep(std::move(before), true);
    RenderPage(1, 1, 1, 1);
    return true;
}

void CanvasController::ExtendCartoon(int shapeId)
{
    CCartoonImage* e = SelectedCartoon();
    // The shape created here only proves that the id is usable, before an undo step is pushed.
    if (e && !e->m_balloons.empty() && CreateShapeElement(shapeId, kElementBalloon)) {
        PushUndo(true);
        cartoon::ExtendCartoon(*e, shapeId);
        RenderPage(1, 1, 1, 1);
    }
    m_toolMode = TM_SELECT;
}

void CanvasController::OnDeleteBalloonNode()
{
    CCartoonImage* e = SelectedCartoon();
    if (!e || cartoon::BalloonToDelete(*e) < 0)
        return;
    PushUndo(true);
    cartoon::DeleteBalloon(*e);
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnShapeToCartoon()
{
    CRendImage* shape = GetSelectedElement();
    if (!shape || shape->m_kind != kElementShape)
        return;
    std::unique_ptr<CCartoonImage> comic = cartoon::ShapeToCartoon(*shape);
    if (!comic)
        return;
    PushUndo(true);
    // Carries the page side along, which GetAlignPageRect reads from m_reserved[1].
    comic->m_reserved = shape->m_reserved;
    // The shape stays in the element list, merely disabled, and the comic element is appended as a
    // new one.
    shape->m_disabled = 1;
    appendSelected(std::move(comic));
    RenderPage(1, 1, 1, 1);
}
