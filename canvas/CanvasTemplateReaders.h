#pragma once

#include <QString>

#include <functional>
#include <memory>

class CanvasController;
class CRendImage;

// The readers of template and combined-picture files that drops onto the
// page use. They belong to the library, which the canvas layer does not
// see: the program installs them at start-up. Without one, a drop of that
// kind changes nothing.
struct CanvasTemplateReaders {
    // Puts the page template that the drop text names onto the page's side
    // (1 left or whole page, 2 right); 1 when it was applied.
    std::function<int(CanvasController& canvas, const QString& dropText, int side)> applyPageTemplate;
    // The element's mask, frame and transparency from a picture template
    // file; false when nothing could be read.
    std::function<bool(CRendImage& element, const QString& path)> loadPictureTemplate;
    // A combined-picture file as a new picture group; null when it can't
    // be read.
    std::function<std::unique_ptr<CRendImage>(const QString& path)> loadCombinedPicture;
};

void SetCanvasTemplateReaders(CanvasTemplateReaders readers);
const CanvasTemplateReaders& GetCanvasTemplateReaders();
