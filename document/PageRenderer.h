#pragma once

#include "document/CAlbumParam.h"

#include <QImage>
#include <QRectF>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAlbumData;
class CCanvasUndo;
class CFontstyle;
class CModelArea;
class CRendImage;
class CResImage;
class QIODevice;
class QPainter;

// The base picture decoded once and kept by whoever holds the page, so a
// redraw does not decode it again.
struct BasePictureCache {
    std::string name;
    int32_t sourceKind = 0;
    int32_t number = 0;
    QImage picture;
};

// The parts of one page that the renderer draws, held by whoever holds the
// page: the canvas's controller or a page record. Elements, templateSlots and
// backgrounds are drawn through their own draw operations, which keep their
// cached pictures in them; the renderer keeps nothing between calls.
struct PageContent {
    std::vector<std::unique_ptr<CRendImage>>* elements = nullptr;
    const std::vector<uint32_t>* zOrder = nullptr;
    std::vector<std::unique_ptr<CModelArea>>* templateSlots = nullptr;
    std::array<std::unique_ptr<CRendImage>, 2>* backgrounds = nullptr;
    const CResImage* basePicture = nullptr;
    int32_t basePictureLayout = 3; // 1 centred, 2 filled, 3 tiled
    const CFontstyle* pageStyle = nullptr;
    int32_t resolutionIndex = 1; // 0..3: 400, 300, 200, 150 dpi
    int32_t crossPageEditing = 0;
    // Page kind, page size in millimetres, page rectangle (page units),
    // cover box, spine and page index.
    CAlbumParam geometry;
    // Of the album: binding, single pages, whether its spreads are edited
    // a page at a time, and its resolution.
    int32_t binding = 1;
    bool singlePage = true;
    bool separatePages = false;
    // The fly-page setting, copied by whoever made the content (workers
    // never read the window's live setting).
    bool flyPageEdit = false;
    float dpiX = 300.0f;
    float dpiY = 300.0f;
    BasePictureCache* baseCache = nullptr; // may be null: decoded per call

    float Width() const;  // page units
    float Height() const; // page units
    void SetAlbum(const CAlbumData& album);
};

// A page record seen as content; album null draws it as a single page.
PageContent PageContentOf(CCanvasUndo& page, const CAlbumData* album, bool flyPageEdit = false);

// How a page is composed on the canvas.
struct ScreenRenderOptions {
    float zoom = 1.0f;
    float dpiX = 96.0f;
    float dpiY = 96.0f;
    // Elements left out (the multiple selection while it is dragged).
    const std::vector<uint32_t>* leaveOut = nullptr;
    // The multiple selection: its empty title boxes show their frames instead.
    const std::vector<uint32_t>* multiSelection = nullptr;
    // Typing and glyph editing draw the edited elements flat.
    int32_t selected = -1;
    int32_t editState = 0;
    int32_t glyphEditing = 0;
};

// How a page is composed for output.
struct OutputRenderOptions {
    int width = 0; // result size, or with albumSize its largest size
    int height = 0;
    bool drawGuides = false; // fold, spine and empty-half marks
    bool albumSize = false;  // render at the album's own resolution
    bool transparent = false;
};

// The one page renderer of the program: the canvas, the album file's
// thumbnail, the page previews, the page initialisation and the output
// workers all compose pages through it. It keeps no state and takes no lock,
// so pages render on any thread at once (each thread its own page).
class PageRenderer {
public:
    // The page at the zoom factor as the canvas shows it: page fill, base
    // picture, backgrounds, then the elements and the empty template templateSlots
    // by layer. The elements' cached pictures are reused unless an element
    // asks to be rendered again. Empty when the page rectangle is empty.
    static QImage RenderPage(PageContent& page, const ScreenRenderOptions& options);

    // The page at output resolution: no empty templateSlots, no placeholders, every
    // element rendered again for the output size (from copies, so the
    // holder's cached pictures stay those of the screen).
    static QImage RenderPageBitmap(PageContent& page, const OutputRenderOptions& options);
    // That page written as WriteJpeg writes it at the quality, to the same
    // bytes. A page of photos at print size is composed and encoded band by
    // band on free cores, so the whole page is never held. False when the
    // page cannot be rendered or written.
    [[nodiscard]] static bool WritePageJpeg(PageContent& page, const OutputRenderOptions& options, QIODevice& device,
                                            int quality = -1);
    // Whether WritePageJpeg composes that page band by band.
    [[nodiscard]] static bool ComposesInBands(const PageContent& page, const OutputRenderOptions& options);
    // About the bytes WritePageJpeg holds for the page: its element and
    // background pictures, and the page itself unless composed in bands
    // (the bands under way, a core's each, are not the page's).
    [[nodiscard]] static int64_t OutputBytesHeld(const PageContent& page, const OutputRenderOptions& options);
    // The rows one band of that page holds while it is composed and encoded,
    // 0 for a page composed whole.
    [[nodiscard]] static int64_t OutputBandBytes(const PageContent& page, const OutputRenderOptions& options);

    // The page record fitted into target keeping its proportions, on white,
    // as the canvas shows it (thumbnails). Copies are drawn: the record's
    // cached pictures stay as they are. A copy scales down its element's
    // cached picture when that is current and made at this zoom or larger.
    static void DrawFitted(const CCanvasUndo& page, QPainter& painter, const QRectF& target,
                           const CAlbumData* album = nullptr, bool flyPageEdit = false);

    // Element indices (0..n-1) followed by slot entries n+s, bottom first.
    static std::vector<uint32_t> BuildDrawList(const PageContent& page);
    // Texture and base picture scale for a page drawn width pixels wide.
    static float TextureScale(const PageContent& page, float width);
};

// Layer and page side of elements and templateSlots (kept in their reserved words).
int32_t ElementLayer(const CRendImage& element);
int32_t ElementPageSide(const CRendImage& element);
int32_t SlotLayer(const CModelArea& slot);
