#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

namespace camerajpeg {

// The JPEG with an EXIF block that states the orientation (1 to 8), as a
// camera writes it right after the start of the picture.
inline QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // big-endian TIFF head, first directory at 8
                                          "0001"             // one entry
                                          "011200030000000100");
    tiff.append(char(orientation));
    tiff.append(QByteArray::fromHex("0000" "00000000")); // value padding, no next directory
    QByteArray app1 = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    const int length = app1.size() + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    segment.append(app1);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A landscape photo whose left half is red and right half blue: turned by
// a quarter, one colour is above the other.
inline QByteArray HalvesJpeg(int width, int height, int dpi = 72)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return buffer.data();
}

} // namespace camerajpeg
