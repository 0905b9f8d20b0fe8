#include "document/PageRenderer.h"

#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/RectFitting.h"

#include <QPainter>

namespace {
// The page's base picture over the page: 1 centred, 2 stretched, 3 tiled.
void drawBasePicture(const CCanvasUndo& page, QPainter& painter, const QRectF& area)
{
    if (page.m_basePicture.m_name.empty())
        return;
    CResImage reference;
    CopyResImage(page.m_basePicture, reference);
    const QImage picture = LoadResImageBitmap(reference, CurrentWorkingStorage(), Env().m_programFolder);
    if (picture.isNull())
        return;
    const float zoom = float(area.height()) / float(page.m_pageRect.bottom - page.m_pageRect.top);
    const QSizeF size = QSizeF(picture.size()) * zoom;
    switch (page.m_basePictureLayout) {
    case 1:
        painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
        break;
    case 2:
        painter.drawImage(area, picture);
        break;
    default: {
        QBrush tiles(picture);
        tiles.setTransform(QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(area.x(), area.y()));
        painter.fillRect(area, tiles);
        break;
    }
    }
}
} // namespace

void PageRenderer::DrawFitted(const CCanvasUndo& page, QPainter& painter, const QRectF& target)
{
    const IntRect& r = page.m_pageRect;
    const float pageWidth = static_cast<float>(r.right - r.left);
    const float pageHeight = static_cast<float>(r.bottom - r.top);
    if (pageWidth <= 0.f || pageHeight <= 0.f)
        return;
    const QRectF fitted = FitRectFKeepAspect(float(target.x()), float(target.y()), float(target.width()),
                                             float(target.height()), pageWidth, pageHeight);
    const float zoom = float(fitted.width()) / pageWidth;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(fitted, Qt::white);
    painter.setClipRect(fitted);
    drawBasePicture(page, painter, fitted);
    painter.translate(fitted.x() - r.left * zoom, fitted.y() - r.top * zoom);
    // Copies are drawn: a render at this zoom must not replace the cached
    // pictures that the canvas keeps in the page's own elements.
    auto drawCopy = [&](const CRendImage& element) {
        if (std::unique_ptr<CRendImage> copy = element.Clone())
            copy->Draw(painter, zoom, nullptr, 1, 0);
    };
    for (const auto& background : page.m_backgrounds) {
        if (background && !background->m_disabled)
            drawCopy(*background);
    }
    const size_t count = page.m_elements.size();
    std::vector<bool> drawn(count, false);
    auto draw = [&](size_t i) {
        if (i < count && !drawn[i] && page.m_elements[i] && !page.m_elements[i]->m_disabled) {
            drawn[i] = true;
            drawCopy(*page.m_elements[i]);
        }
    };
    for (uint32_t index : page.m_drawOrder)
        draw(index);
    // Elements the order list doesn't name are drawn after it, in page order.
    for (size_t i = 0; i < count; ++i)
        draw(i);
    painter.restore();
}
