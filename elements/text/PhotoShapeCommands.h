#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// The commands of the photo shape panel: 24 preset shapes a photo is cut
// to, four ways to draw a free clip outline, and the inverted clip.
namespace photo_shape {

constexpr int kInvertClip = 33106;
constexpr int kClipByLines = 33107;
constexpr int kAddClipByLines = 33108;
constexpr int kClipByCurves = 33109;
constexpr int kAddClipByCurves = 33110;

struct Button {
    int id;
    QRect rect;          // in the panel
    const char* tooltip; // UTF-8
    const char* text;    // UTF-8; null for a picture button
};
// In creation order: the 24 shape buttons (ids 700 to 723), the four clip
// buttons, the invert button.
const std::vector<Button>& Buttons();

// The canvas tool mode a clip button starts, or 0.
int ClipToolMode(int id);

// The picture of a shape or clip button, size x size pixels, drawn from what
// it stands for (the panel's buttons are 18 pixels).
QImage Picture(int id, int size = 18);

// The command an item of the ribbon's crop gallery stands for: items 0 to 3
// the clip tools in the order of their tool modes, then the shapes 700 to 723.
int GalleryCommand(int index);

// A click: the environment's art-shape id becomes the id; with a main view
// the collected curve points are cleared, and the command goes to the
// canvas (invert, clip tool modes) or to the main view as message 1129.
void Run(int id);

} // namespace photo_shape
