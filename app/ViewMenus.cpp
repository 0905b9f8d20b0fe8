/*
 * Builds each popup menu as plain data. The functions that take a ViewMenuState read only that
 * snapshot, so the enabled flags, check marks and captions are settled when the menu is built and
 * do not follow later changes. The helpers item and sub make the entries, and Menu::Find searches
 * the finished tree by id. The kThreeD table serves twice: ThreeD turns its rows into entries, and
 * ThreeDValues turns a chosen id back into numbers.
 */
#include "app/ViewMenus.h"

#include "app/FrameCommands.h"
#include "document/CommandIds.h"
#include "library/PageCountOptions.h"

#include <algorithm>

namespace {

using namespace ViewMenus;

// The text is decoded as UTF-8, so the literals passed in have to be stored as UTF-8 for the
// captions to come out right.
MenuItem item(int id, const char* text, bool enabled = true, bool checked = false)
{
    MenuItem m;
    m.id = id;
    m.text = QString::fromUtf8(text);
    m.enabled = enabled;
    m.checked = checked;
    return m;
}

// The entry keeps id 0, since a sub-menu is opened and not chosen; its filled items list is what
// marks it as a sub-menu.
MenuItem sub(const char* text, std::vector<MenuItem> items)
{
    MenuItem m;
    m.text = QString::fromUtf8(text);
    m.items = std::move(items);
    return m;
}

// Searches depth first and returns the first match in menu order. Separators and entries with a
// sub-menu are never matched themselves, so their default id 0 cannot be taken for a command, but
// the entries inside a sub-menu are searched.
const MenuItem* findIn(const std::vector<MenuItem>& items, int id)
{
    for (const MenuItem& m : items) {
        if (!m.separator && m.items.empty() && m.id == id)
            return &m;
        if (const MenuItem* inner = findIn(m.items, id))
            return inner;
    }
    return nullptr;
}

// The 3-D menu's items and the preset each one takes.
struct ThreeDItem {
    int id;
    const char* text;
    int preset; // -1 the custom dialog
};

// An id has to stand in one row only, because ThreeDValues stops at the first match. The row order
// is the order shown in the menu; the preset is stored in each row, so moving a row does not
// change its effect.
constexpr ThreeDItem kThreeD[] = {
    {THREED_NONE, "无立体效果", 0},
    {THREED_ISOMETRIC_LEFT_DOWN, "等轴左下", 1},
    {THREED_ISOMETRIC_RIGHT_UP, "等轴右上", 2},
    {THREED_ISOMETRIC_TOP_UP, "等长顶部朝上", 3},
    {THREED_ISOMETRIC_BOTTOM_DOWN, "等长底部朝下", 4},
    {THREED_OFF_AXIS1_LEFT, "离轴1左", 5},
    {THREED_OFF_AXIS1_RIGHT, "离轴1右", 6},
    {THREED_OFF_AXIS1_UP, "离轴1上", 7},
    {THREED_OFF_AXIS2_LEFT, "离轴2左", 8},
    {THREED_OFF_AXIS2_RIGHT, "离轴2右", 9},
    {THREED_OFF_AXIS2_UP, "离轴2上", 10},
    {THREED_CUSTOM, "自定义立体效果", -1},
};

} // namespace

// The pointer leads into this menu's own items, so it is valid only while the menu lives and its
// vectors are not changed.
const MenuItem* Menu::Find(int id) const
{
    return findIn(items, id);
}

namespace ViewMenus {

Menu PageCount(const std::vector<int>& counts)
{
    Menu m{QStringLiteral("画册页数"), {}};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        MenuItem entry;
        // The id carries the index and not the page count: the entry for counts[3] gets 2003, and
        // taking PAGE_COUNT_FIRST off a chosen id gives the index back. The caller needs the same
        // list, in the same order, to read the choice.
        entry.id = PAGE_COUNT_FIRST + int(i);
        entry.text = PageCountOptions::MenuItemText(uint32_t(counts[i]));
        m.items.push_back(entry);
    }
    return m;
}

Menu Rotate()
{
    return {QStringLiteral("旋转"),
            {item(MENU_ROTATE_BY_ANGLE, "按角度旋转"), item(MENU_FLIP_VERTICAL, "上下翻转"),
             item(MENU_FLIP_HORIZONTAL, "左右翻转"), item(MENU_ROTATE_90, "翻转90度")}};
}

Menu Edit(const ViewMenuState& s)
{
    // Cut and copy need only a live selection, while the entries that use single also need a
    // multiple selection of exactly one. With three elements selected, cut and copy stay enabled
    // and export is greyed.
    const bool single = s.selectedLive && s.multiCount == 1;
    const bool photo = s.selectedKind == 1 || s.selectedKind == 2;
    return {QStringLiteral("图片编辑"),
            {item(CANVAS_CUT, "剪切图片", s.selectedLive), item(CANVAS_COPY, "复制图片", s.selectedLive),
             item(CANVAS_PASTE, "粘贴图片", s.clipboardElements), item(CANVAS_EXPORT_PICTURE, "导出图片......", single),
             MenuItem::Separator(), item(CANVAS_PHOTO_TEMPLATE, "保存图片模板", single && s.selectedHasMaskOrFrame),
             item(CANVAS_SET_TRANSPARENT, "设置透明度......", single && photo),
             item(MENU_EDIT_PHOTO, "编辑照片", single)}};
}

Menu View(const ViewMenuState& s)
{
    // The check mark is worked out from the id, so the zoom ids must follow the order of the zoom
    // indexes. Index 1 checks CANVAS_ZOOM_ALL itself, and index 3 checks the id two above it.
    const auto zoom = [&s](int id, const char* text) {
        return item(id, text, true, id == CANVAS_ZOOM_ALL - 1 + s.zoomIndex);
    };
    // The two list entries name the change they would make and not the present state: with
    // layoutMode 1 the caption offers the side. Moving the list is enabled only while it is
    // visible; showing or hiding it is enabled in both states.
    return {QStringLiteral("放大视图"),
            {zoom(CANVAS_CUSTOM_VIEW, "自定义视图"), zoom(CANVAS_ZOOM_ALL, "全视图"), zoom(CANVAS_ZOOM_150, "放大150%"),
             zoom(CANVAS_ZOOM_250, "放大250%"), zoom(CANVAS_ZOOM_350, "放大350%"), zoom(CANVAS_ZOOM_450, "放大450%"),
             item(MENU_LIST_PLACE, s.layoutMode == 1 ? "侧面显示列表窗" : "顶部显示列表窗", s.listVisible),
             item(MENU_LIST_SHOWN, s.listVisible ? "关闭图片列表窗" : "打开图片列表窗"),
             item(CANVAS_GRID, "使用网格", true, s.grid), item(CANVAS_RULER, "使用标尺", true, s.ruler)}};
}

Menu Page(const ViewMenuState& s)
{
    const int c = s.currentSlot, P = s.pageCount, S = s.slotCount;
    // Deleting and cutting need more pages than the base count and a slot after the first. With a
    // base of 20, an album of 20 pages allows neither; with 22 pages slot 1 can be removed, but
    // slot 0 cannot.
    const bool removable = s.basePageCount < P && c > 0;
    MenuItem cross = item(IDD_FIXALLOW, "允许跨页编辑", s.spreadEditingAllowed, s.crossPageEditing);
    // A current slot of -1 disables inserting and copying. Inserting is still offered at 97 pages
    // and greyed from 98 on.
    return {QStringLiteral("页面设置"),
            {sub("保存页面模板", {item(ID_FIXEDTEMPLATE, "固定模板"), item(IDC_ONCETEMPLATE, "活动模板")}),
             sub("另存页面模板", {item(ID_SAVEASMODEL, "固定模板"), item(ID_SAVEASMODELONCE, "活动模板")}), cross,
             item(IDR_BACKCOLORALL, "把底色应用于全部页面", s.pageColourApplied),
             item(IDR_PAGELAYOUT, "定义页面布置......"), MenuItem::Separator(),
             item(IDR_INSERTNEW, "插入空白页面", c != -1 && P <= 97), item(IDR_PAGEDELETE, "页面删除", removable),
             item(IDR_PAGECUT, "页面剪切", removable), item(IDR_PAGECOPY, "页面复制", c != -1 && c < S),
             item(IDR_PAGEPASTE, "页面黏贴", s.clipboardPage), MenuItem::Separator(),
             item(IDR_EDITLEFTBACK, "编辑左背景", s.backgrounds[0]),
             item(IDR_EDITRIGHTBACK, "编辑右背景", s.backgrounds[1]),
             item(IDR_TOPHOTO, "转换成照片", s.backgrounds[0] || s.backgrounds[1]),
             item(MENU_PAGE_COLOUR, "设置背景颜色")}};
}

Menu Arrange(const ViewMenuState& s)
{
    const bool single = s.selectedLive && s.multiCount == 1;
    // An element behind the background can move up even when it is last in the drawing order.
    const bool up = single && (!s.selectedLastInZ || s.selectedBehindBackground);
    const bool down = single && !s.selectedFirstInZ;
    // Unlike the moves above, this does not ask for a single selection. It needs a live element of
    // kind 1 that is not yet behind, and at least one of the two backgrounds.
    const bool underBackground =
        s.selectedLive && s.selectedKind == 1 && !s.selectedBehindBackground && (s.backgrounds[0] || s.backgrounds[1]);
    // Alignment looks only at the multiple selection, so one element in it is enough.
    const bool align = s.multiCount > 0;
    return {QStringLiteral("照片显示"),
            {item(CANVAS_BRING_TO_FRONT, "移至最前", up), item(CANVAS_SEND_TO_BACK, "移至最底", down),
             item(CANVAS_STEP_UP, "往前移动", up), item(CANVAS_STEP_DOWN, "往下移动", down),
             item(IDM_UNDERBACKGROUND, "移至背景后", underBackground), MenuItem::Separator(),
             sub("排列方式", {item(IDR_ALIGNSINGLE, "单页排列", true, s.arrangement == 0),
                              item(MENU_ARRANGE_DOUBLE, "双页排列", true, s.arrangement == 1)}),
             MenuItem::Separator(), item(CANVAS_ALIGN_PAGE_LEFT, "左对齐", align),
             item(CANVAS_ALIGN_PAGE_HCENTER, "左右居中", align), item(CANVAS_ALIGN_PAGE_RIGHT, "右对齐", align),
             MenuItem::Separator(), item(CANVAS_ALIGN_PAGE_TOP, "顶端对齐", align),
             item(CANVAS_ALIGN_PAGE_VCENTER, "上下居中", align), item(CANVAS_ALIGN_PAGE_BOTTOM, "底端对齐", align)}};
}

Menu ThreeD()
{
    Menu m{QStringLiteral("三维视图"), {}};
    for (const ThreeDItem& t : kThreeD)
        m.items.push_back(item(t.id, t.text));
    return m;
}

std::optional<std::array<double, 4>> ThreeDValues(int id)
{
    const auto it =
        std::find_if(std::begin(kThreeD), std::end(kThreeD), [id](const ThreeDItem& t) { return t.id == id; });
    // The custom row is found but has preset -1, so it gives no values, just like an unknown id.
    // THREED_NONE has preset 0 and does give values, so a caller can tell "no effect" from
    // "nothing to set".
    if (it == std::end(kThreeD) || it->preset < 0)
        return std::nullopt;
    // The preset supplies the first three values and the fourth is always 0.0: id 32813 takes the
    // three of preset 2 and adds the zero.
    const std::array<double, 3> a = ThreeDPreset(it->preset);
    return std::array<double, 4>{a[0], a[1], a[2], 0.0};
}

// This menu takes no snapshot, so its entries are enabled whatever the state of the album; whoever
// acts on the id has to check whether the command applies.
Menu File()
{
    return {QStringLiteral("文件"),
            {item(VIEW_NEW_ALBUM, "新画册"), item(VIEW_OPEN_ALBUM, "打开画册"), item(VIEW_SAVE_ALBUM_AS, "另存画册"),
             item(VIEW_SAVE_ALBUM, "保存画册"), item(IDR_TOVIEWERFILE, "输出自浏览画册"),
             item(IDR_IMPORTVIEWERFILE, "导入自浏览画册"), item(IDM_BINDING, "修改画册信息"),
             item(IDM_SETALBUMTYPE, "编辑画册类型"), item(IDC_ALBUMATTRIBUTE, "属性")}};
}

Menu Service()
{
    return {QStringLiteral("公司主页"),
            {item(IDD_HOMEPAGE, "访问公司主页"), item(IDD_ADVICE, "发送建议及错误报告"),
             item(IDD_GETPRICE, "获得本画册单价"), item(IDR_ORDERLIST, "定单清单"), item(IDR_NEWUSER, "注册帐号"),
             item(IDD_MODIFYCOUNT, "修改帐号"), item(IDD_ACTIVATEUSER, "激活帐号")}};
}

Menu Help()
{
    return {QStringLiteral("在线帮助"), {item(HELP_VIEW, "查看帮助"), item(ID_CONTACTUS, "联系我们")}};
}

Menu ListSize(const ViewMenuState& s)
{
    // Rounds to the nearest size, so 1.5 and 2.4 both check the medium entry. A rate that rounds
    // to something outside 1 to 3 checks none of them.
    const int rate = int(s.listRate + 0.5f);
    return {QStringLiteral("列表尺寸"),
            {item(MENU_LIST_SMALL, "小图标列表", true, rate == 1),
             item(MENU_LIST_MEDIUM, "中图标列表", true, rate == 2),
             item(MENU_LIST_LARGE, "大图标列表", true, rate == 3),
             item(MENU_LIST_LAYOUT, s.layoutMode == 1 ? "侧面显示列表" : "顶部显示列表"),
             item(VIEW_REFRESH_LIST, "刷新列表内容")}};
}

} // namespace ViewMenus
