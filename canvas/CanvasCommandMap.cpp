// CanvasController: the canvas's command map, the ids of the ribbon, the
// main view and the context menus that the canvas runs itself.
#include "canvas/CanvasController.h"

#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"

// Returns true when the id is one the canvas handles, even if the command then finds nothing to
// do, and false so that the caller can look elsewhere.
bool CanvasController::OnCommand(int id)
{
    // The alignment commands are recognised by range, so their ids must stay contiguous. An id
    // inside a range that OnAlignCommand has no case for changes nothing but is still reported as
    // handled.
    if ((id >= CANVAS_ALIGN_PAGE_LEFT && id <= CANVAS_ALIGN_PAGE_VCENTER) ||
        (id >= ID_ALIGN_LEFT && id <= ID_SAME_SIZE)) {
        OnAlignCommand(id);
        return true;
    }
    switch (id) {
    case CANVAS_BRING_TO_FRONT:
        OnBringToFront();
        break;
    case CANVAS_SEND_TO_BACK:
        OnSendToBack();
        break;
    case CANVAS_STEP_UP:
        OnStepForward();
        break;
    case CANVAS_STEP_DOWN:
        OnStepBackward();
        break;
    case IDM_UNDERBACKGROUND:
        OnUnderBackground();
        break;
    case IDR_MASKCANCEL:
        OnDeleteMask();
        break;
    case IDR_DELETEBOUNDARY:
        OnDeleteFramePicture();
        break;
    case IDR_BKGROUNDCANCEL:
        OnDeleteBasePicture();
        break;
    case IDC_DELETEIMAGE:
        OnDeleteImage();
        break;
    case CANVAS_CLEAR_SELECTION:
        OnClearSelection();
        break;
    case IDR_TEMPLATECANCEL:
        OnDeleteLayout();
        break;
    case IDR_DELMODELBACK:
    case IDR_DELRIGHTMODELBACK:
        // Index 0 is the left background and 1 the right one, matching the m_backgrounds entries
        // that the context menu checks for these two items.
        OnDeleteBackground(id == IDR_DELMODELBACK ? 0 : 1);
        break;
    case ID_DELIMAGEBOUNDARY:
        OnDeleteBorder();
        break;
    case ID_DELSHADOW:
        OnDeleteShadow();
        break;
    case CANVAS_SET_TRANSPARENT:
        OnSetTransparency();
        break;
    case IDR_PAGELAYOUT:
        OnPageLayout();
        break;
    case IDR_BACKCOLORALL:
        OnBackgroundColourToAllPages();
        break;
    case TEXT_MENU_DELETE:
        OnDeleteCharacters();
        break;
    case TEXT_MENU_COPY:
        (void)OnCopyCharacters(); // a file that cannot be written leaves the clipboard as it was
        break;
    case TEXT_MENU_CUT:
        OnCutCharacters();
        break;
    case TEXT_MENU_PASTE:
        OnPasteCharacters();
        break;
    case IDC_SELECTALL:
        OnSelectAll();
        break;
    case CANVAS_EDIT_ELEMENT:
    case MSG_EDIT_SELECTED:
        // Without a selected element the command is swallowed silently.
        if (CRendImage* e = GetSelectedElement())
            EditElement(e, 0);
        break;
    case ID_RAWSIZE:
    case ID_1INCH:
    case ID_2INCH:
    case ID_5INCH:
    case ID_6INCH:
    case ID_7INCH:
        OnPhotoSize(id);
        break;
    case IDR_ROTATE90:
    case MENU_ROTATE_90:
        Rotate90();
        break;
    case IDC_REVROTATE90:
        SetElementAngle(-90, false);
        break;
    case IDC_ROTATE180:
        SetElementAngle(180, false);
        break;
    case MENU_ROTATE_BY_ANGLE:
        OnRotateByAngle();
        break;
    case VIEW_GROUP:
    case IDC_EDIT_ZUHE:
    case IDD_FILLMODEALTERNATE:
        // Mode 0 is reached from three ids; modes 2 and 3 have an id each, and no id here asks for
        // mode 1.
        GroupSelection(0);
        break;
    case IDD_FILLMODEOUTLINE:
        GroupSelection(2);
        break;
    case IDD_FILLMODECOMBINE:
        GroupSelection(3);
        break;
    case VIEW_UNGROUP:
    case IDD_FILLMODEBREAK:
        UngroupSelection();
        break;
    case IDC_INSERTVERTEX:
        // Only switches the tool; unlike deleting a node, the command itself changes no curve.
        m_toolMode = TM_INSERT_NODE;
        break;
    case IDC_DELETEVERTEX:
        OnDeleteNode();
        break;
    case CANVAS_CLOSE_BSPLINE:
        OnToggleCurveClosed();
        break;
    case IDC_LASTPOINT:
        OnLastPoint();
        break;
    case ID_INVERT_CLIP:
        OnInvertClip();
        break;
    case CANVAS_SHAPE_TO_CARTOON:
        OnShapeToCartoon();
        break;
    case CANVAS_FILL_ALTERNATE:
    case CANVAS_FILL_WINDING:
    case CANVAS_FILL_OUTLINE:
        // The fill mode is the distance from CANVAS_FILL_ALTERNATE, which gives 0, so the three
        // ids must keep their order and spacing.
        OnCombineFillMode(id - CANVAS_FILL_ALTERNATE);
        break;
    case CANVAS_COMBINE_AS_PICTURE:
        OnCombineAsPicture();
        break;
    case CANVAS_CUSTOM_VIEW:
    case CANVAS_FULL_SCREEN:
        OnViewCommand(id);
        break;
    default:
        // Some ids offered by the context menu, such as CANVAS_COPY, CANVAS_PASTE and CANVAS_GRID,
        // have no case here, so RunMenuCommand needs m_runCommand to get them carried out.
        return false;
    }
    return true;
}
