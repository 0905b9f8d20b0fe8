#include "ViewerAlbum.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

QByteArray toGbk(const QString& text)
{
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
        const std::optional<QString> typed = askPassword ? askPassword() : std::nullopt;
        const QByteArray gbk = typed ? toGbk(*typed) : QByteArray();
        if (std::string(gbk.constData(), size_t(gbk.size())) != trailer.password)
            return Opened::WrongPassword;
    }
    if (viewer_file::ReadContents(m_file, m_contents) != viewer_file::ReadResult::Ok)
        return Opened::Damaged;
    m_map = m_file.map(0, m_file.size());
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

QImage ViewerAlbum::Picture(int index, QSize size)
{
    if (index < 0 || index >= PageCount())
        return {};
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->index == index && it->size == size)
            return it->picture;
    }
    QByteArray bytes = entryBytes(m_contents.pages[size_t(index)]);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    // Decoded at the shown size: the JPEG reader scales while it decodes.
    if (!size.isEmpty() && own.isValid() && size != own)
        reader.setScaledSize(size);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    m_cache.remove_if([index](const Cached& c) { return c.index == index; });
    m_cache.push_front(Cached{index, size, picture});
    return picture;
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
    m_cache.remove_if([&](const Cached& c) { return std::find(indices.begin(), indices.end(), c.index) == indices.end(); });
}
