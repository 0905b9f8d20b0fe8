/*
 * Finds the folders that hold the user's page templates, lists, labels and deletes the files in
 * them, and makes their thumbnails in the background. The static methods work straight on the disk
 * and keep no state. A worker run loads the folder's cache into a temporary storage, renders what
 * the cache lacks, posts each picture to the owner's thread as it is ready, and writes the cache
 * from that same storage at the end. File names tie the steps together: the position in the name
 * list is the index sent with each picture.
 */
#include "library/UserTemplateManager.h"

#include "document/CEnvParam.h"
#include "document/FileKindHelpers.h"
#include "document/StorageBlobs.h"
#include "document/ThumbCache.h"
#include "library/TemplateThumbnail.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

namespace {

QString WithSlash(QString folder)
{
    // An empty folder stays empty; with a slash added it would become the root "/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QFileInfoList SubFolders(const QString& folder)
{
    // Linked folders are left out here, and the saved folder is tested for a link separately
    // below.
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
}

} // namespace

QStringList UserTemplateManager::DefaultRoots()
{
    return {WithSlash(platform::paths::UserDataDir()) + QStringLiteral("template/"),
            WithSlash(Env().m_programFolder) + QStringLiteral("template/")};
}

std::vector<UserTemplateManager::Category> UserTemplateManager::ListCategories(const QStringList& roots)
{
    std::vector<Category> out;
    QSet<QString> seen;
    auto add = [&](const QString& name, const QFileInfo& folder) {
        // The canonical path is the key for duplicates, since it is the same whichever root led to
        // the folder. It is empty for a folder that no longer exists, which is then skipped.
        const QString canonical = folder.canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            return;
        seen.insert(canonical);
        out.push_back({name, folder.absoluteFilePath()});
    };
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        for (const QFileInfo& category : SubFolders(QDir(root).filePath(QString::fromLatin1(kUserFolder))))
            add(category.fileName(), category);
        for (const QFileInfo& type : SubFolders(root)) {
            // The sub-folders of this one were listed just above under their own names.
            if (type.fileName() == QLatin1String(kUserFolder))
                continue;
            const QFileInfo saved(QDir(type.absoluteFilePath()).filePath(QString::fromUtf8(kSavedFolder)));
            // The type folder goes into the shown name, because the saved folder is called the
            // same under each type: "template/A/用户模板" is listed as "A\用户模板".
            if (saved.isDir() && !saved.isSymLink())
                add(type.fileName() + QLatin1Char('\\') + saved.fileName(), saved);
        }
    }
    return out;
}

QStringList UserTemplateManager::ListTemplates(const QString& folder)
{
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.mbk")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files)
        names << file.fileName();
    return names;
}

QString UserTemplateManager::KindLabel(int pageKind)
{
    switch (pageKind) {
    case -1:
        return {};
    case 5:
        return QStringLiteral("封面模板");
    case 3:
        return QStringLiteral("单面模板");
    default:
        return QStringLiteral("照片模板");
    }
}

bool UserTemplateManager::DeleteTemplates(const QString& folder, const QStringList& names)
{
    bool all = true;
    for (const QString& name : names) {
        // A refused name makes the result false, but the names after it are still handled.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == "." ||
            name == "..") {
            all = false;
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        const QFileInfo info(path);
        // A file already gone counts as deleted. exists() follows links and is false for a link
        // whose target is missing, so isSymLink() is asked too and such a link still gets removed.
        if (!info.exists() && !info.isSymLink())
            continue;
        // remove() stands on the left of &&, so it runs even after an earlier failure.
        all = QFile::remove(path) && all;
    }
    return all;
}

// ------------------------------------------------------------------ worker

TemplateThumbnailWorker::TemplateThumbnailWorker(QObject* parent) : QObject(parent) {}

TemplateThumbnailWorker::~TemplateThumbnailWorker()
{
    Stop();
}

void TemplateThumbnailWorker::Stop()
{
    m_pass.Stop();
}

int TemplateThumbnailWorker::Start(const QString& folder, const QStringList& names)
{
    // The count is shared by both lambdas: the body writes it on the worker thread, and the
    // finishing call reads it later on the owner's thread, when run() has returned.
    auto rendered = std::make_shared<int>(0);
    return m_pass.Start([this, folder, names, rendered](std::stop_token stop,
                                                         int generation) { run(stop, folder, names, generation, rendered.get()); },
                        [this, rendered](int generation) { emit finished(generation, *rendered); });
}

void TemplateThumbnailWorker::run(std::stop_token stop, const QString& folder, const QStringList& names, int generation,
                                  int* rendered)
{
    const int count = static_cast<int>(names.size());
    std::vector<std::string> keys;
    for (const QString& name : names)
        keys.push_back(platform::ToGbk(name));
    // 1 means the picture is not in the cache. Keys, flags and stream names are parallel to names,
    // so index j is the same template in all of them.
    std::vector<int> missing(static_cast<size_t>(count), 1);
    std::vector<std::string> streams(static_cast<size_t>(count));
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary(QStringLiteral("thumbs"));
    // Without a scratch storage no thumbnail is sent, yet the pass still ends normally and
    // finished reports 0 rendered.
    if (!storage)
        return;
    const QString cache = QDir(folder).filePath(QString::fromLatin1(UserTemplateManager::kCacheFile));
    // Without a cache file, or with a damaged one, the missing thumbnails are made below.
    (void)ReadThumbCacheFile(cache, keys, missing, streams, storage.get());

    for (int j = 0; j < count; ++j) {
        if (stop.stop_requested())
            return; // a stopped run leaves the cache as it was
        const QString path = QDir(folder).filePath(names[j]);
        // The white ground shows through where a picture is transparent; the format itself has no
        // alpha.
        QImage thumb(TemplateThumbnailWorker::kWidth, TemplateThumbnailWorker::kHeight, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        QImage cached;
        if (!missing[size_t(j)]) {
            if (const std::unique_ptr<QIODevice> stream = storage->OpenStream(streams[size_t(j)]))
                cached = QImage::fromData(stream->readAll());
        }
        if (!cached.isNull()) {
            QPainter(&thumb).drawImage(QRect(0, 0, kWidth, kHeight), cached);
        } else {
            // Not cached, or the cached picture is damaged: made anew.
            streams[size_t(j)].clear();
            const QImage picture = RenderTemplateThumbnail(path, kWidth, kHeight);
            if (!picture.isNull()) {
                QPainter(&thumb).drawImage(0, 0, picture);
                const std::string name = "templatebitmap" + std::to_string(j);
                // The stream name is kept only when the picture was saved, so a template that
                // failed to render goes to the cache writer with an empty name. Names follow the
                // index: the third template gets "templatebitmap2".
                if (SaveBitmapToStream(name, "image/jpeg", storage.get(), thumb))
                    streams[size_t(j)] = name;
            }
            // Counts attempts, so a template that could not be rendered and stays white is
            // included.
            ++*rendered;
        }
        // The label is read from the template file even when the picture came from the cache.
        const QString label = UserTemplateManager::KindLabel(ReadTemplateFileHeader(path).pageKind);
        m_pass.Post(generation, [this, generation, j, thumb, label] { emit thumbnailReady(generation, j, thumb, label); });
    }
    // Reached only after the last item, and also when every picture came from the cache.
    WriteThumbCacheFile(cache, keys, streams, storage.get());
}
