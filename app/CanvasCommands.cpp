/*
 * Turns command ids into calls on the CanvasController. The ids that need a particular call or
 * argument are handled here and report true; any other id goes to the canvas's own OnCommand,
 * whose answer is passed back, so false still means that nobody took the command.
 */
#include "app/CanvasCommands.h"

#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"

bool CanvasCommands::OnCommand(int id)
{
    switch (id) {
    case CANVAS_GRID:
        m_canvas.ToggleGrid();
        return true;
    case CANVAS_RULER:
        m_canvas.ToggleRuler();
        return true;
    case IDD_FIXALLOW:
        m_canvas.ToggleCrossPageEditing();
        return true;
    case CANVAS_ZOOM_ALL:
        m_canvas.SetZoom(1);
        return true;
    case CANVAS_ZOOM_150:
    case CANVAS_ZOOM_250:
    case CANVAS_ZOOM_350:
    case CANVAS_ZOOM_450:
        // Relies on the four zoom ids being consecutive in the order of the labels:
        // CANVAS_ZOOM_150 gives 2 and CANVAS_ZOOM_450 gives 5.
        m_canvas.SetZoom(id - CANVAS_ZOOM_150 + 2);
        return true;
    case IDC_FONTMORPH:
        m_canvas.OnFontMorph();
        return true;
    case IDC_HORZFLIP:
        m_canvas.FlipHorizontal();
        return true;
    case IDC_VERTFLIP:
        m_canvas.FlipVertical();
        return true;
    case IDC_PHOTOZOOMOUT:
    case IDC_PHOTOZOOMIN:
        // The wheel with the left button: the selected photo's crop.
        m_canvas.OnMouseWheel(MK_LBUTTON, id == IDC_PHOTOZOOMIN ? 120 : -120, QPoint(0, 0));
        return true;
    case IDD_BSPLINEOK:
        m_canvas.OnFinishCurve();
        return true;
    case CANVAS_CLOSE_INPUT_CURVE:
        m_canvas.OnCloseCurve();
        return true;
    case IDD_BSPLINECANCEL:
        m_canvas.OnCancelCurve();
        return true;
    case IDC_EXTCARTOON:
        // The shape is read from the environment when the command runs, so m_artShapeId has to be
        // set before the command is sent.
        m_canvas.ExtendCartoon(Env().m_artShapeId);
        return true;
    case IDM_DELCARTNODE:
        m_canvas.OnDeleteBalloonNode();
        return true;
    default:
        // The element, page, curve and arrangement commands.
        return m_canvas.OnCommand(id);
    }
}
