#pragma once

#include "document/LibraryDragText.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CanvasController;
class CRendImage;
class QMimeData;

// What a drag over the page carries, taken from its data once.
struct CanvasDropData {
    enum class Source { Nothing, Characters, LibraryItem, Files };
    Source source = Source::Nothing;
    QString text;         // characters: the character file's path
    LibraryDragItem item; // a library item
    QStringList files;    // local files from a file manager

    // charactersDragging: the canvas itself drags characters out of the
    // text under typing (its text then is the character file).
    static CanvasDropData FromMimeData(const QMimeData& data, bool charactersDragging);
};

// The page canvas as a drop target: library items (photos, clip art,
// masks, backgrounds, page templates, borders, picture templates), files
// from a file manager and characters dragged out of the text under typing.
// Points are client points; effects 0 none, 1 copy, 2 move.
class CanvasDropTarget {
public:
    enum Effect : int { DropNone = 0, DropCopy = 1, DropMove = 2 };

    explicit CanvasDropTarget(CanvasController& canvas) : m_canvas(canvas) {}

    int OnDragEnter(const CanvasDropData& data, int keyFlags, QPoint client);
    int OnDragOver(const CanvasDropData& data, int keyFlags, QPoint client);
    // The drag left the window: the drop highlight goes.
    void OnDragLeave();
    // True when the drop changed the page.
    bool OnDrop(const CanvasDropData& data, int effect, int keyFlags, QPoint client);

    // A library item dropped at a page point; true when the page changed.
    [[nodiscard]] bool DropLibraryItem(const LibraryDragItem& item, QPointF p);

    // The library item a file manager's file stands for, by its extension:
    // pictures are photos, ".blk" combined pictures, ".mbk" page templates
    // (from no template list) and ".pmf" picture templates.
    static std::optional<LibraryDragItem> ItemForFile(const QString& path);
    // A page template from the sample-album list (category 0) is accepted
    // only when its folder holds "sample.vlm" or "sample.txt".
    [[nodiscard]] static bool PassesSampleCheck(const LibraryDragItem& item);
    // Page units per millimetre of picture resolution: 1.33, 1.0, 0.7, 0.5
    // by the canvas's resolution index (1.0 outside).
    static double ResolutionFactor(int index);

private:
    int libraryEffect(const LibraryDragItem& item, QPointF p, bool enter);
    int characterEffect(int keyFlags, QPointF p);
    [[nodiscard]] bool dropCharacters(const CanvasDropData& data, int effect, QPointF p);
    [[nodiscard]] bool dropFiles(const QStringList& files, QPointF p);
    [[nodiscard]] bool dropPicture(const QString& path, int kind, QPointF p);
    [[nodiscard]] bool dropCombinedPicture(const QString& path, int kind, QPointF p);
    [[nodiscard]] bool dropDecoration(const QString& path, int kind, QPointF p);
    [[nodiscard]] bool dropBackground(const QString& path);
    [[nodiscard]] bool dropPageTemplate(const LibraryDragItem& item, QPointF p);
    [[nodiscard]] bool dropPictureTemplate(const QString& path, QPointF p);
    // Places a new element dropped at p into a slot, over a photo (Ctrl)
    // or on top, selects it; the undo step is pushed first.
    void placeDroppedElement(std::unique_ptr<CRendImage> element, QPointF p, bool photoRules);
    void pushUndoOnce();

    CanvasController& m_canvas;
    bool m_undoPushed = false;
};
