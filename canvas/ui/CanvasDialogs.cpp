/*
 * Gives the controller callbacks that open the photo, transparency and angle dialogs and return
 * false when cancelled. They keep the bare parent pointer, so the parent must live as long as they
 * can be called.
 */
#include "canvas/ui/CanvasDialogs.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CInputAngle.h"
#include "document/CRendImage.h"
#include "elements/text/ui/CPhotoManu.h"
#include "elements/text/ui/CTransparentDlg.h"

void InstallCanvasDialogs(CanvasController& controller, QWidget* parent)
{
    controller.SetPhotoDialog([parent](CRendImage& element, PhotoEditResult& out) {
        CPhotoManu dialog(&element, element.m_transparency, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const PhotoProcessing::Result& r = dialog.Result();
        out.crop = r.crop;
        out.transparency = r.transparency;
        // Without a replaced picture the path is emptied and the quarter turn cleared, whatever
        // the result holds.
        out.newPicture = r.replaced ? r.newPicture : std::string();
        out.quarterTurned = r.replaced && r.quarterTurned;
        return true;
    });
    controller.SetTransparencyDialog(
        [parent](int& transparency) { return CTransparentDlg::Ask(parent, transparency); });
    controller.SetAngleDialog([parent](int& angle) { return CInputAngle::Ask(parent, angle); });
}
