// CanvasController: the canvas's command map, the ids of the ribbon, the
// main view and the context menus that the canvas runs itself.
#include "canvas/CanvasController.h"

#include "document/CRendImage.h"

namespace {

enum : int {
    kDeleteImage = 135,
    kGroup = 289,
    kUngroup = 395,
    kEditSelected = 1132, // the message the main view and the format controls send
    kInsertNode = 1330,
    kDeleteNode = 1331,
    kToggleClosed = 1332,
    kLastPoint = 1333,
    kDeleteMask = 32777,
    kDeleteLayout = 32778,
    kDeleteBasePicture = 32779,
    kRawSize = 32780,
    k5Inch = 32781,
    k7Inch = 32782,
    k1Inch = 32783,
    k2Inch = 32784,
    k6Inch = 32804,
    kDeleteBorder = 32805,
    kDeleteShadow = 32806,
    kRotateQuarter = 32809,
    kRotateByAngle = 32811,
    kTransparency = 32822,
    kUnderBackground = 32823,
    kDeleteLeftBackground = 32825,
    kDeleteRightBackground = 32827,
    kColourToAllPages = 32828,
    kEditElement = 32835,
    kDeleteCharacters = 32852,
    kCutCharacters = 32853,
    kCopyCharacters = 32854,
    kPasteCharacters = 32855,
    kPageLayout = 32862,
    kAlignPageFirst = 32863,
    kAlignPageLast = 32868,
    kInvertClip = 33106,
    kShapeToCartoon = 33112,
    kFillAlternate = 33115,
    kFillWinding = 33116,
    kFillOutline = 33117,
    kCombineAsPicture = 33118,
    kSelectAll = 33978,
    kGroupRibbon = 34020,
    kDeleteFramePicture = 34026,
    kClearSelection = 34028,
    kToFront = 35012,
    kToBack = 35013,
    kForward = 35014,
    kBackward = 35015,
    kAlignFirst = 35020,
    kAlignLast = 35030,
    kTurnLeft = 35044,
    kTurnHalf = 35045,
    kTurnRight = 35048,
    kCustomView = 35149,
    kFullScreen = 35150,
    kGroupAlternate = 35210,
    kGroupOutline = 35211,
    kGroupPicture = 35212,
    kUngroupRibbon = 35213,
};

} // namespace

bool CanvasController::OnCommand(int id)
{
    if ((id >= kAlignPageFirst && id <= kAlignPageLast) || (id >= kAlignFirst && id <= kAlignLast)) {
        OnAlignCommand(id);
        return true;
    }
    switch (id) {
    case kToFront:
        OnBringToFront();
        break;
    case kToBack:
        OnSendToBack();
        break;
    case kForward:
        OnStepForward();
        break;
    case kBackward:
        OnStepBackward();
        break;
    case kUnderBackground:
        OnUnderBackground();
        break;
    case kDeleteMask:
        OnDeleteMask();
        break;
    case kDeleteFramePicture:
        OnDeleteFramePicture();
        break;
    case kDeleteBasePicture:
        OnDeleteBasePicture();
        break;
    case kDeleteImage:
        OnDeleteImage();
        break;
    case kClearSelection:
        OnClearSelection();
        break;
    case kDeleteLayout:
        OnDeleteLayout();
        break;
    case kDeleteLeftBackground:
    case kDeleteRightBackground:
        OnDeleteBackground(id == kDeleteLeftBackground ? 0 : 1);
        break;
    case kDeleteBorder:
        OnDeleteBorder();
        break;
    case kDeleteShadow:
        OnDeleteShadow();
        break;
    case kTransparency:
        OnSetTransparency();
        break;
    case kPageLayout:
        OnPageLayout();
        break;
    case kColourToAllPages:
        OnBackgroundColourToAllPages();
        break;
    case kDeleteCharacters:
        OnDeleteCharacters();
        break;
    case kCopyCharacters:
        OnCopyCharacters();
        break;
    case kCutCharacters:
        OnCutCharacters();
        break;
    case kPasteCharacters:
        OnPasteCharacters();
        break;
    case kSelectAll:
        OnSelectAll();
        break;
    case kEditElement:
    case kEditSelected:
        if (CRendImage* e = GetSelectedElement())
            EditElement(e, 0);
        break;
    case kRawSize:
    case k1Inch:
    case k2Inch:
    case k5Inch:
    case k6Inch:
    case k7Inch:
        OnPhotoSize(id);
        break;
    case kTurnRight:
    case kRotateQuarter:
        Rotate90();
        break;
    case kTurnLeft:
        SetElementAngle(-90, false);
        break;
    case kTurnHalf:
        SetElementAngle(180, false);
        break;
    case kRotateByAngle:
        OnRotateByAngle();
        break;
    case kGroup:
    case kGroupRibbon:
    case kGroupAlternate:
        GroupSelection(0);
        break;
    case kGroupOutline:
        GroupSelection(2);
        break;
    case kGroupPicture:
        GroupSelection(3);
        break;
    case kUngroup:
    case kUngroupRibbon:
        UngroupSelection();
        break;
    case kInsertNode:
        m_toolMode = TM_INSERT_NODE;
        break;
    case kDeleteNode:
        OnDeleteNode();
        break;
    case kToggleClosed:
        OnToggleCurveClosed();
        break;
    case kLastPoint:
        OnLastPoint();
        break;
    case kInvertClip:
        OnInvertClip();
        break;
    case kShapeToCartoon:
        OnShapeToCartoon();
        break;
    case kFillAlternate:
    case kFillWinding:
    case kFillOutline:
        OnCombineFillMode(id - kFillAlternate);
        break;
    case kCombineAsPicture:
        OnCombineAsPicture();
        break;
    case kCustomView:
    case kFullScreen:
        OnViewCommand(id);
        break;
    default:
        return false;
    }
    return true;
}
