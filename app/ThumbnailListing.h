#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The content kinds of the thumbnail pane.
enum ImageListKind : int {
    ListPhotos = 1,
    ListClipArt = 2,
    ListMasks = 3,
    ListBackgrounds = 4,
    ListAlbumPages = 5,
    ListPageTemplates = 6,
    ListBorders = 8,
    ListPictureTemplates = 9,
};

// Which files of a library folder the thumbnail pane lists, under which
// names and in which order, and where it caches their thumbnails. Free of
// windows and threads.
class ThumbnailListing {
public:
    static constexpr int kSampleAlbums = 0;
    static constexpr int kAllUserTemplates = 10;
    static constexpr int kFirstOrientationSet = 11;

    // What the page-template rules need of the album and the current page.
    struct Page {
        int slot = 0;
        int lastSlot = 0;
        bool singlePage = false;
        int binding = 1;
        bool flyleafEditing = false;
        float widthMm = 210.0f;
        float heightMm = 290.0f;
    };
    // The page kind stored at the head of a page template (-1 unreadable).
    using TemplateKindReader = std::function<int(const QString& path)>;

    struct Query {
        QString folder;
        int kind = ListPhotos;
        int category = 0;
        Page page;
    };

    // The listed names (file names; for sample albums "folder\name.mbk" or
    // the folder alone), in GBK byte order as the list inserts them.
    static QStringList List(const Query& query, const TemplateKindReader& readKind);
    // Whether a page template of that page kind fits the current page.
    [[nodiscard]] static bool TemplateFits(int pageKind, const Page& page);
    // "横型模板%d", "竖型模板%d" or "方型模板%d" by the album's proportions.
    static QString OrientationSetName(const Page& page, int category);
    // The thumbnail cache file of the list; empty for backgrounds (never cached).
    static QString CacheFile(const Query& query);
    // The item's file: folder, separator, name (sample albums: the first part
    // names the album's folder).
    static QString ItemPath(const QString& folder, const QString& name);

    // The tooltip of the list's items and its width.
    struct Hint {
        int width = 250;
        QString text;
    };
    static Hint HintFor(int kind, int category);
    // The tooltip of a photo that is used on the page of that slot.
    static QString PhotoUsedTip(int slot, int lastSlot, bool singlePage);
};
