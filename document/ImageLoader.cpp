/*
 * Turns picture references into QImage objects, read from a file, a stream of the working storage,
 * the program's resources or a built-in texture. LoadResImageBitmap chooses by the reference's
 * source kind. Both the loader handed to CFontstyle and ApplyFrameMaskAndFade go through it, with
 * the storage that CurrentWorkingStorage() gives at that moment. Without a usable source the
 * result is a null QImage.
 */
#include "document/ImageLoader.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/LibraryResourceFile.h"
#include "document/TexturePack.h"
#include "document/StorageNameHelpers.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <mutex>

QImage LoadStoredPicture(const std::string& name, int storageKind, const platform::NamedStorage* storage,
                         const DecodeOptions& options)
{
    std::unique_ptr<QIODevice> device;
    if (storageKind == kImageFromFile) {
        auto file = std::make_unique<QFile>();
        if (!platform::OpenRegularFile(*file, platform::StoredPathToLocal(name)))
            return {};
        device = std::move(file);
    } else if (storageKind == kImageFromStorage && storage) {
        device = storage->OpenStream(name);
    }
    // The device is still null for another kind, a null storage or a stream that could not be
    // opened.
    return device ? DecodePicture(*device, options) : QImage();
}

QImage LoadBitmapResource(int id)
{
    for (const char* suffix : {".png", ".bmp"}) {
        const QString path = QStringLiteral(":/bitmaps/%1%2").arg(id).arg(QLatin1String(suffix));
        // The program's own resources, not files outside input names.
        if (QFile file(path); file.open(QIODevice::ReadOnly))
            return DecodePicture(file);
    }
    return {};
}

QImage LoadResImageBitmap(CResImage& reference, platform::NamedStorage* storage, const QString& programFolder)
{
    switch (reference.m_sourceKind) {
    case kImageFromFile: {
        if (reference.m_name.empty())
            return {};
        const QString path = platform::StoredPathToLocal(reference.m_name);
        return DecodePictureFile(reference.m_mode == CResImage::kLibraryMode ? FindLibraryFile(programFolder, path) : path);
    }
    case kImageFromStorage:
        return DecodePictureStream(storage, reference.m_name);
    case kImageFromResource:
        // The resource number is the low 16 bits of the mode: 0x10005 loads resource 5.
        return LoadBitmapResource(reference.m_mode & 0xFFFF);
    case kImageBuiltInTexture: {
        // Writes the stream name into the caller's reference, which is why the reference isn't
        // const.
        reference.m_name = TextureStreamName(reference.m_number);
        if (!storage)
            return {};
        // The pack is imported when the texture's stream is missing, so later loads from the same
        // storage find it there.
        if (!StorageElementExists(*storage, reference.m_name))
            (void)ImportTexturePack(*storage, programFolder + QLatin1String(kTexturePackFileName)); // tells its own damage
        return DecodePictureStream(storage, reference.m_name);
    }
    default:
        return {};
    }
}

void InstallTextureLoader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CFontstyle::SetTextureLoader([](const CResImage& texture) {
            // Works on a copy, since the texture is const and loading may set its name. Storage
            // and program folder are looked up on each call, so an override on the calling thread
            // takes effect.
            CResImage reference;
            CopyResImage(texture, reference);
            return LoadResImageBitmap(reference, CurrentWorkingStorage(), Env().m_programFolder);
        });
    });
}

void ApplyFrameMaskAndFade(QImage* picture, CResImage& frame, CResImage& mask, int transparency)
{
    if (!picture || picture->isNull())
        return;
    platform::NamedStorage* storage = CurrentWorkingStorage();
    const QString& folder = Env().m_programFolder;
    // The frame is drawn first, so the mask and then the fade act on the framed picture. A frame
    // or mask that has no name or doesn't load is left out, and the remaining steps still run.
    if (!frame.m_name.empty()) {
        const QImage framePicture = LoadResImageBitmap(frame, storage, folder);
        if (!framePicture.isNull())
            DrawBitmapOnto(picture, &framePicture);
    }
    if (!mask.m_name.empty()) {
        const QImage maskPicture = LoadResImageBitmap(mask, storage, folder);
        if (!maskPicture.isNull())
            MaskBitmapByLuminance(picture, &maskPicture);
    }
    if (transparency > 0)
        FadeBitmap(picture, transparency);
}
