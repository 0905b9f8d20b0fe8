#pragma once

#include "canvas/CPromptMessage.h"
#include "canvas/CanvasViewSettings.h"
#include "canvas/PopupMenu.h"
#include "document/CAlbumData.h"
#include "document/CAlbumParam.h"
#include "document/CFontstyle.h"
#include "document/CResImage.h"
#include "document/CanvasToolMode.h"
#include "document/PageRenderer.h"
#include "elements/text/tagCARETINFO.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CanvasClock;
class CanvasHost;
class CCartoonImage;
class CCanvasUndo;
class CFolvexDoc;
class CArtfont;
class CModelArea;
class CRendImage;
class QPainter;

// What the canvas controller asks of the window that shows it. The canvas
// widget implements it; a controller without a window (workers, tests)
// simply has none.
class CanvasWindow {
public:
    virtual ~CanvasWindow() = default;
    // The window is to be painted again from the page bitmap.
    virtual void Invalidate() = 0;
    // Scroll sizes, ranges or positions changed (UpdateScrollSizes).
    virtual void ScrollStateChanged() = 0;
    // Moves the window to the rectangle of the main view's client area.
    virtual void MoveWindow(const IntRect& rect) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Drags characters out of the text under typing: the character file's
    // path goes as text. 0 when nothing took them, 1 copied, 2 moved. A
    // window that cannot drag answers 0.
    virtual int DragCharactersOut(const QString& path)
    {
        (void)path;
        return 0;
    }
};

// Hit codes of an element (what part of it lies under a page point).
enum ElementHitCode : int {
    HIT_NONE = -1,
    HIT_SIDE_X0 = 1,
    HIT_SIDE_X1 = 2,
    HIT_SIDE_Y0 = 3,
    HIT_SIDE_Y1 = 4,
    HIT_BODY = 6,
    HIT_CROP_CENTRE = 7,
    HIT_ADJUST_HANDLE = 8,
    HIT_ROTATE_HANDLE = 9,
    HIT_CORNER_X0Y0 = 10,
    HIT_CORNER_X1Y0 = 11,
    HIT_CORNER_X0Y1 = 12,
    HIT_CORNER_X1Y1 = 13,
    HIT_TEXT_BORDER = 14,
    HIT_GLYPH_NODE = 15,
    HIT_GLYPH_BODY = 16,
};

// The cursor a point asks for.
enum CursorKind : int {
    CK_NONE = -1,
    CK_SIZE_WE = 1,
    CK_SIZE_NS = 2,
    CK_ROTATE = 3,
    CK_GRAB = 4,
    CK_NODE = 5,
    CK_SIZE_DIAGONAL = 6,
    CK_MOVE = 7,
    CK_TEXT = 8,
};

// Key flags of the mouse handlers.
enum MouseKeyFlag : int {
    MK_LBUTTON = 1,
    MK_SHIFT = 4,
    MK_CONTROL = 8,
};

// The cursor a mouse move asks for: a cursor picture of the program by its
// number, or one of the system's.
enum CanvasCursor : int {
    CURSOR_UNCHANGED = -1,
    CURSOR_ARROW = 32512,
    CURSOR_IBEAM = 32513,
    CURSOR_CROSS = 32515,
    CURSOR_SIZE_WE = 134,
    CURSOR_SIZE_NS = 135,
    CURSOR_ROTATE = 136,
    CURSOR_NODE = 302,
    CURSOR_MOVE = 381,
    CURSOR_GRAB = 382,
    CURSOR_SIZE_DIAGONAL = 464,
    CURSOR_ZOOM = 475,
    CURSOR_ADD_SELECTION = 33999,
};

// What the photo processing dialog gives back: the part of the picture to
// show, the transparency and, when one was chosen, a new picture (a stream
// of the working storage).
struct PhotoEditResult {
    QRectF crop;
    int transparency = 0;
    std::string newPicture;
    // The new picture is turned by an odd number of quarters: the photo's
    // width and height swap.
    bool quarterTurned = false;
};

// The frame of a running drag, as the overlay draws it.
struct DragFrame {
    QRectF rect;
    double scale = 1.0;
    double scaleY = 1.0; // the vertical scale where it differs (resizing)
    double angle = 0.0;
    std::array<int, 4> values{}; // label x, label y, angle-label flag, drag flag
    bool valid = false;
};

// The page canvas without its window: the current page expanded into its
// members, its placement and zoom, the undo ring, the selection, the hit
// tests, the page render and the overlays. The canvas widget (canvas/ui)
// turns events into calls of this class and paints what it composes;
// workers make a controller of their own to load, place and render pages.
//
// The shell and the library read the page through the accessors and change
// it through the operations; page readers and tests build a page piece by
// piece through the page-building operations. Every member is private.
class CanvasController : public QObject {
public:
    static constexpr int kTimerPageTurn = 1;
    static constexpr int kTimerBubbleShow = 2;
    static constexpr int kTimerBubbleHide = 3;
    static constexpr int kTimerCaret = 4;
    static constexpr int kRulerBand = 20;
    // Words of the caret record.
    static constexpr int kCaretLine = 1;
    static constexpr int kCaretCharacter = 0;
    static constexpr int kCaretMode = 12;
    static constexpr int kCaretFound = 13;

    // host: the main view's side of the messages (may be null); clock: the
    // timers (null: Qt timers of the calling thread).
    explicit CanvasController(CanvasHost* host = nullptr, CanvasClock* clock = nullptr);
    ~CanvasController() override;
    CanvasController(const CanvasController&) = delete;
    CanvasController& operator=(const CanvasController&) = delete;

    void SetWindow(CanvasWindow* window) { m_window = window; }
    // A canvas on a worker places and renders with these, never with what
    // the window writes meanwhile; without them, the window's as they are now.
    void UseSettings(const CanvasViewSettings& settings) { m_ownSettings = settings; }
    CanvasViewSettings Settings() const { return m_ownSettings ? *m_ownSettings : CanvasViewSettings::FromEnv(); }
    CanvasHost* Host() const { return m_host; }

    // ---- view life (CanvasController.cpp)
    // The undo ring sized to undo depth + 1 empty entries, scroll and view
    // centre back to the start.
    void OnInitialUpdate();
    void OnSetFocus();
    void OnKillFocus();
    void OnTimer(int id);
    // A hint for the element key at a client point (-1 or no text withdraws
    // it): the bubble shows after timer 2 and hides after timer 3.
    int SetHint(QPoint anchor, int key, const QString& text);
    // Commands 32831 "使用网格", 32837 "使用标尺", 32851 "允许跨页编辑".
    void ToggleGrid();
    void ToggleRuler();
    void ToggleCrossPageEditing();
    // Commands 35149 and 35150 go to the main view.
    void OnViewCommand(int commandId);

    // ---- page exchange and undo ring (CanvasUndoRing.cpp)
    void PushUndo(bool modified);
    // The step to go back to a snapshot taken before a change that was
    // previewed live (a dialog's run): one undo step for the whole run.
    void PushUndoStep(std::unique_ptr<CCanvasUndo> before, bool modified);
    void Undo();
    void Redo();
    std::unique_ptr<CCanvasUndo> SnapshotPage() const;
    // Takes the record's content (null: an empty page).
    void LoadPage(std::unique_ptr<CCanvasUndo> record);
    std::unique_ptr<PageRing> GetUndoSet(int& position) const;
    void SetUndoSet(const PageRing* set, int position);
    int UndoDepth() const;
    // The page and its ring out into the album's slot (freeing the slot's
    // old set), and another slot's page in, placed without moving a
    // window: the page switch of the main view and the workers. Returns
    // where the canvas window goes (AfterPlacement on the window's thread).
    void StorePageInto(CAlbumData& album, int slot) const;
    IntRect ShowAlbumPage(const CAlbumData& album, int slot);

    // ---- placement, zoom and scrolling (CanvasPlacement.cpp)
    IntRect PlacePage(const CAlbumData& album, int pageIndex, bool markDirty);
    void FitWholeView(bool markDirty);
    void UpdateScrollSizes();
    void SetZoom(int index);
    // The steps after a placement on the user-interface thread: render
    // (with the preview message when asked), move the window, scroll sizes,
    // repaint, remember the placed page.
    void AfterPlacement(const IntRect& window, int notifyPreview = 0);
    void OnSize(int cx, int cy);
    // A scroll bar moved to the position (0 horizontal, 1 vertical); the
    // position is held inside the range.
    void ScrollTo(int bar, int position);
    int ScrollLineStep() const { return 10; }
    int ScrollPageStep(int bar) const;
    // Whether the paint may draw; posts 1131 for a document whose pages
    // still have to be made.
    [[nodiscard]] bool BeginPaint(float dpiX, float dpiY);
    float ZoomFactor() const;
    // The zoom table of this canvas (a worker's copy, or the window's).
    float ZoomFactorAt(int index) const;
    void SetCustomZoomFactor(float factor);
    // Device pixels per canvas pixel of the screen the canvas is shown on:
    // the page and the composed canvas are drawn at that density. A change
    // renders the page again.
    void SetDevicePixelRatio(qreal ratio);
    qreal DevicePixelRatio() const { return m_devicePixelRatio; }

    // ---- page rendering (CanvasRender.cpp)
    void RenderPage(int notifyPreview, int paint, int drawMultiSelection, int notifyFormat);
    QImage RenderPageBitmap(int width, int height, int drawGuides, int albumSize, int transparent);
    void GetTextEditState(std::array<int32_t, 14>& caret) const;
    void RepaintWithSelection(int drawCaret);
    // The page as the renderer sees it.
    PageContent Content();

    // ---- hit testing (CanvasHitTest.cpp)
    QPointF ClientToPage(QPoint client) const;
    QPoint PageToClient(QPointF page) const;
    int HitTestElement(CRendImage& element, float f, bool selected, bool node, float cx, float cy, float x, float y,
                       float w, float h, double angle, QPointF p);
    // HitTestElement with the element's own frame and the current zoom.
    int HitTestAt(int index, QPointF p, bool node);
    int ElementAtPoint(int exclude, QPointF p);
    int SlotAtPoint(int px, int py) const;
    int CursorKindAt(QPointF p);
    int DragOperationAt(QPointF p);

    // ---- selection helpers (CanvasSelection.cpp)
    int SelectElement(int index, int toggle);
    [[nodiscard]] bool IsValidElement(int index) const;
    [[nodiscard]] bool IsInMultiSelection(int index) const;
    void SetDragFrame(float x, float y, float w, float h, double scale, double angle, int a, int b, int c);
    void ClearSlotLinks();
    CRendImage* GetSelectedElement() const;
    int GetSelectedType() const;

    // ---- overlays (CanvasOverlay.cpp)
    // The canvas client area composed: page bitmap, book marks, grid and
    // guides, selection marks, drag rectangles, rulers, caret, angle label
    // and hint bubble. size: the client size.
    struct PaintArgs {
        bool angleLabel = false;
        bool dragging = false;
        bool drawCaret = false;
        bool dropHighlight = false;
        bool frameOnly = false;
        QRectF frame;
        double scaleX = 1.0, scaleY = 1.0, angle = 0.0;
        QPoint point;
    };
    QImage PaintCanvas(QSize clientSize, const PaintArgs& args);
    // Millimetres between the labelled ticks of a ruler: the first step of
    // more than 60 pixels.
    static double RulerMajorStep(double pixelsPerMm);
    // The arguments of the ordinary paint (the selection as it stands).
    PaintArgs SelectionPaintArgs(int drawCaret) const;
    // The rotation drag's label: the angle counted the other way, "0°" for a full turn.
    static QString AngleLabel(double angle);
    // The overlays one by one, in the order PaintCanvas draws them over the
    // page: each paints alone what its concern shows in the frame.
    struct OverlayFrame {
        float zoom = 1;
        int offX = 0, offY = 0;    // the page's corner in the client area
        int width = 0, height = 0; // the spread in page units
        QRect client;
        QRectF ToWindow(QRectF pageRect) const;
    };
    OverlayFrame MakeOverlayFrame(QRect client, int offX, int offY) const;
    // Grid dots where no element lies, and the two guide lines (both with
    // the grid on).
    void PaintGrid(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const;
    void PaintGuides(QPainter& g, const OverlayFrame& f) const;
    // Frames and handles of the selected elements while nothing is dragged,
    // the previewed frames or pictures while a drag runs.
    void PaintSelectionFrames(QPainter& g, const OverlayFrame& f, const PaintArgs& a);
    void PaintDragPreviews(QPainter& g, const OverlayFrame& f, const PaintArgs& a);
    // The curve or clip outline being entered, to the pointer.
    void PaintCurveInput(QPainter& g, const OverlayFrame& f) const;
    // The window selection's band or the zoom window.
    void PaintRubberBand(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const;
    // The slot or photo under the dragged point.
    void PaintDropHighlight(QPainter& g, const OverlayFrame& f, const PaintArgs& a);
    void PaintRulers(QPainter& g, const OverlayFrame& f) const;
    void PaintCaret(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const;
    void PaintAngleLabel(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const;
    // The caret record's words as the record they are.
    tagCARETINFO Caret() const;

    // ---- mouse input and tool modes (CanvasMouseInput.cpp)
    // The mouse handlers of the canvas window: key flags are MouseKeyFlag
    // bits, points client points. The move answers the cursor to show.
    void OnLButtonDown(int flags, QPoint client);
    int OnMouseMove(int flags, QPoint client);
    void OnLButtonUp(int flags, QPoint client);
    void OnLButtonDblClk(int flags, QPoint client);
    // delta: the wheel's step (120 a notch); always handled.
    bool OnMouseWheel(int flags, int delta, QPoint client);
    // Edits an element by its kind: typing in a text, content editing of a
    // comic or calendar, the photo dialog for photos.
    void EditElement(CRendImage* element, int keepFrame);
    // What the photo dialog's OK changes: frame fitted to the new crop, the
    // crop, transparency and new picture, the slot's place, one undo step.
    void ApplyPhotoEdit(CRendImage& element, const PhotoEditResult& result, int keepFrame);
    // The photo processing dialog, installed by the window layer: true on
    // OK with the result filled in. Without it photos are not edited.
    void SetPhotoDialog(std::function<bool(CRendImage&, PhotoEditResult&)> dialog)
    {
        m_photoDialog = std::move(dialog);
    }
    // Groups of tool modes: drags of the selection tool and of the balloon
    // and glyph handles; curve input that follows the pointer with the
    // button up too.
    [[nodiscard]] static bool IsDragMode(int mode);
    [[nodiscard]] static bool IsTrackingMode(int mode);
    QString GetPhotoInfoText(int index);
    void ShowToolHint();
    // The status hint of a tool mode with the button up or down.
    static QString ToolHint(int mode, bool buttonDown);

    // ---- selection press and transform drags (CanvasTransformDrag.cpp)
    void FlipHorizontal();
    void FlipVertical();
    // The slot of a live element linked to a slot that is not used, else -1
    // (-1 names the selected element). Such an element is locked.
    int GetElementSlot(int index) const;
    int IndexInZOrder(int index) const;
    // Gives the element the frame (in its own turned frame) so that the
    // sides the frame kept stay where they are on the page; mirroring kept.
    static void PlaceFrameAboutCentre(CRendImage& element, const QRectF& frame, QPointF oldCentre);
    // Puts the element back among the others by its layer.
    void InsertByLayer(int index);
    // The selected element behind the background, at the bottom.
    void SendBehindBackground(int withUndo);

    // ---- keyboard input (CanvasKeyboard.cpp)
    // Virtual key codes the key handler knows.
    static constexpr int kKeyLeft = 0x25;
    static constexpr int kKeyUp = 0x26;
    static constexpr int kKeyRight = 0x27;
    static constexpr int kKeyDown = 0x28;
    static constexpr int kKeyDelete = 0x2E;
    // One byte of typed GBK text (a double-byte character arrives as its
    // lead byte, then its trail byte) or 8 Backspace, 13 Enter, 27 Esc.
    void OnChar(int code);
    // Text an input method committed: its GBK bytes go through OnChar.
    void OnInputMethodText(const QString& text);
    // Caret keys and Delete while typing; otherwise nudging the selection
    // or scrolling.
    void OnKeyDown(int key, bool shift);
    // Command 33959 "变形": glyph editing of the selected art font on/off.
    void OnFontMorph();
    // Command 135 "删除": the elements of the multiple selection are deleted
    // (disabled), with one undo step.
    void OnDeleteImage();
    // An arrow key moves the selection by the key step (or to the next grid
    // line) as the end of a move drag does.
    void NudgeSelection(int key);

    // ---- text typed in place (CanvasTextSelection.cpp)
    // The text of the edited element: the art font itself or the selected
    // cell of a calendar.
    CArtfont* EditedText() const;
    // That text while typing is on (the selected element a text kind), else
    // null.
    CArtfont* TypedText() const;

    // ---- text selection and glyph drags (CanvasTextSelection.cpp)
    // Where the mouse handlers hand over to text editing: the press on the
    // text under typing, the move and release of modes 15, 22 and 23, the
    // double click on an art font, the content pick of mode 51.
    void OnTextPress(int flags, QPointF p);
    void OnTextDrag(int flags, QPointF p);
    void OnTextRelease(int flags, QPointF p);
    void OnTextDoubleClick(QPointF p);
    void OnContentPress(int flags, QPointF p);
    // The caret of the edited text at a page point (found flag returned);
    // pick: the press may pick another cell or balloon.
    [[nodiscard]] bool LocateCaret(QPointF p, int pick);
    // The caret's ends at its line and character (the caret tick).
    bool PlaceCaret();
    // The caret through a calendar's own routine (CanvasCalendarEdit.cpp);
    // false when the element is no calendar.
    [[nodiscard]] bool CalendarCaret(CRendImage* element, tagCARETINFO& caret, int pick);

    // ---- insertion tools (CanvasInsertion.cpp)
    // In-place typing in a text, or without one a new text at the client
    // point (the text tool's click).
    void BeginTextEditing(CRendImage* text, QPoint client);
    // A new calendar with its top-left corner at the client point; nothing
    // when calendars are not part of the program.
    void InsertCalendarAt(QPoint client);

    // ---- curve and clip input, curve completion (CanvasCurveInput.cpp)
    // Commands 32842 "完成", 33101 "封闭样条", 32843 "取消".
    void OnFinishCurve();
    void OnCloseCurve();
    void OnCancelCurve();
    // The point a Shift press makes of p after last: on an axis or a
    // 45-degree diagonal.
    static QPointF SnapWithShift(QPointF last, QPointF p);
    // The kind of the next polyline point: 4 (the last point becomes a
    // control point) with Ctrl alone after a straight point, else 1.
    static uint32_t NextPointKind(int flags, const std::vector<uint32_t>& kinds, size_t count);
    // A page point as a clip point of the element: unturned, from the
    // frame's visible corner, held inside it.
    static QPointF ClipPointOf(const CRendImage& element, QPointF p);

    // ---- comic balloon editing (CanvasBalloonEdit.cpp)
    // The selected comic element when it is live, else null.
    CCartoonImage* SelectedCartoon() const;
    // Tool modes of the balloon drags: 34 (outline adjust handle), 35 to 43
    // (frame sides, corners, body), 44 (tip), 47 (the balloon's handle: its
    // lead-line menu), 48 (lead-line base width).
    [[nodiscard]] static bool IsBalloonMode(int mode);
    // The drag mode a press on a balloon part starts (-1 for a code that is
    // not a balloon part), with the element's balloon edit state.
    int BalloonDragMode(CCartoonImage& element, int hitCode);
    // One move step of the running balloon drag to the page point.
    void DragBalloonStep(QPointF p);
    // The release of a balloon drag: the element renders again.
    void EndBalloonDrag();
    // The lead-line menu of the current balloon, at its handle (mode 47).
    void ShowBalloonHandleMenu();
    // The right click's balloon menu, for a single selected comic element
    // under the client point; false when it is not the balloon menu's turn.
    bool OnBalloonContextMenu(QPoint client);
    // The menus as shown: the lead-line menu, or the context menu.
    PopupMenu BalloonMenu(bool contextMenu);
    // Appends a balloon of the shape id (970 to 977) to the selected comic
    // element; select mode afterwards.
    void ExtendCartoon(int shapeId);
    // Command 32913: deletes the current balloon.
    void OnDeleteBalloonNode();
    // A balloon command of the frame or of a balloon menu (lead lines, lead
    // kinds, outline handles, 32913) on the single selected comic element;
    // the page renders again when it changed. False when nothing changed.
    bool OnBalloonCommand(int id);
    // Command 35183: the selected shape becomes a comic element.
    void OnShapeToCartoon();
    // Shows a popup menu at a client point and returns the chosen command
    // (0 none). Installed by the window; without it no menu shows.
    void SetTrackPopupMenu(std::function<int(const PopupMenu&, QPoint client)> show)
    {
        m_trackPopupMenu = std::move(show);
    }

    // ---- element commands (CanvasElementCommands.cpp)
    // The canvas's command map: the commands of the ribbon, the main view
    // and the context menus that the canvas runs; false for an id it does
    // not handle (CanvasCommandMap.cpp).
    bool OnCommand(int id);
    // Where the context menu's chosen commands go (the window installs the
    // main view's canvas command map, which also reaches the exchange
    // commands); without it they go to OnCommand.
    void SetCommandRoute(std::function<void(int)> route) { m_runCommand = std::move(route); }
    // Z-order of the selected element: 35012 to the top, 35013 to the
    // bottom, 35014 one live step up, 35015 one live step down.
    void OnBringToFront();
    void OnSendToBack();
    void OnStepForward();
    void OnStepBackward();
    // Command 32823: behind the background and to the bottom, one undo step.
    void OnUnderBackground();
    // Commands 32777 and 34026: the selected element's mask or frame
    // picture emptied; 32779 the base picture.
    void OnDeleteMask();
    void OnDeleteFramePicture();
    void OnDeleteBasePicture();
    // Command 34028: nothing selected (no undo step).
    void OnClearSelection();
    // Command 32778: every template slot deleted.
    void OnDeleteLayout();
    // Commands 32825 and 32827: background 0 or 1 deleted.
    void OnDeleteBackground(int which);
    // Commands 32805 and 32806: the selected element's border (outline and
    // shape) and the shadows of its style runs.
    void OnDeleteBorder();
    void OnDeleteShadow();
    // Command 32822: the transparency dialog for the selected element.
    void OnSetTransparency();
    // The transparency dialog, installed by the window layer: true on OK
    // with the value changed. Without it the command does nothing.
    void SetTransparencyDialog(std::function<bool(int& transparency)> dialog)
    {
        m_transparencyDialog = std::move(dialog);
    }
    // Command 33978: every live element selected; empty texts go.
    void OnSelectAll();
    // Leaves in-place typing: an emptied text (not a picture title) is
    // deleted, the selection collapses.
    void EndTextEditing();
    // Commands 32852, 32854, 32853, 32855: delete, copy, cut and paste the
    // characters of the text under typing. Copy writes the character file
    // and puts its path on the clipboard as text; paste takes that file's
    // characters with their styles, any other text as plain characters.
    void OnDeleteCharacters();
    [[nodiscard]] bool OnCopyCharacters();
    void OnCutCharacters();
    void OnPasteCharacters();
    // Command 32828: the page style to every page of the album (their base
    // pictures go), their previews rendered again; one undo step on this
    // page.
    void OnBackgroundColourToAllPages();
    // Command 32862: a grid of template slots from the page layout dialog.
    struct PageLayoutGrid {
        float photoWidth = 0, photoHeight = 0; // millimetres
        float left = 0, top = 0;               // margins
        float spacingX = 0, spacingY = 0;
        int columns = 0, rows = 0;
        bool bothPages = false;
    };
    void OnPageLayout();
    // The grid laid as the page's slots (one undo step); false for a grid
    // without photos.
    [[nodiscard]] bool ApplyPageLayout(const PageLayoutGrid& grid);
    // The page layout dialog, installed by the window layer: true on OK.
    void SetPageLayoutDialog(std::function<bool(PageLayoutGrid&)> dialog) { m_pageLayoutDialog = std::move(dialog); }

    // ---- photo sizes, rotation and grouping (CanvasGeometryCommands.cpp)
    // Commands 32780 (actual size) and 32783, 32784, 32781, 32804, 32782
    // (1, 2, 5, 6, 7 inch): the selected photo at a print size.
    void OnPhotoSize(int command);
    // The print size in millimetres of a fixed size command, portrait
    // (taller picture) or landscape; empty for another id.
    static QSizeF PrintSize(int command, bool portrait);
    // A quarter turn: the angle, or for a photo in a slot its picture.
    void Rotate90();
    // The angle set (absolute) or added, kept in [0, 360).
    void SetElementAngle(int angle, bool absolute);
    static double NormalizeAngle(double angle);
    // Command 32811: the angle dialog; its value turns the element back.
    void OnRotateByAngle();
    // The angle dialog, installed by the window layer: true on OK.
    void SetAngleDialog(std::function<bool(int& angle)> dialog) { m_angleDialog = std::move(dialog); }
    // The multiple selection combined: shapes into a combined shape with
    // fill mode 0, 1 or 2, anything else (or mode 3) into a picture group.
    void GroupSelection(int mode);
    // The selected picture group or combined shape split into its members.
    void UngroupSelection();

    // ---- align and distribute (CanvasAlign.cpp)
    // Commands 32863 .. 32868 (to the page) and 35020 .. 35030 (among the
    // selected elements, distribute, same size).
    void OnAlignCommand(int command);
    QRectF GetSelectionBounds() const;
    QRectF GetAlignPageRect() const;
    void MoveSelection(double dx, double dy);

    // ---- curve, clip and combine commands (CanvasCurveCommands.cpp)
    void OnDeleteNode();
    void OnToggleCurveClosed();
    void OnLastPoint();
    void OnInvertClip();
    // Commands 33115, 33116, 33117: the fill mode of the selected combined
    // shape; 33118 turns it into a picture group.
    void OnCombineFillMode(int mode);
    void OnCombineAsPicture();

    // ---- context menu (CanvasContextMenu.cpp)
    // The menu a right click at the client point opens, with its items'
    // states; balloon: the balloon menu, whose commands the canvas runs
    // itself. An empty menu shows nothing.
    PopupMenu ContextMenu(QPoint client, bool* balloon = nullptr);
    // The right click: the menu shown and its chosen command run.
    void OnContextMenu(QPoint client);
    // A command chosen from a menu: along the installed route, else OnCommand.
    void RunMenuCommand(int id);
    // Whether the clipboard holds data of that format (installed by the
    // window layer; tests answer it). Without it the system clipboard.
    void SetClipboardQuery(std::function<bool(const QString& format)> query) { m_clipboardHas = std::move(query); }

    // ---- page-turn animation (CanvasPageTurn.cpp)
    // Starts the turn to the page now in the canvas: 1 back, 2 forward.
    void StartPageTurn(int direction);
    // One tick of timer 1.
    void StepPageTurn();
    // The frame of the animation as it stands, drawn on the client area.
    void PaintPageTurn(QPainter& painter) const;

    // ---- the page as the shell, the library and the window read it
    const std::vector<std::unique_ptr<CRendImage>>& Elements() const { return m_elements; }
    const std::vector<uint32_t>& ZOrder() const { return m_zOrder; }
    int Selected() const { return m_selected; }
    const std::vector<uint32_t>& MultiSelection() const { return m_multiSelection; }
    const std::array<std::unique_ptr<CRendImage>, 2>& Backgrounds() const { return m_backgrounds; }
    const CResImage& BasePicture() const { return m_basePicture; }
    int BasePictureLayout() const { return m_basePictureLayout; }
    const std::vector<std::unique_ptr<CModelArea>>& Slots() const { return m_slots; }
    const CFontstyle& PageStyle() const { return m_pageStyle; }
    const CAlbumParam& AlbumParam() const { return m_albumParam; }
    const QImage& PageBitmap() const { return m_pageBitmap; }
    const CAlbumData* PlacedAlbum() const { return m_album; }
    int ToolMode() const { return m_toolMode; }
    int ZoomIndex() const { return m_zoomIndex; }
    int EditState() const { return m_editState; }
    [[nodiscard]] bool GlyphEditing() const { return m_glyphEditing != 0; }
    [[nodiscard]] bool CrossPageEditing() const { return m_crossPageEditing != 0; }
    [[nodiscard]] bool PageColourApplied() const { return m_pageColourApplied != 0; }
    int ResolutionIndex() const { return m_resolutionIndex; }
    [[nodiscard]] bool Turning() const { return m_turning != 0; }
    // Steps of the undo ring behind and ahead of the page shown.
    [[nodiscard]] bool CanUndo() const { return m_undoPos > 0; }
    [[nodiscard]] bool CanRedo() const;
    QPoint ScrollPosition() const { return m_scrollPos; }
    QSize ScrollTotal() const { return m_scrollTotal; }
    QPoint ScrollMax() const { return m_scrollMax; }
    [[nodiscard]] bool RepaintCaret() const { return m_repaintCaret; }
    [[nodiscard]] bool DragDropMark() const { return m_dragDropMark; }
    int LastScrollBar() const { return m_lastScrollBar; }
    const QImage& TurnBitmap() const { return m_turnBitmap; }

    // ---- what the shell and the window change (no undo steps: view state)
    void SetToolMode(int mode) { m_toolMode = mode; }
    void SetGlyphEditing(bool on) { m_glyphEditing = on ? 1 : 0; }
    // The zoom the next placement takes (RefreshCanvas, ShowAlbumPage).
    void SetZoomIndex(int index) { m_zoomIndex = index; }
    // The output resolution of this page (0 to 3), kept with the page.
    void SetResolutionIndex(int index) { m_resolutionIndex = index; }
    // The album pages are placed in when the canvas has no document.
    void SetAlbum(const CAlbumData* album) { m_album = album; }
    // A page turn under way ends where it stands (a page switch follows).
    void StopPageTurn() { m_turning = 0; }
    void HidePrompt() { m_prompt.Hide(); }
    // Size of the system's scroll bars, and the client area as last shown.
    void SetScrollBarExtent(int extent) { m_scrollBarExtent = extent; }
    void SetShownPicture(const QImage& picture) { m_shownPicture = picture; }

    // ---- the page built piece by piece, as the page readers and the tests
    // build it (no undo step, nothing rendered; the caller keeps the
    // indexes consistent)
    // An element at the end of the element list, not drawn until the
    // drawing order names it; its index.
    int AppendElement(std::unique_ptr<CRendImage> element);
    // AppendElement, drawn on top of the others.
    int AppendElementOnTop(std::unique_ptr<CRendImage> element);
    // The element at the index replaced (its place in the drawing order kept).
    void SetElement(int index, std::unique_ptr<CRendImage> element);
    void SetDrawingOrder(std::vector<uint32_t> order);
    // Every element gone, with the drawing order and the selection.
    void ClearElements();
    // The selected element (-1 none) and the multiple selection (-1 in it
    // names the selected element); each set alone.
    void SetSelected(int index) { m_selected = index; }
    void SetMultiSelection(std::vector<uint32_t> entries) { m_multiSelection = std::move(entries); }
    // Background 0 (the whole spread or its left half) or 1 (the right half).
    void SetBackground(int which, std::unique_ptr<CRendImage> background);
    void AddSlot(std::unique_ptr<CModelArea> slot);
    void ClearSlots();
    void SetBasePicture(const CResImage& picture, int layout);
    void SetPageStyle(const CFontstyle& style) { m_pageStyle.CopyFrom(style); }
    // The placement as a page reader or the placement computed it.
    void SetAlbumParam(const CAlbumParam& param) { m_albumParam = param; }
    // The text editing state (0 no text under typing).
    void SetEditState(int state) { m_editState = state; }
    // Steps of the undo ring behind the page shown.
    int UndoPosition() const { return m_undoPos; }
    // The ring's entries: the steps behind and ahead (null where none).
    const std::vector<std::unique_ptr<CCanvasUndo>>& UndoRing() const { return m_undoRing; }
    // The page bitmap as shown (a page turn starts from it).
    void SetPageBitmap(const QImage& bitmap) { m_pageBitmap = bitmap; }

    // ---- view and input state as the input handlers leave it (tests set
    // it to start from a given state)
    QPointF ViewCentre() const { return m_viewCentre; } // millimetres
    void SetViewCentre(QPointF centre) { m_viewCentre = centre; }
    // The scroll position as the window's bars give it (not held in range).
    void SetScrollPosition(QPoint position) { m_scrollPos = position; }
    // 0: one background over the whole spread; 1 or 2: each half has its own
    // (the left or right one given last).
    int HalfBackground() const { return m_halfBackground; }
    void SetHalfBackground(int mode) { m_halfBackground = mode; }
    void SetPageColourApplied(bool on) { m_pageColourApplied = on ? 1 : 0; }
    void SetCrossPageEditing(bool on) { m_crossPageEditing = on ? 1 : 0; }
    // The element under typing (-1 none).
    int EditedElement() const { return m_editElement; }
    void SetEditedElement(int index) { m_editElement = index; }
    // The caret record's words (kCaretLine, kCaretCharacter, ...).
    const std::array<int32_t, 14>& CaretWords() const { return m_caret; }
    void SetCaretWords(const std::array<int32_t, 14>& words) { m_caret = words; }
    int CaretBlink() const { return m_caretBlink; }
    void SetCaretBlink(int ticks) { m_caretBlink = ticks; }
    const CPromptMessage& Prompt() const { return m_prompt; }
    // The guide lines' page positions.
    float VerticalGuide() const { return m_guideV; }
    float HorizontalGuide() const { return m_guideH; }
    void SetGuides(float vertical, float horizontal)
    {
        m_guideV = vertical;
        m_guideH = horizontal;
    }
    // The button held down since a press at the page point.
    [[nodiscard]] bool Pressed() const { return m_pressed != 0; }
    void SetPressed(bool on) { m_pressed = on ? 1 : 0; }
    QPointF PressPoint() const { return m_pressPoint; }
    void SetPressPoint(QPointF p) { m_pressPoint = p; }
    // A drop lands on the element under it (not into a slot).
    void SetDropOnElement(bool on) { m_dropOnElement = on ? 1 : 0; }
    // The page changed since it was stored or shown.
    [[nodiscard]] bool PageModified() const { return m_pageModified != 0; }
    void ClearPageModified() { m_pageModified = 0; }
    const DragFrame& CurrentDragFrame() const { return m_dragFrame; }

    // ---- page edits of the shell and the library, one undo step each
    // The backgrounds become the page's lowest elements (left, then right
    // below it) (CanvasElementCommands.cpp).
    void BackgroundsToElements();
    // A picture file (its stored name) as the page's base picture, laid out
    // by the layout (0 to 3).
    void SetBasePictureFile(const std::string& storedName, int layout);

    // ---- what the exchange classes (drop target, element clipboard, page
    // template writer) use of the page, its window and its host
    CFolvexDoc* Document() const { return document(); }
    // The album of the placed page, else the document's.
    const CAlbumData* CurrentAlbum() const { return album(); }
    // The page of the placed slot, and whether a page point lies in it.
    IntRect PageRect() const { return pageRect(); }
    bool InPageRect(QPointF p) const { return inPageRect(p); }
    // One grid spacing in page units (0 without an album).
    int GridStepUnits() const { return gridStepUnits(); }
    // The cross-page editing flag as the page keeps it.
    int CrossPageEditingFlag() const { return m_crossPageEditing; }
    void SetWaitCursor(bool on);
    // Typing stops where it stands: no text goes, the selection stays.
    void StopTyping() { endTextEditing(); }
    // The host hears from the event loop that the page's content changed
    // (OnPageContentChanged's kind), or that the pages are to be made.
    void PostPageContentChanged(int kind);
    void PostInitPages();
    // A drop lands on the element under it (SetDropOnElement); the kind of
    // library item being dragged.
    bool DropOnElement() const { return m_dropOnElement != 0; }
    void SetDropKind(int kind) { m_dropKind = kind; }
    // The slot or photo under the dragged client point is marked.
    QPoint DragClient() const { return m_dragClient; }
    void SetDragDropMark(bool mark, QPoint client)
    {
        m_dragDropMark = mark;
        m_dragClient = client;
    }
    void ClearDragDropMark() { m_dragDropMark = false; }
    // A new element dropped at the page point: with photoRules into the
    // slot under it, or over the photo or group under it when drops land on
    // elements, else on top; it becomes the selection, its size is shown and
    // the page renders. The caller pushes the undo step first.
    void PlaceDroppedElement(std::unique_ptr<CRendImage> element, QPointF p, bool photoRules);

private:
    // The page and its view state (the design's names).
    QImage m_pageBitmap; // at the device pixel ratio (its devicePixelRatio says so)
    std::array<std::unique_ptr<CRendImage>, 2> m_backgrounds;
    CResImage m_basePicture;
    int m_basePictureLayout = 3;
    std::vector<std::unique_ptr<CModelArea>> m_slots;
    std::vector<std::unique_ptr<CRendImage>> m_elements;
    int m_selected = -1;
    std::vector<uint32_t> m_multiSelection;
    CAlbumParam m_albumParam;
    std::vector<uint32_t> m_zOrder;
    CFontstyle m_pageStyle;
    std::vector<std::unique_ptr<CCanvasUndo>> m_undoRing;
    int m_undoPos = 0;
    int m_zoomIndex = 1;
    int m_editState = 0;
    int m_toolMode = 0;

    QPointF m_viewCentre; // millimetres
    int m_halfBackground = 0;
    QPoint m_scrollPos;
    int m_pageColourApplied = 0;
    int m_glyphEditing = 0;
    int m_editElement = -1;
    std::array<int32_t, 14> m_caret{};
    CPromptMessage m_prompt;
    float m_guideV = 10.0f;
    float m_guideH = 10.0f;
    int m_crossPageEditing = 0;
    int m_pressed = 0;
    int m_dropOnElement = 0;
    int m_pageModified = 0;
    QPointF m_pressPoint;
    DragFrame m_dragFrame;
    int m_caretBlink = 0;

    // What the window layer installs (see the setters).
    std::function<bool(CRendImage&, PhotoEditResult&)> m_photoDialog;
    std::function<int(const PopupMenu&, QPoint client)> m_trackPopupMenu;
    std::function<void(int)> m_runCommand;
    std::function<bool(int& transparency)> m_transparencyDialog;
    std::function<bool(PageLayoutGrid&)> m_pageLayoutDialog;
    std::function<bool(int& angle)> m_angleDialog;
    std::function<bool(const QString& format)> m_clipboardHas;

    // Members the tests and the shell reach through accessors only.
    QImage m_dragPicture;
    int m_dropKind = 1;
    int m_resolutionIndex = 1;
    std::optional<CanvasViewSettings> m_ownSettings;
    int m_pageOption = 3;
    int m_turnDirection = 2;
    int m_turning = 0;
    QImage m_turnBitmap;
    int m_turnProgress = 0, m_turnHalfWidth = 0, m_turnHeight = 0;
    int m_lastScrollBar = 0;
    // The client area as the window painted it last, and the picture the
    // page turn draws its frames onto (starting from the old spread).
    QImage m_shownPicture;
    qreal m_devicePixelRatio = 1;
    QImage m_turnScreen;

    // The drag preview marks the slot or photo under this client point as
    // the drop target.
    bool m_dragDropMark = false;
    QPoint m_dragClient;

    // Scroll state kept for the window's scroll bars.
    QSize m_scrollTotal{100, 100};
    QPoint m_scrollMax; // largest positions
    // Size of the system's scroll bars (the window sets it).
    int m_scrollBarExtent = 16;
    // The album of the placed page (its binding, pages and resolution).
    const CAlbumData* m_album = nullptr;
    // Base picture decoded once per reference.
    BasePictureCache m_baseCache;
    // The caret argument of the last RepaintWithSelection.
    bool m_repaintCaret = false;

    CFolvexDoc* document() const;
    const CAlbumData* album() const;
    void post(std::function<void(CanvasHost&)> call);
    void freePage();
    void resetPage();
    void ensureRingSize();
    void endTextEditing();
    void notifyPageRendered(int notifyPreview, int notifyFormat);
    void invalidate();
    void rescaleContent(float s, bool markDirty);
    void paintOverlays(QPainter& g, const PaintArgs& a, int offX, int offY);
    // Overlay helpers (CanvasOverlay.cpp).
    struct SelectionChange;
    struct SelectionMark;
    // The element an entry of the drawing order or multiple selection names
    // when it is live (-1: the selected one).
    CRendImage* liveElement(uint32_t entry) const;
    SelectionChange selectionChange(const PaintArgs& a) const;
    // Each selected element's mark painted under its clip and turn.
    void forEachSelectionMark(QPainter& g, const OverlayFrame& f, const PaintArgs& a,
                              const std::function<void(const SelectionMark&)>& paint);
    void paintRuler(QPainter& g, const OverlayFrame& f, bool horizontal) const;

    // Align and distribute steps (CanvasAlign.cpp): false where the command
    // stops without rendering the page.
    [[nodiscard]] bool alignToPage(int command, size_t entries);
    [[nodiscard]] bool centreOnPage(bool horizontal, const std::vector<CRendImage*>& operands, size_t entries);
    [[nodiscard]] bool alignAmong(int command, const std::vector<CRendImage*>& operands);
    [[nodiscard]] bool distribute(bool horizontal, const std::vector<CRendImage*>& operands, size_t entries);
    [[nodiscard]] bool sameSize(int command, const std::vector<CRendImage*>& operands, size_t entries);
    // The caret keys and Delete on the text under typing (CanvasKeyboard.cpp).
    void typingKeyDown(CArtfont& t, int key, bool shift);
    // Mouse input helpers (CanvasMouseInput.cpp and neighbours).
    bool pressBeforeCapture(int flags, QPoint client, QPointF p);
    bool selectionPress(int flags, QPoint client, QPointF p);
    void notifySelectionChanged();
    void commonPressEnd(int flags, QPointF p);
    void commonReleaseEnd();
    int moveCursor(int flags, QPointF p, bool buttonDown);
    void dragStep(int flags, QPointF p);
    void releaseStep(int flags, QPointF p);
    [[nodiscard]] bool inPageRect(QPointF p) const;
    IntRect pageRect() const;
    int pageSideOf(QPointF p) const;
    float mmPerUnit() const;
    void showSize(float w, float h);
    // The selected element's size in the status bar (nothing without one).
    void showSelectionSize();
    void appendNewElement(std::unique_ptr<CRendImage> element, QPointF p);
    // Transform drags (CanvasTransformDrag.cpp).
    struct GridSnap {
        bool on = false;
        int step = 0, offsetX = 0, offsetY = 0;
    };
    GridSnap gridSnap() const;
    // One grid spacing in page units (0 without an album).
    int gridStepUnits() const;
    void makeDragPicture();
    void moveStep(int flags, QPointF p);
    void moveRelease(int flags, QPointF p);
    void sideStep(QPointF p);
    void sideRelease(QPointF p, const GridSnap& snap);
    [[nodiscard]] bool cornerFrame(QPointF p, QRectF& frame, double& kx, double& ky);
    void cornerStep(QPointF p);
    bool cornerRelease(QPointF p);
    double rotationAt(QPointF p) const;
    void cropStep(QPointF p);
    void cropRelease(QPointF p);
    QPointF cropShift(QPointF p) const;
    void adjustStep(QPointF p);
    void adjustRelease(QPointF p);
    void guideStep(QPointF p);
    void bandStep(QPointF p);
    void windowSelectRelease(QPointF p);
    void zoomWindowRelease(QPointF p);
    void dropIntoSlot(CRendImage& e, int slot, QPointF p, int& side, QPointF& moved);
    void replacePhoto(CRendImage& e, int other, int& side, QPointF& moved);
    void flip(bool horizontal);
    // A template slot's rectangle on this page.
    QRectF slotRectOnPage(const CModelArea& slot) const;
    void previewFrame(const CRendImage& e, QRectF frame, double scale, double angle, QPointF p, bool rotation);
    // Insertion tools (CanvasInsertion.cpp).
    bool insertionPress(int flags, QPointF p);
    void beginTextEditingAt(CRendImage* text, QPointF p);
    void insertionStep(int flags, QPointF p);
    void insertionRelease(int flags, QPointF p);
    // Curve and clip input (CanvasCurveInput.cpp).
    bool curvePress(int flags, QPointF p);
    void curveTrack(int flags, QPointF p);
    void insertNodePress(QPointF p);
    bool finishCurve(bool closed);
    void curveHint();
    // Context menu (CanvasContextMenu.cpp): a balloon menu's choice.
    void runBalloonMenuCommand(CCartoonImage& e, int id);
    // A balloon command as one undo step; a command that changes nothing
    // leaves no step and the album unchanged.
    bool runBalloonEdit(CCartoonImage& e, int id);
    // A new element on top of the page, selected alone (CanvasGeometryCommands.cpp).
    int appendSelected(std::unique_ptr<CRendImage> element);
    // Page turn (CanvasPageTurn.cpp).
    void finishPageTurn();

    CanvasHost* m_host = nullptr;
    CanvasClock* m_clock = nullptr;
    std::unique_ptr<CanvasClock> m_ownClock;
    CanvasWindow* m_window = nullptr;
    bool m_initPagesPosted = false;
};
