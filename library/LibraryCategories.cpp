/*
 * Keeps the category lists of six library kinds and the category chosen in each. kTexts holds the
 * fixed texts, and Load builds every list from them, the lines of "Resource.ini" and the
 * remembered folders; LoadFromFiles collects those inputs first. The lists and the current
 * categories share one index, which slot derives from the kind. Load replaces the lists but leaves
 * the current categories and the current template's name alone.
 */
#include "library/LibraryCategories.h"

#include "document/CEnvParam.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A kind's position here is its index in m_lists and m_current. It differs from the
// remembered-folder slot: kind 8 is at 4 here but at 3 there.
constexpr int kKinds[6] = {2, 3, 4, 6, 8, 9};

std::string gbk(const char* utf8)
{
    return platform::Gbk(utf8);
}

// The built-in first entry and the user's last entry of each kind.
struct KindTexts {
    int kind;
    // Empty for kind 6, whose list takes nothing from the resource lines.
    const char* key;
    const char* folder;
    const char* first;
    const char* last;
    // Index into the remembered folders.
    int remembered;
};

constexpr KindTexts kTexts[] = {
    {2, "menuillus", "illus", "基本插图", "用户插图...", RememberedClipArt},
    {3, "menumask", "mask", "基本蒙板", "用户蒙板...", RememberedMasks},
    {4, "menubackground", "background", "基本背景", "用户背景", RememberedBackgrounds},
    {6, "", "template", "本地样册", "", RememberedPageTemplates},
    {8, "menuboundary", "boundary", "基本镶边", "用户镶边...", RememberedBorders},
    {9, "menuphototemplate", "phototemplate", "基本模板", "用户模板", RememberedPictureTemplates},
};

const KindTexts* textsOf(int kind)
{
    for (const KindTexts& t : kTexts) {
        if (t.kind == kind)
            return &t;
    }
    return nullptr;
}

} // namespace

LibraryCategories::LibraryCategories()
{
    // Page templates start at "全部模板".
    m_current[size_t(slot(6))] = kAllLayouts;
    // Builds the fixed entries at once, so that the lists can be used, and SetCurrentTemplate
    // finds its entry, before any file is read.
    Load({}, {});
}

// Callers must test for -1 before they use the result as an index, unless the kind is known to be
// in the table.
int LibraryCategories::slot(int kind)
{
    for (int i = 0; i < 6; ++i) {
        if (kKinds[i] == kind)
            return i;
    }
    return -1;
}

bool LibraryCategories::HasCategories(int kind)
{
    return slot(kind) >= 0;
}

const std::vector<LibraryCategory>& LibraryCategories::Of(int kind) const
{
    // Static because a reference to it is returned.
    static const std::vector<LibraryCategory> none;
    const int s = slot(kind);
    return s < 0 ? none : m_lists[size_t(s)];
}

int LibraryCategories::Current(int kind) const
{
    const int s = slot(kind);
    return s < 0 ? 0 : m_current[size_t(s)];
}

void LibraryCategories::SetCurrent(int kind, int category)
{
    // The category isn't checked against the list: page templates use values from 10 up, while
    // their list has six entries. Code that indexes a list with the current category has to check
    // it first.
    if (const int s = slot(kind); s >= 0)
        m_current[size_t(s)] = category;
}

int LibraryCategories::RememberedSlot(int kind)
{
    // Photos have a remembered folder but no categories, so they aren't in the table.
    if (kind == 1)
        return RememberedPhotos;
    const KindTexts* t = textsOf(kind);
    return t ? t->remembered : -1;
}

QString LibraryCategories::KindFolder(int kind)
{
    const KindTexts* t = textsOf(kind);
    return t ? QString::fromLatin1(t->folder) : QString();
}

std::string LibraryCategories::Key(int kind)
{
    const KindTexts* t = textsOf(kind);
    return t ? std::string(t->key) : std::string();
}

void LibraryCategories::AddResourceCategory(const std::string& line, const std::string& key,
                                            std::vector<LibraryCategory>& list)
{
    // Only a line of this key: "menumask" must not take "menumaskx=..." nor
    // a line that merely mentions the key in its value.
    if (key.empty() || line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
        return;
    // "menumask=Round,round,x" gives the name "Round" and the folder "round"; the part after the
    // second comma is ignored. "menumask=Round" alone gives the folder "standard".
    const std::string rest = line.substr(key.size() + 1);
    const size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        list.push_back({rest, "standard"});
        return;
    }
    const std::string name = rest.substr(0, comma);
    if (name == "standard")
        return;
    const std::string after = rest.substr(comma + 1);
    list.push_back({name, after.substr(0, after.find(','))});
}

void LibraryCategories::Load(const std::vector<std::string>& resourceLines, const std::array<std::string, 7>& remembered)
{
    for (const KindTexts& t : kTexts) {
        std::vector<LibraryCategory>& list = m_lists[size_t(slot(t.kind))];
        list.clear();
        if (t.kind == 6) {
            // The order must match the constants from kSampleAlbums to kCurrentTemplate, which are
            // used as indexes into this list.
            list.push_back({gbk("本地样册"), std::string()});
            list.push_back({gbk("基本模板"), "standard"});
            list.push_back({gbk("用户模板"), gbk("用户模板")});
            list.push_back({gbk("网站样册"), std::string()});
            // "其它位置..." lists the folder the user picked last, also after a rebuild.
            list.push_back({gbk("其它位置..."), remembered[RememberedPageTemplates]});
            // The current template (set by the gallery or message 1244), no menu item.
            list.push_back({std::string(), m_currentTemplate});
            continue;
        }
        list.push_back({gbk(t.first), "standard"});
        for (const std::string& line : resourceLines)
            AddResourceCategory(line, t.key, list);
        // The user's entry has no fixed index: with two resources added it is at 3, with none at
        // 1.
        list.push_back({gbk(t.last), remembered[size_t(t.remembered)]});
    }
}

void LibraryCategories::SetCurrentTemplate(const std::string& name)
{
    // Kept in both places: the member carries the name through the next Load, and the list entry
    // makes it count now.
    m_currentTemplate = name;
    m_lists[size_t(slot(6))].at(kCurrentTemplate).folder = name;
}

std::vector<std::string> LibraryCategories::ReadResourceLines()
{
    std::vector<std::string> lines;
    const QString path = platform::paths::FindDataFile(QStringLiteral("Resource.ini"));
    // A missing file is no error: the lists then have only their fixed entries.
    if (!QFileInfo::exists(path))
        return lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::ShowMessage(QStringLiteral("文件格式出错，请确认后再试。"), platform::MB_OK);
        return lines;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Takes off both characters of a Windows line end, which would otherwise become part of
        // the folder name.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.emplace_back(line.constData(), size_t(line.size()));
    }
    return lines;
}

void LibraryCategories::LoadFromFiles()
{
    std::array<std::string, 7> remembered;
    const CEnvParam& env = Env();
    // The positions are those of RememberedFolder, so the folders are copied index for index.
    for (size_t i = 0; i < remembered.size(); ++i)
        remembered[i] = env.m_folders[i];
    Load(ReadResourceLines(), remembered);
}
