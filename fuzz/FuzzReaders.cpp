/*
 * Passes raw bytes to the program's file readers and reports whether they were accepted. Readers
 * that work on files get the bytes written to a path first; those for archives read them from
 * memory and count an ArchiveError as a refusal. Env() is shared by the whole process, so
 * ReadScope and the reset calls clear what one input left before the next. FuzzReaderNamed picks
 * the function by name.
 */
#include "FuzzReaders.h"

#include "document/AlbumFileReader.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/TexturePack.h"
#include "document/ThumbCache.h"
#include "geometry/CFontElement.h"
#include "online/ViewerFileImport.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/ProgressState.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <map>

namespace {

void writeInput(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

// Readers set a damaged settings file aside beside it.
void clearConfigFolder()
{
    QDir dir(platform::paths::ConfigDir());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// The folder is static, so one serves the whole process, and each input of the same name replaces
// the last.
QString inputPath(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// What reads leave in the environment taken away again.
class ReadScope {
public:
    ReadScope() = default;
    // Done in the destructor so that it also happens on an early return or an exception.
    ~ReadScope() { Env().m_missingResources.clear(); }
};

} // namespace

bool ReadAlbumFileInput(const uint8_t* data, size_t size)
{
    const QString path = inputPath(QStringLiteral("album"));
    writeInput(path, data, size);
    CFolvexDoc doc;
    bool accepted = false;
    {
        // This block ends the album reader before the same file is tried as a thumbnail cache. The
        // document stays outside it because the second read uses its storage.
        ReadScope scope;
        const std::atomic<bool> keepGoing{true};
        AlbumFileReader reader(doc);
        accepted = reader.ReadAlbumFile(path, keepGoing) == platform::IDOK && !reader.Failed();
    }
    // One flag and one stream for each of the two names asked for below; the sizes go together.
    std::vector<int> missing{1, 1};
    std::vector<std::string> streams(2);
    const bool thumbnails = ReadThumbCacheFile(path, {"a", "b"}, missing, streams, doc.GetWorkingStorage());
    return accepted || thumbnails;
}

bool ReadStoredObjectsInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader ar(buffer);
    ReadScope scope;
    try {
        // An empty input skips the loop, and the answer then rests on the archive's context alone.
        while (ar.Remaining() > 0) {
            bool created = false;
            platform::Serializable* object = ar.ReadObject(&created);
            // Only an object that this call reports as newly created is deleted here.
            if (created)
                delete object;
            if (!object)
                return false;
        }
    } catch (const platform::ArchiveError&) {
        return false;
    }
    return !ar.Context().Failed();
}

bool ReadRecordInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is nothing to pick the record by, and size - 1 would wrap around.
    if (size == 0)
        return false;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader ar(buffer);
    ReadScope scope;
    try {
        // The first byte picks the record: page, album data, outline array,
        // comic balloon outline, picture element, style.
        switch (data[0] % 6) {
        // A first byte of 8 gives 8 % 6 = 2, the outline array; 5 and 11 both give 5, the style.
        // The byte itself is not part of the record.
        case 0: CCanvasUndo().ReadRecord(ar, CCanvasUndo::kClassInfo.schema); break;
        case 1: CAlbumData().ReadRecord(ar, CAlbumData::kClassInfo.schema); break;
        case 2: CFontElement::ReadArray(ar); break;
        case 3: CFontElement::ReadTyped(ar, CFontElement::kSchema); break;
        case 4: CRendImage().ReadRecord(ar, CRendImage::kClassInfo.schema); break;
        default: CFontstyle().ReadRecord(ar, CFontstyle::kClassInfo.schema); break;
        }
    } catch (const platform::ArchiveError&) {
        return false;
    }
    // One record has to use up the input: bytes left over are a refusal even when the read itself
    // went well.
    return !ar.Context().Failed() && ar.Remaining() == 0;
}

bool ReadSettingsInput(const uint8_t* data, size_t size)
{
    CEnvParam& env = Env();
    writeInput(CEnvParam::SettingsFilePath(), data, size);
    // A return of 1 is not enough, since a damaged file may have been set aside; the file must
    // still be in its place. This has to be tested before clearConfigFolder removes it.
    const bool accepted = env.LoadSettingsFile() == 1 && QFileInfo::exists(CEnvParam::SettingsFilePath());
    // The environment outlives this call, so it is reset or the next input would start from these
    // settings.
    env.ResetToConstructed();
    clearConfigFolder();
    return accepted;
}

bool ReadCalendarParamsInput(const uint8_t* data, size_t size)
{
    CEnvParam& env = Env();
    writeInput(CEnvParam::CalendarParamsFilePath(), data, size);
    const bool accepted = env.LoadCalendarParams() == 1;
    env.ResetCalendarParams();
    clearConfigFolder();
    return accepted;
}

bool ReadTexturePackInput(const uint8_t* data, size_t size)
{
    const QString path = inputPath(QString::fromLatin1(kTexturePackFileName));
    writeInput(path, data, size);
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary();
    // If no temporary storage could be made, the import is not tried and the input counts as
    // refused.
    return storage && ImportTexturePack(*storage, path);
}

bool ReadViewerFileInput(const uint8_t* data, size_t size)
{
    const QString path = inputPath(QStringLiteral("album.exe"));
    writeInput(path, data, size);
    viewer_file::Contents contents;
    // The callback answers with an empty optional, so an import that asks gets no value. Inspect
    // fills contents, which both later steps need.
    if (!ViewerFileImport::Inspect(path, [] { return std::optional<QString>(); }, contents))
        return false;
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary();
    if (!storage)
        return false;
    CAlbumData album;
    // The album is set up from the contents before the pictures are read into it.
    ViewerFileImport::SetUpAlbum(contents, album);
    platform::ProgressState progress;
    // Stays true throughout, so the read is not stopped from here.
    const std::atomic<bool> keepGoing{true};
    return ViewerFileImport::ReadPictures(path, contents, false, album, *storage, progress, keepGoing);
}

FuzzReader FuzzReaderNamed(const std::string& name)
{
    static const std::map<std::string, FuzzReader> readers{
        {"albumfile", ReadAlbumFileInput},   {"archive", ReadStoredObjectsInput},
        {"records", ReadRecordInput},        {"envparam", ReadSettingsInput},
        {"calparam", ReadCalendarParamsInput}, {"texturepack", ReadTexturePackInput},
        {"viewerfile", ReadViewerFileInput},
    };
    // The name must match exactly; an unknown one gives null, which must not be called.
    const auto it = readers.find(name);
    return it == readers.end() ? nullptr : it->second;
}
