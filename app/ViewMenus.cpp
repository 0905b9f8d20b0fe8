#include "app/ViewMenus.h"

#include "library/PageCountOptions.h"
#include "app/FrameCommands.h"

#include <algorithm>

namespace {

MenuItem item(int id, const char* text, bool enabled = true, bool checked = false)
{
    MenuItem m;
    m.id = id;
    m.text = QString::fromUtf8(text);
    m.enabled = enabled;
    m.checked = checked;
    return m;
}

MenuItem sub(const char* text, std::vector<MenuItem> items)
{
    MenuItem m;
    m.text = QString::fromUtf8(text);
    m.items = std::move(items);
    return m;
}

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

constexpr ThreeDItem kThreeD[] = {
    {32812, "无立体效果", 0},  {32811, "等轴左下", 1}, {32813, "等轴右上", 2},   {32814, "等长顶部朝上", 3},
    {32815, "等长底部朝下", 4}, {32817, "离轴1左", 5}, {32818, "离轴1右", 6},    {32819, "离轴1上", 7},
    {32820, "离轴2左", 8},      {32821, "离轴2右", 9}, {32822, "离轴2上", 10},   {32834, "自定义立体效果", -1},
};

} // namespace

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
        entry.id = 2000 + int(i);
        entry.text = PageCountOptions::MenuItemText(uint32_t(counts[i]));
        m.items.push_back(entry);
    }
    return m;
}

Menu Rotate()
{
    return {QStringLiteral("旋转"),
            {item(32811, "按角度旋转"), item(32836, "上下翻转"), item(32810, "左右翻转"), item(32809, "翻转90度")}};
}

Menu Edit(const ViewMenuState& s)
{
    const bool single = s.selectedLive && s.multiCount == 1;
    const bool photo = s.selectedKind == 1 || s.selectedKind == 2;
    return {QStringLiteral("图片编辑"),
            {item(32838, "剪切图片", s.selectedLive), item(32839, "复制图片", s.selectedLive),
             item(32840, "粘贴图片", s.clipboardElements), item(34030, "导出图片......", single),
             MenuItem::Separator(), item(32833, "保存图片模板", single && s.selectedHasMaskOrFrame),
             item(32822, "设置透明度......", single && photo), item(32847, "编辑照片", single)}};
}

Menu View(const ViewMenuState& s)
{
    const auto zoom = [&s](int id, const char* text) { return item(id, text, true, id == 35143 + s.zoomIndex); };
    return {QStringLiteral("放大视图"),
            {zoom(35149, "自定义视图"), zoom(35144, "全视图"), zoom(35145, "放大150%"), zoom(35146, "放大250%"),
             zoom(35147, "放大350%"), zoom(35148, "放大450%"),
             item(33938, s.layoutMode == 1 ? "侧面显示列表窗" : "顶部显示列表窗", s.listVisible),
             item(33937, s.listVisible ? "关闭图片列表窗" : "打开图片列表窗"), item(32831, "使用网格", true, s.grid),
             item(32837, "使用标尺", true, s.ruler)}};
}

Menu Page(const ViewMenuState& s)
{
    const int c = s.currentSlot, P = s.pageCount, S = s.slotCount;
    const bool removable = s.basePageCount < P && c > 0;
    MenuItem cross = item(32851, "允许跨页编辑", s.spreadEditingAllowed, s.crossPageEditing);
    return {QStringLiteral("页面设置"),
            {sub("保存页面模板", {item(32775, "固定模板"), item(1996, "活动模板")}),
             sub("另存页面模板", {item(32785, "固定模板"), item(32788, "活动模板")}), cross,
             item(32828, "把底色应用于全部页面", s.pageColourApplied), item(32862, "定义页面布置......"),
             MenuItem::Separator(), item(32860, "插入空白页面", c != -1 && P <= 97),
             item(32857, "页面删除", removable), item(32858, "页面剪切", removable),
             item(32859, "页面复制", c != -1 && c < S), item(32861, "页面黏贴", s.clipboardPage),
             MenuItem::Separator(), item(34023, "编辑左背景", s.backgrounds[0]),
             item(34025, "编辑右背景", s.backgrounds[1]),
             item(34027, "转换成照片", s.backgrounds[0] || s.backgrounds[1]), item(34031, "设置背景颜色")}};
}

Menu Arrange(const ViewMenuState& s)
{
    const bool single = s.selectedLive && s.multiCount == 1;
    const bool up = single && (!s.selectedLastInZ || s.selectedBehindBackground);
    const bool down = single && !s.selectedFirstInZ;
    const bool underBackground = s.selectedLive && s.selectedKind == 1 && !s.selectedBehindBackground &&
                                 (s.backgrounds[0] || s.backgrounds[1]);
    const bool align = s.multiCount > 0;
    return {QStringLiteral("照片显示"),
            {item(35012, "移至最前", up), item(35013, "移至最底", down), item(35014, "往前移动", up),
             item(35015, "往下移动", down), item(32823, "移至背景后", underBackground), MenuItem::Separator(),
             sub("排列方式", {item(32869, "单页排列", true, s.arrangement == 0),
                              item(32870, "双页排列", true, s.arrangement == 1)}),
             MenuItem::Separator(), item(32863, "左对齐", align), item(32865, "左右居中", align),
             item(32864, "右对齐", align), MenuItem::Separator(), item(32866, "顶端对齐", align),
             item(32868, "上下居中", align), item(32867, "底端对齐", align)}};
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
    const auto it = std::find_if(std::begin(kThreeD), std::end(kThreeD), [id](const ThreeDItem& t) { return t.id == id; });
    if (it == std::end(kThreeD) || it->preset < 0)
        return std::nullopt;
    const std::array<double, 3> a = ThreeDPreset(it->preset);
    return std::array<double, 4>{a[0], a[1], a[2], 0.0};
}

Menu File()
{
    return {QStringLiteral("文件"),
            {item(127, "新画册"), item(125, "打开画册"), item(126, "另存画册"), item(124, "保存画册"),
             item(32820, "输出自浏览画册"), item(32821, "导入自浏览画册"), item(35143, "修改画册信息"),
             item(33104, "编辑画册类型"), item(32773, "属性")}};
}

Menu Service()
{
    return {QStringLiteral("公司主页"),
            {item(32812, "访问公司主页"), item(32813, "发送建议及错误报告"), item(32816, "获得本画册单价"),
             item(32826, "定单清单"), item(32829, "注册帐号"), item(32834, "修改帐号"), item(32832, "激活帐号")}};
}

Menu Help()
{
    return {QStringLiteral("在线帮助"), {item(32781, "查看帮助"), item(35190, "联系我们")}};
}

Menu ListSize(const ViewMenuState& s)
{
    const int rate = int(s.listRate + 0.5f);
    return {QStringLiteral("列表尺寸"),
            {item(33934, "小图标列表", true, rate == 1), item(33935, "中图标列表", true, rate == 2),
             item(33936, "大图标列表", true, rate == 3),
             item(35336, s.layoutMode == 1 ? "侧面显示列表" : "顶部显示列表"), item(35339, "刷新列表内容")}};
}

} // namespace ViewMenus
