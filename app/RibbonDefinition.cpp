#include "app/RibbonDefinition.h"

#include "app/CommandIds.h"

#include <QHash>

#include <functional>
#include <set>

namespace {

struct LabelEntry {
    int id;
    const char* text;
};

// Labels of the ribbon elements; for commands without one, the tooltip.
constexpr LabelEntry kLabels[] = {
    {IDD_FILE_NEW, "新建(&N)"},
    {IDD_FILE_OPEN, "打开(&O)..."},
    {IDD_FILE_SAVE, "保存(&S)"},
    {IDD_FILE_SAVE_AS, "另存为(&A)..."},
    {IDC_INPUTTEMPLATE, "导入画册样板"},
    {IDR_TOVIEWERFILE, "输出自浏览画册"},
    {IDR_IMPORTVIEWERFILE, "导入自浏览画册"},
    {IDM_BINDING, "修改画册信息"},
    {IDM_SETALBUMTYPE, "编辑画册类型"},
    {IDC_ALBUMATTRIBUTE, "属性"},
    {ID_CONTACTUS, "联系我们"},
    {IDC_LOCALHELP, "帮助文档"},
    {ID_APP_EXIT, "退出(&X)"},
    {ID_HELP_FINDER, "帮助"},
    {ID_HELP, "帮助"},
    {ID_CONTEXT_HELP, "帮助"},
    {IDC_TOGGLEPANE, "能区最小化"},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "蓝色样式"},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "黑色样式"},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "银色样式"},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "水绿色样式"},
    {ID_VIEW_APPLOOK_WINDOWS_7, "浅蓝样式"},
    {ID_PREVIOUS_PAGE, "上一页"},
    {ID_NEXT_PAGE, "下一页"},
    {ID_COVER_PAGE, "至封面"},
    {ID_LAST_PAGE, "至封底"},
    {ID_DELETE_MENU, "删除"},
    {ID_ROTATE_MENU, "旋转"},
    {ID_ARRANGE_MENU, "排列"},
    {ID_3D_MENU, "立体"},
    {ID_EDIT_PASTE, "粘贴"},
    {ID_EDIT_CUT, "剪切"},
    {ID_EDIT_COPY, "复制"},
    {IDC_IMAGEDELETE, "删除"},
    {IDC_DELETEIMAGE, "删除图片"},
    {IDR_MASKCANCEL, "删除蒙板"},
    {IDR_DELETEBOUNDARY, "删除镶边"},
    {ID_DELIMAGEBOUNDARY, "删除边框"},
    {ID_DELSHADOW, "删除阴影"},
    {IDR_DELMODELBACK, "删除左背景"},
    {IDR_DELRIGHTMODELBACK, "删除右背景"},
    {IDR_BKGROUNDCANCEL, "删除背景拼图"},
    {IDR_TEMPLATECANCEL, "删除布置模板"},
    {IDC_DELETELEADLINE, "删除引线"},
    {IDM_DELCARTNODE, "删除节点"},
    {ID_EDIT_UNDO, "撤销"},
    {ID_EDIT_REDO, "重做"},
    {IDC_EDIT_ZUHE, "组合"},
    {IDD_FILLMODECOMBINE, "按图片方式组合"},
    {IDD_FILLMODEALTERNATE, "按翼边方式组合"},
    {IDD_FILLMODEOUTLINE, "按轮廓方式组合"},
    {IDD_FILLMODEBREAK, "分解图片"},
    {IDC_SELECTITEM, "选择"},
    {IDC_SELECTALL, "全选"},
    {IDC_SELECTONE, "选择对象"},
    {IDC_SELECTANOTHER, "增加选择"},
    {IDC_SELECTWINDOW, "窗口选择"},
    {IDC_FONTINSERT, "文字"},
    {IDC_CALENDARINSERT, "日历"},
    {IDC_SHAPEINSERT, "图形"},
    {IDC_CARTOON, "漫画"},
    {IDC_EXTCARTOON, "延展"},
    {IDR_INSERTNEW, "新增"},
    {IDR_PAGEDELETE, "删除"},
    {IDR_PAGECUT, "剪切"},
    {IDR_PAGECOPY, "复制"},
    {IDR_PAGEPASTE, "粘贴"},
    {IDR_PAGELAYOUT, "布置"},
    {IDD_FIXALLOW, "跨页编辑"},
    {IDR_ALIGNSINGLE, "单页排列"},
    {IDC_SETPAGENUM, "页数"},
    {IDC_BACKGROUNDSETUP, "设置"},
    {IDR_EDITLEFTBACK, "编辑左背景"},
    {IDR_EDITRIGHTBACK, "编辑右背景"},
    {IDR_TOPHOTO, "转换成照片"},
    {IDR_BACKCOLORALL, "把底色应用于全部页面"},
    {IDC_BKCOLORGALLERY, "颜色"},
    {ID_BKCOLOR_MORE, "其它颜色(&C)"},
    {ID_BKCOLOR_FILL, "填充效果(&F)"},
    {IDC_SUBMIT, "制作"},
    {IDC_SETUP, "设置"},
    {IDD_HOME, "用户"},
    {IDD_HOMEPAGE, "访问公司主页"},
    {IDD_ADVICE, "发送建议及错误报告"},
    {IDD_GETPRICE, "获得本画册单价"},
    {IDR_ORDERLIST, "订单清单"},
    {IDR_NEWUSER, "注册账号"},
    {IDD_MODIFYCOUNT, "修改账号"},
    {IDD_ACTIVATEUSER, "激活账号"},
    {IDR_SAVETEMPLATE, "样板"},
    {ID_FIXEDTEMPLATE, "保存固定样板"},
    {IDC_ONCETEMPLATE, "保存活动样板"},
    {ID_SAVEASMODEL, "另存固定样板"},
    {ID_SAVEASMODELONCE, "另存活动样板"},
    {IDC_BROWSE_WEB_TEMPLATE, "从网络下载样板"},
    {IDC_PAILIE, "排列"},
    {IDC_TOP, "置于顶层(&T)"},
    {IDC_STEPUP, "上移一层(&P)"},
    {IDC_BOTTOM, "置于底层(&B)"},
    {IDC_STEPDOWN, "下移一层(&D)"},
    {IDM_UNDERBACKGROUND, "移至背景后"},
    {IDC_SETALIGN, "对齐"},
    {IDD_ALIGNLEFT, "左对齐(&L)"},
    {IDD_ALIGNMID, "左右居中(&M)"},
    {IDD_ALIGNRIGHT, "右对齐(&R)"},
    {IDD_ALIGNTOP, "上对齐(&P)"},
    {IDD_ALIGNCENTER, "上下居中(&C)"},
    {IDD_ALIGNBOTTOM, "下对齐(&O)"},
    {IDD_ALIGNCROSS, "横向等距(&S)"},
    {IDD_ALIGNDOWN, "纵向等距(&N)"},
    {IDD_SAMEWIDTH, "等宽度(&W)"},
    {IDD_SAMEHEIGHT, "等高度(&H)"},
    {IDD_SAMESIZE, "等尺寸(&Z)"},
    {IDC_ROTATE, "旋转"},
    {IDR_ROTATE90, "向右旋转90度(&R)"},
    {IDC_REVROTATE90, "向左旋转90度(&L)"},
    {IDC_ROTATE180, "旋转180度(&T)"},
    {IDC_HORZFLIP, "水平翻转(&H)"},
    {IDC_VERTFLIP, "垂直翻转(&V)"},
    {IDC_SET3DIMENSION, "立体"},
    {ID_3D_CUSTOM, "自定义立体效果(&R)"},
    {IDC_ZOOMOUT, "放大"},
    {IDC_ZOOMIN, "缩小"},
    {IDC_VIEWDT, "动态"},
    {IDC_VIEWALL, "全视图"},
    {IDC_VIEW15, "放大150%"},
    {IDC_VIEW25, "放大250%"},
    {IDC_VIEW35, "放大350%"},
    {IDC_VIEW40, "放大450%"},
    {IDC_FULLSCREEN, "预览"},
    {IDC_RULLER, "标尺"},
    {IDC_GRID, "网格"},
    {ID_VIEW_STATUS_BAR, "状态栏"},
    {IDC_SHOWTOPIMAGELIST, "顶部显示列表窗"},
    {IDC_CLOSEIMAGELIST, "关闭图片列表窗"},
    {IDC_SHOWPAGEBUTTON, "显示翻页按键"},
    {IDC_EXPORTPHOTO, "导出"},
    {IDD_PHOTOTEMPLATE, "模板"},
    {IDC_PHOTOZOOMOUT, "放大照片"},
    {IDC_PHOTOZOOMIN, "缩小照片"},
    {IDC_PHOTOSTYLE, "照片效果"},
    {IDC_PHOTOEDIT, "照片编辑"},
    {IDC_PHOTOSETTRANSPARENT, "Button6"},
    {IDC_RESETPHOTOCOLOR, "Button6"},
    {IDD_PHOTOSIZE, "Button6"},
    {ID_RAWSIZE, "照片原始尺寸"},
    {ID_1INCH, "1英寸照片"},
    {ID_2INCH, "2英寸照片"},
    {ID_5INCH, "5英寸照片"},
    {ID_6INCH, "6英寸照片"},
    {ID_7INCH, "7英寸照片"},
    {IDD_SHOWASBACKGRD, "整页显示照片"},
    {IDD_ASHALFBACKGRD, "半页显示照片"},
    {IDD_MODELBACKGRD, "作为背景"},
    {IDD_MODELHALFBACKGRD, "作为半背景"},
    {IDC_PHOTOCLIP, "裁剪"},
    {IDC_PHOTOCLIPSWITCH, "反向"},
    {IDC_FONTSTYLE, "格式"},
    {IDC_FONTMORPH, "变形"},
    {IDC_FONTGAP, "间距"},
    {IDC_FONTFORMAT, "文字方向"},
    {IDC_FONT_SAMEHEIGHT, "等高字符"},
    {IDC_FONTEDIT, "文字编辑"},
    {IDC_FONTBACKGRD, "文字背景"},
    {IDC_FONTBOLD, "加粗"},
    {IDC_FONTITALIC, "倾斜"},
    {IDC_FONTALIGNMENT, "左右对齐"},
    {IDC_FONTALIGNLEFT, "左对齐(&L)"},
    {IDC_FONTALIGNMID, "居中(&M)"},
    {IDC_FONTALIGNRIGHT, "右对齐(&R)"},
    {IDC_TEXTALIGNMENT, "段落对齐"},
    {IDC_TEXTALIGNMENT_TOP, "置于顶端(&T)"},
    {IDC_TEXTALIGNMENT_MID, "置于中部(&M)"},
    {IDC_TEXTALIGNMENT_BOTTOM, "置于底部(&B)"},
    {IDC_REFITFONT, "调整"},
    {IDC_FONT_VERT_DIRECTSHOW, "竖显"},
    {IDC_FONT_AUTORETURN, "换行"},
    {IDC_FONTSHAPE, "外形"},
    {IDC_CALENDARYEAR, "年"},
    {IDC_CALENDARMONTH, "月"},
    {IDC_CALENDAR_WEEK, "周数"},
    {IDC_WEEK_SINGLE, "单周排列"},
    {IDC_WEEK_TWO, "双周排列"},
    {IDC_WEEK_THREE, "三周排列"},
    {IDC_WEEK_ALL, "全部排列"},
    {IDC_SIMPLECALENDAR, "农历"},
    {IDC_CALENDARSETUP, "设置"},
    {ID_MONTHNAME_ENGLISH, "英文月份"},
    {ID_MONTHNAME_CHINESE, "中文月份"},
    {ID_MONTHNAME_TRADITIONAL, "繁体中文月份"},
    {ID_MONTHNAME_LUNAR, "农历月份"},
    {ID_MONTHNAME_NONE, "无月份名"},
    {ID_SIXTHWEEK_FIFTH, "第五周"},
    {ID_SIXTHWEEK_FIRST, "第一周"},
    {ID_SIXTHWEEK_SIX, "六周"},
    {IDC_CALENDAR_MAIN_COLOR, "日历"},
    {IDC_WEEKEND_COLOR, "周末"},
    {IDC_HOLIDAY_COLOR, "节日"},
    {ID_CALENDAR_MAIN_COLOR_MORE, "其它颜色(&C)"},
    {ID_WEEKEND_COLOR_MORE, "其它颜色(&C)"},
    {ID_HOLIDAY_COLOR_MORE, "其它颜色(&C)"},
    {IDC_SHAPESTYLE, "填充图形"},
    {IDC_SHAPETOCARTOON, "转成漫画"},
    {IDC_INSERTVERTEX, "插入节点"},
    {IDC_DELETEVERTEX, "删除节点"},
    {IDC_LASTPOINT, "上一步"},
    {IDD_BSPLINECANCEL, "取消"},
    {IDD_BSPLINEOK, "完成"},
    {IDR_CLOSEBSPLINE, "封闭曲线"},
    {IDC_EDITCARTOONFEATHER, "编辑"},
    {IDC_ADDLEADLINE, "增加"},
    {IDC_LEADLINETYPE, "类型"},
    {IDC_LINELEADSHAPE, "直线引线"},
    {IDC_ARCLEADSHAPE, "弧形引线"},
    {IDC_BOBLELEADSHAPE, "珠串引线"},
};

using K = RibbonKind;

RibbonElement E(int id, K kind = K::Button)
{
    return RibbonElement{id, kind, {}, 0, {}};
}

RibbonElement Menu(int id, std::vector<RibbonElement> items, K kind = K::Menu, const char* caption = "")
{
    return RibbonElement{id, kind, std::move(items), 0, QString::fromUtf8(caption)};
}

RibbonElement Group(std::vector<RibbonElement> items)
{
    return RibbonElement{0, K::Group, std::move(items), 0, {}};
}

RibbonElement Combo(int id, int width, K kind = K::Combo)
{
    return RibbonElement{id, kind, {}, width, {}};
}

RibbonDefinition build()
{
    RibbonDefinition d;
    d.applicationMenuName = QStringLiteral("文件");
    d.applicationMenu = {E(IDD_FILE_NEW),
                         E(IDD_FILE_OPEN),
                         E(IDD_FILE_SAVE),
                         E(IDD_FILE_SAVE_AS),
                         E(IDC_INPUTTEMPLATE),
                         E(IDR_TOVIEWERFILE),
                         E(IDR_IMPORTVIEWERFILE),
                         E(IDM_BINDING, K::LargeButton),
                         E(IDM_SETALBUMTYPE, K::LargeButton),
                         E(IDC_ALBUMATTRIBUTE),
                         E(ID_CONTACTUS, K::LargeButton),
                         E(IDC_LOCALHELP)};
    d.exitButton = ID_APP_EXIT;
    d.recentListLabel = QStringLiteral("最近使用的文档");
    d.quickAccess = {IDD_FILE_NEW, IDD_FILE_OPEN, IDD_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_REDO};
    d.tabButtons = {
        E(IDC_TOGGLEPANE),
        Menu(0,
             {E(ID_VIEW_APPLOOK_OFF_2007_BLUE), E(ID_VIEW_APPLOOK_OFF_2007_BLACK), E(ID_VIEW_APPLOOK_OFF_2007_SILVER),
              E(ID_VIEW_APPLOOK_OFF_2007_AQUA), E(ID_VIEW_APPLOOK_WINDOWS_7)},
             K::MenuOnly, "样式"),
        E(ID_HELP_FINDER)};

    RibbonCategory home{QStringLiteral("主页"), QStringLiteral("H"), {}};
    home.panels = {
        {QStringLiteral("剪贴板"),
         {E(ID_EDIT_PASTE, K::LargeButton), E(ID_EDIT_CUT), E(ID_EDIT_COPY),
          Menu(IDC_IMAGEDELETE, {E(IDC_DELETEIMAGE), E(IDR_MASKCANCEL), E(IDR_DELETEBOUNDARY), E(ID_DELIMAGEBOUNDARY),
                                 E(ID_DELSHADOW), E(IDR_DELMODELBACK), E(IDR_DELRIGHTMODELBACK), E(IDR_BKGROUNDCANCEL),
                                 E(IDR_TEMPLATECANCEL), E(IDC_DELETELEADLINE), E(IDM_DELCARTNODE)})}},
        {QStringLiteral("编辑"),
         {E(ID_EDIT_UNDO), E(ID_EDIT_REDO),
          Menu(IDC_EDIT_ZUHE,
               {E(IDD_FILLMODECOMBINE), E(IDD_FILLMODEALTERNATE), E(IDD_FILLMODEOUTLINE), E(IDD_FILLMODEBREAK)}),
          Menu(IDC_SELECTITEM, {E(IDC_SELECTALL), E(IDC_SELECTONE), E(IDC_SELECTANOTHER), E(IDC_SELECTWINDOW)})}},
        {QStringLiteral("插入"),
         {E(IDC_FONTINSERT, K::LargeButton), E(IDC_CALENDARINSERT, K::LargeButton), E(IDC_SHAPEINSERT, K::LargeGallery),
          E(IDC_CARTOON, K::LargeGallery), E(IDC_EXTCARTOON, K::LargeGallery)}},
        {QStringLiteral("页面编辑"),
         {E(IDR_INSERTNEW), E(IDR_PAGEDELETE), E(IDR_PAGECUT), E(IDR_PAGECOPY), E(IDR_PAGEPASTE), E(IDR_PAGELAYOUT)}},
        {QStringLiteral("页面设置"),
         {E(IDD_FIXALLOW, K::Check), E(IDR_ALIGNSINGLE, K::Check), Combo(IDC_SETPAGENUM, 20)}},
        {QStringLiteral("背景"),
         {Menu(IDC_BACKGROUNDSETUP, {E(IDR_EDITLEFTBACK), E(IDR_EDITRIGHTBACK), E(IDR_TOPHOTO), E(IDR_BACKCOLORALL)}),
          E(IDC_BKCOLORGALLERY, K::Gallery)}},
        {QStringLiteral("位置"),
         {Menu(IDC_PAILIE, {E(IDC_TOP), E(IDC_STEPUP), E(IDC_BOTTOM), E(IDC_STEPDOWN), E(IDM_UNDERBACKGROUND)}),
          Menu(IDC_SETALIGN, {E(IDD_ALIGNLEFT), E(IDD_ALIGNMID), E(IDD_ALIGNRIGHT), E(IDD_ALIGNTOP), E(IDD_ALIGNCENTER),
                              E(IDD_ALIGNBOTTOM), E(0, K::Separator), E(IDD_ALIGNCROSS), E(IDD_ALIGNDOWN),
                              E(IDD_SAMEWIDTH), E(IDD_SAMEHEIGHT), E(IDD_SAMESIZE)}),
          Menu(IDC_ROTATE, {E(IDR_ROTATE90), E(IDC_REVROTATE90), E(IDC_ROTATE180), E(IDC_HORZFLIP), E(IDC_VERTFLIP)}),
          E(IDC_SET3DIMENSION, K::Gallery)}},
        {QStringLiteral("服务"),
         {E(IDC_SUBMIT, K::LargeButton), E(IDC_SETUP),
          Menu(IDD_HOME, {E(IDD_HOMEPAGE), E(IDD_ADVICE), E(IDD_GETPRICE), E(IDR_ORDERLIST), E(IDR_NEWUSER),
                          E(IDD_MODIFYCOUNT), E(IDD_ACTIVATEUSER)}),
          Menu(IDR_SAVETEMPLATE,
               {E(ID_FIXEDTEMPLATE), E(IDC_ONCETEMPLATE), E(ID_SAVEASMODEL), E(ID_SAVEASMODELONCE),
                E(IDC_BROWSE_WEB_TEMPLATE), E(IDC_INPUTTEMPLATE)},
               K::MenuOnly)}},
    };

    RibbonCategory view{QStringLiteral("视图"), QStringLiteral("V"), {}};
    view.panels = {
        {QStringLiteral("缩放"),
         {E(IDC_ZOOMOUT, K::LargeButton), E(IDC_ZOOMIN, K::LargeButton), E(IDC_VIEWDT, K::LargeButton),
          Menu(IDC_VIEWALL, {E(IDC_VIEW15), E(IDC_VIEW25), E(IDC_VIEW35), E(IDC_VIEW40)}, K::Menu),
          E(IDC_FULLSCREEN, K::LargeButton)}},
        {QStringLiteral("显示/隐藏"),
         {E(IDC_RULLER, K::Check), E(IDC_GRID, K::Check), E(ID_VIEW_STATUS_BAR, K::Check)}},
        {QStringLiteral("布置"),
         {E(IDC_SHOWTOPIMAGELIST, K::Check), E(IDC_CLOSEIMAGELIST, K::Check), E(IDC_SHOWPAGEBUTTON, K::Check)}},
    };

    RibbonCategory format{QStringLiteral("格式"), QStringLiteral("F"), {}};
    format.panels = {
        {QStringLiteral("导出"), {E(IDC_EXPORTPHOTO, K::LargeButton), E(IDD_PHOTOTEMPLATE, K::LargeButton)}},
        {QStringLiteral("照片"),
         {Group({E(IDC_PHOTOZOOMOUT), E(IDC_PHOTOZOOMIN), E(IDC_PHOTOSTYLE), E(IDC_PHOTOEDIT)}),
          Group({E(IDC_PHOTOSETTRANSPARENT), E(IDC_RESETPHOTOCOLOR),
                 Menu(IDD_PHOTOSIZE,
                      {E(ID_RAWSIZE), E(ID_1INCH), E(ID_2INCH), E(ID_5INCH), E(ID_6INCH), E(ID_7INCH),
                       E(IDD_SHOWASBACKGRD), E(IDD_ASHALFBACKGRD), E(IDD_MODELBACKGRD), E(IDD_MODELHALFBACKGRD)})})}},
        {QStringLiteral("裁剪"), {E(IDC_PHOTOCLIP, K::Gallery), E(IDC_PHOTOCLIPSWITCH, K::Check)}},
        {QStringLiteral("字体"), {Combo(IDC_FONTNAMECOMBO, 88, K::FontCombo), Combo(IDC_FONTSIZECOMBO, 40)}},
        {QStringLiteral("字型"),
         {Group({E(IDC_FONTSTYLE), E(IDC_FONTMORPH), E(IDC_FONTGAP), E(IDC_FONTFORMAT), E(IDC_FONT_SAMEHEIGHT),
                 E(IDC_FONTEDIT)}),
          Group({E(IDC_FONTBACKGRD), E(IDC_FONTBOLD), E(IDC_FONTITALIC),
                 Menu(IDC_FONTALIGNMENT, {E(IDC_FONTALIGNLEFT), E(IDC_FONTALIGNMID), E(IDC_FONTALIGNRIGHT)}),
                 Menu(IDC_TEXTALIGNMENT,
                      {E(IDC_TEXTALIGNMENT_TOP), E(IDC_TEXTALIGNMENT_MID), E(IDC_TEXTALIGNMENT_BOTTOM)})})}},
        {QStringLiteral("外形"),
         {E(IDC_REFITFONT, K::Check), E(IDC_FONT_VERT_DIRECTSHOW, K::Check), E(IDC_FONT_AUTORETURN, K::Check),
          E(IDC_FONTSHAPE, K::Gallery)}},
        {QStringLiteral("日历"),
         {Combo(IDC_CALENDARYEAR, 40), Combo(IDC_CALENDARMONTH, 40),
          Menu(IDC_CALENDAR_WEEK, {E(IDC_WEEK_SINGLE), E(IDC_WEEK_TWO), E(IDC_WEEK_THREE), E(IDC_WEEK_ALL)},
               K::MenuOnly),
          E(IDC_SIMPLECALENDAR, K::Check), E(IDC_CALENDARSETUP)}},
        {QStringLiteral("颜色"),
         {E(IDC_CALENDAR_MAIN_COLOR, K::Gallery), E(IDC_WEEKEND_COLOR, K::Gallery), E(IDC_HOLIDAY_COLOR, K::Gallery)}},
        {QStringLiteral("图形"),
         {Group({E(IDC_SHAPESTYLE), E(IDC_SHAPETOCARTOON), E(IDC_INSERTVERTEX), E(IDC_DELETEVERTEX)}),
          Group({E(IDC_LASTPOINT), E(IDD_BSPLINECANCEL), E(IDD_BSPLINEOK), E(IDR_CLOSEBSPLINE)})}},
        {QStringLiteral("漫画"),
         {E(IDC_EDITCARTOONFEATHER, K::Check), E(IDC_ADDLEADLINE),
          Menu(IDC_LEADLINETYPE, {E(IDC_LINELEADSHAPE), E(IDC_ARCLEADSHAPE), E(IDC_BOBLELEADSHAPE)}, K::MenuOnly)}},
    };
    d.categories = {home, view, format};
    return d;
}

void collect(const std::vector<RibbonElement>& elements, std::vector<int>& ids, std::set<int>& seen)
{
    for (const RibbonElement& e : elements) {
        if (e.id != 0 && seen.insert(e.id).second)
            ids.push_back(e.id);
        collect(e.children, ids, seen);
    }
}

} // namespace

const RibbonDefinition& RibbonCommands::Definition()
{
    static const RibbonDefinition definition = build();
    return definition;
}

QString RibbonCommands::Label(int id)
{
    static const QHash<int, QString> labels = [] {
        QHash<int, QString> map;
        for (const LabelEntry& l : kLabels)
            map.insert(l.id, QString::fromUtf8(l.text));
        return map;
    }();
    return labels.value(id);
}

std::vector<int> RibbonCommands::DefinedIds()
{
    const RibbonDefinition& d = Definition();
    std::vector<int> ids;
    std::set<int> seen;
    collect(d.applicationMenu, ids, seen);
    if (seen.insert(d.exitButton).second)
        ids.push_back(d.exitButton);
    for (int id : d.quickAccess) {
        if (seen.insert(id).second)
            ids.push_back(id);
    }
    collect(d.tabButtons, ids, seen);
    for (const RibbonCategory& c : d.categories) {
        for (const RibbonPanel& p : c.panels)
            collect(p.elements, ids, seen);
    }
    return ids;
}
