#include "imaging/PictureDecoding.h"

#include "imaging/JpegReader.h"
#include "imaging/PictureBufferPool.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>

#include <memory>

namespace {

constexpr int kNoStatedResolution = 1;

// Readers that decode into the picture they are given when its size and
// format are theirs, leaving its resolution unless the file states one.
bool fillsInPlace(const QByteArray& format)
{
    return format == "jpeg" || format == "png" || format == "bmp" || format == "tiff";
}

// A picture made by the reader itself (formats without a resolution) has
// Qt's default, which is the screen's.
void takeUnstatedResolution(QImage& image, bool filledInPlace)
{
    const int qtDefault = filledInPlace ? kNoStatedResolution : QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    if (image.dotsPerMeterX() == qtDefault || image.dotsPerMeterY() == qtDefault) {
        image.setDotsPerMeterX(kUnstatedPictureDotsPerMeter);
        image.setDotsPerMeterY(kUnstatedPictureDotsPerMeter);
    }
}

} // namespace

QImage DecodePicture(QIODevice& device, QByteArray* format)
{
    DecodeOptions options;
    options.format = format;
    return DecodePicture(device, options);
}

QImage DecodePicture(QIODevice& device, const DecodeOptions& options)
{
    QImage direct;
    if (ReadJpegDirect(device, options.reduction, &direct, options.fullSize)) {
        if (options.format)
            *options.format = "jpeg";
        return direct;
    }
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const QByteArray detected = reader.format();
    const QSize size = reader.size();
    QSize decoded = size;
    if (options.reduction > 1 && detected == "jpeg" && size.isValid()) {
        const int k = options.reduction;
        decoded = QSize((size.width() + k - 1) / k, (size.height() + k - 1) / k);
        reader.setScaledSize(decoded);
    }
    // A photo decodes into a pooled buffer (the JPEG reader fills a picture
    // of its size and format in place; others make their own).
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (decoded.isValid() && format != QImage::Format_Invalid) {
        if (detected == "jpeg")
            image = PictureBufferPool::Instance().NewImage(decoded.width(), decoded.height(), format);
        else if (fillsInPlace(detected))
            image = QImage(decoded, format);
    }
    // Qt's readers set only a resolution the file states; the mark left
    // shows that it stated none.
    const uchar* given = image.constBits();
    if (given) {
        image.setDotsPerMeterX(kNoStatedResolution);
        image.setDotsPerMeterY(kNoStatedResolution);
    }
    if (!reader.read(&image))
        image = QImage();
    else
        takeUnstatedResolution(image, image.constBits() == given);
    if (options.format)
        *options.format = image.isNull() ? QByteArray() : detected;
    if (options.fullSize)
        *options.fullSize = image.isNull() ? QSize() : (size.isValid() ? size : image.size());
    return image;
}

QImage DecodePictureFile(const QString& path, QByteArray* format)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return {};
    return DecodePicture(file, format);
}

int PictureOrientationCode(QIODevice& device)
{
    const qint64 at = device.pos();
    QImageReader reader(&device);
    const QImageIOHandler::Transformations t = reader.transformation();
    device.seek(at);
    // Qt's names: mirror left-right or flip top-bottom first, then a
    // quarter turn clockwise.
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 4;
    case QImageIOHandler::TransformationFlip: return 8;
    case QImageIOHandler::TransformationRotate180: return 2;
    case QImageIOHandler::TransformationRotate90: return 1;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate270: return 3;
    default: return 0;
    }
}

int PictureFileOrientationCode(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return 0;
    return PictureOrientationCode(file);
}

QImage DecodePictureStream(const platform::NamedStorage* storage, const std::string& streamName, QByteArray* format)
{
    if (!storage)
        return {};
    std::unique_ptr<QIODevice> stream = storage->OpenStream(streamName);
    if (!stream)
        return {};
    return DecodePicture(*stream, format);
}
