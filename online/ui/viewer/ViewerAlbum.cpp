/*
 * Opens an album file and turns its entries into images. Open comes first: it fills the contents,
 * the mapping and the size table that the other methods read. Picture and Decode share one list of
 * decoded pictures, keyed by index and exact size, and KeepOnly trims it; backgrounds are decoded
 * afresh on each call. Encoded bytes come from the mapping, or from file reads when mapping
 * failed.
 */
#include "ViewerAlbum.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <thread>

namespace {

QByteArray toGbk(const QString& text)
{
    // Qt may lack a GBK converter, depending on how it was built; the system's 8-bit encoding then
    // stands in.
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLocal8Bit();
}

} // namespace

ViewerAlbum::Opened ViewerAlbum::Open(const QString& path,
                                      const std::function<std::optional<QString>()>& askPassword)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return Opened::Unreadable;
    viewer_file::ViewerTrailer trailer;
    if (viewer_file::ReadTrailer(m_file, trailer) != viewer_file::ReadResult::Ok)
        return Opened::NotAlbum;
    if (trailer.HasPassword()) {
        // Cancel and a missing callback are both compared as an empty text.
        const std::optional<QString> typed = askPassword ? askPassword() : std::nullopt;
        const QByteArray gbk = typed ? toGbk(*typed) : QByteArray();
        if (std::string(gbk.constData(), size_t(gbk.size())) != trailer.password)
            return Opened::WrongPassword;
    }
    if (viewer_file::ReadContents(m_file, m_contents) != viewer_file::ReadResult::Ok)
        return Opened::Damaged;
    m_map = m_file.map(0, m_file.size());
    // (-1, -1) marks a size not measured yet; PictureSize fills it in on first use.
    m_sizes.assign(m_contents.pages.size(), QSize(-1, -1));
    return Opened::Ok;
}

QString ViewerAlbum::AlbumName() const
{
    QStringDecoder decoder("GBK");
    const std::string& name = m_contents.trailer.albumName;
    return decoder.isValid() ? QString(decoder(QByteArrayView(name.data(), qsizetype(name.size()))))
                             : QString::fromLocal8Bit(name.data(), qsizetype(name.size()));
}

QByteArray ViewerAlbum::entryBytes(const viewer_file::Entry& e) const
{
    // fromRawData copies nothing: the bytes point into the mapping and hold only while the file
    // stays mapped.
    if (m_map)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(m_map + e.offset), e.length);
    QFile& file = const_cast<QFile&>(m_file);
    return viewer_file::ReadEntry(file, e);
}

QSize ViewerAlbum::PictureSize(int index) const
{
    if (index < 0 || index >= PageCount())
        return {};
    QSize& known = m_sizes[size_t(index)];
    if (known == QSize(-1, -1)) {
        QByteArray bytes = entryBytes(m_contents.pages[size_t(index)]);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        known = reader.size();
    }
    return known;
}

// Callers check the index. The header is read here again instead of through PictureSize, so
// threads never write to m_sizes.
QImage ViewerAlbum::decode(int index, QSize size) const
{
    QByteArray bytes = entryBytes(m_contents.pages[size_t(index)]);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    // Decoded at the shown size: the JPEG reader scales while it decodes.
    if (!size.isEmpty() && own.isValid() && size != own)
        reader.setScaledSize(size);
    return reader.read();
}

bool ViewerAlbum::kept(int index, QSize size) const
{
    return std::any_of(m_cache.begin(), m_cache.end(),
                       [&](const Cached& c) { return c.index == index && c.size == size; });
}

void ViewerAlbum::keep(int index, QSize size, const QImage& picture)
{
    // One size per picture: after a resize the new one replaces the old.
    m_cache.remove_if([index](const Cached& c) { return c.index == index; });
    m_cache.push_front(Cached{index, size, picture});
}

QImage ViewerAlbum::Picture(int index, QSize size)
{
    if (index < 0 || index >= PageCount())
        return {};
    for (const Cached& c : m_cache) {
        if (c.index == index && c.size == size)
            return c.picture;
    }
    QImage picture = decode(index, size);
    // A failed decode is not kept, so the next call tries again.
    if (picture.isNull())
        return {};
    keep(index, size, picture);
    return picture;
}

void ViewerAlbum::Decode(const std::vector<std::pair<int, QSize>>& wanted)
{
    std::vector<std::pair<int, QSize>> missing;
    for (const auto& w : wanted) {
        if (w.first >= 0 && w.first < PageCount() && !kept(w.first, w.second) &&
            std::find(missing.begin(), missing.end(), w) == missing.end())
            missing.push_back(w);
    }
    // Sized before the threads start; each writes its own element only, so no lock is needed. The
    // cache is changed after the joins, on the calling thread.
    std::vector<QImage> pictures(missing.size());
    {
        // Entries are read from the mapping; without one the file's reads
        // go one after the other.
        std::vector<std::thread> threads;
        if (m_map) {
            for (size_t i = 1; i < missing.size(); ++i)
                threads.emplace_back([&, i] { pictures[i] = decode(missing[i].first, missing[i].second); });
        }
        // The calling thread takes picture 0 itself: two missing pages need one extra thread.
        // Without a mapping no thread starts and this loop decodes both.
        const size_t here = m_map ? std::min<size_t>(1, missing.size()) : missing.size();
        for (size_t i = 0; i < here; ++i)
            pictures[i] = decode(missing[i].first, missing[i].second);
        for (std::thread& t : threads)
            t.join();
    }
    for (size_t i = 0; i < missing.size(); ++i) {
        if (!pictures[i].isNull())
            keep(missing[i].first, missing[i].second, pictures[i]);
    }
}

QImage ViewerAlbum::Background(int index) const
{
    if (index < 0 || index >= int(m_contents.backgrounds.size()))
        return {};
    QImage picture;
    picture.loadFromData(entryBytes(m_contents.backgrounds[size_t(index)]));
    return picture;
}

void ViewerAlbum::KeepOnly(const std::vector<int>& indices)
{
    // An empty list drops every picture.
    m_cache.remove_if([&](const Cached& c) { return std::find(indices.begin(), indices.end(), c.index) == indices.end(); });
}
