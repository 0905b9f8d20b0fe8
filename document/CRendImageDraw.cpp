// CRendImage: drawing the cached picture, flat or under the 3-D effect, the
// hit region and the rotated-frame geometry, and the full source photo.
#include "document/CRendImage.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "imaging/StretchedDrawing.h"
#include "geometry/GeometryHelpers.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// One turn of normalisation, as the projection expects: 370 acts as 10 and
// -10 as 350.
double normalisedDegrees(double a)
{
    // Only one turn is added or taken off, so 730 comes out as 370, and exactly 360 stays 360. The
    // result only feeds sines and cosines, which repeat every turn.
    if (a > 360)
        a -= 360;
    else if (a < 0)
        a += 360;
    return a;
}

} // namespace

// Builds the affine map from picture pixels to the parallelogram: each pixel step to the right
// moves by (p1 - p0) / w, each step down by (p2 - p0) / h. A 200-pixel-wide picture with p0 at
// (10, 20) and p1 at (110, 20) is thus scaled by 0.5 across. The picture must not be empty, since
// its width and height are divisors.
void CRendImage::DrawPictureOnto(QPainter& painter, const QImage& picture, QPointF p0, QPointF p1, QPointF p2)
{
    const double w = picture.width(), h = picture.height();
    const QTransform onto((p1.x() - p0.x()) / w, (p1.y() - p0.y()) / w, (p2.x() - p0.x()) / h, (p2.y() - p0.y()) / h,
                          p0.x(), p0.y());
    painter.save();
    // Combined with the painter's present transform, so a turn set up by drawPicture still
    // applies.
    painter.setTransform(onto, true);
    if (!DrawStretched(painter, picture))
        painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

QPointF CRendImage::FrameCentre() const
{
    return GetRectCenter(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
}

void CRendImage::Draw(QPainter& painter, float zoom, const QImage* background, int reRender, int flat)
{
    // Render takes no such argument, so the request travels in the member. While it is non-zero,
    // HasCachedPictureFor refuses the cached picture.
    m_reRender = reRender;
    const QImage* picture = Render(0, 0, 0, 0, zoom, background, flat);
    if (!picture) {
        if (IsPhotoMissing())
            drawMissingPhoto(painter, zoom, flat);
        return;
    }
    drawPicture(painter, *picture, zoom, flat);
}

bool CRendImage::HasCachedPictureFor(float zoom) const
{
    // A photo laid over the page background shows what the render was given.
    return !m_cachedPicture.isNull() && !m_reRender && !m_refitPending && !m_busy && m_cachedZoom > 0
        && zoom <= m_cachedZoom && !(m_kind == kElementPhoto && m_backgroundOverlay);
}

void CRendImage::DrawCachedPicture(QPainter& painter, float zoom, int flat) const
{
    if (!m_cachedPicture.isNull())
        drawPicture(painter, m_cachedPicture, zoom, flat);
}

void CRendImage::drawPicture(QPainter& painter, const QImage& picture, float zoom, int flat) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The flat path turns the picture about the frame's centre, not the render rectangle's, as the
    // two rectangles may differ. Unless flat is set, the Z angle still counts here: a rotation of
    // 30 with a Z angle of 10 draws at 20 degrees.
    if (flat || (m_angleX < 1 && m_angleY < 1 && m_angle4 < 1)) {
        const QPointF c = FrameCentre() * zoom;
        painter.translate(c);
        painter.rotate(flat ? m_rotation : m_rotation - m_angleZ);
        painter.translate(-c);
        const QPointF p0(zoom * m_renderX, zoom * m_renderY);
        DrawPictureOnto(painter, picture, p0, p0 + QPointF(zoom * m_renderWidth, 0), p0 + QPointF(0, zoom * m_renderHeight));
    } else {
        const std::array<QPointF, 3> p = Project3D(zoom);
        DrawPictureOnto(painter, picture, p[0], p[1], p[2]);
    }
    painter.restore();
}

void CRendImage::drawMissingPhoto(QPainter& painter, float zoom, int flat) const
{
    painter.save();
    const QPointF c = FrameCentre() * zoom;
    painter.translate(c);
    painter.rotate(flat ? m_rotation : m_rotation - m_angleZ);
    painter.translate(-c);
    const QRectF frame =
        QRectF(zoom * m_frameX, zoom * m_frameY, zoom * m_frameWidth, zoom * m_frameHeight).normalized();
    painter.fillRect(frame, QColor::fromRgba(kPlaceholderGrey));
    // A width of 0 makes a cosmetic pen, one pixel wide at every zoom.
    painter.setPen(QPen(QColor::fromRgba(kMissingPhotoMark), 0));
    painter.drawLine(frame.topLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomLeft());
    painter.restore();
}

// Turns the corners about the frame's centre, first around the vertical axis, then the horizontal
// one, then in the plane, and drops the depth. Without perspective the result stays a
// parallelogram, so three corners fix it.
std::array<QPointF, 3> CRendImage::Project3D(float zoom) const
{
    const QPointF c = FrameCentre() * zoom;
    const double left = zoom * m_renderX - c.x(), top = zoom * m_renderY - c.y();
    const double right = zoom * (m_renderX + m_renderWidth) - c.x();
    const double bottom = zoom * (m_renderY + m_renderHeight) - c.y();
    const double A = normalisedDegrees(m_angleY) * kDegToRad;
    const double B = normalisedDegrees(m_angleX) * kDegToRad;
    const double C = normalisedDegrees(m_rotation - m_angleZ) * kDegToRad;
    auto project = [&](double x, double y) {
        const double z0 = 0;
        const double x1 = x * std::cos(A) + z0 * std::sin(A);
        // The depth gained from the first turn feeds the second: with A = 60, B = 30 and the point
        // (100, 0), x1 is 50, z1 about -86.6 and y1 about 43.3.
        const double z1 = z0 * std::cos(A) - x * std::sin(A);
        const double y1 = y * std::cos(B) - z1 * std::sin(B);
        const double x2 = x1 * std::cos(C) - y1 * std::sin(C);
        const double y2 = x1 * std::sin(C) + y1 * std::cos(C);
        return QPointF(float(x2 + c.x()), float(y2 + c.y()));
    };
    return {project(left, top), project(right, top), project(left, bottom)};
}

QRegion CRendImage::CreateHitRegion(float zoom, int originX, int originY) const
{
    const double angle = m_rotation * kDegToRad;
    const QPointF c(originX + zoom * FrameCentre().x(), originY + zoom * FrameCentre().y());
    const double l = originX + zoom * m_renderX, t = originY + zoom * m_renderY;
    const double r = originX + zoom * (m_renderX + m_renderWidth), b = originY + zoom * (m_renderY + m_renderHeight);
    QPolygon polygon;
    // The corners go round the edge in order, so the polygon does not cross itself. Only
    // m_rotation turns them; the 3-D angles play no part.
    for (const QPointF& corner : {QPointF(l, t), QPointF(l, b), QPointF(r, b), QPointF(r, t)}) {
        const QPointF turned = RotatePointAbout(float(c.x()), float(c.y()), angle, corner);
        polygon << QPoint(TruncateToDevice(turned.x()), TruncateToDevice(turned.y()));
    }
    return QRegion(polygon, Qt::OddEvenFill);
}

// Turns the corners about the given point, then back about their own new centre. The result is an
// upright rectangle of the same size, moved to where the turn carries it: (0, 0, 10, 20) turned
// 180 degrees about the origin gives (-10, -20, 10, 20).
QRectF CRendImage::RotateRectAboutPoint(float x, float y, float w, float h, float cx, float cy) const
{
    const double angle = m_rotation * kDegToRad;
    QPointF turned[4];
    const QPointF corners[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    for (int i = 0; i < 4; ++i)
        turned[i] = RotatePointAbout(cx, cy, angle, corners[i]);
    const QPointF centre = (turned[0] + turned[2]) / 2;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF back = RotatePointAbout(float(centre.x()), float(centre.y()), -angle, turned[i]);
        // The first corner seeds the extremes; otherwise the initial zeros would count as a
        // corner.
        if (i == 0 || back.x() < minX)
            minX = back.x();
        if (i == 0 || back.y() < minY)
            minY = back.y();
        if (i == 0 || back.x() > maxX)
            maxX = back.x();
        if (i == 0 || back.y() > maxY)
            maxY = back.y();
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

void CRendImage::UnrotatePoint(QPointF& point) const
{
    const QPointF c = FrameCentre();
    point = RotatePointAbout(float(c.x()), float(c.y()), -m_rotation * kDegToRad, point);
}

QImage CRendImage::CreateSourceBitmap(const CRendImage& element, QByteArray* format, int fullSize, int width,
                                      int height)
{
    if (element.m_busy)
        return {};
    const double w = fullSize ? double(element.m_pixelWidth) : double(width);
    const double h = fullSize ? double(element.m_pixelHeight) : double(height);
    // An unusable size is turned down here, before the photo is decoded.
    QImage bitmap = NewElementPicture(w, h);
    if (bitmap.isNull())
        return {};
    const CEnvParam& env = Env();
    // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre.
    bitmap.setDotsPerMeterX(int(std::lround(env.m_screenDpiX / 0.0254)));
    bitmap.setDotsPerMeterY(int(std::lround(env.m_screenDpiY / 0.0254)));
    QImage source;
    if (!element.loadSource(source, format, 1, nullptr))
        return {};
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The photo is stretched to fill the bitmap without keeping its proportions, so a caller
    // giving its own width and height must match them itself.
    p.drawImage(QRectF(bitmap.rect()), source);
    p.end();
    return bitmap;
}
