/*
 * Draws the page of a template file onto a white image of the requested size and puts a grey frame
 * around it. The size is checked first, then the scratch storage is made and the file read into
 * it, and only then is anything drawn. A failure at any of these steps gives a null image.
 */
#include "library/TemplateThumbnail.h"

#include "document/CCanvasUndo.h"
#include "document/CurrentWorkingStorage.h"
#include "document/PageRenderer.h"
#include "document/RectFitting.h"
#include "library/PageTemplateFile.h"
#include "library/TemplateReading.h"
#include "platform/NamedStorage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage RenderTemplateThumbnail(const QString& path, int width, int height)
{
    if (!IsThumbnailSize(width, height))
        return {};
    // Declared before the template and kept to the end of the function, because the page's
    // pictures load from it during drawing.
    const ScratchPictures scratch;
    if (!scratch)
        return {};
    PageTemplate t;
    if (ReadPageTemplate(path, scratch.get(), t) != TemplateReadStatus::Read)
        return {};
    // Written as a negated test so that NaN sizes are turned away as well.
    if (!(t.pageWidth > 0.0f && t.pageHeight > 0.0f))
        return {};
    CCanvasUndo& page = *t.content;
    // Capped at a million before rounding so that the result fits an int32.
    page.m_pageRect = IntRect{0, 0, static_cast<int32_t>(std::lround(std::min(t.pageWidth, 1e6f))),
                              static_cast<int32_t>(std::lround(std::min(t.pageHeight, 1e6f)))};
    page.m_pageWidth = t.pageWidth;
    page.m_pageHeight = t.pageHeight;
    // A size such as 0.4 passes the test above but rounds to 0, which leaves no page to draw.
    if (page.m_pageRect.right <= 0 || page.m_pageRect.bottom <= 0)
        return {};

    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::white);
    QPainter painter(&result);
    const QRectF fitted = FitRectFKeepAspect(0.0f, 0.0f, float(width), float(height), t.pageWidth, t.pageHeight);
    PageRenderer::DrawFitted(page, painter, fitted);

    // A 3-pixel frame centred on the fitted page's edges, its lines at least
    // 2 pixels in from the left and top and ending at least 2 pixels before
    // the right and bottom edges.
    const int x = std::max(2, int(fitted.x()));
    const int y = std::max(2, int(fitted.y()));
    const int r = std::min(width - 4, int(fitted.x() + fitted.width()));
    const int b = std::min(height - 4, int(fitted.y() + fitted.height()));
    // A very small image has no room for a frame: at a width of 6, r is at most 2 and never
    // exceeds x.
    if (r > x && b > y) {
        const QColor grey = QColor::fromRgba(kTemplateFrameColour);
        // Each line reaches one pixel to both sides of its edge. When the fitted page fills a 200
        // by 200 image, x is 2 and r is 196, so the upright lines cover columns 1 to 3 and 195 to
        // 197.
        painter.fillRect(QRect(x - 1, y - 1, 3, b - y + 3), grey);
        painter.fillRect(QRect(r - 1, y - 1, 3, b - y + 3), grey);
        painter.fillRect(QRect(x - 1, y - 1, r - x + 3, 3), grey);
        painter.fillRect(QRect(x - 1, b - 1, r - x + 3, 3), grey);
    }
    painter.end();
    return result;
}
