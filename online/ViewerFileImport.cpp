/*
 * Turns the trailer and page pictures of a self-viewing file into an album of photo elements, in
 * two stages. Inspect checks the file and fills a Contents with the trailer and the places of the
 * pictures, without their bytes. SetUpAlbum then gives the album its measures and page table,
 * which ReadPictures relies on for slot sizes and the page kind. ReadPictures opens the same path
 * again, copies each picture's bytes unchanged into a storage stream and puts an element naming
 * that stream on the slot's page.
 */
#include "online/ViewerFileImport.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CRendImage.h"
#include "document/StorageNameHelpers.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/ProgressState.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace {

using namespace viewer_file;

constexpr double kMmPerInch = 25.4;

// Both limits are inclusive; NaN and infinity are refused.
[[nodiscard]] bool finiteIn(float v, float low, float high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

// Values a real album can have; anything else is a damaged or hostile file.
[[nodiscard]] bool plausible(const Contents& c, int64_t fileSize)
{
    const ViewerTrailer& t = c.trailer;
    // The page count is also held against the file's size: a file of 8000 bytes may claim at most
    // 1000 pages, even where kMaxPageCount permits more. This matters because SetUpAlbum takes the
    // count over for the page table.
    return finiteIn(t.pageWidth, 1.0f, 5000.0f) && finiteIn(t.pageHeight, 1.0f, 5000.0f) &&
           finiteIn(t.dpiX, 10.0f, 2400.0f) && finiteIn(t.dpiY, 10.0f, 2400.0f) &&
           finiteIn(t.pictureDpiX, 10.0f, 2400.0f) && finiteIn(t.pictureDpiY, 10.0f, 2400.0f) &&
           std::isfinite(t.price) && t.pageCount >= 1 && t.pageCount <= CAlbumData::kMaxPageCount &&
           t.pageCount <= fileSize / 8 && t.reservedWidth >= 0 && t.reservedHeight >= 0 && t.reservedWidth <= 5000 &&
           t.reservedHeight <= 5000 && t.softCoverAllowance >= 0 && t.softCoverAllowance <= 500 &&
           t.coverWidening >= 0 && t.coverWidening <= 500 && t.spineThickness >= 0 && t.spineThickness <= 500;
}

// Call it right after the failed open, while file still holds that error. The folder is tested
// first, because in a missing folder the file is missing too and the second message would hide the
// real cause.
void tellOpenError(const QFile& file, const QString& path)
{
    QString text;
    if (!QFileInfo(path).absoluteDir().exists())
        text = QStringLiteral("文件路径不正确!");
    else if (!QFileInfo::exists(path))
        text = QStringLiteral("文件并不存在!");
    else if (file.error() == QFileDevice::ResourceError)
        text = QStringLiteral("磁盘已满，本画册将有部分照片未载入!");
    else
        text = QStringLiteral("出现异常的文件读写，本画册将有部分照片未载入");
    platform::ShowMessage(text, platform::MB_ICONERROR);
}

} // namespace

bool ViewerFileImport::Inspect(const QString& path, const std::function<std::optional<QString>()>& askPassword,
                               Contents& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tellOpenError(file, path);
        return false;
    }
    // The trailer alone is enough to recognise the file and its password, so the archive's entries
    // are read only after the password matched.
    ViewerTrailer trailer;
    if (ReadTrailer(file, trailer) != ReadResult::Ok) {
        platform::ShowMessage(QStringLiteral("该文档不是合法的QXLirvane自浏览文件，请另选文件......"),
                              platform::MB_ICONERROR);
        return false;
    }
    if (trailer.HasPassword()) {
        // Cancel and an absent callback both become an empty text, which goes through the same
        // comparison as typed text. The comparison is made on GBK bytes, the form the trailer
        // stores.
        const std::optional<QString> typed = askPassword ? askPassword() : std::nullopt;
        if (platform::ToGbk(typed.value_or(QString())) != trailer.password) {
            platform::ShowMessage(QStringLiteral("密码不正确!"), platform::MB_ICONERROR);
            return false;
        }
    }
    if (ReadContents(file, contents) != ReadResult::Ok || !plausible(contents, file.size())) {
        platform::ShowMessage(QStringLiteral("无效的文件!"), platform::MB_ICONERROR);
        return false;
    }
    return true;
}

// One axis is enough. An album of 300 dpi with pictures of 96 differs by 204 and gives true; 300
// against 299.95 stays within the tolerance, and finer pictures give a negative difference.
bool ViewerFileImport::PicturesBelowAlbumResolution(const ViewerTrailer& t)
{
    return t.dpiX - t.pictureDpiX > 0.1f || t.dpiY - t.pictureDpiY > 0.1f;
}

bool ViewerFileImport::FromSinglePageAlbum(const Contents& c)
{
    // Compares the count the archive announces, not the entries found, so a page section that
    // ended early does not change the album's kind.
    return c.announcedPages == c.trailer.pageCount;
}

void ViewerFileImport::SetUpAlbum(const Contents& c, CAlbumData& album)
{
    const ViewerTrailer& t = c.trailer;
    album.m_pageWidth = t.pageWidth;
    album.m_pageHeight = t.pageHeight;
    album.m_reservedWidth = t.reservedWidth;
    album.m_reservedHeight = t.reservedHeight;
    album.m_softCoverAllowance = t.softCoverAllowance;
    album.m_hardCoverWidening = t.coverWidening;
    album.m_spineWidth = t.spineThickness;
    album.m_basePrice = t.price;
    album.m_resolutionX = t.dpiX;
    album.m_resolutionY = t.dpiY;
    album.m_typeName = t.typeName;
    album.m_albumName = t.albumName;
    album.m_singlePage = FromSinglePageAlbum(c) ? 1 : 0;
    album.m_pageCount = t.pageCount;
    // The trailer carries a single page count, which serves as the base count too.
    album.m_basePageCount = t.pageCount;
    // Comes last, after the page kind and the counts are set.
    album.ResetPages();
}

// Expects an album prepared by SetUpAlbum from the same contents. A file that cannot be opened
// again is told to the user here and still returns true, since false is kept for the storage.
bool ViewerFileImport::ReadPictures(const QString& path, const Contents& c, bool stretch, CAlbumData& album,
                                    platform::NamedStorage& storage, platform::ProgressState& progress,
                                    const std::atomic<bool>& keepGoing)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tellOpenError(file, path);
        return true;
    }
    const bool single = album.m_singlePage != 0;
    const int n = int(c.pages.size());
    for (int f = 0; f < n && keepGoing; ++f) {
        const PictureSource target = single ? PictureSource{f, Half::Whole} : ImportTarget(f, n);
        if (target.slot >= album.GetSlotCount())
            break;
        const QSizeF mm = album.GetSpreadSize(target.slot);
        // Millimetres to album pixels, rounded down: 210 mm at 300 dpi is 2480.3, so 2480.
        const int slotWidth = int(mm.width() * album.m_resolutionX / kMmPerInch);
        const int slotHeight = int(mm.height() * album.m_resolutionY / kMmPerInch);
        std::unique_ptr<PageRing>& ring = album.m_pageSlots[size_t(target.slot)];
        if (!ring || ring->empty())
            ring = CAlbumData::MakeRing();
        // In a spread album two pictures share a slot, so the page is made for whichever half
        // comes first and the other half finds it here. It is made before the bytes are read; a
        // short file can therefore leave a page without a photo.
        if (!ring->back()) {
            auto page = std::make_unique<CCanvasUndo>();
            // The page's units are the album's pixels: the canvas rescales it.
            page->m_pageRect = IntRect{0, 0, slotWidth, slotHeight};
            page->m_pageWidth = float(mm.width());
            page->m_pageHeight = float(mm.height());
            page->m_slotNumber = target.slot;
            ring->back() = std::move(page);
        }
        CCanvasUndo& page = *ring->back();

        const QByteArray bytes = ReadEntry(file, c.pages[size_t(f)]);
        if (bytes.size() != c.pages[size_t(f)].length)
            break; // a short file: the pages read so far stay
        const std::string name = MakeUniqueStorageName(storage, "imp.tmp");
        std::unique_ptr<QFile> stream = storage.CreateStream(name);
        // Pages filled before this point keep their elements although the result is false.
        if (!stream)
            return false;
        if (stream->write(bytes) != bytes.size())
            break;
        stream->close();

        // QBuffer needs a non-const array; the copy shares its data with bytes until one of them
        // is changed.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize own = reader.size();
        // A picture that Qt cannot read, or whose size it cannot tell, gets no element, and the
        // loop goes on with the next one.
        if (reader.canRead() && own.isValid() && !own.isEmpty()) {
            auto e = std::make_unique<CRendImage>();
            e->m_kind = kElementPhoto;
            e->m_name = e->m_previousName = name;
            e->m_storageKind = kImageFromStorage;
            e->m_pixelWidth = float(own.width());
            e->m_pixelHeight = float(own.height());
            const float partWidth = single ? float(slotWidth) : float(slotWidth / 2);
            // Stretched, the photo fills its half or whole slot. Otherwise one picture pixel
            // covers one album pixel, so a 96 dpi picture on a 300 dpi page takes up about a third
            // of the width.
            const float w = stretch ? partWidth : float(own.width());
            const float h = stretch ? float(slotHeight) : float(own.height());
            // The same integer half as in partWidth, so a stretched right half starts exactly
            // where the left one ends.
            e->m_frameX = target.half == Half::Right ? float(slotWidth / 2) : 0.0f;
            e->m_frameY = 0;
            e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = w;
            e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = h;
            e->m_reRender = 1;
            // The draw order holds indexes into m_elements. The size is taken before the push,
            // when it equals the new element's index.
            page.m_drawOrder.push_back(uint32_t(page.m_elements.size()));
            page.m_elements.push_back(std::move(e));
        }
        // With 40 pictures, the tenth (f = 9) gives 10 * 200 / 40 = 50. The product is formed in
        // 64 bits so that a large count cannot overflow it.
        progress.SetPosition(int((int64_t(f) + 1) * 200 / n));
    }
    return true;
}
