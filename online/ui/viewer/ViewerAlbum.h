#pragma once

#include "online/ViewerFileFormat.h"

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <list>
#include <optional>
#include <utility>
#include <vector>

// The album a self-viewing file carries: its trailer, where its pictures
// lie, and the pictures decoded at the size they are shown. The file is
// mapped, not copied; a picture is decoded once for a size and kept while it
// belongs to the spreads kept (the current and the next one).
class ViewerAlbum {
public:
    enum class Opened { Ok, Unreadable, NotAlbum, Damaged, WrongPassword };

    // Reads the file's trailer and its entries; askPassword is called only
    // for a file with a password and returns the typed text (nothing for
    // Cancel).
    Opened Open(const QString& path, const std::function<std::optional<QString>()>& askPassword);

    int PageCount() const { return int(m_contents.pages.size()); }
    QString AlbumName() const;
    // The picture's pixel size from its header (empty when unreadable).
    QSize PictureSize(int index) const;
    // The picture decoded at size (its own when empty); null when it cannot be.
    QImage Picture(int index, QSize size);
    // Decodes the pictures (index, size) not kept yet side by side, one
    // thread each, and keeps them: a spread's two pages take the time of one.
    void Decode(const std::vector<std::pair<int, QSize>>& wanted);
    QImage Background(int index) const;
    // Only these pictures stay decoded.
    void KeepOnly(const std::vector<int>& indices);
    int CachedPictures() const { return int(m_cache.size()); }

private:
    QByteArray entryBytes(const viewer_file::Entry& e) const;
    // Safe on any thread while the file is mapped.
    QImage decode(int index, QSize size) const;
    [[nodiscard]] bool kept(int index, QSize size) const;
    void keep(int index, QSize size, const QImage& picture);

    QFile m_file;
    const uchar* m_map = nullptr;
    viewer_file::Contents m_contents;
    struct Cached {
        int index;
        QSize size;
        QImage picture;
    };
    std::list<Cached> m_cache;
    mutable std::vector<QSize> m_sizes;
};
