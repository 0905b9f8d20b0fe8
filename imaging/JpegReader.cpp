#include "imaging/JpegReader.h"

#include "imaging/PictureDecoding.h"
#include "imaging/JpegErrorExit.h"
#include "imaging/PictureBufferPool.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include <jerror.h>

namespace {

constexpr int kRowsPerCall = 16;
constexpr qint64 kSourceChunk = 64 * 1024;

// Markers that Qt's reader turns into image properties.
bool hasTextOrProfile(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_COM)
            return true;
        if (m->marker == JPEG_APP0 + 2 && m->data_length >= 12 && std::memcmp(m->data, "ICC_PROFILE", 12) == 0)
            return true;
    }
    return false;
}

// The file read a piece at a time, as Qt's reader reads it: a photo's bytes
// are not held whole beside its pixels.
struct Source {
    jpeg_source_mgr manager{};
    QIODevice* device = nullptr;
    JOCTET buffer[kSourceChunk];
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    auto* s = reinterpret_cast<Source*>(info->src);
    const qint64 n = s->device->read(reinterpret_cast<char*>(s->buffer), kSourceChunk);
    if (n <= 0) {
        // The end came early: the library's own way, a warning and an end
        // marker (the picture is then left to Qt's reader).
        WARNMS(info, JWRN_JPEG_EOF);
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        s->manager.bytes_in_buffer = 2;
    } else {
        s->manager.bytes_in_buffer = size_t(n);
    }
    s->manager.next_input_byte = s->buffer;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    auto* s = reinterpret_cast<Source*>(info->src);
    while (count > long(s->manager.bytes_in_buffer)) {
        count -= long(s->manager.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        s->manager.next_input_byte += count;
        s->manager.bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

// Everything the decoder touches, kept outside the frame it may longjmp to.
struct Decoder {
    jpeg_decompress_struct info{};
    JpegErrorExit error;
    Source source;
    QImage image;
    JSAMPROW rows[kRowsPerCall] = {};
};

bool decode(Decoder& d, int reduction, QSize& fullSize)
{
    jpeg_decompress_struct& info = d.info;
    info.err = d.error.Manager();
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.src = &d.source.manager;
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    const int k = reduction;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 3 ||
        info.jpeg_color_space != JCS_YCbCr || hasTextOrProfile(info) || info.image_width % JDIMENSION(k) != 0 ||
        info.image_height % JDIMENSION(k) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    fullSize = QSize(int(info.image_width), int(info.image_height));
    // Qt's reader scales by M/8 and keeps the library's default (accurate)
    // transform and smooth upsampling; its red, green, blue bytes become
    // the 0xffRRGGBB pixels that the library writes here directly.
    info.scale_num = unsigned(8 / k);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width != info.image_width / JDIMENSION(k) ||
        info.output_height != info.image_height / JDIMENSION(k)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    d.image = PictureBufferPool::Instance().NewImage(int(info.output_width), int(info.output_height),
                                                      QImage::Format_RGB32);
    if (d.image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            d.rows[i] = d.image.scanLine(int(first + i));
        jpeg_read_scanlines(&info, d.rows, count);
    }
    jpeg_finish_decompress(&info);
    // A damaged file (cut short, bad data) is left to Qt's reader as it is.
    const bool clean = d.error.manager.num_warnings == 0;
    if (info.density_unit == 1) {
        d.image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        d.image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        d.image.setDotsPerMeterX(int(100. * info.X_density));
        d.image.setDotsPerMeterY(int(100. * info.Y_density));
    } else {
        // Density without a unit is only an aspect ratio.
        d.image.setDotsPerMeterX(kUnstatedPictureDotsPerMeter);
        d.image.setDotsPerMeterY(kUnstatedPictureDotsPerMeter);
    }
    jpeg_destroy_decompress(&info);
    return clean;
}

} // namespace

bool ReadJpegDirect(QIODevice& device, int reduction, QImage* image, QSize* fullSize)
{
    if (device.isSequential() || !(reduction == 1 || reduction == 2 || reduction == 4 || reduction == 8))
        return false;
    const qint64 start = device.pos();
    if (!device.peek(3).startsWith("\xFF\xD8\xFF"))
        return false;
    auto d = std::make_unique<Decoder>();
    Source& source = d->source;
    source.device = &device;
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInput;
    source.manager.skip_input_data = skipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
    QSize full;
    if (!decode(*d, reduction, full)) {
        device.seek(start);
        return false;
    }
    *image = std::move(d->image);
    if (fullSize)
        *fullSize = full;
    return true;
}
