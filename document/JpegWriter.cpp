/*
 * Writes a QImage to a device as JPEG, feeding the pixel rows straight to libjpeg where handled()
 * allows it and leaving other images to QImageWriter. WriteJpeg sets up the Encoder, compress runs
 * the library, and the Destination callbacks pass each filled 64 KiB buffer to the device. A
 * library error or a short write jumps back into compress, which then returns false; bytes already
 * written stay in the device.
 */
#include "document/JpegWriter.h"

#include "document/JpegErrorExit.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImageWriter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kDefaultQuality = 75; // Qt's, for quality -1
constexpr size_t kOutputChunk = 64 * 1024;
constexpr int kRowsPerCall = 16; // one MCU row of 4:2:0 sampling

// manager must stay the first member: the callbacks get a pointer to it from info->dest and cast
// that to the whole Destination.
struct Destination {
    jpeg_destination_mgr manager{};
    QIODevice* device = nullptr;
    std::vector<JOCTET> buffer;
};

// Everything the encoder touches, kept outside the frame it may longjmp to.
struct Encoder {
    jpeg_compress_struct info{};
    Destination destination;
    JpegErrorExit error;
    std::vector<JSAMPROW> rows;
};

void initDestination(j_compress_ptr) {}

boolean emptyBuffer(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    // The library calls this when the buffer is full and expects all of it to be written, whatever
    // free_in_buffer says.
    if (d->device->write(reinterpret_cast<const char*>(d->buffer.data()), qint64(d->buffer.size())) !=
        qint64(d->buffer.size()))
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    d->manager.next_output_byte = d->buffer.data();
    d->manager.free_in_buffer = d->buffer.size();
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const qint64 n = qint64(d->buffer.size() - d->manager.free_in_buffer);
    if (d->device->write(reinterpret_cast<const char*>(d->buffer.data()), n) != n)
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
}

// The density marker as Qt writes it: dots per inch when the resolution is
// nearer a whole number of those, else dots per centimetre.
void setDensity(jpeg_compress_struct& info, const QImage& image)
{
    const double dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
    // Measures how far each unit is from whole numbers, summed over both axes. At 11811 dots per
    // metre on both, inches give 299.9994 and miss by 0.0012 in all; centimetres give 118.11 and
    // miss by 0.22, or 0.56 once scaled to inches, so 300 per inch is written.
    const double diffInch =
        qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.)) + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const double diffCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.)) + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(dpmX * 2.54 / 100.));
        info.Y_density = UINT16(qRound(dpmY * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((image.dotsPerMeterX() + 50) / 100);
        info.Y_density = UINT16((image.dotsPerMeterY() + 50) / 100);
    }
}

bool handled(const QImage& image)
{
    const QImage::Format f = image.format();
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
           (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
           image.textKeys().isEmpty() && !image.colorSpace().isValid() && image.width() <= JPEG_MAX_DIMENSION &&
           image.height() <= JPEG_MAX_DIMENSION;
}

// Nothing with a destructor lives in this frame: the library leaves it by
// longjmp on errors.
bool compress(const QImage& image, Encoder& e, int quality)
{
    jpeg_compress_struct& info = e.info;
    info.err = e.error.Manager();
    // Set before the library is first entered, since creating the compressor can fail too; info
    // starts zeroed, so destroying it then finds nothing to free.
    if (setjmp(e.error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // Creating the compressor clears info, so dest and the fields below can only be set after it.
    info.dest = &e.destination.manager;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    // Qt hands over red, green, blue: the same samples as the blue, green
    // and red bytes of a 32-bit pixel in memory, whose fourth byte is left.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Needs the input colour space, and resets density and quality, so those two are set after it.
    jpeg_set_defaults(&info);
    setDensity(info, image);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline itself; an image of 40 rows goes in as 16, 16 and 8.
    while (info.next_scanline < info.image_height) {
        const JDIMENSION first = info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            e.rows[i] = const_cast<JSAMPROW>(image.constScanLine(int(first + i)));
        jpeg_write_scanlines(&info, e.rows.data(), count);
    }
    // Flushes the rest through termDestination, so a failed last write still ends in the setjmp
    // branch.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool WriteJpeg(const QImage& image, QIODevice& device, int quality)
{
    if (image.isNull())
        return false;
    if (!handled(image)) {
        QImageWriter writer(&device, "jpg");
        writer.setQuality(quality);
        return writer.write(image);
    }
    Encoder e;
    Destination& d = e.destination;
    d.device = &device;
    d.buffer.resize(kOutputChunk);
    d.manager.next_output_byte = d.buffer.data();
    d.manager.free_in_buffer = d.buffer.size();
    d.manager.init_destination = initDestination;
    d.manager.empty_output_buffer = emptyBuffer;
    d.manager.term_destination = termDestination;
    e.rows.resize(kRowsPerCall);
    return compress(image, e, quality < 0 ? kDefaultQuality : std::min(quality, 100));
}
