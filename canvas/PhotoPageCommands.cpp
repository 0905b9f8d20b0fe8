/*
 * Makes the selected photo fill the page or one half of it, or become a background. The four
 * handlers differ only in the target they pass to run(), and Execute() reaches them by command id.
 * run() checks the selection, takes the undo step, resets the photo's turn and lays its frame out
 * again; for a background it also puts a clone into the canvas's slot and disables the element
 * itself.
 */
#include "canvas/PhotoPageCommands.h"

#include "canvas/CanvasController.h"
#include "document/CRendImage.h"
#include "document/CanvasServices.h"

bool PhotoPageCommands::OnShowAsFullPage()
{
    return run(Target::FullPage);
}

bool PhotoPageCommands::OnShowAsHalfPage()
{
    return run(Target::HalfPage);
}

bool PhotoPageCommands::OnUseAsBackground()
{
    return run(Target::Background);
}

bool PhotoPageCommands::OnUseAsHalfBackground()
{
    return run(Target::HalfBackground);
}

bool PhotoPageCommands::Execute(int commandId)
{
    switch (commandId) {
    case IDD_SHOWASBACKGRD:
        return OnShowAsFullPage();
    case IDD_ASHALFBACKGRD:
        return OnShowAsHalfPage();
    case IDD_MODELBACKGRD:
        return OnUseAsBackground();
    case IDD_MODELHALFBACKGRD:
        return OnUseAsHalfBackground();
    default:
        return false;
    }
}

bool PhotoPageCommands::run(Target target)
{
    CanvasController& c = m_canvas;
    CRendImage* e = c.GetSelectedElement();
    if (!e || e->m_kind != kElementPhoto)
        return false;
    // The first and the last spread of a bound album show one page only.
    if (target == Target::Background && c.AlbumParam().m_pageKind != 1)
        return false;
    // Taken once both checks have passed and before the first change, so a refused command adds no
    // undo step.
    c.PushUndo(true);
    const IntRect& page = c.AlbumParam().m_spreadRect;
    const float W = float(page.right - page.left), H = float(page.bottom - page.top);
    const float half = W / 2;
    // Read from the old frame, before it is overwritten below. With W 1000, a photo at x 300 and
    // 500 wide has its centre at 550 and goes right, as does a centre at exactly 500.
    const bool rightHalf = e->m_frameX + e->m_frameWidth / 2 >= half;
    float x = 0, width = W + 1;
    if (target == Target::HalfPage || target == Target::HalfBackground) {
        x = rightHalf ? half : 0;
        width = half + 1;
    }
    e->m_templateSlot = -1;
    e->m_rotation = e->m_angleX = e->m_angleY = e->m_angleZ = e->m_angle4 = 0;
    e->m_frameX = x;
    e->m_frameY = 0;
    e->m_frameWidth = width;
    e->m_frameHeight = H + 1;
    e->FitImageRect(0, x, 0, width, H + 1);
    // A fitted width of 0 would divide by zero; the old scale then stays.
    if (e->m_fitWidth != 0)
        e->m_legacyScale = e->m_frameWidth / e->m_fitWidth;

    if (target == Target::Background || target == Target::HalfBackground) {
        e->m_backgroundOverlay = 0;
        int slot = 0;
        if (target == Target::Background) {
            e->m_reserved[0] = 0; // the whole page's background
            c.SetHalfBackground(0);
            c.SetBackground(0, nullptr);
            c.SetBackground(1, nullptr);
        } else {
            slot = rightHalf ? 1 : 0;
            e->m_reserved[0] = slot + 1; // the half it belongs to
            // Coming from a whole-page background, both slots are emptied; if halves are already
            // in use, the other half keeps its picture.
            if (c.HalfBackground() == 0) {
                c.SetBackground(0, nullptr);
                c.SetBackground(1, nullptr);
            }
            c.SetHalfBackground(slot + 1);
        }
        // Cloned after the new layout and the half mark are set, but before m_disabled, which is
        // meant for the element alone.
        c.SetBackground(slot, e->Clone());
        e->m_disabled = 1;
        // What lies behind the background is drawn over the new one.
        for (const auto& other : c.Elements()) {
            if (other && other->m_backgroundOverlay && !other->m_disabled)
                other->m_reRender = 1;
        }
    }
    c.SetSelected(-1);
    c.SelectElement(-1, 0);
    c.SetHint(QPoint(), -1, QString());
    c.RenderPage(1, 1, 1, 1);
    return true;
}
