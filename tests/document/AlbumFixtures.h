#pragma once

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/RecoveryList.h"
#include "document/ui/AlbumProgressDialog.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

// Small albums and helpers shared by the document tests.
namespace doctest {

inline QByteArray PictureBytes(QColor color, int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

inline QByteArray JpegBytes(QColor color, int width = 32, int height = 24)
{
    return PictureBytes(color, width, height, "JPEG");
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::unique_ptr<CRendImage> Photo(const std::string& name, int storageKind)
{
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kElementPhoto;
    e->m_name = name;
    e->m_storageKind = storageKind;
    e->m_frameX = 20;
    e->m_frameY = 30;
    e->m_frameWidth = 160;
    e->m_frameHeight = 120;
    // A 32 x 24 picture shown whole in the frame.
    e->m_pixelWidth = 32;
    e->m_pixelHeight = 24;
    e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = 160;
    e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = 120;
    return e;
}

// Puts a page holding the elements into the slot as its current page.
inline void PutPage(CAlbumData& album, int slot, std::vector<std::unique_ptr<CRendImage>> elements)
{
    auto page = std::make_unique<CCanvasUndo>();
    page->m_pageRect = IntRect{0, 0, 400, 300};
    page->m_pageWidth = 200.0f;
    page->m_pageHeight = 150.0f;
    for (auto& e : elements) {
        page->m_drawOrder.push_back(static_cast<uint32_t>(page->m_elements.size()));
        page->m_elements.push_back(std::move(e));
    }
    auto ring = CAlbumData::MakeRing();
    ring->back() = std::move(page);
    album.SetPageSlot(slot, std::move(ring));
}

inline void PutPage(CAlbumData& album, int slot, std::unique_ptr<CRendImage> element)
{
    std::vector<std::unique_ptr<CRendImage>> elements;
    elements.push_back(std::move(element));
    PutPage(album, slot, std::move(elements));
}

// The album data record as bytes.
inline QByteArray RecordBytes(const CAlbumData& album)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    album.WriteRecord(ar);
    return buffer.data();
}

// A two-page single-page album: page 1 a photo from a disk file, page 2 a
// photo from a stream of the document's storage.
inline void MakeTwoPageAlbum(CFolvexDoc& doc, const QString& photoPath)
{
    WriteFile(photoPath, JpegBytes(Qt::red));
    doc.GetWorkingStorage()->CreateStream("s1.jpg")->write(JpegBytes(Qt::blue));
    CAlbumData& album = *doc.GetAlbum();
    album.m_singlePage = 1;
    album.SetPageCount(2);
    album.ResetPages();
    album.m_albumName = "two pages";
    PutPage(album, 0, Photo(platform::LocalPathToStored(photoPath), kImageFromFile));
    PutPage(album, 1, Photo("s1.jpg", kImageFromStorage));
    doc.m_properties = {"title", "subject", "author", "org", "category", "keywords", "comments"};
}

// Clicks Cancel of the progress dialog as soon as it runs.
inline void CancelProgressDialogSoon()
{
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<AlbumProgressDialog*>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
}

// The names of the pictures the album's pages use, in order.
inline std::vector<std::string> UsedNames(const CAlbumData& album, std::vector<uint32_t>* kinds = nullptr)
{
    std::vector<std::string> names;
    std::vector<uint32_t> k;
    album.ListAllUsedFiles(names, k);
    if (kinds)
        *kinds = k;
    return names;
}

// Each test starts without recovery entries of earlier tests.
inline void ForgetRecoveryList()
{
    QFile::remove(RecoveryList::DefaultPath());
}

} // namespace doctest
