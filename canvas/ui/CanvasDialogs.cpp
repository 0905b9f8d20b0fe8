#include "canvas/ui/CanvasDialogs.h"

#include "canvas/CanvasController.h"
#include "document/CRendImage.h"
#include "elements/text/ui/CPhotoManu.h"

void InstallCanvasDialogs(CanvasController& controller, QWidget* parent)
{
    controller.m_photoDialog = [parent](CRendImage& element, PhotoEditResult& out) {
        CPhotoManu dialog(&element, element.m_transparency, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const PhotoProcessing::Result& r = dialog.Result();
        out.crop = r.crop;
        out.transparency = r.transparency;
        out.newPicture = r.replaced ? r.newPicture : std::string();
        out.quarterTurned = r.replaced && r.quarterTurned;
        return true;
    };
}
