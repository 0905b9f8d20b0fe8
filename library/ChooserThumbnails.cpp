/*
 * Lists a folder's files for a chooser and runs a background pass that makes their thumbnails.
 * Start sets up the job for cached_thumbnails::Run and gives it to m_pass; the worker calls Render
 * for items the cache can't supply, fits each picture to the item size and posts it as a
 * thumbnailReady signal. The chooser type decides the size and kind rendered and whether the cache
 * is used.
 */
#include "library/ChooserThumbnails.h"

#include "document/CEnvParam.h"
#include "document/FileKindHelpers.h"
#include "library/CachedThumbnails.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFileInfo>

ChooserThumbnails::ChooserThumbnails(Chooser chooser, QObject* parent) : QObject(parent), m_chooser(chooser) {}

// The worker's functions use this object, so the pass is stopped before the members go.
ChooserThumbnails::~ChooserThumbnails()
{
    Stop();
}

QStringList ChooserThumbnails::ListFiles(const QString& folder, int kind)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QStringList patterns = kind == 9   ? QStringList{QStringLiteral("*.pmf")}
                                 : kind == 6 ? QStringList{QStringLiteral("*.mbk")}
                                             : QStringList{};
    const QDir dir(folder);
    for (const QFileInfo& file :
         dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // For kinds 6 and 9 the name pattern has already chosen the files.
        if (kind == 6 || kind == 9 || !GetResourceFileExtension(platform::ToGbk(file.fileName()), kind).empty())
            names << file.fileName();
    }
    return names;
}

bool ChooserThumbnails::UsesCache(int kind) const
{
    return m_chooser == Chooser::Background || (kind != 4 && kind != 6);
}

bool ChooserThumbnails::InProgramFolder(const QString& folder)
{
    QString program = Env().m_programFolder;
    if (program.isEmpty())
        program = platform::paths::InstallDataDir();
    // The slash at the end of both paths keeps "/app2" from counting as inside "/app", while
    // "/app" itself still does.
    const QString root = QDir::cleanPath(program) + QLatin1Char('/');
    return (QDir::cleanPath(folder) + QLatin1Char('/')).startsWith(root);
}

QImage ChooserThumbnails::Render(const QString& path) const
{
    if (m_chooser == Chooser::Background)
        return cached_thumbnails::RenderLibraryFile(path, 1, kItemSize);
    return cached_thumbnails::RenderLibraryFile(path, m_kind, cached_thumbnails::kFullSize);
}

void ChooserThumbnails::Stop()
{
    m_pass.Stop();
}

int ChooserThumbnails::Start(const QString& folder, const QStringList& names, int kind)
{
    // Render reads m_kind on the worker, so the running pass is stopped before the kind changes.
    Stop();
    m_kind = kind;
    cached_thumbnails::Job job;
    job.names = names;
    if (UsesCache(kind))
        job.cacheFile = QDir(folder).filePath(QStringLiteral("albumthumb.db"));
    // The installed data is read-only: its thumbnails are made every time.
    job.storeNew = !InProgramFolder(folder);
    job.filePath = [dir = QDir(folder), names](int i) { return dir.filePath(names[i]); };
    // Shared by both functions below: the worker fills it in, and the finishing one reads it for
    // the signal.
    auto result = std::make_shared<cached_thumbnails::Result>();
    return m_pass.Start(
        [this, job, folder, result](std::stop_token stop, int generation) {
            const QDir dir(folder);
            const auto render = [&](int i) { return Render(dir.filePath(job.names[i])); };
            *result = cached_thumbnails::Run(job, stop, render, [&](int i, const QImage& picture) {
                // A 240 x 180 picture becomes 106 x 80 here, with white at its left and right.
                const QImage item = picture.isNull() ? cached_thumbnails::Placeholder(kItemSize)
                                                     : cached_thumbnails::FitOnWhite(picture, kItemSize);
                // The picture is captured by value, since Run clears its own copy after the call.
                // The generation lets the receiver tell a stopped pass's items from the current
                // ones.
                m_pass.Post(generation, [this, generation, i, item] { emit thumbnailReady(generation, i, item); });
            });
        },
        [this, result](int generation) { emit finished(generation, result->rendered, result->complete); });
}
