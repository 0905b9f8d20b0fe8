/*
 * Renders the slots of an album snapshot, encodes them as JPEG and writes them into one
 * self-viewing file or as separate pictures in a folder. Run picks the writer. Both writers give
 * ProduceInOrder a produce function that renders and encodes one slot and a consume function that
 * writes it, shows its errors and moves the progress. The self-viewing file holds the viewer
 * program, a section of backgrounds, a section of page pictures and last the trailer, whose sizes
 * are known only when the pictures are written.
 */
#include "online/AlbumExport.h"

#include "document/AlbumPageSnapshot.h"
#include "imaging/JpegWriter.h"
#include "document/SlotsInOrder.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <optional>
#include <thread>

namespace {

using namespace viewer_file;

constexpr double kMmPerInch = 25.4;
// 2147483647 bytes, the most that the signed 32-bit sizes of the trailer can express.
constexpr int64_t kLargestFile = std::numeric_limits<int32_t>::max();

// One slot's pictures, encoded: the whole page, or a spread's two halves.
struct EncodedSlot {
    bool ok = false;
    QByteArray whole;
    QByteArray left;
    QByteArray right;
};

// Clears ok on failure but never sets it, so that the two halves of a spread can share one flag: a
// good second half does not hide a bad first one.
QByteArray encode(const QImage& picture, bool& ok)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !WriteJpeg(picture, buffer)) {
        ok = false;
        return {};
    }
    return buffer.data();
}

void setDpi(QImage& picture, float dpiX, float dpiY)
{
    // QImage keeps its resolution in whole dots per metre: 300 dpi gives 300 / 25.4 * 1000 =
    // 11811, and 96 dpi gives 3780.
    picture.setDotsPerMeterX(qRound(dpiX / kMmPerInch * 1000));
    picture.setDotsPerMeterY(qRound(dpiY / kMmPerInch * 1000));
}

void tellPageFailed(int slot)
{
    // Slots count from 0, the pages shown to the user from 1.
    platform::ShowMessage(QStringLiteral("第%1页无法生成图片，输出未完成。").arg(slot + 1), platform::MB_ICONERROR);
}

void tellFileError(const QFileDevice& file, const QString& path)
{
    QString text;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        text = QStringLiteral("磁盘空间已满，无法完成操作!");
        break;
    case QFileDevice::PermissionsError:
        text = QStringLiteral("文件被禁止访问!");
        break;
    case QFileDevice::OpenError:
        // An open error does not say why, so the folder decides: if it exists, access was refused,
        // otherwise the path is wrong.
        text = QFileInfo(path).absoluteDir().exists() ? QStringLiteral("文件被禁止访问!")
                                                        : QStringLiteral("文件路径不正确!");
        break;
    case QFileDevice::WriteError:
    case QFileDevice::ReadError:
        text = QStringLiteral("磁盘读写错误，无法完成操作!");
        break;
    default:
        text = QStringLiteral("未知错误，无法完成操作!");
        break;
    }
    platform::ShowMessage(text + QLatin1Char('\n') + QDir::toNativeSeparators(path), platform::MB_ICONERROR);
}

// Memory of a picture at four bytes a pixel. The product is formed in 64 bits, since 40000 x 30000
// pixels already need 4.8 billion bytes; a negative side counts as 0.
int64_t imageBytes(QSize size)
{
    return int64_t(std::max(0, size.width())) * std::max(0, size.height()) * 4;
}

int cores()
{
    // hardware_concurrency may return 0 when the number is unknown; at least one core is assumed.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

QSize pictureSize(const AlbumPageSnapshot& pages, int slot, const AlbumExport::Options& o)
{
    const CAlbumData& a = pages.Album();
    return PictureSize(pages.SpreadSize(slot), a.m_resolutionX, a.m_resolutionY, o.resolutionIndex, o.pictureMode);
}

AlbumExport::Result writeViewerFile(const AlbumPageSnapshot& pages, const AlbumExport::Options& o,
                                    const AlbumExport::Assets& assets, platform::ProgressState& progress,
                                    const std::atomic<bool>& keepGoing)
{
    const int slotCount = pages.SlotCount();
    const bool single = pages.SinglePage();
    ViewerTrailer trailer = AlbumExport::TrailerFor(pages, o);
    // A spread gives two pictures: 10 slots make 20 entries, or 10 when each slot is a single
    // page.
    const int64_t n = single ? slotCount : 2 * int64_t(slotCount);

    QSaveFile file(o.outputPath);
    if (!file.open(QIODevice::WriteOnly)) {
        tellFileError(file, o.outputPath);
        return AlbumExport::Result::Failed;
    }
    // Sizes in 64 bits: the trailer holds them in 32.
    int64_t written = 0;
    // Counts contents only: the viewer, the backgrounds and, through writeEntry, each page JPEG.
    // Section and entry heads go into written but not into sum.
    int64_t sum = assets.viewer.size() + assets.backgrounds[0].size() + assets.backgrounds[1].size();
    bool tooLarge = false;
    // Every byte of the file goes through here. The limit is checked before the write and keeps
    // room for the trailer, so the file cannot outgrow it at the very end. False means either too
    // large or a write error; tooLarge tells failed which of the two to show.
    auto put = [&](const QByteArray& bytes) {
        if (written + bytes.size() + kTrailerSize > kLargestFile) {
            tooLarge = true;
            return false;
        }
        if (file.write(bytes) != bytes.size())
            return false;
        written += bytes.size();
        return true;
    };
    // The size limit is put's own rule and leaves no error in file, so it needs its own message;
    // other failures are read from the file's error.
    auto failed = [&] {
        if (tooLarge) {
            platform::ShowMessage(QStringLiteral("自浏览画册将超过2GB，无法生成。请选择较低的分辨率后再试。"),
                                  platform::MB_ICONERROR);
        } else {
            tellFileError(file, o.outputPath);
        }
        file.cancelWriting();
        return AlbumExport::Result::Failed;
    };

    if (!put(assets.viewer) || !put(SectionHead(kBackgroundSection, kBackgroundCount)))
        return failed();
    for (const QByteArray& b : assets.backgrounds) {
        if (!put(EntryHead(kBackgroundKind, int32_t(b.size()))) || !put(b))
            return failed();
    }
    // The number of entries stands in front of the pictures, so it is worked out from the slots
    // before any is rendered. The clamp keeps the cast to 32 bits in range.
    if (!put(SectionHead(kAlbumSection, int32_t(std::min<int64_t>(n, kLargestFile)))))
        return failed();

    const float dpiX = trailer.pictureDpiX, dpiY = trailer.pictureDpiY;
    // Shows no message and writes nothing itself: a page that cannot be rendered or encoded comes
    // back with ok false, and consume tells the user.
    auto produce = [&](int slot) {
        EncodedSlot out;
        QImage page = pages.RenderSlot(slot, pictureSize(pages, slot, o));
        if (page.isNull())
            return out;
        setDpi(page, dpiX, dpiY);
        out.ok = true;
        if (single) {
            out.whole = encode(page, out.ok);
        } else {
            // The halves are views of the page's rows, not copies; the page
            // outlives them.
            const int half = page.width() / 2;
            const uchar* rows = page.constBits();
            QImage left(rows, half, page.height(), page.bytesPerLine(), page.format());
            // The right half starts half a row further on but keeps the full row length as its
            // stride. At 4 bytes a pixel and a width of 2000 the offset is 4000 bytes. With an odd
            // width such as 2001, half is 1000 and the last column belongs to neither picture.
            QImage right(rows + qsizetype(half) * (page.depth() / 8), half, page.height(), page.bytesPerLine(),
                         page.format());
            // The views are images of their own and do not take over the resolution set on the
            // page, so it is set again.
            setDpi(left, dpiX, dpiY);
            setDpi(right, dpiX, dpiY);
            out.left = encode(left, out.ok);
            out.right = encode(right, out.ok);
        }
        return out;
    };
    QByteArray backCover;
    bool pageFailed = false;
    auto writeEntry = [&](const QByteArray& jpeg) {
        sum += jpeg.size();
        return put(EntryHead(kPageKind, int32_t(jpeg.size()))) && put(jpeg);
    };
    auto consume = [&](int slot, EncodedSlot&& s) {
        if (!s.ok) {
            pageFailed = true;
            tellPageFailed(slot);
            return false;
        }
        bool ok = true;
        if (single) {
            ok = writeEntry(s.whole);
        } else if (slot == 0) {
            // Slot 0 is the cover spread: its right half opens the section and its left half waits
            // in backCover until the end. Three slots are written as 0 right, 1 left, 1 right, 2
            // left, 2 right, 0 left.
            ok = writeEntry(s.right);
            backCover = std::move(s.left);
        } else {
            ok = writeEntry(s.left) && writeEntry(s.right);
        }
        // With 4 slots the first one gives 1 * 200 / 4 = 50 and the last gives 200. The product is
        // 64 bits wide, so a large slot number cannot overflow it.
        progress.SetPosition(int((int64_t(slot) + 1) * 200 / slotCount));
        return ok;
    };
    // Slot 0 serves as the measure for all slots; twice its memory goes into the number of pages
    // in flight.
    const QSize largest = pictureSize(pages, 0, o);
    const bool complete = ProduceInOrder<EncodedSlot>(slotCount, PagesInFlight(imageBytes(largest) * 2, cores()),
                                                      produce, consume, keepGoing);
    if (!complete) {
        // The order of these tests matters. A failed page has already shown its message and must
        // not show a second one; a cleared keepGoing means Cancel, which is no error; what remains
        // is a write that failed in put.
        if (pageFailed) {
            file.cancelWriting();
            return AlbumExport::Result::Failed;
        }
        if (!keepGoing) {
            file.cancelWriting();
            return AlbumExport::Result::Cancelled;
        }
        return failed();
    }
    // The back cover held since slot 0 becomes the last picture, which brings the entries to the
    // number announced in the section head.
    if (!single && slotCount > 0 && !writeEntry(backCover))
        return failed();
    if (sum > kLargestFile) {
        tooLarge = true;
        return failed();
    }
    trailer.sum = int32_t(sum);
    trailer.viewerLength = int32_t(assets.viewer.size());
    trailer.total = int32_t(sum + assets.viewer.size() + kTrailerSize);
    if (!put(EncodeTrailer(trailer)))
        return failed();
    // The last look at Cancel: after the commit the earlier file at this path is replaced and
    // cannot be kept.
    if (!keepGoing) {
        file.cancelWriting();
        return AlbumExport::Result::Cancelled;
    }
    if (!platform::CommitSaveFile(file)) {
        tellFileError(file, o.outputPath);
        return AlbumExport::Result::Failed;
    }
    // The album runs when started; the umask decides the rest.
    QFile::setPermissions(o.outputPath, QFile::permissions(o.outputPath) | QFileDevice::ExeOwner |
                                            QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    return AlbumExport::Result::Written;
}

// Writes one JPEG per slot, each through its own QSaveFile. After Cancel or a failure the pictures
// already committed stay in the folder; only the one being written is dropped.
AlbumExport::Result writePictures(const AlbumPageSnapshot& pages, const AlbumExport::Options& o,
                                  platform::ProgressState& progress, const std::atomic<bool>& keepGoing)
{
    const int slotCount = pages.SlotCount();
    const CAlbumData& a = pages.Album();
    // Index 0 keeps the album's own resolution, any other index is marked as 96 dpi. TrailerFor
    // follows the same rule, so a change belongs in both places.
    const bool albumDpi = o.resolutionIndex == 0;
    const float dpiX = albumDpi ? a.m_resolutionX : 96.0f, dpiY = albumDpi ? a.m_resolutionY : 96.0f;
    bool failed = false;
    auto produce = [&](int slot) {
        // Left empty when rendering or encoding fails; consume takes that as the failed page.
        std::optional<QByteArray> out;
        QImage page = pages.RenderSlot(slot, pictureSize(pages, slot, o));
        if (page.isNull())
            return out;
        setDpi(page, dpiX, dpiY);
        bool ok = true;
        QByteArray bytes = encode(page, ok);
        if (ok)
            out = std::move(bytes);
        return out;
    };
    auto consume = [&](int slot, std::optional<QByteArray>&& jpeg) {
        if (!jpeg) {
            failed = true;
            tellPageFailed(slot);
            return false;
        }
        // File names count from 0, unlike the page numbers in messages. ExistingPageFiles builds
        // the same names, and the two must stay alike for its check to find what is written here.
        const QString path = QDir(o.outputPath).filePath(QStringLiteral("page%1.jpg").arg(slot));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size() || !platform::CommitSaveFile(file)) {
            failed = true;
            tellFileError(file, path);
            return false;
        }
        progress.SetPosition(int((int64_t(slot) + 1) * 200 / slotCount));
        return true;
    };
    const bool complete = ProduceInOrder<std::optional<QByteArray>>(
        slotCount, PagesInFlight(imageBytes(pictureSize(pages, 0, o)) * 2, cores()), produce, consume, keepGoing);
    if (complete)
        return AlbumExport::Result::Written;
    // Stopped without a failure seen by consume: that is a Cancel, and no message is shown.
    return failed ? AlbumExport::Result::Failed : AlbumExport::Result::Cancelled;
}

} // namespace

bool AlbumExport::LoadAssets(Assets& assets)
{
    auto load = [](const QString& name, QByteArray& out) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // An empty resource counts as missing, as there would be nothing to write for it.
        out = f.readAll();
        return !out.isEmpty();
    };
    bool ok = load(QStringLiteral(":/viewer/viewer"), assets.viewer);
    // The names run from back194.jpg to back196.jpg. load stands before ok in the condition so
    // that each background is still read after an earlier one failed.
    for (int i = 0; i < kBackgroundCount; ++i)
        ok = load(QStringLiteral(":/viewer/back%1.jpg").arg(194 + i), assets.backgrounds[size_t(i)]) && ok;
    return ok;
}

QStringList AlbumExport::ExistingPageFiles(const QString& folder, int slotCount)
{
    QStringList existing;
    const QDir dir(folder);
    for (int i = 0; i < slotCount; ++i) {
        const QString name = QStringLiteral("page%1.jpg").arg(i);
        if (QFileInfo::exists(dir.filePath(name)))
            existing << name;
    }
    return existing;
}

viewer_file::ViewerTrailer AlbumExport::TrailerFor(const AlbumPageSnapshot& pages, const Options& o)
{
    const CAlbumData& a = pages.Album();
    ViewerTrailer t;
    t.outputPath = platform::LocalPathToStored(o.outputPath);
    // The trailer has no separate mark for a missing password here; kNoPassword takes the place of
    // an empty one.
    t.password = o.password.empty() ? std::string(kNoPassword) : CutText(o.password);
    t.typeName = a.m_typeName;
    t.albumName = a.m_albumName;
    t.pageWidth = a.m_pageWidth;
    t.pageHeight = a.m_pageHeight;
    t.reservedWidth = a.m_reservedWidth;
    t.reservedHeight = a.m_reservedHeight;
    t.softCoverAllowance = a.m_softCoverAllowance;
    t.coverWidening = a.m_hardCoverWidening;
    t.spineThickness = a.m_spineWidth;
    t.pageCount = a.m_pageCount;
    t.dpiX = a.m_resolutionX;
    t.dpiY = a.m_resolutionY;
    t.price = a.m_basePrice;
    // writeViewerFile stamps the JPEGs with these two values, so the trailer and the pictures
    // state the same resolution.
    t.pictureDpiX = o.resolutionIndex == 0 ? a.m_resolutionX : 96.0f;
    t.pictureDpiY = o.resolutionIndex == 0 ? a.m_resolutionY : 96.0f;
    return t;
}

AlbumExport::Result AlbumExport::Run(const AlbumPageSnapshot& pages, const Options& options, const Assets& assets,
                                     platform::ProgressState& progress, const std::atomic<bool>& keepGoing)
{
    // Nothing to export counts as written. It returns before a file is opened, so an earlier
    // output stays untouched.
    if (pages.SlotCount() <= 0)
        return Result::Written;
    return options.pictureMode ? writePictures(pages, options, progress, keepGoing)
                               : writeViewerFile(pages, options, assets, progress, keepGoing);
}
