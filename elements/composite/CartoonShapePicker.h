#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class CRendImage;

// The shape and balloon picker without its window: its layout, which
// buttons it enables and what a click records.
namespace cartoon_picker {

constexpr int kWidth = 209;
constexpr int kHeight = 365;
constexpr uint32_t kBackground = 0xFFFAFAFA;
// Label colours (RGB).
constexpr uint32_t kLabelText = 0x00156E;
constexpr uint32_t kLabelFace = 0xDDE7EE;
// The message the picker posts to the main view with the chosen id, and
// the one its window sends when it is gone.
constexpr int kMsgPicked = 1267;
constexpr int kMsgPopupClosed = 1265;
// The main view's command that shows the picker.
constexpr int kShowCommand = 179;

enum class Group { Basic, Comic, Extended };

struct Button {
    int id = 0;
    QRect rect;
    Group group = Group::Basic;
    // Bitmap resource ids of the states; 0 none.
    int normalBitmap = 0, hoverBitmap = 0, disabledBitmap = 0;
};

struct Label {
    QString text;
    QRect rect;
};

// The 42 buttons (26 basic shapes 698 to 723, 8 balloons 850 to 857, 8
// extended balloons 970 to 977) and the 3 labels, in client coordinates.
const std::vector<Button>& Buttons();
const std::vector<Label>& Labels();

// The extended balloons apply to a live, editable comic element only.
[[nodiscard]] bool ExtendedEnabled(const CRendImage* selected);

// A click on a button: the environment's current shape id becomes the id;
// returns the wParam of the message to the main view.
uint32_t Choose(int id);

// Where the popup goes, in the main view's client coordinates.
QPoint Placement(int clientHeight);

} // namespace cartoon_picker
