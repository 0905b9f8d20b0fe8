#pragma once

#include "library/tagTEMPLATEINFO.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// One template of the gallery: a folder of a template set, or a row of the
// service's TEMPLATE table.
struct TemplateEntry {
    std::string name;        // GBK: the folder's name or the row's TemplateName; one path component
    std::string description; // GBK
    bool network = false;
    // Local: the full path of "sample.vlm" or "sample.txt", the template
    // folder, and its "flashimages" folder when there is one.
    QString sampleFile;
    QString folder;
    QString previewFolder;
    // Network: remote names only (never a local path).
    std::string sampleAddress; // TemplateHttp
    std::string iconAddress;   // ImageFileHttp
    std::string remotePreviewFolder;
    std::string albumName; // AlbumName
    int downloadMode = 0;  // non-zero FTP, zero HTTP
    int templateSet = 0;
    bool iconRequested = false;
    int samplePageCount = 0;
};

// The templates of one template set: the local ones of the template folders
// and the service's rows, with their icons and downloaded files in a cache
// folder of the program's own ("<cache root>/<folder name>/<template>").
class TemplateCatalogue {
public:
    static constexpr int kIconSize = 150;
    static constexpr char kDefaultSetFolder[] = "standard";

    // folderName: GetTemplateSetName of the set (GBK); templateSet: the
    // template set setting; defaultDescription (GBK) stands in for a
    // missing one; cacheRoot: the private temporary folder.
    TemplateCatalogue(std::string folderName, int templateSet, std::string defaultDescription, QString cacheRoot);

    // The user's and then the installation's template folders of the set
    // ("<data>/template/<folder name>").
    static QStringList SetFolders(const std::string& folderName);

    // Empties the list and lists the templates of the folders: a sub-folder
    // with "sample.vlm" or "sample.txt" (other than "standard") is one, the
    // first folder's winning a name found in several; sorted by their GBK
    // names.
    void ScanLocal(const QStringList& setFolders);
    // Appends the rows that belong to this gallery, in their order; a row
    // named like a listed template only replaces its description (when its
    // note is not empty). Rows whose names are not one safe path component
    // are left out.
    void MergeNetwork(const std::vector<tagTEMPLATEINFO>& rows);

    const std::vector<TemplateEntry>& Entries() const { return m_entries; }
    TemplateEntry& Entry(size_t i) { return m_entries[i]; }
    const std::string& FolderName() const { return m_folderName; }
    int TemplateSet() const { return m_templateSet; }

    // "<cache root>/<folder name>/<name>": the entry's downloads (sample
    // pages, icon); empty without a cache root.
    QString CacheFolder(size_t i) const;
    QString IconFile(size_t i) const;

    // The icon file of entry i: a local template's is made from its sample
    // when missing (the album's thumbnail, or its first page template
    // drawn); a network template's is the downloaded one. Empty when there
    // is none (yet); *download is set when a network icon is to be fetched
    // (once per entry).
    QString FindIcon(size_t i, bool* download);

    // The icon shown for a file: white kIconSize square with the picture
    // fitted into it. A file of the cache that does not decode is deleted,
    // so that it is fetched again; no other file is ever deleted.
    QImage IconImage(const QString& file) const;
    // True for a path inside the cache root.
    [[nodiscard]] bool InCache(const QString& path) const;

private:
    QString makeLocalIcon(const TemplateEntry& entry, const QString& iconFile) const;

    std::string m_folderName;
    int m_templateSet;
    std::string m_defaultDescription;
    QString m_cacheRoot;
    std::vector<TemplateEntry> m_entries;
};
