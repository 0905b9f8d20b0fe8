#pragma once

#include <QString>

#include <cstdint>

// Messages of the canvas to the main view. The main view implements this
// and hands it to the canvas it hosts; the canvas calls the sent ones at
// once and queues the posted ones (they run from the event loop, after the
// call that posted them has returned).
class CanvasHost {
public:
    virtual ~CanvasHost() = default;

    // Message 1125 (posted by the undo steps, sent by the page render): the
    // low word of wParam 1 undo available, 0 not, 100 unchanged; its high
    // word the same for redo; the high word of lParam the zoom index
    // (0xFFFF unchanged), its low word a selection hint.
    virtual void OnUndoState(uint32_t wParam, uint32_t lParam) = 0;
    // Message 1124 (sent): the page of that index (1000 the last spread)
    // was composed again; its preview follows the page bitmap.
    virtual void OnPagePreview(int pageIndex) = 0;
    // Message 1130 (sent): the kind of the selection (0 none, 1 photo,
    // 2 art font, 3 shape, balloon or combined shape, 4 several elements).
    virtual void OnSelectionKind(int kind) = 0;
    // Message 1131 (posted): the first paint of a new, opened or photo-list
    // album; the main view initialises every page.
    virtual void OnInitPages() = 0;
    // Message 1235: the page's content changed (1 after a delete, cut or
    // paste, 2 after a template save, 0 otherwise).
    virtual void OnPageContentChanged(int what) = 0;
    // Commands 35149 "自定义视图" and 35150 "全屏显示", sent to the main view.
    virtual void OnViewCommand(int commandId) = 0;
    // The main frame's status panes (ribbon style with an album): the hint
    // pane ("提示：%s"; an empty text clears it) and the size pane in
    // millimetres (show false clears it). Command 33939: the ribbon shows
    // its format category while a curve is entered. A host without a frame
    // leaves them alone.
    virtual void ShowHint(const QString& text) { (void)text; }
    virtual void ShowSize(float widthMm, float heightMm, bool show) { (void)widthMm, (void)heightMm, (void)show; }
    virtual void AutoSwitchRibbonTab() {}
};
