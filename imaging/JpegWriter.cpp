#include "imaging/JpegWriter.h"

#include "imaging/JpegErrorExit.h"
#include "imaging/RunOnThreads.h"

#include <QBuffer>
#include <QColorSpace>
#include <QIODevice>
#include <QImageWriter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kDefaultQuality = 75; // Qt's, for quality -1
constexpr size_t kOutputChunk = 64 * 1024;
constexpr int kRowsPerCall = 16; // one MCU row of 4:2:0 sampling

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
void setDensity(jpeg_compress_struct& info, int dotsPerMeterX, int dotsPerMeterY)
{
    const double dpmX = dotsPerMeterX, dpmY = dotsPerMeterY;
    const double diffInch =
        qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.)) + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const double diffCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.)) + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(dpmX * 2.54 / 100.));
        info.Y_density = UINT16(qRound(dpmY * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((dotsPerMeterX + 50) / 100);
        info.Y_density = UINT16((dotsPerMeterY + 50) / 100);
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

// The density a file gets: that of the whole picture, also for its bands.
struct Density {
    int x = 0, y = 0;
};

// The rows [first, first + count) of the picture, encoded as a picture of
// their own. Nothing with a destructor lives in this frame: the library
// leaves it by longjmp on errors.
bool compress(const QImage& image, Encoder& e, int quality, int first, int count, Density density)
{
    jpeg_compress_struct& info = e.info;
    info.err = e.error.Manager();
    if (setjmp(e.error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &e.destination.manager;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(count);
    // Qt hands over red, green, blue: the same samples as the blue, green
    // and red bytes of a 32-bit pixel in memory, whose fourth byte is left.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    setDensity(info, density.x, density.y);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const JDIMENSION done = info.next_scanline;
        const JDIMENSION n = std::min<JDIMENSION>(kRowsPerCall, info.image_height - done);
        for (JDIMENSION i = 0; i < n; ++i)
            e.rows[i] = const_cast<JSAMPROW>(image.constScanLine(first + int(done + i)));
        jpeg_write_scanlines(&info, e.rows.data(), n);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

void setUp(Encoder& e, QIODevice& device)
{
    Destination& d = e.destination;
    d.device = &device;
    d.buffer.resize(kOutputChunk);
    d.manager.next_output_byte = d.buffer.data();
    d.manager.free_in_buffer = d.buffer.size();
    d.manager.init_destination = initDestination;
    d.manager.empty_output_buffer = emptyBuffer;
    d.manager.term_destination = termDestination;
    e.rows.resize(kRowsPerCall);
}

// Big pictures are encoded in bands of rows, each on a thread of its own,
// and joined with restart markers between them: the same file as the
// library writes with a restart interval of one band, whatever the number
// of threads. A band is a whole number of MCU rows (16 pixel rows with the
// default 2x2 chroma sampling), so no band needs another's pixels.
constexpr int kBandRows = kJpegBandRows;
constexpr int kMcuSize = 16; // pixels each way
constexpr qint64 kBandedPixels = qint64(1) << 22;

bool banded(QSize size)
{
    return size.height() > kBandRows && qint64(size.width()) * size.height() >= kBandedPixels;
}

// Where the scan's data begins in a file the library wrote (after the SOS
// segment), or 0 when it has none.
size_t scanDataStart(const QByteArray& file, size_t* sos, size_t* sof)
{
    size_t at = 2; // after SOI
    while (at + 4 <= size_t(file.size()) && uchar(file[qsizetype(at)]) == 0xFF) {
        const uchar marker = uchar(file[qsizetype(at + 1)]);
        const size_t length = size_t(uchar(file[qsizetype(at + 2)])) << 8 | uchar(file[qsizetype(at + 3)]);
        if (marker == 0xC0)
            *sof = at;
        if (marker == 0xDA) {
            *sos = at;
            return at + 2 + length;
        }
        at += 2 + length;
    }
    return 0;
}

bool writeBanded(QSize size, Density density, QIODevice& device, int quality,
                 const std::function<QImage(int first, int count)>& band)
{
    const int bands = (size.height() + kBandRows - 1) / kBandRows;
    std::vector<QByteArray> files(static_cast<size_t>(bands));
    std::vector<char> failed(size_t(bands), 0);
    const auto encode = [&](size_t index) {
        const int first = int(index) * kBandRows;
        const int count = std::min(kBandRows, size.height() - first);
        const QImage rows = band(first, count);
        if (rows.isNull() || rows.width() != size.width() || rows.height() != count || !handled(rows)) {
            failed[index] = 1;
            return;
        }
        QBuffer buffer(&files[index]);
        buffer.open(QIODevice::WriteOnly);
        Encoder e;
        setUp(e, buffer);
        failed[index] = !compress(rows, e, quality, 0, count, density);
    };
    if (!RunOnThreads(size_t(bands), encode)) {
        for (size_t index = 0; index < size_t(bands); ++index)
            encode(index);
    }
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return false;

    // The first band's headers, with the whole height and the restart
    // interval (written just before the scan header, as the library does).
    const QByteArray& head = files[0];
    size_t sos = 0, sof = 0;
    const size_t data = scanDataStart(head, &sos, &sof);
    if (data == 0 || sof == 0)
        return false;
    std::vector<size_t> starts;
    for (const QByteArray& file : files) {
        size_t bandSos = 0, bandSof = 0;
        const size_t at = scanDataStart(file, &bandSos, &bandSof);
        // Each band file ends with EOI.
        if (at == 0 || size_t(file.size()) < at + 2)
            return false;
        starts.push_back(at);
    }
    QByteArray header = head.left(qsizetype(sos));
    header[qsizetype(sof + 5)] = char(size.height() >> 8);
    header[qsizetype(sof + 6)] = char(size.height() & 0xFF);
    const int mcusPerRow = (size.width() + kMcuSize - 1) / kMcuSize;
    const int interval = mcusPerRow * (kBandRows / kMcuSize);
    const char dri[] = {char(0xFF), char(0xDD), 0, 4, char(interval >> 8), char(interval & 0xFF)};
    header.append(dri, sizeof(dri));
    header.append(head.mid(qsizetype(sos), qsizetype(data - sos)));
    // Written piece by piece: the page's bytes are not copied once more.
    bool written = device.write(header) == header.size();
    for (size_t index = 0; written && index < files.size(); ++index) {
        if (index > 0) {
            const char rst[] = {char(0xFF), char(0xD0 + (index - 1) % 8)};
            written = device.write(rst, 2) == 2;
        }
        const qsizetype n = qsizetype(size_t(files[index].size()) - starts[index] - 2);
        written = written && device.write(files[index].constData() + starts[index], n) == n;
        files[index] = QByteArray();
    }
    return written && device.write("\xFF\xD9", 2) == 2;
}

int effectiveQuality(int quality)
{
    return quality < 0 ? kDefaultQuality : std::min(quality, 100);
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
    const Density density{image.dotsPerMeterX(), image.dotsPerMeterY()};
    if (banded(image.size())) {
        // Each band reads the picture's own rows.
        const auto rows = [&](int first, int count) {
            return QImage(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
        };
        return writeBanded(image.size(), density, device, effectiveQuality(quality), rows);
    }
    Encoder e;
    setUp(e, device);
    return compress(image, e, effectiveQuality(quality), 0, image.height(), density);
}

bool JpegWritesInBands(QSize size)
{
    return banded(size) && size.width() <= JPEG_MAX_DIMENSION && size.height() <= JPEG_MAX_DIMENSION;
}

bool WriteJpegInBands(QSize size, int dotsPerMeterX, int dotsPerMeterY, QIODevice& device, int quality,
                      const std::function<QImage(int first, int count)>& band)
{
    if (!JpegWritesInBands(size) || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    return writeBanded(size, Density{dotsPerMeterX, dotsPerMeterY}, device, effectiveQuality(quality), band);
}
