/*
 * Reads a library folder and picks the entries a thumbnail list shows, then supplies what belongs
 * to that list: its cache file, item paths and tooltips. List() chooses by kind first and, for
 * page templates, by category; candidates pass through SortedNames, which fixes the final order.
 * TemplateFits and CacheFile branch on the same page fields, so a change to the page rules in one
 * has to be matched in the other. Nothing is kept between calls.
 */
#include "app/ThumbnailListing.h"

#include "document/FileKindHelpers.h"
#include "platform/Gbk.h"
#include "app/PageNavigation.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kCoverTemplate = 5;
constexpr int kSpreadTemplate = 4;
constexpr int kPageTemplate = 3;

[[nodiscard]] bool isMbk(const QString& name)
{
    return name.endsWith(QStringLiteral(".mbk"), Qt::CaseInsensitive);
}

// The folder's entries in name order, so that "the first" is the same on
// every file system.
QFileInfoList entries(const QString& folder, QDir::Filters filters, const QStringList& patterns = {})
{
    QDir dir(folder);
    return dir.entryInfoList(patterns, filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Slot 0 takes cover templates (5) alone; after that the single-page, binding 1 and flyleaf cases
// take every other kind. Otherwise slot 1 and the last slot take only kind 3, and the slots
// between take 3 or 4. With lastSlot 10 and binding 0, a template of kind 4 fits slot 2 but not
// slot 10.
bool ThumbnailListing::TemplateFits(int pageKind, const Page& page)
{
    if (page.slot == 0)
        return pageKind == kCoverTemplate;
    if (page.singlePage || page.binding == 1 || page.flyleafEditing)
        return pageKind != kCoverTemplate;
    if (page.slot == 1 || page.slot == page.lastSlot)
        return pageKind == kPageTemplate;
    return pageKind == kPageTemplate || pageKind == kSpreadTemplate;
}

// Classes the page by height over width: the default 210 x 290 gives about 1.38, above 1.1, so
// category 11 yields "竖型模板1". A width of zero or less counts as ratio 1 and gives the square name.
QString ThumbnailListing::OrientationSetName(const Page& page, int category)
{
    const float ratio = page.widthMm > 0.0f ? page.heightMm / page.widthMm : 1.0f;
    const int set = category - 10;
    if (ratio < 0.9f)
        return QStringLiteral("横型模板%1").arg(set);
    if (ratio > 1.1f)
        return QStringLiteral("竖型模板%1").arg(set);
    return QStringLiteral("方型模板%1").arg(set);
}

namespace {

// Names in GBK byte order, names of equal bytes in the order found, each
// name converted once.
class SortedNames {
public:
    void add(const QString& name) { add(name, platform::ToGbk(name)); }
    void add(const QString& name, std::string key) { m_items.push_back({std::move(key), name}); }
    QStringList take()
    {
        // std::string compares its bytes as unsigned, so GBK characters, whose lead bytes are
        // above 0x7F, sort after ASCII ones. The stable sort leaves equal keys in the order they
        // were added.
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
        QStringList names;
        names.reserve(qsizetype(m_items.size()));
        for (Item& item : m_items)
            names.append(std::move(item.name));
        return names;
    }

private:
    struct Item {
        std::string key;
        QString name;
    };
    std::vector<Item> m_items;
};

} // namespace

QStringList ThumbnailListing::List(const Query& q, const TemplateKindReader& readKind)
{
    SortedNames names;
    const bool templates = q.kind == ListPageTemplates;
    if (templates && q.category == kSampleAlbums) {
        for (const QFileInfo& folder : entries(q.folder, QDir::Dirs)) {
            if (folder.fileName() == QLatin1String("standard") || folder.isSymLink())
                continue;
            QString item = folder.fileName();
            // Files come in name order and the search stops at the first one of the cover kind, so
            // the folder is listed once, with that file. A folder without one is listed by its
            // name alone.
            for (const QFileInfo& file : entries(folder.filePath(), QDir::Files, {QStringLiteral("*.mbk")})) {
                if (readKind(file.filePath()) == kCoverTemplate) {
                    item += QLatin1Char('\\') + file.fileName();
                    break;
                }
            }
            names.add(item);
        }
        return names.take();
    }
    const QStringList patterns = templates ? QStringList{QStringLiteral("*.mbk")}
                                 : q.kind == ListPictureTemplates ? QStringList{QStringLiteral("*.pmf")}
                                                                  : QStringList{};
    const QString set = templates && q.category >= kFirstOrientationSet ? OrientationSetName(q.page, q.category)
                                                                        : QString();
    for (const QFileInfo& file : entries(q.folder, QDir::Files, patterns)) {
        const QString name = file.fileName();
        if (!templates) {
            // The extension check works on the GBK name, which is then moved in as the sort key to
            // save a second conversion.
            std::string key = platform::ToGbk(name);
            if (!GetResourceFileExtension(key, q.kind).empty())
                names.add(name, std::move(key));
            continue;
        }
        bool listed = false;
        // readKind is called only in the last case, and only after the name has passed isMbk; the
        // other two decide from the name alone.
        if (q.category == kAllUserTemplates)
            listed = isMbk(name);
        else if (q.category >= kFirstOrientationSet)
            listed = isMbk(name) && name.contains(set);
        else
            listed = isMbk(name) && TemplateFits(readKind(file.filePath()), q.page);
        if (listed)
            names.add(name);
    }
    return names.take();
}

QString ThumbnailListing::CacheFile(const Query& q)
{
    const QDir folder(q.folder);
    if (q.kind == ListBackgrounds)
        return {};
    if (q.kind != ListPageTemplates)
        return folder.filePath(QStringLiteral("albumthumb.db"));
    if (q.category == kSampleAlbums)
        return folder.filePath(QStringLiteral("samplethumb.db"));
    if (q.category == kAllUserTemplates)
        return folder.filePath(QStringLiteral("fullthumb.db"));
    if (q.category >= kFirstOrientationSet)
        return folder.filePath(QStringLiteral("partthumb%1.db").arg(q.category - 10));
    // The page tests mirror TemplateFits: the single-page cases and the middle slots share
    // photothumb.db, which leaves filmthumb.db to slot 1 and the last slot.
    const Page& p = q.page;
    if (p.slot == 0)
        return folder.filePath(QStringLiteral("coverthumb.db"));
    if (p.singlePage || p.binding == 1 || p.flyleafEditing || (p.slot != 1 && p.slot != p.lastSlot))
        return folder.filePath(QStringLiteral("photothumb.db"));
    return folder.filePath(QStringLiteral("filmthumb.db"));
}

QString ThumbnailListing::ItemPath(const QString& folder, const QString& name)
{
    QString relative = name;
    // Sample album items join folder and file with a backslash, which is a path separator only on
    // Windows; Qt takes the forward slash everywhere.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).filePath(relative);
}

ThumbnailListing::Hint ThumbnailListing::HintFor(int kind, int category)
{
    // The category matters only for page templates; an unknown kind gets the default width and an
    // empty text.
    switch (kind) {
    case ListPhotos:
        return {250, QStringLiteral("点鼠标左键选中所需的照片，拖动到画册编辑区域中的理想位置；按Ctrl键可把拖动照片覆盖并替换选中的图片。")};
    case ListClipArt:
        return {250, QStringLiteral("点鼠标左键选中所需的插图，拖动到画册编辑区域中的理想位置。")};
    case ListMasks:
        return {250, QStringLiteral("点鼠标左键选中所需的蒙板图，拖动到画册编辑区域中并放置需要增加蒙板的照片上。")};
    case ListBackgrounds:
        return {300, QStringLiteral("点鼠标左键选中所需的背景图，拖动到画册编辑区域。")};
    case ListAlbumPages:
        return {450, QStringLiteral("点击左键选中相应的页面图标，系统将快速翻到并显示该页面；拖动页面图标可以调整页面的相对位置。"
                                    "点击右键可弹出菜单，允许用户删除页面、插入空白页面。")};
    case ListPageTemplates:
        if (category == kSampleAlbums)
            return {300, QStringLiteral("点鼠标左键选中本地样册，拖动到画册编辑区域可自动加载整本专业模板方案；双击图标可切换到该样册"
                                        "的页面模版；点击选中图标右下角红色按钮，可删除该样册。")};
        if (category == 2)
            return {300, QStringLiteral("点鼠标左键选中用户页面模板，拖动到画册编辑区域；点击选中图标右下角红色按钮，可删除该页面模板。")};
        return {300, QStringLiteral("点鼠标左键选中所需的页面模版，拖动到画册编辑区域。")};
    case ListBorders:
        return {250, QStringLiteral("点鼠标左键选中所需的镶边图，拖动到画册编辑区域中并放置需要增加镶边的照片上。")};
    case ListPictureTemplates:
        return {260, QStringLiteral("点鼠标左键选中所需的照片模版图标，拖动到画册编辑区域中并放置需要增加模版的的照片上。")};
    default:
        return {250, QString()};
    }
}

QString ThumbnailListing::PhotoUsedTip(int slot, int lastSlot, bool singlePage)
{
    return QStringLiteral("该照片已在%1中使用，可以多次选用并拖动到画册编辑区域中的理想位置；按Ctrl键可把拖动照片覆盖并替换选中的图片。")
        .arg(PageNavigation::PagePart(slot, lastSlot, singlePage));
}
