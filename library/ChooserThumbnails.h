#pragma once

#include "library/ThumbnailPass.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

// The thumbnail worker of the folder and background choosers: a folder's
// files as 120 x 80 items, made on a thread of its own and handed to the
// dialog one by one through queued signals, with the folder's cache file
// "albumthumb.db" read first and written after a complete pass. A new folder
// stops the running pass.
class ChooserThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kItemSize{120, 80};

    enum class Chooser { Folder, Background };

    explicit ChooserThumbnails(Chooser chooser, QObject* parent = nullptr);
    ~ChooserThumbnails() override;

    // The files a chooser lists in folder for a resource kind: "*.mbk" for
    // page templates (6), "*.pmf" for picture templates (9), else the files
    // whose extension suits the kind; in name order, folders left out.
    static QStringList ListFiles(const QString& folder, int kind);
    // Whether a pass keeps the folder's cache: the folder chooser not for
    // backgrounds (4) and page templates (6), the background chooser always.
    [[nodiscard]] bool UsesCache(int kind) const;
    // Whether the folder lies in the program's installed data, whose
    // thumbnails are made every time (nothing is written there).
    [[nodiscard]] static bool InProgramFolder(const QString& folder);

    // Starts a pass over the files (stopping a running one); its generation.
    int Start(const QString& folder, const QStringList& names, int kind);
    void Stop();
    [[nodiscard]] bool Running() const { return m_pass.Running(); }
    int Generation() const { return m_pass.Generation(); }

    // One item of the chooser: the file's thumbnail fitted into 120 x 80
    // (what the cache stores: 240 x 180 for the folder chooser, the item for
    // the background chooser), null when the file can't be shown.
    QImage Render(const QString& path) const;

signals:
    void thumbnailReady(int generation, int item, const QImage& picture);
    // rendered: items not taken from the cache; complete: not stopped.
    void finished(int generation, int rendered, bool complete);

private:
    Chooser m_chooser;
    int m_kind = 1; // of the running pass
    ThumbnailPass m_pass{this};
};
