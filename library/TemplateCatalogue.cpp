/*
 * Builds the entry list of one template set and finds or makes the icons. ScanLocal starts the
 * list anew and MergeNetwork adds to it, so the scan has to come first. The other methods take an
 * index into that list, which a new scan makes stale. FindIcon gets its path from IconFile, then
 * returns the file, makes a local icon or asks the caller to download one; IconImage turns the
 * resulting file into the picture to show.
 */
#include "library/TemplateCatalogue.h"

#include "document/CFolvexDoc.h"
#include "document/RectFitting.h"
#include "document/StorageBlobs.h"
#include "library/LibraryNames.h"
#include "library/TemplateInfoFile.h"
#include "library/TemplateThumbnail.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace {

const QString kIconName = QStringLiteral("~tempthumbfile.jpg");

QString withoutSlash(QString folder)
{
    // A lone "/" is kept, because chopping it would leave an empty path, which the catalogue takes
    // as having no cache. With the end stripped, the other methods can append "/" themselves.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The first page template a page list names: its second line up to the
// first "," (else the first "，"), below the list's folder.
QString firstPageTemplate(const QString& listPath)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first line is read only to get past it. The file is opened without text mode, so a line
    // may end in "\r\n" and both characters are stripped below.
    file.readLine();
    std::string line = file.readLine().toStdString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // The search is on GBK bytes. An ASCII comma cannot be half of a GBK character, since second
    // bytes start at 0x40. "a/b.x,3" is cut to "a/b.x".
    size_t cut = line.find(',');
    if (cut == std::string::npos)
        cut = line.find(platform::Gbk("，"));
    if (cut != std::string::npos)
        line.erase(cut);
    // A list may name only files below its own folder; an absolute path or one that climbs out
    // gives no page.
    if (line.empty() || !library_names::IsRelativeBelow(line))
        return {};
    return QFileInfo(listPath).absolutePath() + QLatin1Char('/') + platform::StoredPathToLocal(line);
}

bool saveJpeg(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The image reaches its final name only on commit, and a failed encoding stops the chain
    // before that. This matters because FindIcon takes any existing icon file as finished.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "JPEG") && platform::CommitSaveFile(file);
}

} // namespace

TemplateCatalogue::TemplateCatalogue(std::string folderName, int templateSet, std::string defaultDescription,
                                     QString cacheRoot)
    : m_folderName(std::move(folderName)), m_templateSet(templateSet),
      m_defaultDescription(std::move(defaultDescription)), m_cacheRoot(withoutSlash(std::move(cacheRoot)))
{
}

QStringList TemplateCatalogue::SetFolders(const std::string& folderName)
{
    const QString relative = QStringLiteral("template/") + platform::FromGbk(folderName);
    return {platform::paths::UserDataDir() + QLatin1Char('/') + relative,
            platform::paths::InstallDataDir() + QLatin1Char('/') + relative};
}

void TemplateCatalogue::ScanLocal(const QStringList& setFolders)
{
    m_entries.clear();
    // GBK names already listed. The folders are visited in the order given, so the earlier one
    // wins a shared name.
    std::set<std::string> seen;
    for (const QString& setFolder : setFolders) {
        const QDir dir(setFolder);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String(kDefaultSetFolder) || !library_names::IsOneComponent(name))
                continue;
            const std::string gbk = platform::ToGbk(name);
            if (seen.count(gbk))
                continue;
            TemplateEntry entry;
            entry.name = gbk;
            entry.folder = dir.filePath(name);
            // "sample.vlm" is preferred when a folder holds both files.
            for (const char* sample : {"sample.vlm", "sample.txt"}) {
                const QString path = entry.folder + QLatin1Char('/') + QLatin1String(sample);
                if (QFileInfo(path).isFile()) {
                    entry.sampleFile = path;
                    break;
                }
            }
            if (entry.sampleFile.isEmpty())
                continue;
            // The name is recorded only once a sample has been found. A user folder "A" without a
            // sample therefore does not hide the installation's "A" that has one.
            seen.insert(gbk);
            // A missing or unreadable information file is no reason to drop the template; the
            // description stays empty and the default fills it.
            if (auto info = ReadTemplateInfo(entry.folder + QStringLiteral("/templateinfo.inf")))
                entry.description = info->description;
            if (entry.description.empty())
                entry.description = m_defaultDescription;
            const QString preview = entry.folder + QStringLiteral("/flashimages");
            if (QFileInfo(preview).isDir())
                entry.previewFolder = preview;
            m_entries.push_back(std::move(entry));
        }
    }
    // Sorted by GBK bytes across all folders. MergeNetwork does not sort again, so network rows
    // follow the local entries.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const TemplateEntry& a, const TemplateEntry& b) { return a.name < b.name; });
}

void TemplateCatalogue::MergeNetwork(const std::vector<tagTEMPLATEINFO>& rows)
{
    for (const tagTEMPLATEINFO& row : rows) {
        const auto& s = row.strings;
        // Sets 0 and 1 are told apart by the album name in the row, and its set number is not
        // looked at. From 2 upwards only the number counts.
        const bool belongs = m_templateSet < 2 ? s[0] == m_folderName : row.templateSet == m_templateSet;
        if (!belongs || !library_names::IsOneComponent(platform::FromGbk(s[1])))
            continue;
        // The search also covers rows appended earlier in this loop, so a second row of the same
        // name does not add a second entry. A local twin stays local: none of the row's addresses
        // are copied to it.
        auto twin = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const TemplateEntry& e) { return e.name == s[1]; });
        if (twin != m_entries.end()) {
            if (!s[5].empty())
                twin->description = s[5];
            continue;
        }
        TemplateEntry entry;
        entry.network = true;
        entry.name = s[1];
        entry.albumName = s[0];
        entry.sampleAddress = s[2];
        entry.iconAddress = s[3];
        entry.remotePreviewFolder = s[4];
        entry.description = s[5].empty() ? m_defaultDescription : s[5];
        entry.downloadMode = row.downloadMode;
        entry.templateSet = row.templateSet;
        m_entries.push_back(std::move(entry));
    }
}

QString TemplateCatalogue::CacheFolder(size_t i) const
{
    // IconFile and FindIcon rely on this range check: they index the entries only after a
    // non-empty folder has come back.
    if (m_cacheRoot.isEmpty() || i >= m_entries.size())
        return {};
    return m_cacheRoot + QLatin1Char('/') + platform::FromGbk(m_folderName) + QLatin1Char('/') +
           platform::FromGbk(m_entries[i].name);
}

QString TemplateCatalogue::IconFile(size_t i) const
{
    const QString folder = CacheFolder(i);
    if (folder.isEmpty())
        return {};
    return m_entries[i].network ? folder + QStringLiteral("/iconfile/iconfile.jpg") : folder + '/' + kIconName;
}

QString TemplateCatalogue::FindIcon(size_t i, bool* download)
{
    if (download)
        *download = false;
    // An empty path covers both a missing cache root and an index out of range, so the entry may
    // be taken by index after this test.
    const QString icon = IconFile(i);
    if (icon.isEmpty())
        return {};
    TemplateEntry& entry = m_entries[i];
    if (QFileInfo(icon).isFile())
        return icon;
    if (!entry.network)
        return makeLocalIcon(entry, icon);
    if (!entry.iconRequested && !entry.iconAddress.empty()) {
        // Set before any download has run, so a failed one is not asked for again on each repaint;
        // ScanLocal clears it by rebuilding the entries. The flag is set even when download is
        // null, so the first call for an entry should pass a pointer if the icon is wanted.
        entry.iconRequested = true;
        if (download)
            *download = true;
    }
    return {};
}

QString TemplateCatalogue::makeLocalIcon(const TemplateEntry& entry, const QString& iconFile) const
{
    if (entry.sampleFile.endsWith(QLatin1String(".vlm"))) {
        QFile sample(entry.sampleFile);
        if (!sample.open(QIODevice::ReadOnly))
            return {};
        try {
            platform::ArchiveReader ar(sample);
            // The archive is read strictly in sequence. After the format name, one number and
            // seven strings have to be consumed, though unused, to reach the thumbnail blob. A
            // change in that count would make the copy start in the wrong place.
            if (ar.ReadString() != CFolvexDoc::kFormatId)
                return {};
            ar.ReadI32();
            for (int i = 0; i < 7; ++i)
                ar.ReadString();
            QDir().mkpath(QFileInfo(iconFile).absolutePath());
            return CopyArchiveBlobToFile(iconFile, ar) ? iconFile : QString();
        } catch (const platform::ArchiveError&) {
            return {};
        }
    }
    // Any sample not ending in ".vlm" is taken as a text page list, and its first page is drawn at
    // 200 by 200. That is larger than the 150-pixel icon, so IconImage scales it down.
    const QString first = firstPageTemplate(entry.sampleFile);
    if (first.isEmpty())
        return {};
    const QImage thumbnail = RenderTemplateThumbnail(first, 200, 200);
    return !thumbnail.isNull() && saveJpeg(thumbnail, iconFile) ? iconFile : QString();
}

bool TemplateCatalogue::InCache(const QString& path) const
{
    if (m_cacheRoot.isEmpty() || path.isEmpty())
        return false;
    // Canonical paths resolve links and "..", so a link inside the cache that points elsewhere
    // does not count as inside. They are empty for files that do not exist, which gives false.
    const QString root = QFileInfo(m_cacheRoot).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added slash keeps a sibling out: with the root "/t/cache", "/t/cache2/a.jpg" does not
    // match.
    return !root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

QImage TemplateCatalogue::IconImage(const QString& file) const
{
    QImage icon(kIconSize, kIconSize, QImage::Format_RGB888);
    icon.fill(Qt::white);
    if (file.isEmpty())
        return icon;
    const QImage picture(file);
    if (picture.isNull()) {
        // The path may come from outside the cache, so this test has to precede the removal.
        if (InCache(file))
            QFile::remove(file);
        return icon;
    }
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitRectFKeepAspect(0, 0, kIconSize, kIconSize, picture.width(), picture.height()), picture);
    return icon;
}
