/*
 * Reads a picture template, a mask, a frame and a transparency, and gives it to a photo element or
 * draws it straight onto a bitmap. Both entry points share ReadPictureTemplate and differ in where
 * the embedded pictures go: the working storage for an element that keeps using them, a scratch
 * storage for a single drawing.
 */
#include "library/PictureTemplateFile.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/tagRESPARAM.h"
#include "library/TemplateReading.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

namespace {

struct PictureTemplate {
    int32_t transparency = 0;
    CResImage mask;
    CResImage frame;
};

constexpr int32_t kWithPictures = 2;

// A file that could not be opened is not marked damaged and returns with t at its defaults, so
// callers must check Ok() before using t.
LibraryFileRead ReadPictureTemplate(const QString& path, platform::NamedStorage* storage, PictureTemplate& t)
{
    std::vector<std::string> made;
    const LibraryFileRead read = ReadLibraryFile(path, [&](platform::ArchiveReader& ar) {
        ar.ReadFloat();
        t.transparency = ar.ReadI32();
        const int32_t pictures = ar.ReadI32();
        t.mask.ReadRecordChecked(ar, CResImage::kClassInfo.schema);
        t.frame.ReadRecordChecked(ar, CResImage::kClassInfo.schema);
        if (pictures != kWithPictures)
            return;
        std::vector<std::string> oldNames, newNames;
        ReadEmbeddedPictures(ar, storage, oldNames, newNames, made);
        // The mask and frame were read with the file's picture names and must follow the new
        // stream names.
        t.mask.RenameImageFile(oldNames, newNames);
        t.frame.RenameImageFile(oldNames, newNames);
    });
    if (read.damaged) {
        // Removes the streams made before the error, so the storage keeps no pictures without a
        // user.
        DropStreams(storage, made);
        return read;
    }
    std::vector<tagRESPARAM> missing;
    t.mask.RelocateLibraryImage(missing, Env().m_programFolder);
    t.frame.RelocateLibraryImage(missing, Env().m_programFolder);
    return read;
}

} // namespace

bool LoadPictureTemplate(CRendImage& element, const QString& path)
{
    PictureTemplate t;
    const LibraryFileRead read = ReadPictureTemplate(path, CurrentWorkingStorage(), t);
    if (read.damaged)
        platform::ShowMessage(TemplateDamageMessage(read.cause));
    if (!read.Ok())
        return false;
    // The element is changed only from here on, after the whole file has been read.
    element.m_transparency = t.transparency;
    element.ClearMask();
    element.ClearFrame();
    CopyResImage(t.mask, element.m_mask);
    CopyResImage(t.frame, element.m_frame);
    element.m_reRender = 1;
    return true;
}

bool LoadPictureTemplateImages(QImage* bitmap, const QString& path)
{
    if (!bitmap || bitmap->isNull())
        return false;
    // Must outlive the drawing below, since the mask and frame refer to pictures kept in it.
    const ScratchPictures scratch;
    if (!scratch)
        return false;
    PictureTemplate t;
    if (!ReadPictureTemplate(path, scratch.get(), t).Ok())
        return false;
    ApplyFrameMaskAndFade(bitmap, t.frame, t.mask, t.transparency);
    return true;
}
