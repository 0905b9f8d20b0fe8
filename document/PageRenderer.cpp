#include "document/PageRenderer.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/HatchPatterns.h"
#include "imaging/JpegWriter.h"
#include "document/ImageLoader.h"
#include "document/OutputRenderingScope.h"
#include "imaging/PictureBufferPool.h"
#include "document/RectFitting.h"
#include "imaging/RunOnThreads.h"
#include "imaging/StretchedDrawing.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <typeinfo>


namespace {

constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;
constexpr QRgb kClearWhite = 0x00FFFFFF;
constexpr double kMmPerInch = 25.4;

bool isLive(const CRendImage* element)
{
    return element && !element->m_disabled;
}

int elementCount(const PageContent& page)
{
    return page.elements ? static_cast<int>(page.elements->size()) : 0;
}

CRendImage* elementAt(const PageContent& page, int index)
{
    return index >= 0 && index < elementCount(page) ? (*page.elements)[index].get() : nullptr;
}

CModelArea* slotAt(const PageContent& page, int index)
{
    return page.templateSlots && index >= 0 && index < static_cast<int>(page.templateSlots->size())
               ? (*page.templateSlots)[index].get()
               : nullptr;
}

// A size in pixels that a page may have; anything else (zero, not finite,
// beyond what an element picture may be) gives no picture.
bool usableSize(double w, double h)
{
    return w >= 1 && h >= 1 && w <= CRendImage::kMaxPictureSide && h <= CRendImage::kMaxPictureSide &&
           w * h <= CRendImage::kMaxPicturePixels;
}

// The edited part of the page at the zoom, each edge truncated.
QRectF scaledPageArea(const PageContent& page, float zoom)
{
    const IntRect r = page.geometry.GetPageRect(page.binding, page.flyPageEdit);
    const int left = static_cast<int>(r.left * zoom), top = static_cast<int>(r.top * zoom);
    const int right = static_cast<int>(r.right * zoom), bottom = static_cast<int>(r.bottom * zoom);
    return QRectF(left, top, right - left, bottom - top);
}

QImage basePicture(const PageContent& page)
{
    const CResImage* ref = page.basePicture;
    if (!ref || ref->m_name.empty())
        return {};
    BasePictureCache* cache = page.baseCache;
    if (cache && cache->name == ref->m_name && cache->sourceKind == ref->m_sourceKind && cache->number == ref->m_number)
        return cache->picture;
    CResImage copy;
    CopyResImage(*ref, copy);
    QImage picture = LoadResImageBitmap(copy, CurrentWorkingStorage(), Env().m_programFolder);
    if (cache) {
        cache->name = ref->m_name;
        cache->sourceKind = ref->m_sourceKind;
        cache->number = ref->m_number;
        cache->picture = picture;
    }
    return picture;
}

// The page style's fill and the base picture over a page of w x h pixels.
// A plain white fill is left out where the page is white already or must
// stay clear (transparent output).
void drawPageFill(QPainter& g, const PageContent& page, float w, float h, bool skipPlainWhite)
{
    const float s = PageRenderer::TextureScale(page, w);
    if (const CFontstyle* style = page.pageStyle) {
        const bool plainWhite =
            style->m_fillMode == CFontstyle::kNoFill ||
            (style->m_fillMode == CFontstyle::kSolidFill && (style->m_fillColor & 0xFFFFFF) == 0xFFFFFF);
        if (!(skipPlainWhite && plainWhite)) {
            g.save();
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            style->FillRect(g, QRectF(0, 0, w, h), true, s);
            g.restore();
        }
    }
    const QImage picture = basePicture(page);
    if (picture.isNull())
        return;
    const float sw = picture.width() * s, sh = picture.height() * s;
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (page.basePictureLayout) {
    case 1:
        g.drawImage(QRectF((w - sw) * 0.5f, (h - sh) * 0.5f, sw, sh), picture);
        break;
    case 2: {
        const QRectF part = FitRectFKeepAspect(0, 0, float(picture.width()), float(picture.height()), w, h);
        g.drawImage(QRectF(0, 0, w, h), picture, part);
        break;
    }
    case 3: {
        // A tile that rounds to nothing still steps one pixel at a time.
        const int tw = std::max(1, static_cast<int>(sw)), th = std::max(1, static_cast<int>(sh));
        if (!usableSize(tw, th))
            break;
        const QImage tile = picture.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < h; y += th) {
            for (int x = 0; x < w; x += tw)
                g.drawImage(QPoint(x, y), tile);
        }
        break;
    }
    default:
        break;
    }
    g.restore();
}

QRectF leftHalf(int w, int h)
{
    return QRectF(0, 0, w / 2, h);
}

QRectF rightHalf(int w, int h)
{
    return QRectF(w / 2, 0, w - w / 2, h);
}

// Where an element may draw: its own page of a spread edited a page at a
// time, the half of the half-page slot it fills, and the area.
QRectF elementClip(const PageContent& page, const CRendImage& element, int w, int h, const QRectF& area)
{
    QRectF clip = area;
    if (page.separatePages && !page.crossPageEditing && page.geometry.m_slotNumber != 0)
        clip &= ElementPageSide(element) == 1 ? leftHalf(w, h) : rightHalf(w, h);
    if (!page.singlePage) {
        const CModelArea* slot = slotAt(page, element.m_templateSlot);
        if (slot && slot->m_layoutCode == 3) {
            if (slot->m_side == 1)
                clip &= leftHalf(w, h);
            else if (slot->m_side == 2)
                clip &= rightHalf(w, h);
        }
    }
    return clip;
}

bool slotIsFilled(const PageContent& page, int slotIndex)
{
    for (int i = 0; i < elementCount(page); ++i) {
        const CRendImage* e = elementAt(page, i);
        if (isLive(e) && e->m_templateSlot == slotIndex)
            return true;
    }
    return false;
}

bool drawnFlat(const CRendImage& e, int index, const ScreenRenderOptions& o)
{
    const bool typedKind = e.m_kind == kElementArtFont || e.m_kind == kElementBalloon || e.m_kind == kElementCalendar;
    return (typedKind && o.editState != 0) || (o.glyphEditing && index == o.selected && e.m_kind == kElementArtFont);
}

bool inList(const std::vector<uint32_t>* list, int index, const ScreenRenderOptions& o)
{
    if (!list)
        return false;
    return std::any_of(list->begin(), list->end(), [&](uint32_t entry) {
        const int resolved = entry == uint32_t(-1) ? o.selected : static_cast<int>(entry);
        return resolved == index;
    });
}

bool leftOut(int index, const ScreenRenderOptions& o)
{
    return inList(o.leaveOut, index, o);
}

// An empty picture title would vanish from the page: a dashed box keeps it
// in sight while the page is edited, never in output.
void drawEmptyTitleBox(QPainter& g, const CRendImage& e, int index, float z, const ScreenRenderOptions& o)
{
    if (!e.IsEmptyTitleBox() || inList(o.multiSelection, index, o) || OutputRenderingScope::Active())
        return;
    QPen pen(QColor::fromRgba(0xFF000000), 1, Qt::DashLine);
    pen.setCosmetic(true);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(e.m_frameX * z, e.m_frameY * z, e.m_frameWidth * z, e.m_frameHeight * z).normalized());
}

// The backgrounds on the page, and with withCopy alone on a transparent
// copy that the elements and slots get so their effects can show the page
// through. A page without backgrounds gives no copy (a clear one would show
// nothing); nor does one whose elements never look at it: at print size the
// copy is as big as the page.
QImage drawBackgrounds(QPainter& g, const PageContent& page, int w, int h, float zoom, const QRectF& area,
                       bool reRender, bool withCopy = true)
{
    if (!page.backgrounds ||
        std::none_of(page.backgrounds->begin(), page.backgrounds->end(), [](const auto& b) { return b != nullptr; }))
        return {};
    QImage copy;
    std::optional<QPainter> c;
    if (withCopy) {
        copy = QImage(w, h, QImage::Format_ARGB32);
        copy.fill(kClearWhite);
        c.emplace(&copy);
        c->setClipRect(area);
    }
    g.save();
    g.setClipRect(area, Qt::IntersectClip);
    for (auto& background : *page.backgrounds) {
        if (!background)
            continue;
        background->Draw(g, zoom, nullptr, reRender ? 1 : background->m_reRender, 0);
        if (c)
            background->Draw(*c, zoom, nullptr, 0, 0);
        // Output draws copies that render afresh: a page-sized picture goes
        // once it is on the page.
        if (reRender)
            background->m_cachedPicture = QImage();
    }
    g.restore();
    return copy;
}

const QImage* orNull(const QImage& image)
{
    return image.isNull() ? nullptr : &image;
}

// RunOnThreads with the caller's working storage, picture keeping and
// output mark on every worker.
bool runOnThreads(size_t count, const std::function<void(size_t)>& job)
{
    platform::NamedStorage* storage = CurrentWorkingStorage();
    const bool keep = !DecodedPictureCache::NotKeptHere::Active();
    const bool output = OutputRenderingScope::Active();
    return RunOnThreads(count, [&](size_t i) {
        ScopedWorkingStorage scope(storage);
        std::optional<DecodedPictureCache::NotKeptHere> notKept;
        if (!keep)
            notKept.emplace();
        std::optional<OutputRenderingScope> outputScope;
        if (output)
            outputScope.emplace();
        job(i);
    });
}

// Renders the elements' pictures side by side on several threads, then
// draws them in order on the calling thread. On one core each is rendered
// as it is drawn, so draw may drop it before the next one renders.
void renderAndDrawInOrder(const std::vector<CRendImage*>& elements, float zoom, const QImage* background,
                          const std::function<void(CRendImage&)>& draw)
{
    for (CRendImage* e : elements)
        e->m_reRender = 1;
    runOnThreads(elements.size(), [&](size_t i) { elements[i]->Render(0, 0, 0, 0, zoom, background, 0); });
    for (CRendImage* e : elements)
        draw(*e);
}

// The page as the canvas shows it, on a painter whose origin is the page's
// top-left corner, w x h pixels at the zoom.
void composeScreen(QPainter& g, PageContent& page, int w, int h, const ScreenRenderOptions& o)
{
    const float z = o.zoom;
    const QRectF area = scaledPageArea(page, z);
    g.save();
    g.setClipRect(area, Qt::IntersectClip);
    drawPageFill(g, page, float(w), float(h), false);
    g.restore();
    const QImage copy = drawBackgrounds(g, page, w, h, z, area, false);

    const int n = elementCount(page);
    const std::vector<uint32_t> drawList = PageRenderer::BuildDrawList(page);
    // The photos due for a new picture (a page just shown, say) decode and
    // render it on several threads first, with what drawing them would pass;
    // drawing them then places the pictures.
    std::vector<std::pair<CRendImage*, int>> due;
    for (uint32_t entry : drawList) {
        const int index = static_cast<int>(entry);
        CRendImage* e = index < n ? elementAt(page, index) : nullptr;
        if (e && isLive(e) && !leftOut(index, o) && e->m_reRender && e->m_kind == kElementPhoto)
            due.emplace_back(e, drawnFlat(*e, index, o) ? 1 : 0);
    }
    runOnThreads(due.size(), [&](size_t i) { due[i].first->Render(0, 0, 0, 0, z, orNull(copy), due[i].second); });
    for (uint32_t entry : drawList) {
        const int index = static_cast<int>(entry);
        if (index < n) {
            CRendImage* e = elementAt(page, index);
            if (!isLive(e) || leftOut(index, o))
                continue;
            g.save();
            g.setClipRect(elementClip(page, *e, w, h, area), Qt::IntersectClip);
            e->Draw(g, z, orNull(copy), e->m_reRender, drawnFlat(*e, index, o) ? 1 : 0);
            drawEmptyTitleBox(g, *e, index, z, o);
            g.restore();
            continue;
        }
        CModelArea* slot = slotAt(page, index - n);
        if (!slot || slot->m_disabled || slotIsFilled(page, index - n))
            continue;
        g.save();
        if (!page.singlePage) {
            QRectF clip = area;
            if (slot->m_layoutCode == 3)
                clip &= slot->m_side == 1 ? leftHalf(w, h) : rightHalf(w, h);
            g.setClipRect(clip, Qt::IntersectClip);
        }
        DrawModelArea(*slot, g, z, orNull(copy), 0, 0, 0, w, h, page.singlePage);
        g.restore();
    }
}

// Copies of a page's elements and backgrounds, for drawings that must not
// replace the holder's cached pictures.
// The elements an output page draws, bottom first, each once.
std::vector<CRendImage*> outputOrder(const PageContent& page)
{
    std::vector<bool> drawn(size_t(elementCount(page)), false);
    std::vector<CRendImage*> order;
    for (uint32_t entry : page.zOrder ? *page.zOrder : std::vector<uint32_t>{}) {
        CRendImage* e = elementAt(page, static_cast<int>(entry));
        if (!e || drawn[entry] || !e->IsEditable())
            continue;
        drawn[entry] = true;
        order.push_back(e);
    }
    return order;
}

struct ContentCopies {
    std::vector<std::unique_ptr<CRendImage>> elements;
    std::vector<std::unique_ptr<CModelArea>> templateSlots;
    std::array<std::unique_ptr<CRendImage>, 2> backgrounds;

    explicit ContentCopies(const PageContent& page, bool withSlots)
    {
        for (int i = 0; i < elementCount(page); ++i) {
            const CRendImage* e = elementAt(page, i);
            elements.push_back(e ? e->Clone() : nullptr);
        }
        if (withSlots && page.templateSlots) {
            for (const auto& slot : *page.templateSlots)
                templateSlots.push_back(slot ? slot->Clone() : nullptr);
        }
        if (page.backgrounds) {
            for (size_t i = 0; i < backgrounds.size(); ++i) {
                if ((*page.backgrounds)[i])
                    backgrounds[i] = (*page.backgrounds)[i]->Clone();
            }
        }
    }
    void Install(PageContent& page)
    {
        page.elements = &elements;
        page.templateSlots = &templateSlots;
        page.backgrounds = &backgrounds;
    }
};

void drawOutputGuides(QPainter& g, const PageContent& page, int w, int h)
{
    const QPen pen(QColor::fromRgba(0xFF969696), 1);
    const QBrush hatch = CreateHatchBrush(static_cast<int>(HatchStyle::BackwardDiagonal), QColor::fromRgba(0xFFE6E6E6),
                                          QColor::fromRgba(kClearWhite));
    const int m = w / 2;
    const int slot = page.geometry.m_slotNumber;
    const bool flyPagesLocked = page.binding != 1 && !page.flyPageEdit;
    g.save();
    g.setPen(pen);
    if (slot == 0) {
        const float px = page.geometry.m_spreadWidth > 0 ? w / page.geometry.m_spreadWidth : 0.0f;
        const float spine = page.geometry.m_spineWidth * px;
        const float left = px * page.geometry.m_reservedArea.left, top = px * page.geometry.m_reservedArea.top;
        g.fillRect(QRectF(left, top, (w - spine) / 2 - left, h - top), hatch);
        g.drawLine(QPointF((w - spine) / 2, 0), QPointF((w - spine) / 2, h));
        g.drawLine(QPointF((w + spine) / 2, 0), QPointF((w + spine) / 2, h));
    } else {
        if (slot == 1 && flyPagesLocked)
            g.fillRect(QRect(0, 0, m - 1, h), hatch);
        else if (slot == CAlbumParam::kLastSpreadSlot && flyPagesLocked)
            g.fillRect(QRect(m + 1, 0, w - m - 1, h), hatch);
        g.drawLine(m, 0, m, h);
    }
    g.restore();
}

} // namespace

float PageContent::Width() const
{
    return static_cast<float>(geometry.m_spreadRect.right - geometry.m_spreadRect.left);
}

float PageContent::Height() const
{
    return static_cast<float>(geometry.m_spreadRect.bottom - geometry.m_spreadRect.top);
}

void PageContent::SetAlbum(const CAlbumData& album)
{
    binding = album.m_binding;
    singlePage = album.m_singlePage != 0;
    separatePages = album.m_separatePages != 0;
    dpiX = album.m_resolutionX;
    dpiY = album.m_resolutionY;
}

PageContent PageContentOf(CCanvasUndo& page, const CAlbumData* album, bool flyPageEdit)
{
    PageContent c;
    c.elements = &page.m_elements;
    c.zOrder = &page.m_drawOrder;
    c.templateSlots = &page.m_templateSlots;
    c.backgrounds = &page.m_backgrounds;
    c.basePicture = &page.m_basePicture;
    c.basePictureLayout = page.m_basePictureLayout;
    c.pageStyle = &page.m_pageStyle;
    c.resolutionIndex = page.m_outputResolution;
    c.crossPageEditing = page.m_crossPageEditing;
    c.geometry.m_spreadRect = page.m_pageRect;
    c.geometry.m_spreadWidth = page.m_pageWidth;
    c.geometry.m_spreadHeight = page.m_pageHeight;
    c.geometry.m_slotNumber = page.m_slotNumber;
    if (album)
        c.SetAlbum(*album);
    c.flyPageEdit = flyPageEdit;
    return c;
}

int32_t ElementLayer(const CRendImage& element)
{
    return element.m_reserved[2];
}

int32_t ElementPageSide(const CRendImage& element)
{
    return element.m_reserved[1];
}

int32_t SlotLayer(const CModelArea& slot)
{
    return slot.m_reserved1;
}

float PageRenderer::TextureScale(const PageContent& page, float width)
{
    static constexpr float kResolutions[] = {400.0f, 300.0f, 200.0f, 150.0f};
    const float r = kResolutions[std::clamp(page.resolutionIndex, 0, 3)];
    const float mm = page.geometry.m_spreadWidth;
    return mm > 0 ? 50.8f * width / mm / r : 1.0f;
}

std::vector<uint32_t> PageRenderer::BuildDrawList(const PageContent& page)
{
    std::vector<uint32_t> list = page.zOrder ? *page.zOrder : std::vector<uint32_t>{};
    const int n = elementCount(page);
    const int slotCount = page.templateSlots ? static_cast<int>(page.templateSlots->size()) : 0;
    auto layerOf = [&](int index) {
        const CRendImage* e = elementAt(page, index);
        if (const CModelArea* slot = slotAt(page, e->m_templateSlot))
            return SlotLayer(*slot);
        return ElementLayer(*e);
    };
    for (int s = 0; s < slotCount; ++s) {
        const CModelArea* slot = slotAt(page, s);
        if (!slot || slotIsFilled(page, s))
            continue;
        const int layer = SlotLayer(*slot);
        auto above = list.end(), unlayered = list.end();
        for (auto it = list.begin(); it != list.end(); ++it) {
            const int index = static_cast<int>(*it);
            if (index >= n || !isLive(elementAt(page, index)))
                continue;
            const int own = layerOf(index);
            if (own > layer) {
                above = it;
                break;
            }
            if (own == -1 && unlayered == list.end())
                unlayered = it;
        }
        const auto at = above != list.end() ? above : unlayered;
        list.insert(at, static_cast<uint32_t>(n + s));
    }
    return list;
}

QImage PageRenderer::RenderPage(PageContent& page, const ScreenRenderOptions& options)
{
    const float z = options.zoom;
    const int w = static_cast<int>(page.Width() * z), h = static_cast<int>(page.Height() * z);
    if (!usableSize(w, h))
        return {};
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor::fromRgba(kOpaqueWhite));
    bitmap.setDotsPerMeterX(qRound(options.dpiX / kMmPerInch * 1000));
    bitmap.setDotsPerMeterY(qRound(options.dpiY / kMmPerInch * 1000));
    QPainter g(&bitmap);
    composeScreen(g, page, w, h, options);
    return bitmap;
}

QImage PageRenderer::RenderPageBitmap(PageContent& source, const OutputRenderOptions& o)
{
    OutputRenderingScope outputRendering;
    const DecodedPictureCache::NotKeptHere printSizePictures;
    // Output pages may render side by side: each holds a core, so that
    // helpers decode for them only where a core is free.
    const CoreClaim core;
    const float pw = source.Width(), ph = source.Height();
    if (!(pw > 0 && ph > 0))
        return {};
    const double wd = o.albumSize ? source.geometry.m_spreadWidth * source.dpiX / kMmPerInch : o.width;
    const double hd = o.albumSize ? source.geometry.m_spreadHeight * source.dpiY / kMmPerInch : o.height;
    if (!usableSize(wd, hd))
        return {};
    const int w = static_cast<int>(wd), h = static_cast<int>(hd);

    PageContent page = source;
    ContentCopies copies(source, false);
    copies.Install(page);
    const int kind = page.geometry.m_pageKind;
    const QRectF kindRect = kind == 2 ? leftHalf(w, h) : kind == 3 ? rightHalf(w, h) : QRectF(0, 0, w, h);
    const float z = w / pw;

    const std::vector<CRendImage*> order = outputOrder(page);

    // Only a photo laid over the background, or an element that may hold
    // one, renders from the background's copy: only then is one made, and
    // the page begun before the elements render. Otherwise the page is begun
    // when its first element is drawn: while the photos decode, pages
    // rendered side by side hold their elements, not their pages too.
    const bool needsBackground = std::any_of(order.begin(), order.end(), [](const CRendImage* e) {
        return typeid(*e) != typeid(CRendImage) || e->m_kind != kElementPhoto || e->m_backgroundOverlay;
    });
    QImage out;
    std::optional<QPainter> g;
    QImage copy;
    const auto startPage = [&] {
        out = PictureBufferPool::Instance().NewImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return false;
        out.fill(QColor::fromRgba(o.transparent ? kClearWhite : kOpaqueWhite));
        g.emplace(&out);
        g->setRenderHint(QPainter::SmoothPixmapTransform);
        g->save();
        g->setClipRect(kindRect);
        // The page starts opaque white or clear: a plain white fill adds
        // nothing to the one and must not cover the other.
        drawPageFill(*g, page, float(w), float(h), true);
        g->restore();
        copy = drawBackgrounds(*g, page, w, h, z, kindRect, true, needsBackground);
        return true;
    };
    if (needsBackground && !startPage())
        return {};
    bool failed = false;
    // Each copy's picture goes as soon as it is on the page.
    renderAndDrawInOrder(order, z, orNull(copy), [&](CRendImage& e) {
        if (!g && !failed && !startPage())
            failed = true;
        if (!failed) {
            g->save();
            g->setClipRect(elementClip(page, e, w, h, kindRect));
            e.Draw(*g, z, orNull(copy), e.m_reRender, 0);
            g->restore();
        }
        e.m_cachedPicture = QImage();
    });
    if (failed || (!g && !startPage()))
        return {};
    g.reset();

    // Moved, not shared: setting the resolution would otherwise copy the page.
    QImage result = std::move(out);
    if (o.width > 0 && o.height > 0 && (w > o.width || h > o.height)) {
        const QRectF fit = FitRectFKeepAspect(0, 0, float(o.width), float(o.height), float(w), float(h));
        const int fw = std::max(1, static_cast<int>(fit.width())), fh = std::max(1, static_cast<int>(fit.height()));
        result = result.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    result.setDotsPerMeterX(qRound(source.dpiX / kMmPerInch * 1000));
    result.setDotsPerMeterY(qRound(source.dpiY / kMmPerInch * 1000));
    if (o.drawGuides && !page.singlePage) {
        QPainter guides(&result);
        drawOutputGuides(guides, page, result.width(), result.height());
    }
    return result;
}

namespace {

// Whether a page may be composed band by band with the pixels of the whole
// page: only what draws each pixel from its place alone (fills, brushes,
// element pictures), no copy of the backgrounds for the elements, no base
// picture or texture, and the page at its own size. Elements and
// backgrounds of other kinds draw themselves, possibly past a band.
bool composesInBands(const PageContent& page, const std::vector<CRendImage*>& order, const OutputRenderOptions& o,
                     int w, int h)
{
    const auto plainPhoto = [](const CRendImage* e) {
        return typeid(*e) == typeid(CRendImage) && e->m_kind == kElementPhoto && !e->m_backgroundOverlay;
    };
    if (!std::all_of(order.begin(), order.end(), plainPhoto))
        return false;
    if (page.backgrounds) {
        for (const auto& b : *page.backgrounds) {
            if (b && typeid(*b) != typeid(CRendImage))
                return false;
        }
    }
    if (page.basePicture && !page.basePicture->m_name.empty())
        return false;
    if (page.pageStyle && page.pageStyle->m_fillMode == CFontstyle::kTextureFill)
        return false;
    if (o.width > 0 && o.height > 0 && (w > o.width || h > o.height))
        return false;
    if (o.drawGuides && !page.singlePage)
        return false;
    return JpegWritesInBands(QSize(w, h));
}

// The output page's size in pixels, or nothing where none can be made.
std::optional<QSize> outputSize(const PageContent& page, const OutputRenderOptions& o)
{
    if (!(page.Width() > 0 && page.Height() > 0))
        return std::nullopt;
    const double wd = o.albumSize ? page.geometry.m_spreadWidth * page.dpiX / kMmPerInch : o.width;
    const double hd = o.albumSize ? page.geometry.m_spreadHeight * page.dpiY / kMmPerInch : o.height;
    if (!usableSize(wd, hd))
        return std::nullopt;
    return QSize(static_cast<int>(wd), static_cast<int>(hd));
}

// A page whose pictures are made, composed a band of rows at a time.
struct BandedPage {
    PageContent& page;
    const std::vector<CRendImage*>& backgrounds;
    const std::vector<CRendImage*>& order;
    QRectF kindRect;
    int w = 0, h = 0;
    float zoom = 1;
    uint32_t fill = 0;
    // Rows [first, first + count) of the page, as the whole page has them.
    QImage Rows(int first, int count) const
    {
        // The band's memory comes from the picture pool, warm from the bands
        // and pages before: fresh memory would fault a page at a time.
        QImage rows = PictureBufferPool::Instance().NewImage(w, count, QImage::Format_ARGB32_Premultiplied);
        if (rows.isNull())
            return {};
        uchar* bits = rows.bits();
        const qsizetype stride = rows.bytesPerLine();
        for (int y = 0; y < count; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(bits + y * stride), w, fill);
        {
            // The painter sees the whole page, so that every position and
            // transform is the page's; its clip keeps it to the band's rows,
            // the only ones backed by memory.
            auto* pageBits =
                reinterpret_cast<uchar*>(reinterpret_cast<uintptr_t>(bits) - uintptr_t(first) * uintptr_t(stride));
            QImage out(pageBits, w, h, stride, QImage::Format_ARGB32_Premultiplied);
            QPainter g(&out);
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF band(0, first, w, count);
            const DrawnRows drawn(first, first + count);
            g.save();
            g.setClipRect(kindRect & band);
            drawPageFill(g, page, float(w), float(h), true);
            g.restore();
            g.save();
            g.setClipRect(kindRect & band);
            for (CRendImage* b : backgrounds)
                b->DrawRendered(g, zoom);
            g.restore();
            for (CRendImage* e : order) {
                g.save();
                g.setClipRect(elementClip(page, *e, w, h, kindRect) & band);
                e->DrawRendered(g, zoom);
                g.restore();
            }
        }
        return rows;
    }
};

} // namespace

bool PageRenderer::ComposesInBands(const PageContent& page, const OutputRenderOptions& options)
{
    const std::optional<QSize> size = outputSize(page, options);
    return size && composesInBands(page, outputOrder(page), options, size->width(), size->height());
}

int64_t PageRenderer::OutputBytesHeld(const PageContent& page, const OutputRenderOptions& options)
{
    const std::optional<QSize> size = outputSize(page, options);
    if (!size)
        return 0;
    const double z = size->width() / page.Width();
    const auto pictureBytes = [z](const CRendImage* e) {
        return int64_t(std::abs(e->m_frameWidth) * z + 2) * int64_t(std::abs(e->m_frameHeight) * z + 2) * 4;
    };
    const std::vector<CRendImage*> order = outputOrder(page);
    int64_t bytes = 0;
    for (const CRendImage* e : order)
        bytes += pictureBytes(e);
    if (page.backgrounds) {
        for (const auto& b : *page.backgrounds) {
            if (b)
                bytes += pictureBytes(b.get());
        }
    }
    if (!composesInBands(page, order, options, size->width(), size->height()))
        bytes += int64_t(size->width()) * size->height() * 4;
    return bytes;
}

int64_t PageRenderer::OutputBandBytes(const PageContent& page, const OutputRenderOptions& options)
{
    const std::optional<QSize> size = outputSize(page, options);
    if (!size || !composesInBands(page, outputOrder(page), options, size->width(), size->height()))
        return 0;
    return int64_t(size->width()) * 4 * kJpegBandRows;
}

bool PageRenderer::WritePageJpeg(PageContent& source, const OutputRenderOptions& o, QIODevice& device, int quality)
{
    if (!ComposesInBands(source, o)) {
        const QImage page = RenderPageBitmap(source, o);
        return !page.isNull() && WriteJpeg(page, device, quality);
    }
    OutputRenderingScope outputRendering;
    const DecodedPictureCache::NotKeptHere printSizePictures;
    const CoreClaim core;
    const QSize size = *outputSize(source, o);
    const int w = size.width(), h = size.height();
    PageContent page = source;
    ContentCopies copies(source, false);
    copies.Install(page);
    const int kind = page.geometry.m_pageKind;
    const std::vector<CRendImage*> order = outputOrder(page);
    std::vector<CRendImage*> backgrounds;
    if (page.backgrounds) {
        for (auto& b : *page.backgrounds) {
            if (b)
                backgrounds.push_back(b.get());
        }
    }
    const float z = w / page.Width();
    // Every picture is made first, side by side; the bands then only draw
    // them, each on a thread of its own.
    std::vector<CRendImage*> pictures = backgrounds;
    pictures.insert(pictures.end(), order.begin(), order.end());
    for (CRendImage* e : pictures)
        e->m_reRender = 1;
    const auto render = [&](size_t i) { pictures[i]->Render(0, 0, 0, 0, z, nullptr, 0); };
    if (!runOnThreads(pictures.size(), render)) {
        for (size_t i = 0; i < pictures.size(); ++i)
            render(i);
    }
    QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
    blank.fill(QColor::fromRgba(o.transparent ? kClearWhite : kOpaqueWhite));
    const BandedPage banded{page, backgrounds, order,
                            kind == 2 ? leftHalf(w, h) : kind == 3 ? rightHalf(w, h) : QRectF(0, 0, w, h), w, h, z,
                            reinterpret_cast<const uint32_t*>(blank.constBits())[0]};
    const int dpmX = qRound(source.dpiX / kMmPerInch * 1000), dpmY = qRound(source.dpiY / kMmPerInch * 1000);
    return WriteJpegInBands(size, dpmX, dpmY, device, quality,
                            [&](int first, int count) { return banded.Rows(first, count); });
}

void PageRenderer::DrawFitted(const CCanvasUndo& record, QPainter& painter, const QRectF& target,
                              const CAlbumData* album, bool flyPageEdit)
{
    PageContent page = PageContentOf(const_cast<CCanvasUndo&>(record), album, flyPageEdit);
    const float pw = page.Width(), ph = page.Height();
    if (!(pw > 0 && ph > 0))
        return;
    const QRectF fitted =
        FitRectFKeepAspect(float(target.x()), float(target.y()), float(target.width()), float(target.height()), pw, ph);
    ScreenRenderOptions options;
    options.zoom = float(fitted.width()) / pw;
    const int w = static_cast<int>(pw * options.zoom), h = static_cast<int>(ph * options.zoom);
    if (!usableSize(w, h))
        return;
    ContentCopies copies(page, true);
    copies.Install(page);
    // A copy shares its element's cached picture: one that shows the element
    // as it is, made at this zoom or a larger one, is scaled down; the other
    // copies render again (finding their photos in the decoded-picture cache).
    auto reuseOrRender = [&](CRendImage* copy, const CRendImage* original) {
        if (copy)
            copy->m_reRender = original && original->HasCachedPictureFor(options.zoom) ? 0 : 1;
    };
    for (size_t i = 0; i < copies.elements.size(); ++i)
        reuseOrRender(copies.elements[i].get(), record.m_elements[i].get());
    for (size_t i = 0; i < copies.backgrounds.size(); ++i)
        reuseOrRender(copies.backgrounds[i].get(), record.m_backgrounds[i].get());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(fitted, Qt::white);
    painter.setClipRect(fitted);
    painter.translate(fitted.x(), fitted.y());
    composeScreen(painter, page, w, h, options);
    painter.restore();
}
