#pragma once

#include "document/CommandIds.h"

#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CArtfont;
class CFontstyle;
class CRendImage;
class CanvasServices;
class MainViewServices;

// The format toolbar without its window: which controls each mode shows,
// and what its buttons do to the environment's current style (the live
// format protocol: write the style, set the change flags and the marker,
// post message 1129 to the main view).
class FormatToolbar {
public:
    enum Mode : int { kPhotoMode = 1, kArtFontMode = 10, kShapeMode = 11, kMultipleMode = 13 };
    enum ControlKind : int { kCombo, kCheckButton, kBitmapButton, kSplitButton };
    enum ControlId : int {
        kFaceCombo = 149,
        kSizeCombo = 150,
        kItalic = 153,
        kBold = 155,
        kLeft = 165,
        kCentre = 166,
        kRight = 167,
        kShapePopup = 170,
        kSpacing = 171,
        kDirection = 173,
        kPhotoSize = 310,
        kGlyphEditing = 397,
        kSameHeight = 33002,
    };

    struct Control {
        int id;
        ControlKind kind;
        QRect rect;
        const char* tooltip; // UTF-8
        int picture;         // checked or hovered picture of a check button
        int restingPicture;  // check buttons only
        QRgb transparent;
        std::vector<int> modes;
    };
    // Every control of the toolbar, in creation order.
    static const std::vector<Control>& Controls();
    static const Control* FindControl(int id);
    [[nodiscard]] static bool VisibleIn(int id, int mode);

    // The rounded frame painted behind the controls of a mode.
    struct Frame {
        QRect rect;
        QRgb fill;
    };
    static std::optional<Frame> FrameFor(int mode);
    static constexpr QRgb kFramePen = 0xC4DBF9;

    // The bold or italic button after a face change: a face that has the
    // style but no regular one forces it (checked, disabled); with both it
    // is free (enabled, unchecked); without it off (disabled, unchecked).
    struct StyleButton {
        bool enabled;
        bool checked;
    };
    static StyleButton StyleButtonFor(bool faceHasStyle, bool faceHasRegular);

    // The main part of the alignment the buttons show: the caret's line's
    // entry while text is edited and the line has one, else the first;
    // 0 for an empty list.
    static int ShownAlignment(const std::vector<uint32_t>& list, bool editing, int caretLine);
    // The alignment list after choosing main part k with the caret on
    // caretLine (-1: no text is being edited).
    static void SetLineAlignment(std::vector<uint32_t>& list, int k, int caretLine);

    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }

    // Reads the font controls into the current style. faceChosen is the
    // face the name combo has selected (it becomes the default face too),
    // size the selected size item's data (<= 0: none). With apply the
    // style takes them and 1129 is posted.
    void ApplyFontControls(bool apply, bool bold, bool italic, const std::optional<std::string>& faceChosen, int size);
    // A size typed into the size box: a positive number becomes the
    // style's size (flag 4) without applying it; false when refused.
    [[nodiscard]] static bool TypeSize(const QString& text);

    void SetLineAlignment(int k); // 165, 166, 167
    void ToggleDirection();       // 173
    void ToggleSameHeight();      // 33002
    void ResetPhotoColour();      // 185
    // After the spacing dialog (171): accepted values go into the style and
    // the environment; 1129 is posted after OK or Cancel.
    struct Spacing {
        int character;
        int line;
        int side;
        int top;
    };
    void ApplySpacing(const std::optional<Spacing>& accepted);

    // Menu 375 of the photo size button: command and text (UTF-8).
    struct MenuEntry {
        int command;
        const char* text;
    };
    static const std::vector<MenuEntry>& PhotoSizeMenu();

    // The art-shape id the gallery focuses when it opens (-1 becomes 500).
    static int GalleryShapeId();

    // Command 169: prepares the current style for the format dialog;
    // false when there is no selected element.
    [[nodiscard]] bool PrepareFormatDialog();
    // Command 33114: the art font whose box style the dialog edits (an art
    // font, or a calendar's selected cell), with the current style set to
    // a copy of that box style; null when the command does nothing.
    CArtfont* PrepareBoxFormatDialog();
    // After the box format dialog: characters are formatted again.
    static void EndBoxFormatDialog();

    // The checked states the toolbar shows after a selection (1130).
    struct Checks {
        bool bold;
        bool italic;
        bool sameHeight;
        int alignment; // 0 left, 1 centre, 2 right
    };
    static Checks ChecksFromCurrentStyle();

    static void MarkChange(int flag);
    static CanvasServices* Canvas();
    static void GlyphEditingOff();
    static void Post(int shapeId = 0, int mode = 0);

private:
    int m_mode = kArtFontMode;
};
