#pragma once

#include "imaging/ColorHelpers.h"
#include "elements/text/SolidEffectPresets.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class CanvasController;
class CFolvexDoc;
class CRendImage;

// What the frame's own command handlers need of the windows around them:
// the main view, the ribbon's galleries and combos, and the dialogs. The
// frame implements it; tests record the calls.
class FrameCommandHost {
public:
    virtual ~FrameCommandHost() = default;

    // The canvas of the main view, null when there is none.
    virtual CanvasController* Canvas() = 0;
    // A command of the canvas's own command map (WM_COMMAND, sent).
    virtual void CanvasCommand(int id) = 0;
    virtual void SetCanvasZoom(int zoomIndex) = 0;
    virtual void ShowZoomLevel(int zoomIndex) = 0;
    // The main view places the canvas again (after a zoom change by undo).
    virtual void RefreshCanvas() = 0;
    // Message 1129 to the main view (posted).
    virtual void PostApplyFormat(int shapeId, int mode) = 0;
    // Message 1266: redraw the page, which takes a pending background colour.
    virtual void RedrawPageBackground() = 0;
    // Message 1133: the fill effects dialog on the current style.
    virtual void RunFillEffects() = 0;
    // The main view lays out its panes again and repaints.
    virtual void Relayout() = 0;
    virtual void RebuildColorGallery(int moreColoursId, int fillEffectsId, int galleryId) = 0;
    virtual void ClearGallerySelection(int galleryId) = 0;
    virtual void SelectGalleryItem(int galleryId, int item) = 0;
    // A ribbon combo: its selected item (-1 none), item count, item text
    // and current (edit) text.
    virtual int ComboSelection(int comboId) = 0;
    virtual int ComboCount(int comboId) = 0;
    virtual QString ComboItemText(int comboId, int item) = 0;
    virtual QString ComboText(int comboId) = 0;
    // The main view applies entry index of its page-count list.
    virtual void ApplyPageCount(int index) = 0;
    // The main view's list kind; 6 page templates.
    virtual int ListKind() = 0;
    // The page-template list is built again (list kind 1, view command 115).
    virtual void ListPageTemplatesAgain() = 0;
    // File and colour dialogs; empty or nothing when cancelled.
    virtual QString AskSavePath(const QString& defaultSuffix, const QString& filter) = 0;
    virtual QString AskOpenPath(const QString& defaultSuffix, const QString& filter) = 0;
    virtual std::optional<COLORREF> AskColour() = 0;
    // Dialogs of the format and library subsystems: false when the dialog
    // was cancelled or is not available.
    [[nodiscard]] virtual bool RunSpacingDialog() = 0;
    [[nodiscard]] virtual bool RunSolidEffectDialog(CRendImage& element) = 0;
    [[nodiscard]] virtual bool InstallTemplatePack(const QString& path) = 0;
    // The calendar setup dialog on the selected calendar.
    virtual void RunCalendarSetup() = 0;
    // The main view shows a local page in its HTML pane; false when it
    // has no HTML pane.
    [[nodiscard]] virtual bool ShowHtmlPage(const QString& path) = 0;
    // The service's template page in the HTML pane.
    virtual void ShowWebTemplatePage() = 0;
    // Tells the user (export failures).
    virtual void Report(const QString& message) = 0;
};

// Where an exported page picture goes and in which format: the format its
// extension names, or PNG with the extension corrected to ".png".
struct ExportTarget {
    QString path;
    QByteArray format;
};

// One undo (or redo) step of the canvas; the tool returns to selecting.
// true when the step changed the zoom, so the canvas is to be placed again.
bool StepUndo(CanvasController& canvas, bool redo);

// The local help in the HTML pane of the frame or of the view; nothing when
// the program folder has none.
QString LocalHelpPath();
template <class Host> void ShowLocalHelp(Host& host)
{
    const QString path = LocalHelpPath();
    if (!path.isEmpty())
        host.ShowHtmlPage(path);
}

// The frame's command handlers that do more than forward a command: page
// export, template import, help; undo, redo, grouping and zoom steps; page
// count, layout switches and backgrounds; colours; 3-D presets and crop
// shapes; the text switches; calendar settings and colours; lead lines.
class FrameCommands {
public:
    explicit FrameCommands(FrameCommandHost& host) : m_host(host) {}

    // Every id Run handles.
    static const std::vector<int>& Ids();
    // false when the id is not one of them.
    bool Run(int id, int paletteIndex);

    // The colour of a palette gallery item: theme, standard, recent; an
    // index below 0 gives fallback.
    static COLORREF PaletteColour(int index, COLORREF fallback);
    // Puts a colour on the recent list (the oldest goes when it is full);
    // onlyNew: not when it is there already. true when it was added.
    static bool PushRecentColour(COLORREF colour, bool onlyNew);
    static ExportTarget ExportTargetFor(const QString& chosenPath);
    // The next zoom index of a zoom step (in: to a larger factor), or the
    // index itself when there is none.
    static int ZoomStep(int zoomIndex, bool in);
    // The line-alignment list after a horizontal alignment h (0 left,
    // 1 centre, 2 right) with the caret on line caretLine (-1 no caret).
    static void SetLineAlignment(std::vector<uint32_t>& list, int h, int caretLine);
    static void SetVerticalAlignment(std::vector<uint32_t>& list, int v);

private:
    void exportPage();
    void importTemplatePack();
    void undoRedo(bool redo);
    void group(int id);
    void zoomStep(bool in);
    void pageCount();
    void layoutSwitch(int id);
    void backgroundColour(int paletteIndex);
    void otherBackgroundColour();
    void backgroundFillEffects();
    void threeDPreset(int paletteIndex);
    void customThreeD();
    void cropShape(int paletteIndex);
    void fontFace();
    void fontSize();
    void boldItalic(bool bold);
    void spacing();
    void textSwitch(int id);
    void lineAlignment(int h);
    void verticalAlignment(int v);
    void textShape(int paletteIndex);
    void calendarDate(bool year);
    void calendarSetting(int id);
    void calendarColour(int id, int paletteIndex);
    void otherCalendarColour(int id);
    void leadLine(int id);

    CRendImage* selected();
    void glyphEditingOff();
    void redraw();
    // One undo step for a change of the page about to be made; the album
    // counts as changed.
    void pushUndo();
    void rebuildCalendar(bool all);
    void applyCalendarColour(int galleryId, COLORREF colour);

    FrameCommandHost& m_host;
};
