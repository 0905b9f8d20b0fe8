/*
 * Turns a list kind and category into the folder to list and the settings that go with it. PlaceOf
 * takes a relative name from the category list, the album context or the page shape and hands it
 * to Resolve, which prefers an existing folder in the user's data to the program folder. For some
 * categories a folder found in neither place is redirected to Writable and flagged for creation;
 * nothing is created here. A refused name leaves the folder empty.
 */
#include "library/LibraryFolders.h"

#include "document/CEnvParam.h"
#include "library/LibraryCategories.h"
#include "library/LibraryNames.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFileInfo>

namespace library_folders {

namespace {

QString programFolder()
{
    QString folder = Env().m_programFolder;
    if (folder.isEmpty())
        folder = platform::paths::InstallDataDir();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A folder name from a list (GBK) as a relative local path; empty when it
// would lead out of its parent.
QString relativeName(const std::string& name)
{
    if (!library_names::IsRelativeBelow(name))
        return {};
    return platform::StoredPathToLocal(name);
}

} // namespace

QString Resolve(const QString& relative)
{
    // The user's folder hides the program's one as a whole: the two are not merged, so even an
    // empty user folder is used.
    const QString user = Writable(relative);
    if (QFileInfo(user).isDir())
        return user;
    return QDir::cleanPath(programFolder() + relative);
}

QString Writable(const QString& relative)
{
    return QDir::cleanPath(platform::paths::UserDataDir() + QLatin1Char('/') + relative);
}

QString OrientationFolder(float widthMm, float heightMm)
{
    // 210 by 290 gives 1.38, the upright folder; 290 by 210 gives 0.72, the wide one. A width of
    // zero or less counts as square, which avoids the division.
    const double ratio = widthMm > 0.0f ? double(heightMm) / double(widthMm) : 1.0;
    if (ratio < 0.9)
        return QStringLiteral("横型模板");
    if (ratio > 1.1)
        return QStringLiteral("竖型模板");
    return QStringLiteral("方型模板");
}

QString RememberedToLocal(const std::string& stored)
{
    const QString local = stored.empty() ? QString() : platform::StoredPathToLocal(stored);
    if (!local.isEmpty() && QFileInfo(local).isDir())
        return QDir::cleanPath(local);
    return platform::paths::PicturesFolder();
}

Place PlaceOf(int kind, int category, const LibraryCategories& categories, const Context& context)
{
    Place place;
    place.paneCategory = category;
    if (kind == 1) {
        place.folder = context.photoFolder;
        return place;
    }
    if (kind == 6) {
        place.pictureMode = 2;
        place.deletable = category == LibraryCategories::kSampleAlbums || category == LibraryCategories::kUserTemplates;
        const QString set = relativeName(context.templateSetName);
        const QString setFolder = QStringLiteral("template/") + set;
        // Tested before the list bounds below, because these categories read no list entry and no
        // template set; the page size alone picks the folder.
        if (category >= LibraryCategories::kAllLayouts) {
            place.folder = Resolve(QStringLiteral("template/") + OrientationFolder(context.pageWidth, context.pageHeight));
            return place;
        }
        const std::vector<LibraryCategory>& list = categories.Of(6);
        // Without a template set no path below it can be built; only the remembered folder of
        // kOtherPlace still works.
        if (category < 0 || category >= int(list.size()) || (set.isEmpty() && category != LibraryCategories::kOtherPlace))
            return place;
        switch (category) {
        case LibraryCategories::kSampleAlbums:
            place.folder = Resolve(setFolder);
            break;
        case LibraryCategories::kBasicTemplates:
        case LibraryCategories::kUserTemplates:
        case LibraryCategories::kCurrentTemplate: {
            const QString name = relativeName(list[size_t(category)].folder);
            if (name.isEmpty())
                break;
            place.folder = Resolve(setFolder + QLatin1Char('/') + name);
            // Resolve falls back to the program folder, so a missing folder is moved to the user's
            // data before it is flagged. The current template keeps the resolved path even when
            // that is missing.
            if (category != LibraryCategories::kCurrentTemplate && !QFileInfo(place.folder).isDir()) {
                place.folder = Writable(setFolder + QLatin1Char('/') + name);
                place.create = true;
            }
            break;
        }
        case LibraryCategories::kOtherPlace:
            if (!list[size_t(category)].folder.empty())
                place.folder = RememberedToLocal(list[size_t(category)].folder);
            break;
        default:
            break;
        }
        return place;
    }
    const std::vector<LibraryCategory>& list = categories.Of(kind);
    if (category < 0 || category >= int(list.size()))
        return place;
    if (kind == 2 || kind == 3)
        place.pictureMode = category == 0 ? 1 : 2;
    else if (kind == 8 || kind == 9)
        place.pictureMode = 2;
    const LibraryCategory& c = list[size_t(category)];
    // Must come before relativeName, which refuses absolute paths.
    if (category == int(list.size()) - 1) {
        // The user's own folder, a full path.
        place.folder = RememberedToLocal(c.folder);
        return place;
    }
    const QString name = relativeName(c.folder);
    if (name.isEmpty())
        return place;
    const QString relative = LibraryCategories::KindFolder(kind) + QLatin1Char('/') + name;
    place.folder = Resolve(relative);
    if (kind == 9 && !QFileInfo(place.folder).isDir()) {
        place.folder = Writable(relative);
        place.create = true;
    }
    return place;
}

} // namespace library_folders
