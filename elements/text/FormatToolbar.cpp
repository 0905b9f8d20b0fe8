/*
 * Keeps the table of toolbar controls and turns button presses into changes of the shared
 * environment. A command writes the current style or the alignment, direction or spacing values in
 * Env(), raises a flag that says what changed and then posts to the main view. The post carries
 * just a shape id and a mode, so whatever the view has to find in the environment must be written
 * before it. Lookups such as visibility, frames and shown checks need no window. The dialog
 * helpers load the current style from the selected element before a dialog opens, and the box
 * variant needs EndBoxFormatDialog afterwards.
 */
#include "elements/text/FormatToolbar.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CalendarCellSource.h"
#include "document/CanvasServices.h"
#include "document/MainViewServices.h"
#include "elements/text/CArtfont.h"
#include "elements/text/tagCARETINFO.h"

#include <algorithm>

namespace {

// These have a zero alpha byte, unlike the pixels QImage::pixel() returns for opaque pictures, so
// a comparison with such pixels has to mask the alpha off.
constexpr QRgb kBlue = 0x0000FF, kRed = 0xFF0000, kWhite = 0xFFFFFF;

using C = FormatToolbar;

std::vector<C::Control> makeControls()
{
    // A QRect made from two points includes both corners: the face combo spans x 0 to 165 and is
    // 166 pixels wide. Rectangles may overlap when no mode shows both controls, such as the size
    // combo (mode 10, up to x = 213) and the photo zoom button at x = 208 (mode 1).
    std::vector<C::Control> c = {
        {C::kFaceCombo, C::kCombo, QRect(QPoint(0, 1), QPoint(165, 399)), "", 0, 0, 0, {10}},
        {C::kSizeCombo, C::kCombo, QRect(QPoint(168, 1), QPoint(213, 399)), "", 0, 0, 0, {10}},
        {C::kBold, C::kCheckButton, QRect(216, 4, 16, 16), "粗体字", 248, 247, kWhite, {10}},
        {C::kItalic, C::kCheckButton, QRect(234, 4, 16, 16), "斜体字", 250, 249, kWhite, {10}},
        {IDC_PHOTOZOOMOUT, C::kBitmapButton, QRect(208, 1, 22, 21), "放大显示选中的照片", 391, 0, kBlue, {1}},
        {IDC_PHOTOZOOMIN, C::kBitmapButton, QRect(230, 1, 22, 21), "缩小显示选中的照片", 392, 0, kBlue, {1}},
        {TOOLBAR_FORMAT_DIALOG,
         C::kBitmapButton,
         QRect(252, 1, 22, 21),
         "设置照片效果及艺术字格式",
         326,
         0,
         kBlue,
         {1, 10, 11}},
        {C::kShapePopup, C::kBitmapButton, QRect(274, 1, 22, 21), "设置照片外形及艺术字形状", 325, 0, kBlue, {1, 10}},
        {C::kGlyphEditing,
         C::kBitmapButton,
         QRect(296, 1, 22, 21),
         "用鼠标拖动黄点，任意改变文字的外形",
         396,
         0,
         kBlue,
         {10}},
        {TOOLBAR_TEXT_BACKGROUND,
         C::kBitmapButton,
         QRect(318, 1, 22, 21),
         "设置文字的背景颜色、边框及阴影",
         33113,
         0,
         kBlue,
         {10}},
        {C::kPhotoSize, C::kSplitButton, QRect(300, 1, 34, 21), "调整照片的尺寸及显示方式", 376, 0, kWhite, {1}},
        {TOOLBAR_RESET_PHOTO_COLOR, C::kBitmapButton, QRect(338, 1, 21, 21), "恢复到照片初始颜色", 568, 0, kRed, {1}},
        {C::kSpacing, C::kBitmapButton, QRect(340, 1, 22, 21), "艺术字间距", 324, 0, kBlue, {10}},
        {C::kDirection, C::kBitmapButton, QRect(362, 1, 22, 21), "艺术字排列方式", 327, 0, kWhite, {10}},
        {C::kSameHeight, C::kCheckButton, QRect(386, 4, 16, 16), "设置艺术字相同高度", 33001, 33000, kWhite, {10}},
        {C::kLeft, C::kCheckButton, QRect(408, 4, 16, 16), "左对齐", 286, 285, kWhite, {10}},
        {C::kCentre, C::kCheckButton, QRect(428, 4, 16, 16), "中对齐", 283, 284, kWhite, {10}},
        {C::kRight, C::kCheckButton, QRect(448, 4, 16, 16), "右对齐", 288, 287, kWhite, {10}},
    };
    // The multiple selection's canvas commands, 22 pixels apart from x = 100,
    // in the order left, horizontal centre, right, top, vertical centre,
    // bottom, distribute, same sizes.
    const struct {
        int id;
        const char* tooltip;
    } canvas[] = {
        {ID_ALIGN_LEFT, "把选中图片向左对齐"},       {ID_ALIGN_HCENTER, "左右居中选中图片"},         {ID_ALIGN_RIGHT, "把选中图片向右对齐"},
        {ID_ALIGN_TOP, "把选中图片向顶端对齐"},     {ID_ALIGN_VCENTER, "上下居中选中图片"},         {ID_ALIGN_BOTTOM, "把选中图片向底端对齐"},
        {ID_DISTRIBUTE_HORIZONTAL, "把选中图片横向均匀布置"},   {ID_DISTRIBUTE_VERTICAL, "把选中图片纵向均匀布置"},   {ID_SAME_WIDTH, "把选中图片设置成相同宽度"},
        {ID_SAME_HEIGHT, "把选中图片设置成相同高度"}, {ID_SAME_SIZE, "把选中图片设置成相同大小"},
    };
    int x = 100;
    for (const auto& b : canvas) {
        // The picture number follows the command's distance from ID_ALIGN_LEFT: that command gets
        // 32880, one three ids higher gets 32883. Renumbering the commands therefore changes which
        // pictures they show.
        c.push_back({b.id, C::kBitmapButton, QRect(x, 1, 22, 21), b.tooltip, b.id - ID_ALIGN_LEFT + 32880, 0, kBlue, {13}});
        x += 22;
    }
    return c;
}

} // namespace

// The flag is used as an array index without a range check, so callers must pass one of the Change
// constants. Raising a flag twice has the same effect as once.
void FormatToolbar::MarkChange(int flag)
{
    Env().m_changeFlags[std::size_t(flag)] = 1;
}

const std::vector<FormatToolbar::Control>& FormatToolbar::Controls()
{
    // Built on the first call and never changed afterwards, so the pointers FindControl returns
    // stay valid until the program ends.
    static const std::vector<Control> controls = makeControls();
    return controls;
}

const FormatToolbar::Control* FormatToolbar::FindControl(int id)
{
    for (const Control& c : Controls()) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

bool FormatToolbar::VisibleIn(int id, int mode)
{
    // An id that is not in the table counts as hidden in every mode.
    const Control* c = FindControl(id);
    return c && std::find(c->modes.begin(), c->modes.end(), mode) != c->modes.end();
}

std::optional<FormatToolbar::Frame> FormatToolbar::FrameFor(int mode)
{
    switch (mode) {
    case kPhotoMode:
        return Frame{QRect(QPoint(201, 1), QPoint(379, 20)), 0xF0F0F0};
    case kShapeMode:
        return Frame{QRect(QPoint(245, 1), QPoint(379, 20)), 0xF0F0F0};
    case kMultipleMode:
        return Frame{QRect(QPoint(95, 1), QPoint(346, 20)), 0xFFFFFF};
    // Art-font mode comes here too: it has controls but no frame behind them.
    default:
        return std::nullopt;
    }
}

FormatToolbar::StyleButton FormatToolbar::StyleButtonFor(bool faceHasStyle, bool faceHasRegular)
{
    if (faceHasStyle && !faceHasRegular)
        return {false, true};
    if (faceHasStyle)
        return {true, false};
    return {false, false};
}

int FormatToolbar::ShownAlignment(const std::vector<uint32_t>& list, bool editing, int caretLine)
{
    if (list.empty())
        return 0;
    uint32_t v = list[0];
    if (editing && caretLine >= 0 && std::size_t(caretLine) < list.size())
        v = list[std::size_t(caretLine)];
    // An entry packs two alignments as 3 * cross part + main part. The remainder is the main part:
    // 7 is cross part 2 with main part 1.
    return int(v % 3);
}

// k must be 0, 1 or 2; a larger value would spill into the cross part of the entry.
void FormatToolbar::SetLineAlignment(std::vector<uint32_t>& list, int k, int caretLine)
{
    const auto main = uint32_t(k);
    if (caretLine < 0) {
        // The whole text takes the alignment; the cross-axis part goes.
        list.assign(1, main);
        return;
    }
    const auto line = std::size_t(caretLine);
    if (line < list.size()) {
        // The integer division keeps the cross part while the main part is replaced: 7 with k = 2
        // becomes 7 / 3 * 3 + 2 = 8.
        list[line] = list[line] / 3 * 3 + main;
        return;
    }
    // back() is undefined on an empty vector, so an empty list is seeded before the padding copies
    // its last entry.
    if (list.empty())
        list.push_back(main);
    while (list.size() < line)
        list.push_back(list.back());
    list.push_back(main);
}

// Null while there is no main view, so each caller has to test the result.
CanvasServices* FormatToolbar::Canvas()
{
    MainViewServices* view = Env().m_pMainViewServices;
    return view ? view->Canvas() : nullptr;
}

void FormatToolbar::GlyphEditingOff()
{
    if (CanvasServices* canvas = Canvas())
        canvas->SetGlyphEditing(false);
}

// Without a main view nothing is posted, but what the caller wrote to the environment stays there.
void FormatToolbar::Post(int shapeId, int mode)
{
    if (MainViewServices* view = Env().m_pMainViewServices)
        view->PostApplyCurrentStyle(shapeId, mode);
}

namespace {

// The caret's line while text is being edited, else -1.
int caretLine()
{
    CanvasServices* canvas = FormatToolbar::Canvas();
    if (!canvas)
        return -1;
    tagCARETINFO caret;
    canvas->GetTextEditState(caret);
    // -1 makes SetLineAlignment replace the whole list and ShownAlignment fall back to the first
    // entry.
    return caret.found ? caret.line : -1;
}

} // namespace

void FormatToolbar::ApplyFontControls(bool apply, bool bold, bool italic, const std::optional<std::string>& faceChosen,
                                      int size)
{
    CEnvParam& env = Env();
    if (!env.m_pCurrentStyle)
        return;
    std::string face = env.m_pCurrentStyle->FaceName();
    if (faceChosen) {
        face = *faceChosen;
        // The default face changes even when apply is false; the style itself is left alone in
        // that case.
        env.m_defaultFaceName = face;
    }
    if (!apply)
        return;
    GlyphEditingOff();
    CFontstyle& style = *env.m_pCurrentStyle;
    if (size > 0)
        style.m_font.lfHeight = size;
    // Weights collapse to two values here, so a style of weight 500 leaves as 400 or 700.
    // ChecksFromCurrentStyle reads bold back as anything above 600.
    style.m_font.lfWeight = bold ? 700 : 400;
    style.m_font.lfItalic = italic ? 1 : 0;
    style.SetFaceName(face);
    // Height, weight, italic and face are written together, so the marker for the whole style is
    // set instead of a single change flag.
    env.m_styleChanged = 1;
    Post();
}

bool FormatToolbar::TypeSize(const QString& text)
{
    bool ok = false;
    // toInt clears ok for empty text, letters, fractions such as 10.5 and numbers beyond int, so
    // all of these are refused below.
    const int size = text.trimmed().toInt(&ok);
    CEnvParam& env = Env();
    if (!ok || size <= 0 || !env.m_pCurrentStyle)
        return false;
    env.m_pCurrentStyle->m_font.lfHeight = size;
    MarkChange(ChangeFontSize);
    return true;
}

void FormatToolbar::SetLineAlignment(int k)
{
    GlyphEditingOff();
    MarkChange(ChangeLineAlignment);
    // With a caret this changes one line's entry; without one the list shrinks to a single entry
    // for the whole text.
    SetLineAlignment(Env().m_lineAlignments, k, caretLine());
    Post();
}

void FormatToolbar::ToggleDirection()
{
    CEnvParam& env = Env();
    // Any value other than 1 becomes 1, so a direction that was neither 1 nor 2 is valid after one
    // press.
    env.m_textDirection = env.m_textDirection == 1 ? 2 : 1;
    MarkChange(ChangeTextDirection);
    GlyphEditingOff();
    Post();
}

void FormatToolbar::ToggleSameHeight()
{
    CEnvParam& env = Env();
    if (env.m_pCurrentStyle)
        env.m_pCurrentStyle->m_sameHeight = env.m_pCurrentStyle->m_sameHeight ? 0 : 1;
    MarkChange(ChangeSameHeight);
    GlyphEditingOff();
    Post();
}

void FormatToolbar::ResetPhotoColour()
{
    // The flag alone is the request: no style value is written and glyph editing is left as it is.
    MarkChange(ChangePhotoColorReset);
    Post();
}

void FormatToolbar::ApplySpacing(const std::optional<Spacing>& accepted)
{
    CEnvParam& env = Env();
    // Character spacing belongs to the style, the line spacing and margins to the environment.
    // Without a current style none of the four is taken, so they cannot get out of step.
    if (accepted && env.m_pCurrentStyle) {
        env.m_pCurrentStyle->m_charSpacing = accepted->character;
        env.m_lineSpacing = accepted->line;
        env.m_textMarginX = accepted->side;
        env.m_textMarginY = accepted->top;
        MarkChange(ChangeCharSpacing);
        GlyphEditingOff();
    }
    // A cancelled dialog gets here with no flag raised and glyph editing untouched.
    Post();
}

const std::vector<FormatToolbar::MenuEntry>& FormatToolbar::PhotoSizeMenu()
{
    static const std::vector<MenuEntry> menu = {
        {ID_RAWSIZE, "照片原始尺寸"}, {ID_1INCH, "1英寸照片"},  {ID_2INCH, "2英寸照片"},    {ID_5INCH, "5英寸照片"},
        {ID_6INCH, "6英寸照片"},    {ID_7INCH, "7英寸照片"},  {IDD_SHOWASBACKGRD, "整页显示照片"}, {IDD_ASHALFBACKGRD, "半页显示照片"},
        {IDD_MODELBACKGRD, "作为背景"},     {IDD_MODELHALFBACKGRD, "作为半背景"},
    };
    return menu;
}

int FormatToolbar::GalleryShapeId()
{
    CEnvParam& env = Env();
    if (env.m_artShapeId == -1)
        env.m_artShapeId = 500;
    return env.m_artShapeId;
}

bool FormatToolbar::PrepareFormatDialog()
{
    CanvasServices* canvas = Canvas();
    CRendImage* e = canvas ? canvas->GetSelectedElement() : nullptr;
    CEnvParam& env = Env();
    if (!e || !env.m_pCurrentStyle)
        return false;
    // Only an art font supplies its own style. For other kinds of element the dialog starts from
    // the current style as it stands.
    if (e->m_kind == kElementArtFont) {
        if (auto* text = dynamic_cast<CArtfont*>(e)) {
            CFontstyle merged;
            text->GetSelectionStyle(merged);
            env.m_pCurrentStyle->CopyFrom(merged);
        }
    }
    // 1 directs formatting at the characters, 0 at the box.
    env.m_formatCharacters = 1;
    GlyphEditingOff();
    return true;
}

CArtfont* FormatToolbar::PrepareBoxFormatDialog()
{
    CanvasServices* canvas = Canvas();
    CRendImage* e = canvas ? canvas->GetSelectedElement() : nullptr;
    CEnvParam& env = Env();
    if (!e || !e->IsEditable() || !env.m_pCurrentStyle)
        return nullptr;
    CArtfont* text = nullptr;
    if (e->m_kind == kElementArtFont) {
        text = dynamic_cast<CArtfont*>(e);
    } else if (e->m_kind == kElementCalendar) {
        if (auto* calendar = dynamic_cast<CalendarCellSource*>(e))
            text = calendar->GetSelectedCell();
    }
    // Every refusal comes before the first write, so a null result leaves the environment and
    // glyph editing unchanged.
    if (!text)
        return nullptr;
    env.m_pCurrentStyle->CopyFrom(text->m_defaultStyle);
    // This stays 0 until EndBoxFormatDialog or PrepareFormatDialog sets it back, so a non-null
    // result obliges the caller to end the dialog, whether it was accepted or cancelled.
    env.m_formatCharacters = 0;
    GlyphEditingOff();
    return text;
}

void FormatToolbar::EndBoxFormatDialog()
{
    // Only the target is restored; the box style copied into the current style remains there.
    Env().m_formatCharacters = 1;
}

FormatToolbar::Checks FormatToolbar::ChecksFromCurrentStyle()
{
    const CEnvParam& env = Env();
    Checks checks{false, false, false, 0};
    if (const CFontstyle* s = env.m_pCurrentStyle) {
        checks.italic = s->m_font.lfItalic != 0;
        checks.bold = s->m_font.lfWeight > 600;
        checks.sameHeight = s->m_sameHeight != 0;
    }
    const int line = caretLine();
    // A line of 0 or more doubles as the sign that text is being edited.
    checks.alignment = ShownAlignment(env.m_lineAlignments, line >= 0, line);
    return checks;
}
