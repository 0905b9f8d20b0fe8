#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

// One pass over a folder's files that takes each thumbnail from the folder's
// cache file ("albumthumb.db" and its kin, ThumbCache) when the cache knows
// the file, and renders it otherwise; shared by the thumbnail pane and the
// folder and background choosers. Runs on a worker thread.
namespace cached_thumbnails {

// The size of a stored thumbnail of the pane and the folder chooser.
inline constexpr QSize kFullSize{240, 180};

struct Job {
    QStringList names;    // the files, in list order (the cache's keys)
    QString cacheFile;    // empty: nothing is read or written
    bool readCache = true;  // false: every file is rendered (a rebuild)
    bool storeNew = true;   // rendered pictures go into the cache (false: it is only read)
    // The file of item i. When given, a cached picture of a photo that turns
    // upright on decoding is made again unless it was cached upright (caches
    // written before photos were turned hold them on their side).
    std::function<QString(int item)> filePath;
};

// Renders item i; a null picture is shown as it is given and never cached.
using Render = std::function<QImage(int item)>;
// Receives item i's picture (from the cache or rendered).
using Deliver = std::function<void(int item, const QImage& picture)>;

struct Result {
    int rendered = 0;     // items rendered (not taken from the cache)
    bool complete = false; // every item was delivered
    bool cacheWritten = false;
};

// Items are made on the free cores and go out in order, one at a time, until
// stop is requested (checked before each item is started).
// A cache that cannot be read, or a cached picture that is damaged, is made
// again and written afresh; the cache file is replaced (atomically) only
// after a complete pass that rendered something new, so a stopped pass
// leaves the old cache as it was.
Result Run(const Job& job, std::stop_token stop, const Render& render, const Deliver& deliver);

// A picture file's thumbnail fitted on white at size (large photos decode
// straight at that size); null when the file is no picture or no regular
// file.
QImage MakeFileThumbnail(const QString& path, QSize size = kFullSize);
// A library file's thumbnail at size for a list of that resource kind: a
// page template (kind 6) drawn, a combined picture or a picture template
// rendered, any other file decoded as a picture; null when it gives none.
QImage RenderLibraryFile(const QString& path, int kind, QSize size = kFullSize);
// The picture scaled onto white at size, keeping its proportions.
QImage FitOnWhite(const QImage& picture, QSize size);
// White with a black frame: what a file that can't be shown gets.
QImage Placeholder(QSize size = kFullSize);

} // namespace cached_thumbnails
