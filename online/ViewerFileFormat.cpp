#include "online/ViewerFileFormat.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace viewer_file {

namespace {

void putText(char* field, const std::string& text)
{
    const std::string cut = CutText(text);
    std::memcpy(field, cut.data(), cut.size());
}

void putI32(char* at, int32_t v)
{
    qToLittleEndian(v, at);
}

void putFloat(char* at, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    qToLittleEndian(bits, at);
}

std::string getText(const char* field)
{
    return std::string(field, strnlen(field, kTextField));
}

int32_t getI32(const char* at)
{
    return qFromLittleEndian<int32_t>(at);
}

float getFloat(const char* at)
{
    const uint32_t bits = qFromLittleEndian<uint32_t>(at);
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Reads the archive between its start and the trailer.
class Cursor {
public:
    Cursor(QIODevice& file, int64_t start, int64_t end) : m_file(file), m_at(start), m_end(end) {}

    bool Bytes(char* out, int64_t n)
    {
        if (n < 0 || n > m_end - m_at || !m_file.seek(m_at) || m_file.read(out, n) != n)
            return false;
        m_at += n;
        return true;
    }
    bool I32(int32_t& v)
    {
        char b[4];
        if (!Bytes(b, 4))
            return false;
        v = getI32(b);
        return true;
    }
    // The archive's text form: a length byte, or 0xFF and a 16-bit length,
    // or 0xFFFF and a 32-bit length.
    bool Text(std::string& text)
    {
        unsigned char b = 0;
        if (!Bytes(reinterpret_cast<char*>(&b), 1))
            return false;
        int64_t n = b;
        if (b == 0xFF) {
            char w[2];
            if (!Bytes(w, 2))
                return false;
            n = qFromLittleEndian<uint16_t>(w);
            if (n == 0xFFFE)
                return false; // the 16-bit text form: no writer of ours makes it
            if (n == 0xFFFF) {
                int32_t l = 0;
                if (!I32(l) || l < 0)
                    return false;
                n = l;
            }
        }
        if (n > m_end - m_at)
            return false;
        text.resize(size_t(n));
        return Bytes(text.data(), n);
    }
    bool Skip(int64_t n)
    {
        if (n < 0 || n > m_end - m_at)
            return false;
        m_at += n;
        return true;
    }
    int64_t At() const { return m_at; }
    int64_t Remaining() const { return m_end - m_at; }

private:
    QIODevice& m_file;
    int64_t m_at;
    int64_t m_end;
};

// A section's entries of the kind; another kind ends the section.
[[nodiscard]] bool readEntries(Cursor& c, int32_t count, int32_t kind, std::vector<Entry>& out)
{
    // Each entry takes at least its two integers.
    if (count < 0 || count > c.Remaining() / 8)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t k = 0, length = 0;
        if (!c.I32(k))
            return false;
        if (k != kind)
            return true;
        if (!c.I32(length) || length < 0)
            return false;
        out.push_back(Entry{c.At(), length});
        if (!c.Skip(length))
            return false;
    }
    return true;
}

} // namespace

bool ViewerTrailer::SumHolds() const
{
    return int64_t(total) == int64_t(sum) + int64_t(viewerLength) + kTrailerSize;
}

std::string CutText(const std::string& gbk, int maxBytes)
{
    size_t end = 0;
    const size_t limit = size_t(std::max(0, maxBytes));
    while (end < gbk.size()) {
        const auto b = static_cast<unsigned char>(gbk[end]);
        if (b == 0)
            break;
        const size_t width = (b >= 0x81 && b <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        if (end + width > limit)
            break;
        end += width;
    }
    return gbk.substr(0, end);
}

QByteArray EncodeTrailer(const ViewerTrailer& t)
{
    QByteArray out(kTrailerSize, '\0');
    char* p = out.data();
    putText(p + 0, t.outputPath);
    putText(p + 40, t.tag);
    putText(p + 80, t.password);
    putI32(p + 120, t.sum);
    putI32(p + 124, t.viewerLength);
    putI32(p + 128, t.total);
    putText(p + 132, t.typeName);
    putText(p + 172, t.albumName);
    putFloat(p + 212, t.pageWidth);
    putFloat(p + 216, t.pageHeight);
    putI32(p + 220, t.reservedWidth);
    putI32(p + 224, t.reservedHeight);
    putI32(p + 228, t.softCoverAllowance);
    putI32(p + 232, t.coverWidening);
    putI32(p + 236, t.spineThickness);
    putI32(p + 240, t.pageCount);
    putFloat(p + 244, t.dpiX);
    putFloat(p + 248, t.dpiY);
    putFloat(p + 252, t.price);
    putFloat(p + 256, t.pictureDpiX);
    putFloat(p + 260, t.pictureDpiY);
    return out;
}

ViewerTrailer DecodeTrailer(const char* p)
{
    ViewerTrailer t;
    t.outputPath = getText(p + 0);
    t.tag = getText(p + 40);
    t.password = getText(p + 80);
    t.sum = getI32(p + 120);
    t.viewerLength = getI32(p + 124);
    t.total = getI32(p + 128);
    t.typeName = getText(p + 132);
    t.albumName = getText(p + 172);
    t.pageWidth = getFloat(p + 212);
    t.pageHeight = getFloat(p + 216);
    t.reservedWidth = getI32(p + 220);
    t.reservedHeight = getI32(p + 224);
    t.softCoverAllowance = getI32(p + 228);
    t.coverWidening = getI32(p + 232);
    t.spineThickness = getI32(p + 236);
    t.pageCount = getI32(p + 240);
    t.dpiX = getFloat(p + 244);
    t.dpiY = getFloat(p + 248);
    t.price = getFloat(p + 252);
    t.pictureDpiX = getFloat(p + 256);
    t.pictureDpiY = getFloat(p + 260);
    return t;
}

ReadResult ReadTrailer(QIODevice& file, ViewerTrailer& trailer)
{
    const int64_t size = file.size();
    if (size < kTrailerSize || !file.seek(size - kTrailerSize))
        return ReadResult::NotViewerFile;
    char bytes[kTrailerSize];
    if (file.read(bytes, kTrailerSize) != kTrailerSize)
        return ReadResult::NotViewerFile;
    trailer = DecodeTrailer(bytes);
    return trailer.SumHolds() ? ReadResult::Ok : ReadResult::NotViewerFile;
}

ReadResult ReadContents(QIODevice& file, Contents& contents)
{
    contents = Contents{};
    const ReadResult head = ReadTrailer(file, contents.trailer);
    if (head != ReadResult::Ok)
        return head;
    const int64_t end = file.size() - kTrailerSize;
    const int64_t start = contents.trailer.viewerLength;
    if (start < 0 || start > end)
        return ReadResult::Damaged;
    Cursor c(file, start, end);
    std::string text;
    int32_t count = 0;
    if (!c.Text(text) || !c.I32(count))
        return ReadResult::Damaged;
    if (text == kBackgroundSection && !readEntries(c, count, kBackgroundKind, contents.backgrounds))
        return ReadResult::Damaged;
    if (!c.Text(text) || !c.I32(count))
        return ReadResult::Damaged;
    if (text == kAlbumSection) {
        contents.announcedPages = count;
        if (!readEntries(c, count, kPageKind, contents.pages))
            return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

QByteArray ReadEntry(QIODevice& file, const Entry& entry)
{
    if (entry.length < 0 || entry.offset < 0 || entry.offset + entry.length > file.size() || !file.seek(entry.offset))
        return {};
    QByteArray bytes = file.read(entry.length);
    return bytes.size() == entry.length ? bytes : QByteArray();
}

QByteArray SectionHead(const char* text, int32_t count)
{
    const size_t n = std::strlen(text);
    QByteArray out;
    out.append(char(n));
    out.append(text, qsizetype(n));
    char b[4];
    putI32(b, count);
    out.append(b, 4);
    return out;
}

QByteArray EntryHead(int32_t kind, int32_t length)
{
    char b[8];
    putI32(b, kind);
    putI32(b + 4, length);
    return QByteArray(b, 8);
}

const std::array<Resolution, 9>& Resolutions()
{
    static const std::array<Resolution, 9> rows{{
        {"影集原始数据", 0, 0},
        {"屏幕分辨率: 800x600", 800, 600},
        {"屏幕分辨率: 1024x768", 1024, 768},
        {"屏幕分辨率: 1152x864", 1152, 864},
        {"屏幕分辨率: 1280x768", 1280, 768},
        {"屏幕分辨率: 1400x1050", 1400, 1050},
        {"屏幕分辨率: 1600x1200", 1600, 1200},
        {"屏幕分辨率: 1792x1344", 1792, 1344},
        {"屏幕分辨率: 1920x1200", 1920, 1200},
    }};
    return rows;
}

QSize PictureSize(QSizeF spreadMm, float dpiX, float dpiY, int resolutionIndex, bool pictureMode)
{
    const double w = spreadMm.width(), h = spreadMm.height();
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return {};
    if (resolutionIndex <= 0 || resolutionIndex >= int(Resolutions().size()))
        return QSize(int(w * dpiX / 25.4), int(h * dpiY / 25.4));
    const Resolution& r = Resolutions()[size_t(resolutionIndex)];
    const double bw = pictureMode ? r.width : 2.0 * r.width, bh = r.height;
    // The side that limits the fit takes the box's side exactly; the other
    // is truncated.
    if (w * bh >= h * bw)
        return QSize(int(bw), int(bw * h / w));
    return QSize(int(bh * w / h), int(bh));
}

std::vector<PictureSource> PictureOrder(int slotCount, bool singlePage)
{
    std::vector<PictureSource> order;
    if (slotCount <= 0)
        return order;
    if (singlePage) {
        for (int i = 0; i < slotCount; ++i)
            order.push_back({i, Half::Whole});
        return order;
    }
    order.push_back({0, Half::Right});
    for (int i = 1; i < slotCount; ++i) {
        order.push_back({i, Half::Left});
        order.push_back({i, Half::Right});
    }
    order.push_back({0, Half::Left});
    return order;
}

PictureSource ImportTarget(int f, int n)
{
    if (f == n - 1)
        return {0, Half::Left};
    return {(f + 1) / 2, f % 2 == 0 ? Half::Right : Half::Left};
}

} // namespace viewer_file
