/*
 * Turns the current page, or one half of a spread, into a template file. Build gathers the page in
 * memory in millimetres: photos become slots, elements of the other accepted kinds are cloned, and
 * the backgrounds are scaled along. Save builds first, then asks for the path, collects the
 * picture names and writes the records with the pictures at the end. SavePictureTemplate is a
 * smaller writer for the mask, frame and transparency of the selected element. Both write through
 * a QSaveFile, so a write that fails leaves an older file at the path untouched.
 */
#include "canvas/PageTemplateWriter.h"

#include "canvas/CanvasController.h"
#include "canvas/CanvasHost.h"
#include "canvas/ElementAngles.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "document/FolderHelpers.h"
#include "document/PageRenderer.h"
#include "document/StorageNameHelpers.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/Messages.h"
#include "platform/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

namespace {

// Kinds that go into a template as elements (photos become slots; the old
// decorative photo stays a picture element).
[[nodiscard]] bool isTemplateElement(int kind)
{
    return kind == kElementPhoto2 || HasOwnElementClass(kind);
}

// The frame (page units) in millimetres, about its centre; shifted left
// by the template width on the right page of a spread.
QRectF toMillimetres(const CRendImage& e, float s, float shift)
{
    // With s at 0.25, a frame at x 400 and 200 wide has its centre at 125 mm and a half width of
    // 25, so it starts at 100 mm and is 50 wide. With a shift of 100 it starts at 0, the left edge
    // of the right page.
    const double cx = (e.m_frameX + e.m_frameWidth / 2.0) * s, cy = (e.m_frameY + e.m_frameHeight / 2.0) * s;
    const double hw = e.m_frameWidth * s / 2.0, hh = e.m_frameHeight * s / 2.0;
    return QRectF(cx - hw - shift, cy - hh, hw * 2, hh * 2);
}

void setFrame(CRendImage& e, const QRectF& r)
{
    e.m_frameX = float(r.x());
    e.m_frameY = float(r.y());
    e.m_frameWidth = float(r.width());
    e.m_frameHeight = float(r.height());
}

void reportWriteError(const platform::ArchiveError& error)
{
    if (error.cause() == platform::ArchiveCause::DiskFull)
        platform::ShowMessage(QStringLiteral("disk is full,fail to write template file!"), platform::MB_ICONERROR);
    else
        platform::ShowMessage(QString::fromUtf8(error.userMessage()), platform::MB_ICONERROR);
}

// The bytes still buffered are written, and the file put in place, only at
// the commit: its failure is a write error like any other.
void reportCommitError(const QSaveFile& file)
{
    // A ResourceError is taken for a full disk and gets that message; other errors of the file get
    // the general one.
    reportWriteError(platform::ArchiveError(file.error() == QFileDevice::ResourceError
                                                ? platform::ArchiveCause::DiskFull
                                                : platform::ArchiveCause::ReadWrite,
                                            "template file"));
}

} // namespace

// The special members are defined here, where CModelArea and CRendImage are complete types, which
// destroying the owned slots and elements needs.
PageTemplateWriter::PageTemplate::PageTemplate() = default;
PageTemplateWriter::PageTemplate::~PageTemplate() = default;
PageTemplateWriter::PageTemplate::PageTemplate(PageTemplate&&) noexcept = default;

PageTemplateWriter::PageTemplate PageTemplateWriter::Build(int templateType) const
{
    const CanvasController& c = m_canvas;
    const CAlbumParam& param = c.AlbumParam();
    const CAlbumData* album = c.CurrentAlbum();
    PageTemplate t;
    t.width = param.m_spreadWidth;
    t.height = param.m_spreadHeight;
    const int pageKind = param.m_pageKind; // 1 the whole spread, 2 its left page, 3 its right page
    // Slot 0 is tested first, so it gets 5 whatever its page kind. After it, 3 stands for a single
    // page or half a spread, and 4 for a whole spread.
    if (param.m_slotNumber == 0) {
        t.pageKind = 5;
    } else if (album && album->m_singlePage) {
        t.pageKind = 3;
    } else if (pageKind == 2 || pageKind == 3) {
        t.pageKind = 3;
        t.width /= 2;
    } else {
        t.pageKind = 4;
    }
    const float s = param.GetMmPerPixel();
    // Must follow the halving above. Saving the right page of a spread 420 mm wide gives a width
    // and a shift of 210, so an element that starts at 250 mm ends up at 40.
    const float shift = pageKind == 3 ? t.width : 0.0f;

    for (size_t i = 0; i < c.ZOrder().size(); ++i) {
        const int index = c.ZOrder()[i] == uint32_t(-1) ? c.Selected() : static_cast<int>(c.ZOrder()[i]);
        if (!c.IsValidElement(index) || index < 0)
            continue;
        const CRendImage& e = *c.Elements()[size_t(index)];
        // A half page takes the elements on its own side, 1 for left and 2 for right, and leaves
        // out those with another value. For the whole spread the side doesn't matter.
        const int side = ElementPageSide(e);
        if ((pageKind == 2 && side != 1) || (pageKind == 3 && side != 2))
            continue;
        const QRectF r = toMillimetres(e, s, shift);
        // The slot takes over the place, angles, mask, frame, overlay, outline and styles of the
        // photo, but not the photo's own picture.
        if (e.m_kind == kElementPhoto) {
            auto slot = std::make_unique<CModelArea>();
            slot->m_x = float(r.x());
            slot->m_y = float(r.y());
            slot->m_width = float(r.width());
            slot->m_height = float(r.height());
            CopyElementAngles(*slot, e);
            CopyResImage(e.m_mask, slot->m_mask);
            CopyResImage(e.m_frame, slot->m_frame);
            slot->m_backgroundOverlay = e.m_backgroundOverlay;
            slot->m_clipCombineMode = e.m_clipCombineMode;
            CloneOutlineInto(e.m_outline, *slot);
            CloneStylesInto(e.m_styles, *slot);
            slot->m_designWidth = t.width;
            slot->m_designHeight = t.height;
            slot->m_layoutCode = t.pageKind;
            slot->m_side = 0;
            slot->m_reserved1 = static_cast<int32_t>(i); // its layer
            slot->m_reserved2 = templateType;            // active flag
            t.templateSlots.push_back(std::move(slot));
        } else if (isTemplateElement(e.m_kind)) {
            std::unique_ptr<CRendImage> clone = e.Clone();
            setFrame(*clone, r);
            // The same number a slot keeps in m_reserved1: the position in the stacking order.
            // Slots and elements are stored in separate lists, and this keeps their order among
            // each other. Skipped elements leave gaps, so the numbers need not be consecutive.
            clone->m_reserved[2] = static_cast<int32_t>(i);
            // The frame is in millimetres by now, so setFrame has to come first: a frame of 50 mm
            // over a fit width of 200 gives 0.25. With a fit width near zero the clone keeps the
            // scale it had.
            if (clone->m_fitWidth > 1e-6f)
                clone->m_legacyScale = clone->m_frameWidth / clone->m_fitWidth;
            t.elements.push_back(std::move(clone));
        }
    }

    // Works on a clone, so the page's own backgrounds stay in page units.
    auto scaled = [s](const CRendImage& b, float shiftX) {
        std::unique_ptr<CRendImage> clone = b.Clone();
        setFrame(*clone, QRectF(b.m_frameX * s - shiftX, b.m_frameY * s, b.m_frameWidth * s, b.m_frameHeight * s));
        return clone;
    };
    const auto& backgrounds = c.Backgrounds();
    // The right page's background is the second one of the spread, but the first one of its
    // template, moved left by the halved width. A left page takes the first background alone, a
    // whole spread takes both.
    if (pageKind == 3) {
        if (backgrounds[1])
            t.backgrounds[0] = scaled(*backgrounds[1], t.width);
    } else {
        if (backgrounds[0])
            t.backgrounds[0] = scaled(*backgrounds[0], 0);
        if (pageKind == 1 && backgrounds[1])
            t.backgrounds[1] = scaled(*backgrounds[1], 0);
    }
    return t;
}

PageTemplateWriter::Result PageTemplateWriter::Save(int templateType, const QString& path)
{
    // Refused here as a failure, because the overload below reads an empty path as the user having
    // cancelled.
    if (path.isEmpty())
        return Result::Failed;
    return Save(templateType, [&path] { return path; });
}

PageTemplateWriter::Result PageTemplateWriter::Save(int templateType, const std::function<QString()>& choosePath)
{
    CanvasController& c = m_canvas;
    const CAlbumData* album = c.CurrentAlbum();
    if (!album)
        return Result::Failed;
    PageTemplate t = Build(templateType);
    // Asked when the page gave no photo slots. Any answer but yes returns before a path is chosen,
    // so no file is touched.
    if (t.templateSlots.empty() && platform::ShowMessage(QStringLiteral("您还未加入模板用照片，是否继续保存模板(Y/N)?"),
                                                         platform::MB_YESNO | platform::MB_ICONQUESTION,
                                                         QStringLiteral("提示")) != platform::IDYES)
        return Result::Cancelled;
    const QString path = choosePath();
    if (path.isEmpty())
        return Result::Cancelled;

    // Gathered from the same records that are written below. A record added to the file that uses
    // pictures has to be collected here too, or its pictures are missing from the list at the end.
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    c.BasePicture().CollectImageFile(names, kinds);
    c.PageStyle().m_texture.CollectImageFile(names, kinds);
    for (const auto& slot : t.templateSlots)
        slot->CollectImageFiles(names, kinds);
    for (const auto& b : t.backgrounds) {
        if (b)
            b->CollectImageFiles(names, kinds);
    }
    for (const auto& e : t.elements)
        e->CollectImageFiles(names, kinds);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        platform::ShowMessage(QStringLiteral("系统文件创建失败，请检查系统目录后再试！"), platform::MB_ICONERROR);
        return Result::Failed;
    }
    bool allPictures = false;
    platform::WriteContext context;
    try {
        platform::ArchiveWriter ar(file, context);
        // The order of the writes from here to the picture list is the file format; moving or
        // adding one changes what a reader gets for the values after it.
        ar.WriteI32(t.pageKind);
        ar.WriteFloat(t.width);
        ar.WriteFloat(t.height);
        ar.WriteString(kVersion);
        ar.WriteString(album->m_typeName);
        ar.WriteI32(album->m_separatePages ? c.CrossPageEditingFlag() : 1);
        ar.WriteI32(c.BasePictureLayout());
        c.BasePicture().WriteRecord(ar);
        c.PageStyle().WriteRecord(ar);
        ar.WriteObjectArray(t.templateSlots);
        ar.WriteI32(c.HalfBackground());
        // Elements before backgrounds: the order the template reader reads.
        ar.WriteObjectArray(t.elements);
        // The count is fixed at 2 and both pointers are passed on, empty or not, so the count
        // agrees with the entries that follow.
        ar.WriteCount(2);
        ar.WriteObject(t.backgrounds[0].get());
        ar.WriteObject(t.backgrounds[1].get());
        allPictures = WriteEmbeddedImages(ar, CurrentWorkingStorage(), names, kinds) == 1;
    } catch (const platform::ArchiveError& error) {
        file.cancelWriting();
        reportWriteError(error);
        return Result::Failed;
    }
    if (context.Failed()) {
        file.cancelWriting();
        context.ShowMessageOnce();
        return Result::Failed;
    }
    if (!platform::CommitSaveFile(file)) {
        reportCommitError(file);
        return Result::Failed;
    }
    // Comes after the commit: the template is in place even when some pictures are missing, and
    // the page change is posted either way.
    if (!allPictures)
        platform::ShowMessage(QStringLiteral("部分照片在保存中出现错误，请择机重新保存！"), platform::MB_ICONWARNING);
    c.PostPageContentChanged(2);
    return allPictures ? Result::Written : Result::PicturesMissing;
}

// Empty when the folder can't be created; given to Save as its path, that ends in Failed.
QString PageTemplateWriter::AutomaticPath(const QString& folder)
{
    if (!CreateFolderPath(folder))
        return {};
    const QString name =
        QStringLiteral("ut") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")) + ".mbk";
    return MakeUniqueFilePath(folder, name, false);
}

// Returns false without a message when nothing is selected, the path is empty or the file won't
// open; failures after that have been reported. True doesn't promise that the pictures are
// complete, as missing ones cause just a warning.
bool PageTemplateWriter::SavePictureTemplate(const QString& path)
{
    const CRendImage* e = m_canvas.GetSelectedElement();
    if (!e || path.isEmpty())
        return false;
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    // Just the mask and the frame are collected, since these are the two records with pictures
    // that are written below.
    e->m_mask.CollectImageFile(names, kinds);
    e->m_frame.CollectImageFile(names, kinds);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool allPictures = false;
    platform::WriteContext context;
    try {
        platform::ArchiveWriter ar(file, context);
        ar.WriteI32(0);
        ar.WriteI32(e->m_transparency);
        ar.WriteI32(2); // the picture list follows
        e->m_mask.WriteRecord(ar);
        e->m_frame.WriteRecord(ar);
        allPictures = WriteEmbeddedImages(ar, CurrentWorkingStorage(), names, kinds) == 1;
    } catch (const platform::ArchiveError& error) {
        file.cancelWriting();
        reportWriteError(error);
        return false;
    }
    if (context.Failed()) {
        file.cancelWriting();
        context.ShowMessageOnce();
        return false;
    }
    if (!platform::CommitSaveFile(file)) {
        reportCommitError(file);
        return false;
    }
    if (!allPictures)
        platform::ShowMessage(QStringLiteral("部分照片在保存中出现错误，请择机重新保存！"), platform::MB_ICONWARNING);
    return true;
}
