#pragma once

#include "library/ThumbnailPass.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <stop_token>
#include <vector>

// The user's own page templates, by category: the sub-folders of
// "template/user/" and the "用户模板" folders the canvas saves into
// ("template/<album type>/用户模板"), under each template root (the user's
// data folder and the installation's). Names are the files' real names, so a
// deletion removes the file listed.
class UserTemplateManager {
public:
    static constexpr char kUserFolder[] = "user";
    static constexpr char kSavedFolder[] = "用户模板";
    static constexpr char kCacheFile[] = "AlbumThumb.db";

    struct Category {
        QString name;   // shown in the combo box
        QString folder; // local path
        bool operator==(const Category&) const = default;
    };

    // The template roots: "<user data>/template/" and "<program>/template/".
    static QStringList DefaultRoots();
    // Every category under the roots, in file-system order; a folder met
    // twice (one root inside another) is listed once.
    static std::vector<Category> ListCategories(const QStringList& roots);
    // The page-template files of a category folder (real names).
    static QStringList ListTemplates(const QString& folder);
    // The label of a template by its page kind: "封面模板" (5), "单面模板"
    // (3), "照片模板" (any other readable kind); empty for an unreadable head.
    static QString KindLabel(int pageKind);
    // Deletes the named files of the folder that exist (names only, no
    // paths: a name with a separator is refused); true when each is gone.
    [[nodiscard]] static bool DeleteTemplates(const QString& folder, const QStringList& names);
};

// Makes the 80 x 60 thumbnails of a category's templates on a thread of its
// own, taking what it can from the category's cache file ("AlbumThumb.db")
// and writing the cache anew at the end of a run that was not stopped. Each
// thumbnail reaches the caller through a queued signal with its label; a
// template whose head can't be read gets no label (and no list item). A new
// start stops the running one first (a thumbnail pass).
class TemplateThumbnailWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 60;

    explicit TemplateThumbnailWorker(QObject* parent = nullptr);
    ~TemplateThumbnailWorker() override;

    int Start(const QString& folder, const QStringList& names);
    void Stop();
    [[nodiscard]] bool Running() const { return m_pass.Running(); }

signals:
    void thumbnailReady(int generation, int index, const QImage& picture, const QString& label);
    void finished(int generation, int rendered);

private:
    // rendered: how many thumbnails were made anew (not from the cache).
    void run(std::stop_token stop, const QString& folder, const QStringList& names, int generation, int* rendered);

    ThumbnailPass m_pass{this};
};
