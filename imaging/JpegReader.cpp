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
#include <vector>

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

// The header and the decoder set up, as Qt's reader would decode the
// picture; false for one left to Qt's reader (the decoder is then gone).
bool start(Decoder& d, int reduction, QSize& fullSize)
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
    jpeg_start_decompress(&info);
    return true;
}

// The next count rows into rows; false (the decoder gone) on an error.
bool readRows(Decoder& d, JSAMPROW* rows, JDIMENSION count)
{
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_read_scanlines(&d.info, rows, count);
    return true;
}

// Ends the decode; true when it was clean. The decoder is gone after.
bool finish(Decoder& d)
{
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_finish_decompress(&d.info);
    // A damaged file (cut short, bad data) is left to Qt's reader as it is.
    const bool clean = d.error.manager.num_warnings == 0;
    jpeg_destroy_decompress(&d.info);
    return clean;
}

void setResolution(const jpeg_decompress_struct& info, QImage& image)
{
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    } else {
        // Density without a unit is only an aspect ratio.
        image.setDotsPerMeterX(kUnstatedPictureDotsPerMeter);
        image.setDotsPerMeterY(kUnstatedPictureDotsPerMeter);
    }
}

bool decode(Decoder& d, int reduction, QSize& fullSize)
{
    if (!start(d, reduction, fullSize))
        return false;
    jpeg_decompress_struct& info = d.info;
    d.image = PictureBufferPool::Instance().NewImage(int(info.output_width), int(info.output_height),
                                                      QImage::Format_RGB32);
    if (d.image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            d.rows[i] = d.image.scanLine(int(first + i));
        if (!readRows(d, d.rows, count))
            return false;
    }
    // The density markers are read with the header and stay until the end.
    setResolution(info, d.image);
    return finish(d);
}

void setUpSource(Source& source, QIODevice& device)
{
    source.device = &device;
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInput;
    source.manager.skip_input_data = skipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
}

bool directReduction(QIODevice& device, int reduction)
{
    return !device.isSequential() && (reduction == 1 || reduction == 2 || reduction == 4 || reduction == 8) &&
           device.peek(3).startsWith("\xFF\xD8\xFF");
}

// Rows kept behind the last one decoded: more than one call's worth, so
// that a row and the one after it stay while the next ones come.
constexpr int kKeptRows = 4 * kRowsPerCall;

} // namespace

bool ReadJpegDirect(QIODevice& device, int reduction, QImage* image, QSize* fullSize)
{
    if (!directReduction(device, reduction))
        return false;
    const qint64 start = device.pos();
    auto d = std::make_unique<Decoder>();
    setUpSource(d->source, device);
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

struct JpegRowReader::State {
    Decoder decoder;
    bool open = false; // the decoder is live
    QSize size, fullSize;
    int decoded = 0; // rows decoded so far
    std::vector<uint32_t> rows; // kKeptRows rows, row y at y % kKeptRows
};

JpegRowReader::JpegRowReader(QIODevice& device, int reduction) : m_state(std::make_unique<State>())
{
    if (!directReduction(device, reduction))
        return;
    const qint64 at = device.pos();
    State& s = *m_state;
    setUpSource(s.decoder.source, device);
    if (!start(s.decoder, reduction, s.fullSize)) {
        device.seek(at);
        return;
    }
    s.open = true;
    s.size = QSize(int(s.decoder.info.output_width), int(s.decoder.info.output_height));
    s.rows.resize(size_t(s.size.width()) * kKeptRows);
}

JpegRowReader::~JpegRowReader()
{
    if (m_state->open)
        jpeg_destroy_decompress(&m_state->decoder.info);
}

bool JpegRowReader::IsOpen() const
{
    return m_state->open;
}

QSize JpegRowReader::Size() const
{
    return m_state->size;
}

QSize JpegRowReader::FullSize() const
{
    return m_state->fullSize;
}

const uint32_t* JpegRowReader::Row(int y)
{
    State& s = *m_state;
    if (y < 0 || y >= s.size.height() || y < s.decoded - kKeptRows)
        return nullptr;
    const auto rowAt = [&](int row) { return s.rows.data() + size_t(row % kKeptRows) * size_t(s.size.width()); };
    while (s.open && s.decoded <= y) {
        const int count = std::min(kRowsPerCall, s.size.height() - s.decoded);
        for (int i = 0; i < count; ++i)
            s.decoder.rows[i] = reinterpret_cast<JSAMPROW>(rowAt(s.decoded + i));
        // The library may give fewer rows than asked for.
        s.open = readRows(s.decoder, s.decoder.rows, JDIMENSION(count));
        if (s.open)
            s.decoded = int(s.decoder.info.output_scanline);
    }
    return s.open ? rowAt(y) : nullptr;
}

bool JpegRowReader::Finish()
{
    State& s = *m_state;
    if (s.open && s.decoded < s.size.height())
        Row(s.size.height() - 1);
    if (!s.open)
        return false;
    s.open = false;
    return finish(s.decoder);
}
