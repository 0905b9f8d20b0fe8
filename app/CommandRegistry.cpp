/*
 * Holds the tables that describe the program's commands and the lookups over them. One table gives
 * each command id its label, route, sent id, update rule, area and prompt; the other gives the
 * main view's commands their handler and, for those with a button, its look and place. The lookups
 * return pointers and references into these constant tables, so a result stays valid while the
 * program runs and must not be freed. Both tables are filled during static initialisation, so code
 * that runs at that stage in another source file can't count on them.
 */
#include "app/CommandRegistry.h"

#include <QHash>

#include <algorithm>

namespace commands {
namespace {

// Builds one Row from bare words. #id turns the id as written into the name string, so the two
// can't drift apart, and the route, rule and area words are pasted behind their enum's scope, so a
// misspelt one doesn't compile. For example, ROW(IDC_GRID, "网格", Canvas, CANVAS_GRID, Own, Other)
// becomes Row { IDC_GRID, "IDC_GRID", "网格", Route::Canvas, CANVAS_GRID, Rule::Own, Area::Other, ""
// }. The empty prompt at the end makes StatusTip and ToolTip return empty strings for the row.
#define ROW(id, label, route, sent, rule, area)                                                                        \
    Row { id, #id, label, Route::route, sent, Rule::rule, Area::area, "" }
// As ROW, with a prompt that holds two texts in one string: the status-bar text, a newline, then
// the tool tip. For IDD_ALIGNLEFT, StatusTip gives "把选中图片向左对齐" and ToolTip gives "左对齐". A prompt
// without a newline would be status text alone. The field order must stay the same as in ROW,
// because both fill Row by position.
#define PROMPTED(id, label, route, sent, rule, area, prompt)                                                           \
    Row { id, #id, label, Route::route, sent, Rule::rule, Area::area, prompt }

// To add a command: one row here (its id in CommandIds.h), then its handler
// where the route sends it; a rule of its own goes into CommandUpdateRules.
// A command whose handler is not built yet is Pending, so that it shows
// disabled instead of doing nothing.
const std::vector<Row> kRows = {
    // Application menu, buttons beside the tabs, commands without a ribbon element
    ROW(IDD_FILE_NEW, "新建(&N)", Router, 0, Always, File),
    ROW(IDD_FILE_OPEN, "打开(&O)...", ViewActivated, VIEW_OPEN_ALBUM, Always, File),
    ROW(IDD_FILE_SAVE, "保存(&S)", ViewActivated, VIEW_SAVE_ALBUM, Always, File),
    ROW(IDD_FILE_SAVE_AS, "另存为(&A)...", ViewActivated, VIEW_SAVE_ALBUM_AS, Always, File),
    ROW(IDC_INPUTTEMPLATE, "导入画册样板", Frame, 0, Always, Other),
    ROW(ID_INPUTTEMPLATE_MENU, "", Frame, 0, Always, Other),
    ROW(IDR_TOVIEWERFILE, "输出自浏览画册", View, 0, Always, File),
    ROW(IDR_IMPORTVIEWERFILE, "导入自浏览画册", View, 0, Always, File),
    ROW(IDM_BINDING, "修改画册信息", View, 0, Always, Other),
    ROW(IDM_SETALBUMTYPE, "编辑画册类型", View, 0, Always, Other),
    ROW(IDC_ALBUMATTRIBUTE, "属性", View, 0, Always, Other),
    ROW(ID_CONTACTUS, "联系我们", Router, 0, Always, Other),
    ROW(IDC_LOCALHELP, "帮助文档", Frame, 0, Always, Text),
    ROW(ID_FILE_NEW, "", Framework, 0, Always, Other),
    ROW(ID_FILE_OPEN, "", Framework, 0, Always, Other),
    ROW(ID_FILE_SAVE, "", Framework, 0, Always, Other),
    ROW(ID_FILE_PRINT, "", Framework, 0, Own, Other),
    ROW(ID_FILE_PRINT_DIRECT, "", Framework, 0, Own, Other),
    ROW(ID_FILE_PRINT_PREVIEW, "", Framework, 0, Own, Other),
    ROW(ID_APP_EXIT, "退出(&X)", Framework, 0, Always, File),
    ROW(ID_HELP_FINDER, "帮助", Frame, IDC_LOCALHELP, Always, Other),
    ROW(ID_CONTEXT_HELP, "帮助", Frame, IDC_LOCALHELP, Always, Other),
    ROW(ID_HELP, "帮助", Frame, IDC_LOCALHELP, Always, Other),
    ROW(ID_DEFAULT_HELP, "", Frame, IDC_LOCALHELP, Always, Other),
    ROW(IDC_TOGGLEPANE, "能区最小化", Router, 0, Always, Text),
    ROW(ID_VIEW_APPLOOK_FIRST, "", Look, 0, Own, Other),
    ROW(ID_VIEW_APPLOOK_OFF_2007_BLUE, "蓝色样式", Look, 0, Own, Other),
    ROW(ID_VIEW_APPLOOK_OFF_2007_BLACK, "黑色样式", Look, 0, Own, Other),
    ROW(ID_VIEW_APPLOOK_OFF_2007_SILVER, "银色样式", Look, 0, Own, Other),
    ROW(ID_VIEW_APPLOOK_OFF_2007_AQUA, "水绿色样式", Look, 0, Own, Other),
    ROW(ID_VIEW_APPLOOK_WINDOWS_7, "浅蓝样式", Look, 0, Own, Other),
    ROW(ID_PREVIOUS_PAGE, "上一页", View, 0, Own, Other),
    ROW(ID_NEXT_PAGE, "下一页", View, 0, Own, Other),
    ROW(ID_COVER_PAGE, "至封面", View, 0, Own, Other),
    ROW(ID_LAST_PAGE, "至封底", View, 0, Own, Other),
    ROW(ID_AUTO_SWITCH_TAB, "", Router, 0, Always, Other),
    ROW(ID_ZOOM_SLIDER, "", Router, 0, Editing, Other),
    ROW(ID_SAVE_BITMAP_AS, "", Router, 0, Always, Other),
    ROW(ID_EXPORT_PAGE_PICTURE, "", Frame, 0, Always, Other),
    ROW(ID_DELETE_MENU, "删除", Canvas, IDC_DELETEIMAGE, Editing, Other),
    ROW(ID_ROTATE_MENU, "旋转", Router, 0, Own, Other),
    ROW(ID_ARRANGE_MENU, "排列", Router, 0, Own, Other),
    ROW(ID_3D_MENU, "立体", Frame, IDC_SET3DIMENSION, Own, Other),
    // 主页: 剪贴板, 编辑, 插入
    ROW(ID_EDIT_PASTE, "粘贴", Canvas, CANVAS_PASTE, Own, Edit),
    ROW(ID_EDIT_CUT, "剪切", Canvas, CANVAS_CUT, Own, Edit),
    ROW(ID_EDIT_COPY, "复制", Canvas, CANVAS_COPY, Own, Edit),
    ROW(IDC_IMAGEDELETE, "删除", Canvas, IDC_DELETEIMAGE, Editing, Other),
    ROW(IDC_DELETEIMAGE, "删除图片", Canvas, 0, Own, Other),
    ROW(IDR_MASKCANCEL, "删除蒙板", Canvas, 0, Own, Other),
    ROW(IDR_DELETEBOUNDARY, "删除镶边", Canvas, 0, Own, Other),
    ROW(ID_DELIMAGEBOUNDARY, "删除边框", Canvas, 0, Own, Other),
    ROW(ID_DELSHADOW, "删除阴影", Canvas, 0, Own, Other),
    ROW(IDR_DELMODELBACK, "删除左背景", Canvas, 0, Own, Other),
    ROW(IDR_DELRIGHTMODELBACK, "删除右背景", Canvas, 0, Own, Other),
    ROW(IDR_BKGROUNDCANCEL, "删除背景拼图", Canvas, 0, Own, Other),
    ROW(IDR_TEMPLATECANCEL, "删除布置模板", Canvas, 0, Own, Other),
    ROW(ID_EDIT_UNDO, "撤销", Frame, 0, Own, Edit),
    ROW(ID_EDIT_REDO, "重做", Frame, 0, Own, Edit),
    ROW(IDC_EDIT_ZUHE, "组合", Frame, 0, Editing, Other),
    ROW(IDD_FILLMODECOMBINE, "按图片方式组合", Frame, 0, Own, Other),
    ROW(IDD_FILLMODEALTERNATE, "按翼边方式组合", Frame, 0, Own, Other),
    ROW(IDD_FILLMODEOUTLINE, "按轮廓方式组合", Frame, 0, Own, Other),
    ROW(IDD_FILLMODEBREAK, "分解图片", Frame, 0, Own, Other),
    ROW(IDC_SELECTITEM, "选择", Router, 0, Editing, Other),
    ROW(IDC_SELECTALL, "全选", Router, 0, Always, Other),
    ROW(IDC_SELECTONE, "选择对象", Router, 0, Always, Other),
    ROW(IDC_SELECTANOTHER, "增加选择", Router, 0, Always, Other),
    ROW(IDC_SELECTWINDOW, "窗口选择", Router, 0, Always, Other),
    ROW(IDC_FONTINSERT, "文字", View, VIEW_INSERT_TEXT, Editing, Text),
    ROW(IDC_CALENDARINSERT, "日历", Router, 0, Editing, Calendar),
    ROW(IDC_SHAPEINSERT, "图形", Router, 0, Editing, Other),
    ROW(IDC_CARTOON, "漫画", Router, 0, Editing, Other),
    // 主页: 页面编辑, 页面设置, 背景, 服务
    ROW(IDR_INSERTNEW, "新增", Router, 0, Own, Page),
    ROW(IDR_PAGEDELETE, "删除", Router, 0, Own, Page),
    ROW(IDR_PAGECUT, "剪切", Router, 0, Own, Page),
    ROW(IDR_PAGECOPY, "复制", Router, 0, Own, Page),
    ROW(IDR_PAGEPASTE, "粘贴", Router, 0, Own, Page),
    ROW(IDR_PAGELAYOUT, "布置", View, 0, Editing, Page),
    ROW(IDD_FIXALLOW, "跨页编辑", Canvas, 0, Own, Other),
    ROW(IDR_ALIGNSINGLE, "单页排列", Router, 0, Own, Page),
    ROW(IDC_SETPAGENUM, "页数", Frame, 0, Editing, Other),
    ROW(IDC_BACKGROUNDSETUP, "设置", Router, 0, Own, Other),
    ROW(IDR_EDITLEFTBACK, "编辑左背景", Router, 0, Own, Other),
    ROW(IDR_EDITRIGHTBACK, "编辑右背景", Router, 0, Own, Other),
    ROW(IDR_TOPHOTO, "转换成照片", Frame, 0, Own, Other),
    ROW(IDR_BACKCOLORALL, "把底色应用于全部页面", Canvas, 0, Own, Other),
    ROW(IDC_BKCOLORGALLERY, "颜色", Frame, 0, Editing, Other),
    ROW(ID_BKCOLOR_MORE, "其它颜色(&C)", Frame, 0, Always, Other),
    ROW(ID_BKCOLOR_FILL, "填充效果(&F)", Frame, 0, Always, Other),
    ROW(IDC_SUBMIT, "制作", View, 0, Editing, Other),
    ROW(IDC_SETUP, "设置", View, 0, Editing, Other),
    ROW(IDD_HOME, "用户", View, IDD_HOMEPAGE, Always, Other),
    ROW(IDD_HOMEPAGE, "访问公司主页", View, 0, Always, Other),
    ROW(IDD_ADVICE, "发送建议及错误报告", View, 0, Always, Other),
    ROW(IDD_GETPRICE, "获得本画册单价", View, 0, Always, Other),
    ROW(IDR_ORDERLIST, "订单清单", View, 0, Always, Other),
    ROW(IDR_NEWUSER, "注册账号", View, 0, Always, Other),
    ROW(IDD_MODIFYCOUNT, "修改账号", View, 0, Always, Other),
    ROW(IDD_ACTIVATEUSER, "激活账号", View, 0, Always, Other),
    ROW(IDR_SAVETEMPLATE, "样板", Menu, 0, Editing, Other),
    ROW(ID_FIXEDTEMPLATE, "保存固定样板", Canvas, 0, Editing, Other),
    ROW(IDC_ONCETEMPLATE, "保存活动样板", Canvas, 0, Editing, Other),
    ROW(ID_SAVEASMODEL, "另存固定样板", Canvas, 0, Editing, Other),
    ROW(ID_SAVEASMODELONCE, "另存活动样板", Canvas, 0, Editing, Other),
    ROW(IDC_BROWSE_WEB_TEMPLATE, "从网络下载样板", Frame, 0, Editing, Text),
    // 主页: 位置
    ROW(IDC_PAILIE, "排列", Router, 0, Own, Other),
    ROW(IDC_TOP, "置于顶层(&T)", Canvas, CANVAS_BRING_TO_FRONT, Own, Other),
    ROW(IDC_STEPUP, "上移一层(&P)", Canvas, CANVAS_STEP_UP, Own, Other),
    ROW(IDC_BOTTOM, "置于底层(&B)", Canvas, CANVAS_SEND_TO_BACK, Own, Other),
    ROW(IDC_STEPDOWN, "下移一层(&D)", Canvas, CANVAS_STEP_DOWN, Own, Other),
    ROW(IDM_UNDERBACKGROUND, "移至背景后", Canvas, 0, Own, Other),
    ROW(IDC_SETALIGN, "对齐", Router, 0, Own, Other),
    PROMPTED(IDD_ALIGNLEFT, "左对齐(&L)", Canvas, 35020, Own, Other, "把选中图片向左对齐\n左对齐"),
    PROMPTED(IDD_ALIGNMID, "左右居中(&M)", Canvas, 35022, Own, Other, "把选中图片左右居中放置\n左右居中"),
    PROMPTED(IDD_ALIGNRIGHT, "右对齐(&R)", Canvas, 35021, Own, Other, "把选中图片向右对齐\n右对齐"),
    PROMPTED(IDD_ALIGNTOP, "上对齐(&P)", Canvas, 35023, Own, Other, "把选中图片向上对齐\n上对齐"),
    PROMPTED(IDD_ALIGNCENTER, "上下居中(&C)", Canvas, 35025, Own, Other, "把选中图片上下居中放置\n上下居中"),
    PROMPTED(IDD_ALIGNBOTTOM, "下对齐(&O)", Canvas, 35024, Own, Other, "把选中图片向下对齐\n下对齐"),
    PROMPTED(IDD_ALIGNCROSS, "横向等距(&S)", Canvas, 35026, Own, Other, "把选中图片横向等距离分布\n横向等距"),
    PROMPTED(IDD_ALIGNDOWN, "纵向等距(&N)", Canvas, 35027, Own, Other, "把选中图片纵向等距分布\n纵向等距"),
    PROMPTED(IDD_SAMEWIDTH, "等宽度(&W)", Canvas, 35028, Own, Other, "把选中图片设置成相同宽度\n等宽度"),
    PROMPTED(IDD_SAMEHEIGHT, "等高度(&H)", Canvas, 35029, Own, Other, "把选中图片设置成相同高度\n等高度"),
    PROMPTED(IDD_SAMESIZE, "等尺寸(&Z)", Canvas, 35030, Own, Other, "把选中图片设置成高宽相等\n等尺寸"),
    ROW(IDC_ROTATE, "旋转", Router, 0, Own, Other),
    ROW(IDR_ROTATE90, "向右旋转90度(&R)", Router, 0, Own, Other),
    ROW(IDC_REVROTATE90, "向左旋转90度(&L)", Router, 0, Own, Other),
    ROW(IDC_ROTATE180, "旋转180度(&T)", Router, 0, Own, Other),
    ROW(IDC_HORZFLIP, "水平翻转(&H)", Router, 0, Own, Other),
    ROW(IDC_VERTFLIP, "垂直翻转(&V)", Router, 0, Own, Other),
    ROW(IDC_SET3DIMENSION, "立体", Frame, 0, Own, Other),
    ROW(ID_3D_CUSTOM, "自定义立体效果(&R)", Frame, 0, Own, Other),
    // 视图
    ROW(IDC_ZOOMOUT, "放大", Frame, 0, Own, View),
    ROW(IDC_ZOOMIN, "缩小", Frame, 0, Own, View),
    ROW(IDC_VIEWDT, "动态", Router, 0, Editing, View),
    ROW(IDC_VIEWALL, "全视图", Router, 0, Editing, View),
    ROW(IDC_VIEW15, "放大150%", CanvasZoom, CANVAS_ZOOM_150, Always, Other),
    ROW(IDC_VIEW25, "放大250%", CanvasZoom, CANVAS_ZOOM_250, Always, Other),
    ROW(IDC_VIEW35, "放大350%", CanvasZoom, CANVAS_ZOOM_350, Always, Other),
    ROW(IDC_VIEW40, "放大450%", CanvasZoom, CANVAS_ZOOM_450, Always, Other),
    ROW(IDC_FULLSCREEN, "预览", View, VIEW_FULL_SCREEN, Editing, View),
    ROW(IDC_RULLER, "标尺", Canvas, CANVAS_RULER, Own, Other),
    ROW(IDC_GRID, "网格", Canvas, CANVAS_GRID, Own, Other),
    ROW(ID_VIEW_STATUS_BAR, "状态栏", Framework, 0, Always, Other),
    ROW(IDC_SHOWTOPIMAGELIST, "顶部显示列表窗", Frame, 0, Own, Other),
    ROW(IDC_CLOSEIMAGELIST, "关闭图片列表窗", Frame, 0, Own, Other),
    ROW(IDC_SHOWPAGEBUTTON, "显示翻页按键", Frame, 0, Own, Other),
    // 格式: 导出, 照片, 裁剪
    ROW(IDC_EXPORTPHOTO, "导出", Router, 0, Own, Other),
    ROW(IDD_PHOTOTEMPLATE, "模板", Canvas, CANVAS_PHOTO_TEMPLATE, Own, Other),
    ROW(IDC_PHOTOZOOMOUT, "放大照片", Router, 0, Own, Other),
    ROW(IDC_PHOTOZOOMIN, "缩小照片", Router, 0, Own, Other),
    ROW(IDC_PHOTOSTYLE, "照片效果", Router, 0, Own, Photo),
    ROW(IDC_PHOTOEDIT, "照片编辑", Canvas, CANVAS_EDIT_ELEMENT, Own, Photo),
    // Named by what they do, as their neighbours are.
    ROW(IDC_PHOTOSETTRANSPARENT, "照片透明度", Canvas, CANVAS_SET_TRANSPARENT, Own, Photo),
    ROW(IDC_RESETPHOTOCOLOR, "恢复照片颜色", Router, 0, Own, Photo),
    ROW(IDD_PHOTOSIZE, "照片尺寸", Canvas, ID_RAWSIZE, Own, Photo),
    ROW(ID_RAWSIZE, "照片原始尺寸", Canvas, 0, Own, Other),
    ROW(ID_1INCH, "1英寸照片", Canvas, 0, Own, Other),
    ROW(ID_2INCH, "2英寸照片", Canvas, 0, Own, Other),
    ROW(ID_5INCH, "5英寸照片", Canvas, 0, Own, Other),
    ROW(ID_6INCH, "6英寸照片", Canvas, 0, Own, Other),
    ROW(ID_7INCH, "7英寸照片", Canvas, 0, Own, Other),
    ROW(IDD_SHOWASBACKGRD, "整页显示照片", Canvas, 0, Own, Other),
    ROW(IDD_ASHALFBACKGRD, "半页显示照片", Canvas, 0, Own, Other),
    ROW(IDD_MODELBACKGRD, "作为背景", Canvas, 0, Own, Other),
    ROW(IDD_MODELHALFBACKGRD, "作为半背景", Canvas, 0, Own, Other),
    ROW(IDC_PHOTOCLIP, "裁剪", Frame, 0, Own, Photo),
    ROW(IDC_PHOTOCLIPSWITCH, "反向", Canvas, 33106, Own, Photo),
    // 格式: 字体, 字型, 外形
    ROW(IDC_FONTNAMECOMBO, "", Frame, 0, Own, Other),
    ROW(IDC_FONTSIZECOMBO, "", Frame, 0, Own, Other),
    ROW(IDC_FONTSTYLE, "格式", Router, 0, Own, Text),
    ROW(IDC_FONTMORPH, "变形", Router, 0, Own, Text),
    ROW(IDC_FONTGAP, "间距", Frame, 0, Own, Text),
    ROW(IDC_FONTFORMAT, "文字方向", Frame, 0, Own, Text),
    ROW(IDC_FONT_SAMEHEIGHT, "等高字符", Frame, 0, Own, Text),
    ROW(IDC_FONTEDIT, "文字编辑", Canvas, CANVAS_EDIT_ELEMENT, Own, Text),
    ROW(IDC_FONTBACKGRD, "文字背景", Router, 0, Own, Text),
    ROW(IDC_FONTBOLD, "加粗", Frame, 0, Own, Text),
    ROW(IDC_FONTITALIC, "倾斜", Frame, 0, Own, Text),
    ROW(IDC_FONTALIGNMENT, "左右对齐", Menu, 0, Editing, Text),
    ROW(IDC_FONTALIGNLEFT, "左对齐(&L)", Frame, 0, Own, Text),
    ROW(IDC_FONTALIGNMID, "居中(&M)", Frame, 0, Own, Text),
    ROW(IDC_FONTALIGNRIGHT, "右对齐(&R)", Frame, 0, Own, Text),
    ROW(IDC_TEXTALIGNMENT, "段落对齐", Menu, 0, Always, Text),
    ROW(IDC_TEXTALIGNMENT_TOP, "置于顶端(&T)", Frame, 0, Own, Text),
    ROW(IDC_TEXTALIGNMENT_MID, "置于中部(&M)", Frame, 0, Own, Text),
    ROW(IDC_TEXTALIGNMENT_BOTTOM, "置于底部(&B)", Frame, 0, Own, Text),
    ROW(IDC_REFITFONT, "调整", Frame, 0, Own, Text),
    ROW(IDC_FONT_VERT_DIRECTSHOW, "竖显", Frame, 0, Own, Text),
    ROW(IDC_FONT_AUTORETURN, "换行", Frame, 0, Own, Text),
    ROW(IDC_FONTSHAPE, "外形", Frame, 0, Own, Text),
    // 格式: 日历, 颜色, 图形, 漫画
    ROW(IDC_CALENDARYEAR, "年", Frame, 0, Own, Calendar),
    ROW(IDC_CALENDARMONTH, "月", Frame, 0, Own, Calendar),
    ROW(IDC_CALENDAR_WEEK, "周数", Menu, 0, Own, Calendar),
    ROW(IDC_WEEK_SINGLE, "单周排列", Frame, 0, Own, Calendar),
    ROW(IDC_WEEK_TWO, "双周排列", Frame, 0, Own, Calendar),
    ROW(IDC_WEEK_THREE, "三周排列", Frame, 0, Own, Calendar),
    ROW(IDC_WEEK_ALL, "全部排列", Frame, 0, Own, Calendar),
    ROW(IDC_SIMPLECALENDAR, "农历", Frame, 0, Own, Calendar),
    ROW(IDC_CALENDARSETUP, "设置", Frame, 0, Own, Calendar),
    ROW(ID_MONTHNAME_MENU, "", None, 0, Own, Calendar),
    ROW(ID_MONTHNAME_ENGLISH, "英文月份", Frame, 0, Own, Calendar),
    ROW(ID_MONTHNAME_CHINESE, "中文月份", Frame, 0, Own, Calendar),
    ROW(ID_MONTHNAME_TRADITIONAL, "繁体中文月份", Frame, 0, Own, Calendar),
    ROW(ID_MONTHNAME_LUNAR, "农历月份", Frame, 0, Own, Calendar),
    ROW(ID_MONTHNAME_NONE, "无月份名", Frame, 0, Own, Calendar),
    ROW(ID_SIXTHWEEK_MENU, "", None, 0, Own, Calendar),
    ROW(ID_SIXTHWEEK_FIFTH, "第五周", Frame, 0, Own, Calendar),
    ROW(ID_SIXTHWEEK_FIRST, "第一周", Frame, 0, Own, Calendar),
    ROW(ID_SIXTHWEEK_SIX, "六周", Frame, 0, Own, Calendar),
    ROW(IDC_CALENDAR_MAIN_COLOR, "日历", Frame, 0, Own, Calendar),
    ROW(IDC_WEEKEND_COLOR, "周末", Frame, 0, Own, Calendar),
    ROW(IDC_HOLIDAY_COLOR, "节日", Frame, 0, Own, Calendar),
    ROW(ID_CALENDAR_MAIN_COLOR_MORE, "其它颜色(&C)", Frame, 0, Own, Calendar),
    ROW(ID_WEEKEND_COLOR_MORE, "其它颜色(&C)", Frame, 0, Own, Calendar),
    ROW(ID_HOLIDAY_COLOR_MORE, "其它颜色(&C)", Frame, 0, Own, Calendar),
    ROW(IDC_SHAPESTYLE, "填充图形", Router, 0, Own, Other),
    ROW(IDC_INSERTVERTEX, "插入节点", Canvas, 0, Own, Other),
    ROW(IDC_DELETEVERTEX, "删除节点", Canvas, 0, Own, Other),
    ROW(IDC_LASTPOINT, "上一步", Canvas, 0, Own, Other),
    ROW(IDD_BSPLINECANCEL, "取消", Canvas, 0, Own, Other),
    ROW(IDD_BSPLINEOK, "完成", Canvas, 0, Own, Other),
    ROW(IDR_CLOSEBSPLINE, "封闭曲线", Router, 0, Own, Other),
    ROW(IDC_LEADLINETYPE, "类型", Menu, 0, Own, Other),
    ROW(IDC_ADDLEADLINE, "增加", Frame, 0, Own, Other),
    ROW(IDC_ARCLEADSHAPE, "弧形引线", Frame, 0, Own, Other),
    ROW(IDC_BOBLELEADSHAPE, "珠串引线", Frame, 0, Own, Other),
    ROW(IDC_DELETELEADLINE, "删除引线", Frame, 0, Own, Other),
    ROW(IDC_EDITCARTOONFEATHER, "编辑", Frame, 0, Own, Other),
    ROW(IDC_EXTCARTOON, "延展", Router, 0, Own, Other),
    ROW(IDC_LINELEADSHAPE, "直线引线", Frame, 0, Own, Other),
    ROW(IDC_SHAPETOCARTOON, "转成漫画", Canvas, CANVAS_SHAPE_TO_CARTOON, Own, Other),
    ROW(IDM_DELCARTNODE, "删除节点", Canvas, 0, Own, Other),
    // Status-bar panes
    ROW(ID_STATUS_ALBUMTYPE, "", None, 0, Always, Other),
    ROW(ID_STATUS_PAGEINFO, "", None, 0, Always, Other),
    ROW(ID_STATUS_SIZE, "", None, 0, Always, Other),
    ROW(ID_STATUS_HINT, "", None, 0, Always, Other),
    ROW(ID_STATUS_ZOOM, "", None, 0, Always, Other),
    ROW(ID_NEVER_ENABLED, "", None, 0, Own, Other),
};

#undef ROW
#undef PROMPTED

} // namespace

// A row for a command that the view handles without a button described here. It sets the id, its
// name and the handler; the remaining members get the defaults of ViewRow. A member added to
// ViewRow in front of the handler would shift these values, so new ones belong behind the existing
// ones, and SKIN has to be extended when they matter for buttons.
#define VIEW(id, handler) ViewRow{id, #id, ViewHandler::handler}
// A row for a button, with its look and place. The members are filled by position and the last
// nine arguments are plain numbers, so two that are swapped still compile; check them against the
// order picture, split, band, x, fromRight, y, fromBottom, w, h. In the VIEW_UNDO row, for
// instance, 203 is the picture, 0 the split, 18 the band, 148 and 0 the x pair, 48 and 1 the y
// pair, and 35 by 45 the size. Caption and tooltip are both strings and can be swapped just as
// silently.
#define SKIN(id, handler, skin, caption, tooltip, picture, split, band, x, fromRight, y, fromBottom, w, h)            \
    ViewRow { id, #id, ViewHandler::handler, Skin::skin, caption, tooltip, picture, split, band, x, fromRight, y, fromBottom, w, h }

// The order of the rows counts, since ViewIds returns ids in table order. An id should stand here
// once, because FindViewRow stops at the first match. The same id may also have a row in the
// command table, as IDC_SUBMIT and ID_COVER_PAGE do; the two tables are searched separately and
// their texts can differ. VIEW_GROUP and VIEW_UNGROUP have the same place and size, as do
// VIEW_RESTORE_BUTTON and VIEW_MAXIMISE_BUTTON, so if both of a pair were shown, one would cover
// the other.
const std::vector<ViewRow> kViewRows = {
    // The list pane's tools (placed with the list)
    SKIN(VIEW_LIST_SIZE_MENU, Commands, ListTool, "", "改变列表框中的图标大小", 33927, 0, 0, 0, 0, 0, 0, 0, 0),
    SKIN(VIEW_CHOOSE_PHOTO_FOLDER_BUTTON, Library, ListTool, "", "获取照片目录或蒙板等类型，改变列表内容", 33926, 0, 0,
         0, 0, 0, 0, 0, 0),
    SKIN(VIEW_CLOSE_LIST, Commands, ListTool, "", "关闭列表窗口，可在视图菜单中打开列表窗口", 33928, 0, 0, 0, 0, 0, 0, 0,
         0),
    // Page turning over the canvas (placed with the canvas)
    SKIN(ID_COVER_PAGE, Navigation, Navigation, "", "至封面", 291, 0, 0, 0, 0, 0, 0, 0, 0),
    SKIN(ID_PREVIOUS_PAGE, Navigation, Navigation, "", "上一页", 292, 0, 0, 0, 0, 0, 0, 0, 0),
    SKIN(ID_NEXT_PAGE, Navigation, Navigation, "", "下一页", 293, 0, 0, 0, 0, 0, 0, 0, 0),
    SKIN(ID_LAST_PAGE, Navigation, Navigation, "", "至封底", 294, 0, 0, 0, 0, 0, 0, 0, 0),
    // The caption buttons
    SKIN(VIEW_CLOSE_BUTTON, Window, Caption, "", "", 152, 0, 0, 23, 1, 5, 0, 15, 15),
    SKIN(VIEW_MINIMISE_BUTTON, Window, Caption, "", "", 154, 0, 0, 63, 1, 5, 0, 15, 15),
    SKIN(VIEW_RESTORE_BUTTON, Window, Caption, "", "", 162, 0, 0, 43, 1, 5, 0, 15, 15),
    SKIN(VIEW_MAXIMISE_BUTTON, Window, Caption, "", "", 163, 0, 0, 43, 1, 5, 0, 15, 15),
    SKIN(VIEW_PAGE_COUNT_MENU, Commands, Text, "20页", "设置画册的页数", 0, 0, 0, 10, 0, 37, 1, 70, 21),
    // The bottom band
    SKIN(VIEW_DELETE_BUTTON, Library, Bottom, "删除", "删除选中的图片、照片蒙板、照片镶边\r\n布置模板、模板背景、背景图",
         204, 16, 20, 95, 0, 50, 1, 43, 50),
    SKIN(VIEW_UNDO, Commands, Bottom, "撤消", "撤消最近的操作", 203, 0, 18, 148, 0, 48, 1, 35, 45),
    SKIN(VIEW_REDO, Commands, Bottom, "重做", "恢复最近的操作", 202, 0, 18, 193, 0, 48, 1, 35, 45),
    SKIN(VIEW_INSERT_TEXT, Commands, Bottom, "艺术字", "在画册上插入用户自定义文字", 371, 0, 17, 238, 0, 48, 1, 35, 45),
    SKIN(VIEW_COMIC_PICKER, Picker, Bottom, "漫画", "在画册上插入系统定义的漫画图形", 385, 0, 19, 283, 0, 50, 1, 35, 50),
    SKIN(VIEW_EDIT_BUTTON, Commands, Bottom, "编辑",
         "定义照片显示区域，修改亮度、对比度，\r\n复制、剪切、黏贴、导出照片及修改透明度", 205, 12, 18, 384, 0, 48, 1, 35,
         45),
    SKIN(VIEW_ROTATE_BUTTON, Commands, Bottom, "旋转",
         "90度旋转照片、左右翻转及给定角度旋转，\r\n任意旋转可在屏幕上选中照片尖角处拖动", 211, 14, 20, 328, 0, 50, 1, 46,
         50),
    SKIN(VIEW_VIEW_BUTTON, Commands, Bottom, "视图", "放大显示屏幕，可以观察版面细节", 208, 14, 20, 429, 0, 50, 1, 46, 50),
    SKIN(VIEW_FULL_SCREEN, Commands, Bottom, "预览", "预览画册的实际效果", 207, 0, 20, 485, 0, 50, 1, 35, 50),
    SKIN(VIEW_PAGE_BUTTON, Commands, Bottom, "页面",
         "插入、删除、黏贴等页面编辑，保存页面模板，定义页面布局，\r\n编辑背景图片，设置页面背景颜色或填色", 383, 13, 19, 530,
         0, 50, 1, 43, 50),
    SKIN(VIEW_FULL_SCREEN_EDIT, FullScreen, Bottom, "全屏", "用整屏显示版面照片,并可按ESC键退出全屏模式", 210, 0, 21, 583,
         0, 50, 1, 35, 50),
    SKIN(VIEW_ARRANGE_BUTTON, Commands, Bottom, "排列", "调整图片的显示顺序，点击图标缺省为图片显示为最前", 377, 14, 19,
         628, 0, 50, 1, 46, 50),
    SKIN(VIEW_GROUP, Commands, Bottom, "组合", "把多个图形组合成一个图块，并可当做一个图像操作", 290, 0, 20, 684, 0, 50, 1,
         35, 50),
    SKIN(VIEW_UNGROUP, Commands, Bottom, "分解", "把图块中的图像、文字、插图及图形分解开来", 394, 0, 20, 684, 0, 50, 1, 35,
         50),
    SKIN(VIEW_3D_BUTTON, Commands, Bottom, "立体", "在空间中旋转选中图片、文字、图形及组合图，并以立体方式显示", 398, 13,
         19, 729, 0, 50, 1, 41, 50),
    SKIN(IDC_SUBMIT, Order, Text, "<< 制作画册", "把画册按页生成图片，方便用户印刷及制作画册", 0, 0, 0, 800, 0, 41, 1, 90,
         26),
    SKIN(VIEW_CLOSE_HTML_PANE, Commands, Text, "返  回", "", 0, 0, 0, 780, 0, 41, 1, 100, 26),
    SKIN(VIEW_LEAVE_FULL_SCREEN, FullScreen, Return, "", "撤销全屏状态并返回正常界面", 223, 0, 0, 0, 0, 0, 0, 0, 0),
    // The top band
    SKIN(VIEW_SERVICE_BUTTON, Commands, Top, "", "访问公司的首页、给软件提建议，\r\n获得当前设计的画册的单价。", 219, 12,
         0, 213, 1, 18, 0, 37, 26),
    SKIN(VIEW_FILE_BUTTON, Commands, Top, "", "创建新画册、保存及另存画册以及打开画册。", 215, 12, 0, 173, 1, 19, 0, 35,
         25),
    SKIN(IDC_SETUP, Commands, Top, "",
         "设置编辑属性，包括翻页速度、编辑的画质高低,\r\n是否保存照片数据，系统可以恢复的步数及帐号设置。", 159, 0, 0, 135,
         1, 18, 0, 28, 26),
    SKIN(VIEW_HELP_BUTTON, Commands, Top, "", "访问公司WEB服务器，可以获得软件\r\n使用方法的演示及说明", 165, 12, 0, 104,
         1, 18, 0, 38, 26),
    // Commands without a button of their own
    VIEW(MENU_ROTATE_90, Commands),
    VIEW(MENU_FLIP_HORIZONTAL, Commands),
    VIEW(MENU_ROTATE_BY_ANGLE, Commands),
    VIEW(MENU_FLIP_VERTICAL, Commands),
    VIEW(IDR_PAGELAYOUT, Commands),
    VIEW(IDD_HOMEPAGE, Commands),
    VIEW(IDR_EDITLEFTBACK, Commands),
    VIEW(IDR_EDITRIGHTBACK, Commands),
    VIEW(IDR_TOPHOTO, Commands),
    VIEW(VIEW_EDIT_TEMPLATES, Commands),
    VIEW(VIEW_SAVE_PAGE_TEMPLATE, Commands),
    VIEW(CANVAS_FULL_SCREEN, FullScreen),
    // The album file and its information
    VIEW(VIEW_NEW_ALBUM, Document),
    VIEW(VIEW_OPEN_ALBUM, Document),
    VIEW(VIEW_SAVE_ALBUM, Document),
    VIEW(VIEW_SAVE_ALBUM_AS, Document),
    VIEW(IDC_ALBUMATTRIBUTE, Document),
    VIEW(IDR_TOVIEWERFILE, Document),
    VIEW(IDR_IMPORTVIEWERFILE, Document),
    VIEW(VIEW_TITLE_LABEL, Document),
    VIEW(IDM_BINDING, Document),
    VIEW(IDM_SETALBUMTYPE, Document),
    VIEW(CANVAS_CUSTOM_VIEW, Document),
    // The account and the service
    VIEW(IDR_NEWUSER, Account),
    VIEW(IDD_ACTIVATEUSER, Account),
    VIEW(IDD_MODIFYCOUNT, Account),
    VIEW(IDD_ADVICE, Account),
    VIEW(IDD_GETPRICE, Order),
    VIEW(IDR_ORDERLIST, Order),
    // The library pane's list kinds, in the order of its menu, and its menus
    VIEW(VIEW_SHOW_PHOTOS, Library),
    VIEW(VIEW_SHOW_ALBUM_PAGES, Library),
    VIEW(VIEW_SHOW_PAGE_TEMPLATES, Library),
    VIEW(VIEW_SHOW_MASKS, Library),
    VIEW(VIEW_SHOW_CLIPART, Library),
    VIEW(VIEW_SHOW_BORDERS, Library),
    VIEW(VIEW_SHOW_PICTURE_TEMPLATES, Library),
    VIEW(VIEW_SHOW_BACKGROUNDS, Library),
    VIEW(VIEW_CHOOSE_PHOTO_FOLDER, Library),
    VIEW(VIEW_CATEGORY_MENU, Library),
    VIEW(VIEW_LIBRARY_MENU, Library),
};

#undef VIEW
#undef SKIN

// Gives the whole command table in the order it is written, for callers that go through all
// commands; Find is the way to a single one. The table is constant, so its rows never move and a
// pointer to one can be kept.
const std::vector<Row>& Rows()
{
    return kRows;
}

// Looks a command up through a hash from id to row, so the cost doesn't grow with the table. An id
// without a row gives nullptr, which callers must test before they read a member, as Label,
// StatusTip and ToolTip do. Ids that exist just in the view table, such as VIEW_UNDO, are not
// found here; those need FindViewRow.
const Row* Find(int id)
{
    // The lambda runs once, at the first call, and the language makes that safe when two threads
    // arrive together; later calls just read. The index is never rebuilt, so a first call made
    // before the table is filled would leave lookups without their rows for the rest of the run.
    static const QHash<int, const Row*> index = [] {
        QHash<int, const Row*> map;
        // The loop variable has to be a reference: the hash stores the address of the row, and the
        // address of a copy would be dead after each pass. If two rows had the same id, the later
        // one would replace the earlier one in the hash, the opposite of FindViewRow, where the
        // first row wins.
        for (const Row& row : kRows)
            map.insert(row.id, &row);
        return map;
    }();
    return index.value(id, nullptr);
}

// The label is returned as the table has it, with the ampersand of the access key and any trailing
// dots: IDD_FILE_OPEN gives "打开(&O)...". Callers that want plain text have to strip these
// themselves. The result is empty both for an unknown id and for a row with an empty label, such
// as ID_FILE_NEW; where the difference matters, ask Find. The strings are decoded as UTF-8, so the
// table's literals must be compiled as UTF-8 too.
QString Label(int id)
{
    const Row* row = Find(id);
    return row ? QString::fromUtf8(row->label) : QString();
}

// Returns the part of the prompt before the first newline, or the whole prompt when it has none.
// Rows made with ROW have an empty prompt and give an empty string, as does an unknown id, and
// CommandActions::Action then leaves the action's status tip unset.
QString StatusTip(int id)
{
    const Row* row = Find(id);
    return row ? QString::fromUtf8(row->prompt).section(QLatin1Char('\n'), 0, 0) : QString();
}

// Returns what follows the first newline of the prompt, later newlines included: "a\nb\nc" would
// give "b\nc". Without a newline there is no tool tip, and the text is not borrowed from the
// status part. An empty result makes CommandActions::Action skip setToolTip, and a QAction without
// a tool tip of its own shows one derived from its text.
QString ToolTip(int id)
{
    const Row* row = Find(id);
    if (!row)
        return QString();
    const QString prompt = QString::fromUtf8(row->prompt);
    // The start index 1 with no end index takes everything from the second part on, unlike
    // StatusTip, which asks for part 0 alone.
    return prompt.contains(QLatin1Char('\n')) ? prompt.section(QLatin1Char('\n'), 1) : QString();
}

// Gives the view's table in its written order, rows with and without a button alike. A caller that
// builds buttons has to tell the two apart by the members that SKIN sets and VIEW leaves at their
// defaults.
const std::vector<ViewRow>& ViewRows()
{
    return kViewRows;
}

// Walks the table from the top and returns the first row with the id, or nullptr when there is
// none. There is no index as in Find, so the cost grows with the number of rows; a caller that
// needs a row again and again can keep the pointer. Many ids of the command table have no row
// here, so nullptr is an ordinary answer that has to be handled.
const ViewRow* FindViewRow(int id)
{
    for (const ViewRow& row : kViewRows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Collects the ids assigned to one handler, so that a row's handler column alone decides who gets
// the command. The ids come in table order: FullScreen gives VIEW_FULL_SCREEN_EDIT,
// VIEW_LEAVE_FULL_SCREEN and CANVAS_FULL_SCREEN. Moving a row to another handler changes two
// results at once, as the id leaves one list and joins the other. A handler without rows gives an
// empty vector. Each call builds a new one, which the caller owns.
std::vector<int> ViewIds(ViewHandler handler)
{
    std::vector<int> ids;
    for (const ViewRow& row : kViewRows) {
        if (row.handler == handler)
            ids.push_back(row.id);
    }
    return ids;
}

// Pairs key texts with command ids. Several keys may lead to one command, as Ctrl+Z and
// Alt+Backspace do to undo, but a key should appear once, since Qt treats a shortcut bound twice
// as ambiguous and triggers neither. The ids are those of the command table, so a key takes the
// same route as the command: F6 stands for IDC_VIEW35, whose row sends CANVAS_ZOOM_350, which
// CanvasCommands turns into zoom level 4 when the zoom ids are consecutive.
const std::vector<Accelerator>& Accelerators()
{
    // Built at the first call and kept, so the returned reference stays valid. The key texts have
    // to be in the notation that QKeySequence reads, such as "PgDown" and "Ins"; a misspelt key
    // still compiles. A new entry needs an id that has a row in the command table, because the
    // route, the label and the update rule are looked up there.
    static const std::vector<Accelerator> keys = {
        {"Ctrl+C", ID_EDIT_COPY},  {"Ctrl+Ins", ID_EDIT_COPY},    {"Ctrl+X", ID_EDIT_CUT},  {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+V", ID_EDIT_PASTE}, {"Shift+Ins", ID_EDIT_PASTE},  {"Ctrl+Z", ID_EDIT_UNDO}, {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+R", ID_EDIT_REDO},  {"Ctrl+N", ID_FILE_NEW},       {"Ctrl+O", ID_FILE_OPEN}, {"Ctrl+S", ID_FILE_SAVE},
        {"F1", ID_HELP},           {"Shift+F1", ID_CONTEXT_HELP}, {"Del", IDC_DELETEIMAGE}, {"Shift+F6", ID_PREVIOUS_PAGE},
        {"F6", IDC_VIEW35},
        // The keys people expect of a desktop program; while a text is typed
        // into, the canvas keeps the unmodified ones.
        {"Ctrl+Y", ID_EDIT_REDO},  {"PgUp", ID_PREVIOUS_PAGE},    {"PgDown", ID_NEXT_PAGE}, {"Home", ID_COVER_PAGE},
        {"End", ID_LAST_PAGE},
    };
    return keys;
}

} // namespace commands
