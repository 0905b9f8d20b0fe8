/*
 * Reads a combined-picture file into a CBlockImage, either for use in the document or to draw a
 * thumbnail. Both entry points go through ReadCombinedPicture and differ in the storage they give
 * it: the working storage for a group that is kept, a scratch one for a group that is only drawn.
 * The embedded pictures land in that storage under new names, which the group must take over
 * before it is used.
 */
#include "library/CombinedPictureFile.h"

#include "document/CEnvParam.h"
#include "document/CurrentWorkingStorage.h"
#include "document/RectFitting.h"
#include "document/tagRESPARAM.h"
#include "elements/shapes/CBlockImage.h"
#include "library/TemplateReading.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QPainter>

#include <cmath>

namespace {

// null when the file is missing or of another format; *damaged tells a
// damaged one.
std::unique_ptr<CBlockImage> ReadCombinedPicture(const QString& path, platform::NamedStorage* storage, bool* damaged)
{
    *damaged = false;
    std::unique_ptr<CBlockImage> group;
    bool otherFormat = false;
    std::vector<std::string> made;
    const LibraryFileRead read = ReadLibraryFile(path, [&](platform::ArchiveReader& ar) {
        // The id is tested before anything else is read, so another kind of file puts no pictures
        // into the storage.
        if (ar.ReadString() != kCombinedPictureFormatId) {
            otherFormat = true;
            return;
        }
        // Read only to move on to the group's record.
        ar.ReadString();
        group = std::make_unique<CBlockImage>();
        group->ReadRecord(ar, CBlockImage::kSchema);
        std::vector<std::string> oldNames, newNames;
        ReadEmbeddedPictures(ar, storage, oldNames, newNames, made);
        // The group's record still holds the names from the file, so this must follow both reads.
        group->RenameImageFiles(oldNames, newNames);
    });
    // Another kind of file (an album, say) is simply not a combined picture,
    // even when its first text could not be read whole.
    if (!read.opened || otherFormat || (read.damaged && !group))
        return nullptr;
    // Damage found after the group was begun: the pictures already stored are taken out again, so
    // a failed load leaves none behind.
    if (read.damaged) {
        DropStreams(storage, made);
        *damaged = true;
        return nullptr;
    }
    std::vector<tagRESPARAM> missing;
    group->RelocateLibraryImages(missing, Env().m_programFolder);
    return group;
}

} // namespace

std::unique_ptr<CBlockImage> LoadCombinedPicture(const QString& path)
{
    bool damaged = false;
    std::unique_ptr<CBlockImage> group = ReadCombinedPicture(path, CurrentWorkingStorage(), &damaged);
    if (damaged)
        platform::ShowMessage(QStringLiteral("组合图打开失败!"));
    if (!group)
        return nullptr;
    const std::string stored = platform::LocalPathToStored(path);
    group->m_name = stored;
    group->m_previousName = stored;
    group->m_auxText = stored;
    return group;
}

QImage RenderCombinedPicture(const QString& path, int x, int y, int width, int height)
{
    if (!IsThumbnailSize(width, height))
        return {};
    // Declared before the group, so it is destroyed after it and the pictures last through the
    // drawing.
    const ScratchPictures scratch;
    if (!scratch)
        return {};
    bool damaged = false;
    std::unique_ptr<CBlockImage> group = ReadCombinedPicture(path, scratch.get(), &damaged);
    if (!group)
        return {};
    QImage result(width, height, QImage::Format_RGB32);
    result.fill(Qt::white);
    const float gw = std::fabs(group->m_frameWidth), gh = std::fabs(group->m_frameHeight);
    // Written as a negation so that NaN fails as well; without a usable frame the result stays
    // white.
    if (!(gw > 0 && gh > 0) || !std::isfinite(gw) || !std::isfinite(gh))
        return result;
    const QRectF fitted = FitRectFKeepAspect(float(x), float(y), float(width - x), float(height - y), gw, gh);
    const float zoom = float(fitted.width()) / gw;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(fitted);
    // A frame can have a negative width or height, so the smaller edge is its left or top: x 100
    // with width -40 starts at 60. At zoom 0.5 the drawing shifts back by 30, which puts that edge
    // on the fitted rectangle.
    painter.translate(fitted.x() - double(std::min(group->m_frameX, group->m_frameX + group->m_frameWidth)) * zoom,
                      fitted.y() - double(std::min(group->m_frameY, group->m_frameY + group->m_frameHeight)) * zoom);
    group->Draw(painter, zoom, nullptr, 1, 0);
    // The painter must let go of the image before it is returned.
    painter.end();
    return result;
}
