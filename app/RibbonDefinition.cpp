/*
 * Describes the whole ribbon as one tree of plain values and lists the command ids found in it.
 * Small helpers make the elements, build() nests them into menus, panels and categories, and
 * Definition() keeps the one finished result for the rest of the run. DefinedIds() walks that same
 * result, so a command added to the tree turns up in the id list without a second entry. Id 0
 * marks elements that carry no command, such as groups and separators.
 */
#include "app/RibbonDefinition.h"

#include "document/CommandIds.h"
#include "app/CommandRegistry.h"

#include <QHash>

#include <functional>
#include <set>

namespace {

using K = RibbonKind;

// The braces follow the field order of RibbonElement (id, kind, children, width, caption). A field
// added or moved there has to be carried through the four helpers here.
RibbonElement E(int id, K kind = K::Button)
{
    return RibbonElement{id, kind, {}, 0, {}};
}

// The caption is for a menu with id 0, which has no command whose label could be looked up; the
// style menu beside the tabs is the one case. Menus with an id leave it empty.
RibbonElement Menu(int id, std::vector<RibbonElement> items, K kind = K::Menu, const char* caption = "")
{
    return RibbonElement{id, kind, std::move(items), 0, QString::fromUtf8(caption)};
}

// The row gets id 0, so it stays out of DefinedIds itself while collect still goes down to its
// buttons.
RibbonElement Group(std::vector<RibbonElement> items)
{
    return RibbonElement{0, K::Group, std::move(items), 0, {}};
}

// Width comes before kind so that plain combo boxes can leave the kind out; only the font name box
// passes one.
RibbonElement Combo(int id, int width, K kind = K::Combo)
{
    return RibbonElement{id, kind, {}, width, {}};
}

// The order of the entries carries meaning, as DefinedIds reports ids in the order they are first
// met. A command may stand in several places: IDC_INPUTTEMPLATE is in the application menu and
// again in the template menu of the 服务 panel.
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
    // A bare id rather than an element, which is why DefinedIds has to add it in a step of its
    // own.
    d.exitButton = ID_APP_EXIT;
    d.recentListLabel = QStringLiteral("最近使用的文档");
    // Shortcuts to commands that also stand elsewhere in the tree. New, open and save have already
    // been met in the application menu; undo and redo are first met here, so DefinedIds lists them
    // before the commands of the 主页 panels.
    d.quickAccess = {IDD_FILE_NEW, IDD_FILE_OPEN, IDD_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_REDO};
    d.tabButtons = {
        E(IDC_TOGGLEPANE),
        Menu(0,
             {E(ID_VIEW_APPLOOK_OFF_2007_BLUE), E(ID_VIEW_APPLOOK_OFF_2007_BLACK), E(ID_VIEW_APPLOOK_OFF_2007_SILVER),
              E(ID_VIEW_APPLOOK_OFF_2007_AQUA), E(ID_VIEW_APPLOOK_WINDOWS_7)},
             K::MenuOnly, "样式"),
        E(ID_HELP_FINDER)};

    // The panels start empty and are filled by the assignment below; the second string is the key
    // tip.
    RibbonCategory home{QStringLiteral("主页"), QStringLiteral("H"), {}};
    // Each inner brace is one panel: its name, then its elements. A menu that carries an id, such
    // as IDC_IMAGEDELETE, counts as a command itself besides its items, whereas the separator
    // inside IDC_SETALIGN has id 0 and counts as nothing.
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

    // The category that RibbonTabSwitcher brings forward. Its nesting is the deepest of the three:
    // a group can hold a menu that holds buttons, as with IDD_PHOTOSIZE, so code that reads the
    // tree has to follow children to the end and not just one level.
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
    // RibbonTabSwitcher numbers the categories one higher than their positions here: 主页 at 0 is
    // its kHomeCategory 1, 格式 at 2 its kFormatCategory 3. Adding or reordering categories means
    // looking at those constants too.
    d.categories = {home, view, format};
    return d;
}

// Walks the tree depth first, a parent before its children. For the 背景 panel that gives
// IDC_BACKGROUNDSETUP, its four items, then IDC_BKCOLORGALLERY. The caller passes the same seen
// set to each call, so an id met in an earlier part of the ribbon is not added again.
void collect(const std::vector<RibbonElement>& elements, std::vector<int>& ids, std::set<int>& seen)
{
    for (const RibbonElement& e : elements) {
        // The set only answers whether an id is new; the vector keeps the order, which a std::set,
        // sorted by number, would lose.
        if (e.id != 0 && seen.insert(e.id).second)
            ids.push_back(e.id);
        // Outside the test on purpose: the children of an element with id 0, or of one already
        // seen, still have to be visited.
        collect(e.children, ids, seen);
    }
}

} // namespace

const RibbonDefinition& RibbonCommands::Definition()
{
    // Built on the first call and constant afterwards, so references to it stay valid and the
    // language makes a first call from two threads build it once.
    static const RibbonDefinition definition = build();
    return definition;
}

QString RibbonCommands::Label(int id)
{
    return commands::Label(id);
}

// Goes through the parts in a fixed order: application menu, exit button, quick access, tab
// buttons, categories. An id used in several parts takes the place of its first use.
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
