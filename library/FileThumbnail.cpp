/*
 * Makes a white thumbnail of fixed size and format and draws a library file's picture into it. The
 * source comes from one of three places, chosen by extension and then by kind: the
 * combined-picture renderer, the picture-template loader or a plain decode. All three meet in one
 * fitting step, and a source that fails leaves the white image as the result.
 */
#include "library/FileThumbnail.h"

#include "document/CEnvParam.h"
#include "document/FileKindHelpers.h"
#include "document/RectFitting.h"
#include "library/CombinedPictureFile.h"
#include "library/PictureTemplateFile.h"
#include "library/TemplateReading.h"
#include "platform/Gbk.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {

// The picture decoded no larger than it is shown.
QImage DecodeReduced(const QString& path, int width, int height)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The bit tested is also set for a 270 degree turn, so both quarter turns swap the room.
    const QSize room = reader.transformation() & QImageIOHandler::TransformationRotate90 ? QSize(height, width)
                                                                                          : QSize(width, height);
    if (size.isValid() && (size.width() > room.width() || size.height() > room.height()))
        reader.setScaledSize(size.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace

QImage MakeFileThumbnail(const QString& path, int width, int height, QImage::Format format, int kind)
{
    if (!IsThumbnailSize(width, height) || format == QImage::Format_Invalid)
        return {};
    QImage result(width, height, format);
    result.fill(Qt::white);
    const CEnvParam& env = Env();
    if (env.m_screenDpiX > 0 && env.m_screenDpiY > 0) {
        // Dots per inch become dots per metre: 96 / 0.0254 gives 3780 after rounding.
        result.setDotsPerMeterX(qRound(env.m_screenDpiX / 0.0254));
        result.setDotsPerMeterY(qRound(env.m_screenDpiY / 0.0254));
    }

    const std::string extension = GetResourceFileExtension(platform::LocalPathToStored(path), kind);
    QImage source;
    // Tested before the kind, so a ".blk" listed among picture templates is still drawn as a
    // group.
    if (extension == ".blk") {
        source = RenderCombinedPicture(path, 0, 0, width, height);
    } else if (kind == ResourcePictureTemplate) {
        source = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        // The grey must be there before the template is drawn over it. If loading fails the source
        // is dropped, so the thumbnail is white and not grey.
        source.fill(QColor::fromRgba(kPictureTemplateGrey));
        if (!LoadPictureTemplateImages(&source, path))
            source = QImage();
    } else {
        source = DecodeReduced(path, width, height);
    }
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return result;
    // Sources from the first two branches already have the thumbnail's size; only a decoded
    // picture can have other proportions.
    const QRectF fitted =
        FitRectFKeepAspect(0.0f, 0.0f, float(width), float(height), float(source.width()), float(source.height()));
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted, source);
    return result;
}
