// CanvasController: the right click's menu, chosen by the typing state, the
// curve entry under way and the kind of the single selected element under
// the pointer, with its items' states; and running the chosen command.
#include "canvas/CanvasController.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CBSpline.h"
#include "geometry/CPolyShape.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

PopupMenuItem item(int id, const char* text, bool enabled = true, bool checked = false)
{
    return PopupMenuItem::Make(id, text, enabled, checked);
}

PopupMenuItem separator()
{
    // A default-constructed item stands for a separator line.
    return PopupMenuItem{};
}

PopupMenuItem submenu(const char* text, std::vector<PopupMenuItem> items)
{
    // The header has id 0, the value that the code running the chosen command treats as nothing
    // chosen.
    PopupMenuItem i = item(0, text);
    i.items = std::move(items);
    return i;
}

// A mask or frame picture named (whether or not it loads: either way it
// can be deleted).
[[nodiscard]] bool hasMask(const CRendImage& e)
{
    return !e.m_mask.m_name.empty();
}

[[nodiscard]] bool hasFrame(const CRendImage& e)
{
    return !e.m_frame.m_name.empty();
}

[[nodiscard]] bool hasShadow(const CRendImage& e)
{
    // Every style run counts, and null entries are passed over.
    return std::any_of(e.m_styles.begin(), e.m_styles.end(), [](const auto& s) { return s && s->m_shadowOn; });
}

[[nodiscard]] bool hasBorder(const CRendImage& e)
{
    // Either an outline shape or a visible line in the first style counts as a border; later
    // styles are not looked at.
    return !e.m_outline.empty() ||
           (!e.m_styles.empty() && e.m_styles[0] && e.m_styles[0]->m_lineDash != CFontstyle::kNoLine);
}

// Whether a curve under entry can be finished now.
[[nodiscard]] bool curveCanFinish(int mode, const CRendImage* selected)
{
    // Curve points are normally collected in the environment, but a text path collects them in the
    // selected element. Splines and text paths need at least four points, polylines two.
    const size_t entered = Env().m_curvePoints.size();
    switch (mode) {
    case TM_TEXT_PATH:
        return selected && selected->m_enteredPoints.size() > 3;
    case TM_SPLINE_INPUT:
    case TM_CLIP_SHAPE2:
    case TM_CLIP_SHAPE4:
        return entered > 3;
    case TM_POLYLINE_INPUT:
    case TM_CLIP_SHAPE1:
    case TM_CLIP_SHAPE3:
        return entered > 1;
    default:
        return false;
    }
}

[[nodiscard]] bool isBalloonMenuCommand(int id)
{
    // These ids go through runBalloonEdit. IDM_DELCARTNODE is left out because it has a handler of
    // its own.
    return id == cartoon::IDM_ADDLEAD || id == cartoon::IDM_ARCLEAD || id == cartoon::IDM_LINELEAD ||
           id == cartoon::IDM_BEADLEAD || id == cartoon::IDM_DELETELEAD || id == cartoon::IDM_FIXSHAPE;
}

} // namespace

// Only builds the menu. The order of the tests decides: a curve that can be finished wins over
// typing, typing over the element under the pointer, and the general menu is the fallback. The
// balloon flag is set only for the balloon menu, so that OnContextMenu knows which runner its ids
// need.
PopupMenu CanvasController::ContextMenu(QPoint client, bool* balloon)
{
    if (balloon)
        *balloon = false;
    // A callback, when set, replaces the system clipboard; a missing clipboard or missing data
    // counts as not having the format.
    const auto clipboardHas = [this](const QString& format) {
        if (m_clipboardHas)
            return m_clipboardHas(format);
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        return data && data->hasFormat(format);
    };
    CRendImage* e = GetSelectedElement();
    bool inside = false;
    if (e) {
        // The click is turned back into the element's unturned frame, so a corner of the turned
        // bounds outside the frame itself does not count as inside.
        QPointF p = ClientToPage(client);
        e->UnrotatePoint(p);
        inside = QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight).normalized().contains(p);
    }
    const bool curve = curveCanFinish(m_toolMode, e);
    PopupMenu menu;

    if (m_editState == 1 && !curve) {
        CArtfont* t = TypedText();
        // Text is selected when start and end differ in line or in character. Without a typed text
        // the first three items are disabled.
        const bool selection = t && (t->m_selStartLine != t->m_selEndLine || t->m_selStartChar != t->m_selEndChar);
        menu.title = QStringLiteral("文字编辑");
        menu.items = {item(TEXT_MENU_DELETE, "删除", selection), item(TEXT_MENU_CUT, "剪切", selection),
                      item(TEXT_MENU_COPY, "复制", selection),
                      item(TEXT_MENU_PASTE, "黏贴", clipboardHas(QStringLiteral("text/plain")))};
        return menu;
    }
    if (curve) {
        // The range test relies on the clip modes being contiguous. Clip curves cannot be closed
        // from this menu.
        const bool clipping = m_toolMode >= TM_CLIP_SHAPE1 && m_toolMode <= TM_CLIP_SHAPE4;
        menu.title = QStringLiteral("样条编辑");
        menu.items = {item(IDD_BSPLINEOK, "完成样条"), item(CANVAS_CLOSE_INPUT_CURVE, "封闭样条", !clipping),
                      item(IDC_LASTPOINT, "上一步"), item(IDD_BSPLINECANCEL, "取消样条")};
        return menu;
    }

    // The items of the selected element, in whichever menu they stand.
    const bool single = e && m_multiSelection.size() == 1;
    // The position in the drawing order, or -1 without a selected element, in which case neither
    // top nor bottom holds.
    const int at = e ? IndexInZOrder(m_selected) : -1;
    const bool behind = e && e->m_backgroundOverlay;
    // With five entries, position 4 is the top. An element behind the background does not count as
    // top even there, so bringing it forward stays enabled.
    const bool top = at >= 0 && at + 1 == int(m_zOrder.size()) && !behind;
    const bool bottom = at == 0;
    const bool anyBackground = m_backgrounds[0] || m_backgrounds[1];
    // With underBackground false the last item is still listed but disabled, so the group has the
    // same length in each menu.
    const auto arrange = [&](bool underBackground) {
        return std::vector<PopupMenuItem>{
            item(CANVAS_BRING_TO_FRONT, "移至最前", single && !top),
            item(CANVAS_SEND_TO_BACK, "移至最底", single && !bottom), item(CANVAS_STEP_UP, "往前移动", single && !top),
            item(CANVAS_STEP_DOWN, "往下移动", single && !bottom),
            item(IDM_UNDERBACKGROUND, "移至背景后", underBackground && single && !behind && anyBackground)};
    };
    const auto editItems = [&] {
        return std::vector<PopupMenuItem>{item(CANVAS_CUT, "剪切图片", e != nullptr),
                                          item(CANVAS_COPY, "复制图片", e != nullptr),
                                          item(CANVAS_PASTE, "粘贴图片", clipboardHas(QStringLiteral("AlbumImage"))),
                                          item(IDC_DELETEIMAGE, "删除图片", e != nullptr)};
    };
    // The separator goes in before a group only when something precedes it, so no menu opens with
    // one.
    const auto append = [&menu](std::vector<PopupMenuItem> items) {
        if (!menu.items.empty())
            menu.items.push_back(separator());
        for (PopupMenuItem& i : items)
            menu.items.push_back(std::move(i));
    };
    // With several elements selected, or the pointer outside the selected one, the kind becomes -1
    // and the switch falls through to the general menu.
    const int kind = single && inside ? e->m_kind : -1;

    switch (kind) {
    case kElementBalloon:
        if (balloon)
            *balloon = true;
        return BalloonMenu(true);
    case kElementShape: {
        // A shape without an outline yields a menu without items, which OnContextMenu does not
        // show.
        if (e->m_outline.empty())
            return menu;
        auto* shape = dynamic_cast<CShapeImage*>(e);
        // The concrete outline type decides what is offered: nodes can be edited on a spline only,
        // while closing and opening also works for a polygon. At most one of the two casts is
        // expected to succeed, and the flags test each before use.
        const auto* spline = dynamic_cast<const CBSpline*>(e->m_outline[0].get());
        const auto* polygon = dynamic_cast<const CPolyShape*>(e->m_outline[0].get());
        const bool closed = (spline && spline->m_closed == CBSpline::kClosed) ||
                            (polygon && polygon->m_closingMode == CPolyShape::kClosed);
        const int node = shape ? shape->m_selectedNode : -1;
        menu.title = QStringLiteral("样条编辑");
        // Deleting needs more than four nodes, so at least four remain: with five it is enabled,
        // with four it is not. This matches the four points that curveCanFinish asks of a new
        // spline.
        append({item(IDC_INSERTVERTEX, "插入节点", spline && node >= 0),
                item(IDC_DELETEVERTEX, "删除节点", spline && node >= 0 && spline->m_nodes.size() > 4),
                item(CANVAS_CLOSE_BSPLINE, closed ? "开放样条" : "封闭样条", spline || polygon),
                item(CANVAS_SHAPE_TO_CARTOON, "转为漫画图形", shape && shape->m_filled)});
        append(arrange(false));
        append(editItems());
        return menu;
    }
    case kElementPhoto:
        menu.title = QStringLiteral("照片弹出菜单");
        append({item(ID_INVERT_CLIP, "裁剪区域取反", !e->m_outline.empty()),
                item(CANVAS_EDIT_ELEMENT, "照片加工......"), item(CANVAS_SET_TRANSPARENT, "设置透明度......"),
                item(CANVAS_PHOTO_TEMPLATE, "保存图片模板", hasMask(*e) || hasFrame(*e)),
                item(IDD_MODELBACKGRD, "作为背景", m_albumParam.m_pageKind == 1)});
        append(arrange(true));
        append({item(ID_DELSHADOW, "删除阴影", hasShadow(*e)), item(IDR_DELETEBOUNDARY, "删除照片镶边", hasFrame(*e)),
                item(ID_DELIMAGEBOUNDARY, "删除照片边框", hasBorder(*e)),
                item(IDR_MASKCANCEL, "删除照片蒙板", hasMask(*e))});
        append(editItems());
        return menu;
    case kElementCombinedShape:
        menu.title = QStringLiteral("组合图形");
        append({item(CANVAS_FILL_ALTERNATE, "按交替轮廓组合"), item(CANVAS_FILL_WINDING, "按翼边轮廓组合"),
                item(CANVAS_FILL_OUTLINE, "按外形轮廓组合"), item(CANVAS_COMBINE_AS_PICTURE, "按图片方式组合")});
        append(arrange(true));
        append(editItems());
        return menu;
    case kElementArtFont:
        menu.title = QStringLiteral("文字编辑");
        append({item(CANVAS_EDIT_ELEMENT, "编辑文字"), item(CANVAS_SET_TRANSPARENT, "设置透明度......"),
                item(ID_DELSHADOW, "删除阴影", hasShadow(*e)), item(ID_DELIMAGEBOUNDARY, "删除边框", hasBorder(*e))});
        append(arrange(true));
        append(editItems());
        return menu;
    default:
        break;
    }

    // The general menu: element, page and view items.
    const bool photo = single && e->m_kind == kElementPhoto;
    CCartoonImage* comic = SelectedCartoon();
    const CAlbumData* a = album();
    menu.title = QStringLiteral("画板弹出菜单");
    std::vector<PopupMenuItem> elementItems = editItems();
    elementItems.push_back(item(CANVAS_CLEAR_SELECTION, "消除选择", e != nullptr));
    elementItems.push_back(item(CANVAS_EXPORT_PICTURE, "导出图片......", single));
    append(std::move(elementItems));
    append({submenu("排列", arrange(photo)),
            submenu("照片尺寸", {item(ID_RAWSIZE, "照片实际尺寸", photo), item(ID_1INCH, "1英寸照片", photo),
                                 item(ID_2INCH, "2英寸照片", photo), item(ID_5INCH, "5英寸照片", photo),
                                 item(ID_6INCH, "6英寸照片", photo), item(ID_7INCH, "7英寸照片", photo)}),
            submenu("照片用作背景",
                    {item(IDD_SHOWASBACKGRD, "整页显示照片", photo), item(IDD_ASHALFBACKGRD, "半页显示照片", photo),
                     item(IDD_MODELBACKGRD, "作为背景", photo && m_albumParam.m_pageKind == 1),
                     item(IDD_MODELHALFBACKGRD, "作为半背景", photo)}),
            item(CANVAS_EDIT_ELEMENT, "照片加工......", photo),
            item(CANVAS_SET_TRANSPARENT, "设置透明度......", single),
            item(CANVAS_PHOTO_TEMPLATE, "保存图片模板", e && (hasMask(*e) || hasFrame(*e)))});
    // Each test on the element is guarded by e, since this menu also opens with nothing selected;
    // the background and layout items depend on the page instead.
    append({submenu("删除", {item(IDR_MASKCANCEL, "删除照片蒙板", e && hasMask(*e)),
                             item(IDR_DELETEBOUNDARY, "删除照片镶边", e && hasFrame(*e)),
                             item(ID_DELIMAGEBOUNDARY, "删除照片边框", e && hasBorder(*e)),
                             item(ID_DELSHADOW, "删除阴影", e && hasShadow(*e)),
                             item(IDM_DELCARTNODE, "删除卡通节点",
                                  comic && comic->m_editState == CCartoonImage::kEditText &&
                                      cartoon::BalloonToDelete(*comic) >= 0),
                             separator(), item(IDR_BKGROUNDCANCEL, "删除背景图", !m_basePicture.m_name.empty()),
                             item(IDR_TEMPLATECANCEL, "删除布置模板", !m_slots.empty()),
                             item(IDR_DELMODELBACK, "删除左模板背景", m_backgrounds[0] != nullptr),
                             item(IDR_DELRIGHTMODELBACK, "删除右模板背景", m_backgrounds[1] != nullptr)}),
            item(IDC_SELECTALL, "全选")});
    append({item(IDR_BACKCOLORALL, "把底色应用于全部页面", m_pageColourApplied != 0),
            item(IDR_PAGELAYOUT, "定义页面布置......"),
            item(IDD_FIXALLOW, "允许跨页编辑", a && a->m_separatePages != 0, m_crossPageEditing != 0),
            submenu("保存页面模板", {item(ID_FIXEDTEMPLATE, "固定模板"), item(IDC_ONCETEMPLATE, "活动模板")}),
            submenu("另存页面模板", {item(ID_SAVEASMODEL, "另存固定样板"), item(ID_SAVEASMODELONCE, "另存活动样板")})});
    const auto zoom = [this](int id, const char* text) {
        // The current zoom is ticked by offset: index 1 marks CANVAS_ZOOM_ALL and index 2 the id
        // after it, so the zoom ids must follow one another in the order of the index.
        return item(id, text, true, id == CANVAS_ZOOM_ALL - 1 + m_zoomIndex);
    };
    append({item(CANVAS_GRID, "使用网格", true, Env().m_useGrid != 0),
            item(CANVAS_RULER, "使用标尺", true, Env().m_useRuler != 0),
            submenu("放大视图", {zoom(CANVAS_ZOOM_ALL, "全视图"), zoom(CANVAS_ZOOM_150, "放大150%"),
                                 zoom(CANVAS_ZOOM_250, "放大250%"), zoom(CANVAS_ZOOM_350, "放大350%"),
                                 zoom(CANVAS_ZOOM_450, "放大450%"), zoom(CANVAS_CUSTOM_VIEW, "自定义视图")}),
            item(CANVAS_FULL_SCREEN, Env().m_fullScreenPreview ? "撤销全屏显示" : "全屏显示")});
    return menu;
}

// Deleting and balloon edits push their undo steps on their own paths, and other ids take the
// general route. An id of 0, from a dismissed menu, does nothing.
void CanvasController::runBalloonMenuCommand(CCartoonImage& e, int id)
{
    if (id == IDM_DELCARTNODE) {
        OnDeleteBalloonNode();
    } else if (isBalloonMenuCommand(id)) {
        runBalloonEdit(e, id);
    } else if (id) {
        RunMenuCommand(id);
    }
}

// An installed callback receives the command instead of the canvas, which lets it run ids that
// OnCommand has no case for. Without one, the result of OnCommand is dropped and unknown ids have
// no effect.
void CanvasController::RunMenuCommand(int id)
{
    if (m_runCommand)
        m_runCommand(id);
    else
        OnCommand(id);
}

void CanvasController::OnContextMenu(QPoint client)
{
    bool balloon = false;
    const PopupMenu menu = ContextMenu(client, &balloon);
    // Without a tracker there is nobody to show the menu, so nothing is run.
    if (menu.items.empty() || !m_trackPopupMenu)
        return;
    const int id = m_trackPopupMenu(menu, client);
    if (balloon) {
        // The element is looked up after the menu has closed, so the command acts on what is
        // selected then, and nothing runs if that is no longer a comic element.
        if (CCartoonImage* e = SelectedCartoon())
            runBalloonMenuCommand(*e, id);
    } else if (id) {
        RunMenuCommand(id);
    }
}
