/*
 * Edits a photo on a preview and repeats the edits on the full picture at the end. Start must
 * succeed first: it fits the photo into m_area, loads the preview and places the element's stored
 * crop on it. The setters change a value and call reprocess, which rebuilds the processed preview
 * from the source, so repeated changes do not pile up. A drag runs from Press through Candidate to
 * Release, and the crop changes only at the end. Finish converts the crop back to photo units and
 * saves a new picture if the pixels were changed.
 */
#include "elements/text/PhotoProcessing.h"

#include "imaging/BitmapEffects.h"
#include "document/CRendImage.h"
#include "document/RectFitting.h"
#include "document/StorageBlobs.h"
#include "document/StorageNameHelpers.h"
#include "geometry/GeometryHelpers.h"
#include "platform/NamedStorage.h"

#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr double kQuarterTurn = 1.570796326795;

} // namespace

// The element is held by pointer and read again in Finish, so it must outlive this object.
PhotoProcessing::PhotoProcessing(CRendImage* element, int transparency)
    : m_element(element), m_transparency(std::clamp(transparency, 0, 100))
{
}

float PhotoProcessing::PixelWidth() const
{
    // An odd number of quarter turns swaps the sides: a 4000 by 3000 photo is 3000 wide after one
    // turn and 4000 again after two.
    return m_element ? ((m_turns & 1) ? m_element->m_pixelHeight : m_element->m_pixelWidth) : 0.0f;
}

float PhotoProcessing::PixelHeight() const
{
    return m_element ? ((m_turns & 1) ? m_element->m_pixelWidth : m_element->m_pixelHeight) : 0.0f;
}

// Crop and transparency do not count, since Finish hands them back as values and needs no new
// picture for them.
bool PhotoProcessing::ChangesPicture() const
{
    return m_colorMode == 2 || m_brightness != 0 || m_contrast != 0 || m_flips != 0 || m_turns != 0;
}

bool PhotoProcessing::reloadSource()
{
    const CRendImage& e = *m_element;
    float pw = e.m_photoWidth, ph = e.m_photoHeight;
    if (m_turns & 1)
        std::swap(pw, ph);
    m_image =
        FitRectFKeepAspect(float(m_area.x()), float(m_area.y()), float(m_area.width()), float(m_area.height()), pw, ph);
    m_source = QImage();
    m_processed = QImage();
    // The negated comparison also refuses a size that is NaN.
    if (!(m_image.width() > 0) || !(m_image.height() > 0))
        return false;
    int w = int(std::trunc(m_image.width())) + 1, h = int(std::trunc(m_image.height())) + 1;
    // The bitmap is loaded unturned and rotated below, so a turned preview of 300 by 400 asks for
    // 401 by 301 pixels.
    if (m_turns & 1)
        std::swap(w, h);
    m_source = CRendImage::CreateSourceBitmap(e, nullptr, 0, w, h);
    if (m_source.isNull())
        return false;
    // Turns (0 to 3) fill the two low bits and the mirrors the next two: one turn with the
    // left-right mirror gives 1 + 4 * 1 = 5. 0 means the picture stays as loaded, so the
    // function's own numbering starts one lower.
    const int v = m_turns + 4 * m_flips;
    if (v >= 1 && v <= 15)
        RotateFlipBitmap(v - 1, &m_source);
    m_processed = m_source.convertToFormat(QImage::Format_ARGB32);
    // convertToFormat may share its pixels with m_source when the format already matches. The
    // effects write in place, so the processed picture takes its own copy.
    m_processed.detach();
    return !m_processed.isNull();
}

bool PhotoProcessing::Start()
{
    if (!m_element || !(m_element->m_photoWidth > 0) || !(m_element->m_photoHeight > 0) || !reloadSource())
        return false;
    if (m_transparency > 0)
        FadeAndShiftBitmap(&m_processed, 0.0f, m_transparency);
    const CRendImage& e = *m_element;
    // Preview pixels per photo unit: a photo 4000 wide shown 400 wide gives 0.1, and a stored
    // offset of 500 lands 50 pixels inside. The unturned width is used, so Start belongs before
    // any Turn.
    const double s = m_image.width() / e.m_photoWidth;
    m_crop = QRectF(e.m_fitX * s + m_image.x(), e.m_fitY * s + m_image.y(), e.m_fitWidth * s, e.m_fitHeight * s);
    snapCrop();
    updateCropSize();
    return true;
}

void PhotoProcessing::snapCrop()
{
    const QRectF& I = m_image;
    // The size is limited before the position, since a crop wider than the picture could not be
    // moved inside it.
    if (m_crop.width() > I.width())
        m_crop.setWidth(I.width());
    if (std::fabs(m_crop.x() - I.x()) <= kSnap || m_crop.x() < I.x())
        m_crop.moveLeft(I.x());
    if (std::fabs(m_crop.width() - I.width()) <= kSnap || m_crop.right() > I.right())
        m_crop.moveLeft(I.right() - m_crop.width());
    if (std::fabs(m_crop.y() - I.y()) <= kSnap || m_crop.y() < I.y())
        m_crop.moveTop(I.y());
    if (std::fabs(m_crop.height() - I.height()) <= kSnap || m_crop.height() > I.height())
        m_crop.setHeight(I.height());
    // Tested last, because the height may just have grown.
    if (m_crop.bottom() > I.bottom())
        m_crop.moveTop(I.bottom() - m_crop.height());
}

void PhotoProcessing::updateCropSize()
{
    if (!(m_image.width() > 0) || !(m_image.height() > 0))
        return;
    // Converts preview size to picture pixels: 100 of 400 preview pixels of a 4000 pixel photo are
    // 1000.
    m_cropPixelWidth = float(PixelWidth() * m_crop.width() / m_image.width());
    m_cropPixelHeight = float(PixelHeight() * m_crop.height() / m_image.height());
}

// old is the picture's rectangle before the reload, while m_image already holds the new one; a
// turn needs both.
void PhotoProcessing::moveCropForPending(const QRectF& old)
{
    const QPointF c = m_image.center();
    switch (m_pending) {
    case PendingFlipLeftRight:
        // The old right edge becomes the new left one: around a centre of 200, a crop from 50 to
        // 150 moves to 250 to 350.
        m_crop.moveLeft(2 * c.x() - (m_crop.x() + m_crop.width()));
        break;
    case PendingFlipUpDown:
        m_crop.moveTop(2 * c.y() - (m_crop.y() + m_crop.height()));
        break;
    case PendingTurn: {
        // Turned with one mirror on, the picture turns the other way.
        const bool oneFlip = ((m_flips & 1) != 0) != ((m_flips & 2) != 0);
        const double angle = oneFlip ? -kQuarterTurn : kQuarterTurn;
        // A turned picture's width comes from the old height. A 400 by 300 preview that turns into
        // 225 by 300 gives 225 / 300 = 0.75 and 300 / 400 = 0.75.
        const double kx = m_image.width() / old.height(), ky = m_image.height() / old.width();
        const QPointF corners[4] = {m_crop.topLeft(), m_crop.topRight(), m_crop.bottomRight(), m_crop.bottomLeft()};
        std::array<QPointF, 4> turned;
        for (int i = 0; i < 4; ++i) {
            const QPointF t = RotatePointAboutTruncated(float(c.x()), float(c.y()), float(corners[i].x()),
                                                        float(corners[i].y()), angle);
            turned[std::size_t(i)] = QPointF(c.x() + (t.x() - c.x()) * kx, c.y() + (t.y() - c.y()) * ky);
        }
        // Turning changes which corner is top left, so the crop is rebuilt as the bounds of all
        // four. snapCrop then pulls it back inside and takes up rounding.
        m_crop = GetPointsBounds(turned.data(), 4);
        snapCrop();
        break;
    }
    default:
        break;
    }
    // Cleared so that the next brightness or contrast change does not move the crop a second time.
    m_pending = PendingNone;
}

void PhotoProcessing::reprocess()
{
    if (m_pending == PendingNone) {
        m_processed = m_source.convertToFormat(QImage::Format_ARGB32);
        m_processed.detach();
    } else {
        // Copied before reloadSource overwrites m_image.
        const QRectF old = m_image;
        if (!reloadSource())
            return;
        moveCropForPending(old);
    }
    // Finish applies grey, brightness and contrast in this same order. Both places must change
    // together, or the saved picture would differ from the preview.
    if (m_colorMode == 2)
        GrayscaleBitmap(&m_processed);
    if (m_transparency > 0 || m_brightness != 0)
        FadeAndShiftBitmap(&m_processed, float(m_brightness) / 255.0f, m_transparency);
    if (m_contrast != 0)
        AdjustBitmapContrast(&m_processed, m_contrast);
    updateCropSize();
}

void PhotoProcessing::Grayscale()
{
    if (m_colorMode == 2)
        return;
    m_colorMode = 2;
    reprocess();
}

void PhotoProcessing::Original()
{
    // Mirrors, turns, transparency and the crop are kept; only the colour changes are undone.
    m_colorMode = 1;
    m_brightness = 0;
    m_contrast = 0;
    reprocess();
}

int PhotoProcessing::SetBrightness(int value)
{
    m_brightness = std::clamp(value, -100, 100);
    reprocess();
    // The clamped value goes back to the caller: 150 is stored and returned as 100.
    return m_brightness;
}

int PhotoProcessing::SetContrast(int value)
{
    m_contrast = std::clamp(value, -100, 100);
    reprocess();
    return m_contrast;
}

void PhotoProcessing::SetTransparency(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_transparency)
        return;
    m_transparency = percent;
    reprocess();
}

void PhotoProcessing::FlipLeftRight()
{
    // A second press clears the bit again, and the crop is mirrored back with the picture.
    m_flips ^= 1;
    m_pending = PendingFlipLeftRight;
    reprocess();
}

void PhotoProcessing::FlipUpDown()
{
    m_flips ^= 2;
    m_pending = PendingFlipUpDown;
    reprocess();
}

void PhotoProcessing::Turn()
{
    // Kept within 0 to 3, because the orientation number adds the mirrors above these two bits.
    m_turns = (m_turns + 1) % 4;
    m_pending = PendingTurn;
    reprocess();
}

void PhotoProcessing::SetCropSize(int width, int height)
{
    const float pw = PixelWidth(), ph = PixelHeight();
    // Sizes are in picture pixels. Below 5 that side stays as it is, and a value at or above the
    // full size selects the whole side.
    if (width >= 5 && pw > 0) {
        if (width < pw) {
            m_crop.setWidth(width / pw * m_image.width());
            // A crop that would pass the edge slides back instead of losing the size that was
            // asked for.
            if (m_crop.right() > m_image.right())
                m_crop.moveLeft(m_image.right() - m_crop.width());
        } else {
            m_crop.setLeft(m_image.left());
            m_crop.setWidth(m_image.width());
        }
    }
    if (height >= 5 && ph > 0) {
        if (height < ph) {
            m_crop.setHeight(height / ph * m_image.height());
            if (m_crop.bottom() > m_image.bottom())
                m_crop.moveTop(m_image.bottom() - m_crop.height());
        } else {
            m_crop.setTop(m_image.top());
            m_crop.setHeight(m_image.height());
        }
    }
    updateCropSize();
}

int PhotoProcessing::HitTest(QPoint p) const
{
    const double L = std::round(m_crop.left()), R = std::round(m_crop.right());
    const double T = std::round(m_crop.top()), B = std::round(m_crop.bottom());
    const bool betweenTopAndBottom = p.y() > T && p.y() < B;
    const bool betweenLeftAndRight = p.x() > L && p.x() < R;
    // Edges are tested before the inside, since points just within an edge would also count as a
    // move. Near a corner the left and right edges win over bottom and top.
    if (std::fabs(p.x() - L) <= kSnap && betweenTopAndBottom)
        return DragLeft;
    if (std::fabs(p.x() - R) <= kSnap && betweenTopAndBottom)
        return DragRight;
    if (std::fabs(p.y() - B) <= kSnap && betweenLeftAndRight)
        return DragBottom;
    if (std::fabs(p.y() - T) <= kSnap && betweenLeftAndRight)
        return DragTop;
    if (betweenLeftAndRight && betweenTopAndBottom)
        return DragMove;
    return DragNone;
}

void PhotoProcessing::Press(QPoint p)
{
    m_dragging = true;
    // The press point and mode stay fixed for the whole drag; Candidate measures from here.
    m_last = p;
    m_dragMode = HitTest(p);
}

int PhotoProcessing::Move(QPoint p)
{
    // Only picks a cursor. The crop stays unchanged until Release.
    switch (HitTest(p)) {
    case DragLeft:
    case DragRight:
        return CursorSizeWE;
    case DragTop:
    case DragBottom:
        return CursorSizeNS;
    case DragMove:
        return CursorMove;
    default:
        return CursorArrow;
    }
}

std::optional<QRectF> PhotoProcessing::Candidate(QPoint p) const
{
    QRectF r = m_crop;
    const QRectF& I = m_image;
    switch (m_dragMode) {
    case DragMove: {
        // The offset is taken from the press point and applied to the unchanged crop, so repeated
        // calls do not add up.
        const QPoint off = p - m_last;
        if (off.isNull())
            return std::nullopt;
        r.translate(off);
        if (r.left() < I.left())
            r.moveLeft(I.left());
        if (r.right() > I.right())
            r.moveRight(I.right());
        if (r.top() < I.top())
            r.moveTop(I.top());
        if (r.bottom() > I.bottom())
            r.moveBottom(I.bottom());
        return r;
    }
    case DragLeft: {
        const double left = std::max<double>(p.x(), I.left());
        // The opposite edge stays put, and a crop that would not exceed kMinCrop is held at
        // exactly that width.
        r.setLeft(r.right() - left > kMinCrop ? left : r.right() - kMinCrop);
        return r;
    }
    case DragRight: {
        const double right = std::min<double>(p.x(), I.right());
        r.setRight(right - r.left() > kMinCrop ? right : r.left() + kMinCrop);
        return r;
    }
    case DragTop: {
        const double top = std::max<double>(p.y(), I.top());
        r.setTop(r.bottom() - top > kMinCrop ? top : r.bottom() - kMinCrop);
        return r;
    }
    case DragBottom: {
        const double bottom = std::min<double>(p.y(), I.bottom());
        r.setBottom(bottom - r.top() > kMinCrop ? bottom : r.top() + kMinCrop);
        return r;
    }
    default:
        return std::nullopt;
    }
}

void PhotoProcessing::Release(QPoint p)
{
    m_dragging = false;
    if (const std::optional<QRectF> r = Candidate(p)) {
        m_crop = *r;
        updateCropSize();
    }
    // Reset last, because Candidate still needs the mode to work out the final rectangle.
    m_dragMode = DragNone;
}

QImage PhotoProcessing::Compose(const QRectF& crop) const
{
    if (m_processed.isNull())
        return {};
    QImage out(m_processed.size(), QImage::Format_ARGB32);
    // A white ground shows through where the preview is faded.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, m_processed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 1.5));
    p.setBrush(Qt::NoBrush);
    // The crop is in the coordinates of m_image, but this picture starts at 0, 0.
    p.drawRect(crop.translated(-m_image.topLeft()));
    return out;
}

const char* PhotoProcessing::MimeTypeFor(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    // JPEG is the choice for every format not named below, including an empty one.
    const char* mime = "image/jpeg";
    if (f == "png")
        mime = "image/png";
    else if (f == "bmp")
        mime = "image/bmp";
    else if (f == "gif")
        mime = "image/gif";
    else if (f == "tif" || f == "tiff")
        mime = "image/tiff";
    else if (f == "wmf")
        mime = "image/wmf";
    // GIF and WMF can be read but not written: a lossless picture instead.
    if (!QImageWriter::supportedMimeTypes().contains(QByteArray(mime)))
        return "image/png";
    return mime;
}

bool PhotoProcessing::Finish(platform::NamedStorage* storage, Result& result)
{
    if (!m_element || !(m_image.width() > 0))
        return false;
    CRendImage& e = *m_element;
    // Photo units per preview pixel, the reverse of the scale in Start: 4000 over 400 gives 10.
    // After an odd number of turns the preview's width shows the photo's height.
    const double s = ((m_turns & 1) ? e.m_photoHeight : e.m_photoWidth) / m_image.width();
    result = Result{};
    result.crop =
        QRectF((m_crop.x() - m_image.x()) * s, (m_crop.y() - m_image.y()) * s, m_crop.width() * s, m_crop.height() * s);
    result.transparency = m_transparency;
    // Crop and transparency are complete by now, so storage may be null when the pixels have not
    // changed.
    if (!ChangesPicture())
        return true;

    QByteArray format;
    QImage full = CRendImage::CreateSourceBitmap(e, &format, 1, 0, 0);
    if (full.isNull() || !storage)
        return false;
    const int v = m_turns + 4 * m_flips;
    if (v >= 1 && v <= 15)
        RotateFlipBitmap(v - 1, &full);
    if (m_colorMode == 2)
        GrayscaleBitmap(&full);
    if (m_brightness != 0)
        FadeAndShiftBitmap(&full, float(m_brightness) / 255.0f, 0);
    if (m_contrast != 0)
        AdjustBitmapContrast(&full, m_contrast);
    // Always a new stream: the undo steps still show the old picture.
    const std::string base = e.m_storageKind == kImageFromFile ? std::string("diskfile") : e.m_name;
    const std::string name = MakeUniqueStorageName(*storage, base);
    if (name.empty() || !SaveBitmapToStream(name, MimeTypeFor(format), storage, full))
        return false;
    // Set only after the picture has been saved. Nothing here writes to the element, so the new
    // name and crop reach it only through the result.
    result.replaced = true;
    result.newPicture = name;
    // A half turn leaves the sides as they were and does not count.
    result.quarterTurned = (m_turns & 1) != 0;
    // The preview is dropped, so Compose returns an empty image from now on.
    m_source = QImage();
    m_processed = QImage();
    return true;
}
