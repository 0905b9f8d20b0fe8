#pragma once

#include "library/ThumbnailPass.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <memory>
#include <stop_token>
#include <vector>

class CAlbumData;
class CCanvasUndo;

// Makes the thumbnail pane's pictures on a thread of its own (a thumbnail
// pass) and hands each one to the pane through a queued signal the moment it
// is ready. A new start stops the running job first.
class ThumbnailWorker : public QObject {
    Q_OBJECT
public:
    // A library folder's files, cached in a thumbnail cache file.
    struct FileJob {
        QString folder;
        QStringList names; // the list's items (sample albums: "folder\name")
        int kind = 1;
        int category = 0;
        QString cacheFile;         // empty: nothing is cached
        bool rebuildCache = false; // the cache file is not read
        bool sampleCaptions = false;
    };
    // The album's pages: a page's preview when there is one, else its
    // record (a copy the job owns) drawn fitted.
    struct PageJob {
        std::vector<QImage> previews;
        std::vector<std::unique_ptr<CCanvasUndo>> pages;
        std::unique_ptr<CAlbumData> album; // what the renderer reads of the album
        bool flyPageEdit = false;           // the setting when the job was made
        PageJob();
        PageJob(PageJob&&) noexcept;
        PageJob& operator=(PageJob&&) noexcept;
        ~PageJob();
    };

    explicit ThumbnailWorker(QObject* parent = nullptr);
    ~ThumbnailWorker() override;

    // Each start gives a new generation; pictures of older ones are not sent.
    int StartFiles(FileJob job, QSize thumbSize);
    int StartPages(PageJob job, QSize thumbSize);
    void Stop();
    [[nodiscard]] bool Running() const { return m_pass.Running(); }
    int Generation() const { return m_pass.Generation(); }

    // One file's 240 x 180 thumbnail: a picture fitted on white; null when
    // the file is no picture (or no regular file).
    static QImage MakeFileThumbnail(const QString& path);
    // What a page template or file that can't be shown gets: white with a
    // black frame.
    static QImage Placeholder();
    // Scaled onto white at the list's size.
    static QImage FitOnWhite(const QImage& picture, QSize size);
    // The spread's outline over an item of the album page list (side 1000:
    // the back cover).
    static void DrawPageOutline(QImage& thumbnail, const CAlbumData& album, int side, bool flyPageEdit);

signals:
    void thumbnailReady(int generation, int item, const QImage& picture);
    void finished(int generation);

private:
    void deliver(int generation, int item, const QImage& picture);
    void runFiles(std::stop_token stop, const FileJob& job, QSize size, int generation);
    void runPages(std::stop_token stop, const PageJob& job, QSize size, int generation);

    ThumbnailPass m_pass{this};
};
