/*
 * Carries out the commands that the command table routes to the frame: Run picks a helper by
 * command id, and the helper works through the host and the canvas, which may be absent. Text
 * format helpers write the wanted format into the shared environment, mark what changed and then
 * post an apply request to the host. Calendar helpers write the shared calendar parameters and
 * flags first and then rebuild the selected calendar, with an undo step taken before the rebuild.
 * Colour helpers turn a gallery index into a colour and keep the recent colours up to date. The
 * zoom, alignment, palette and export-path rules are separate functions that need no canvas.
 */
#include "app/FrameCommands.h"

#include "canvas/CanvasController.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CalendarCellSource.h"
#include "imaging/JpegWriter.h"
#include "document/MainViewServices.h"
#include "document/RecentColors.h"
#include "elements/composite/CCalendarImage.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"
#include "platform/SaveFile.h"
#include "document/CommandIds.h"
#include "app/CommandRegistry.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Calendar change flags the commands set (indexes of tagCALENDARPARAM::changed).
constexpr int kCalFlagWeekend1 = 3, kCalFlagWeekend2 = 4, kCalFlagHoliday = 5;
constexpr int kCalFlagMain1 = 7, kCalFlagMain2 = 8;
constexpr int kCalFlagLayout = 19, kCalFlagNames1 = 21, kCalFlagNames2 = 22;

// Goes from a colour gallery to its "more colours" command by a constant offset, so the three
// calendar gallery ids and their three MORE ids must keep the same order and spacing.
// otherCalendarColour does the reverse.
int moreColoursOf(int galleryId)
{
    return galleryId - IDC_CALENDAR_MAIN_COLOR + ID_CALENDAR_MAIN_COLOR_MORE;
}

// Null for no element, another kind of element, or an element marked as a calendar that is not a
// CCalendarImage; callers use it as the test for a selected calendar.
CCalendarImage* calendarOf(CRendImage* e)
{
    return e && e->m_kind == kElementCalendar ? dynamic_cast<CCalendarImage*>(e) : nullptr;
}

// The selected cell of a selected calendar, or null.
CRendImage* calendarCell(CRendImage* e)
{
    if (!e || e->m_kind != kElementCalendar)
        return nullptr;
    // The cell is reached through the CalendarCellSource interface, so an element that does not
    // implement it also gives null.
    auto* source = dynamic_cast<CalendarCellSource*>(e);
    return source ? source->GetSelectedCell() : nullptr;
}

} // namespace

const std::vector<int>& FrameCommands::Ids()
{
    // Built once, at the first call, from the command table. Rows with a nonzero sentId are left
    // out.
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const commands::Row& row : commands::Rows()) {
            if (row.route == commands::Route::Frame && row.sentId == 0)
                out.push_back(row.id);
        }
        return out;
    }();
    return ids;
}

// True means that the id belongs here, not that something changed: a helper that finds no canvas
// or no selection still gives true. paletteIndex matters only to the gallery commands, where a
// negative value stands for no palette item.
bool FrameCommands::Run(int id, int paletteIndex)
{
    switch (id) {
    case ID_EXPORT_PAGE_PICTURE:
        exportPage();
        break;
    case IDC_INPUTTEMPLATE:
    case ID_INPUTTEMPLATE_MENU:
        importTemplatePack();
        break;
    case IDC_CALENDARSETUP:
        m_host.RunCalendarSetup();
        break;
    case IDC_LOCALHELP:
        ShowLocalHelp(m_host);
        break;
    case IDC_BROWSE_WEB_TEMPLATE:
        m_host.ShowWebTemplatePage();
        break;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
        undoRedo(id == ID_EDIT_REDO);
        break;
    case IDC_EDIT_ZUHE:
    case IDD_FILLMODEALTERNATE:
    case IDD_FILLMODEOUTLINE:
    case IDD_FILLMODECOMBINE:
    case IDD_FILLMODEBREAK:
        group(id);
        break;
    case IDC_ZOOMOUT:
    case IDC_ZOOMIN:
        // IDC_ZOOMOUT passes true, which steps to a larger factor; IDC_ZOOMIN steps to a smaller
        // one.
        zoomStep(id == IDC_ZOOMOUT);
        break;
    case IDC_SETPAGENUM:
        pageCount();
        break;
    case IDC_SHOWTOPIMAGELIST:
    case IDC_CLOSEIMAGELIST:
    case IDC_SHOWPAGEBUTTON:
        layoutSwitch(id);
        break;
    case IDR_TOPHOTO:
        if (CanvasController* canvas = m_host.Canvas())
            canvas->BackgroundsToElements();
        break;
    case IDC_BKCOLORGALLERY:
        backgroundColour(paletteIndex);
        break;
    case ID_BKCOLOR_MORE:
        otherBackgroundColour();
        break;
    case ID_BKCOLOR_FILL:
        backgroundFillEffects();
        break;
    case IDC_SET3DIMENSION:
        threeDPreset(paletteIndex);
        break;
    case ID_3D_CUSTOM:
        customThreeD();
        break;
    case IDC_PHOTOCLIP:
        cropShape(paletteIndex);
        break;
    case IDC_FONTNAMECOMBO:
        fontFace();
        break;
    case IDC_FONTSIZECOMBO:
        fontSize();
        break;
    case IDC_FONTBOLD:
    case IDC_FONTITALIC:
        boldItalic(id == IDC_FONTBOLD);
        break;
    case IDC_FONTGAP:
        spacing();
        break;
    case IDC_FONTFORMAT:
    case IDC_FONT_SAMEHEIGHT:
    case IDC_FONT_VERT_DIRECTSHOW:
    case IDC_FONT_AUTORETURN:
    case IDC_REFITFONT:
        textSwitch(id);
        break;
    case IDC_FONTALIGNLEFT:
    case IDC_FONTALIGNMID:
    case IDC_FONTALIGNRIGHT:
        // The difference is the horizontal part of the alignment value, 0 to 2, so these three ids
        // must stay consecutive; the same holds for the vertical ids below.
        lineAlignment(id - IDC_FONTALIGNLEFT);
        break;
    case IDC_TEXTALIGNMENT_TOP:
    case IDC_TEXTALIGNMENT_MID:
    case IDC_TEXTALIGNMENT_BOTTOM:
        verticalAlignment(id - IDC_TEXTALIGNMENT_TOP);
        break;
    case IDC_FONTSHAPE:
        textShape(paletteIndex);
        break;
    case IDC_CALENDARYEAR:
    case IDC_CALENDARMONTH:
        calendarDate(id == IDC_CALENDARYEAR);
        break;
    case IDC_CALENDAR_MAIN_COLOR:
    case IDC_WEEKEND_COLOR:
    case IDC_HOLIDAY_COLOR:
        calendarColour(id, paletteIndex);
        break;
    case ID_CALENDAR_MAIN_COLOR_MORE:
    case ID_WEEKEND_COLOR_MORE:
    case ID_HOLIDAY_COLOR_MORE:
        otherCalendarColour(id);
        break;
    case IDC_DELETELEADLINE:
    case IDC_ADDLEADLINE:
    case IDC_EDITCARTOONFEATHER:
    case IDC_LINELEADSHAPE:
    case IDC_ARCLEADSHAPE:
    case IDC_BOBLELEADSHAPE:
        leadLine(id);
        break;
    default:
        // Ids from the table without a case of their own are taken for calendar settings. A new
        // Frame row therefore needs a case above or in calendarSetting, whose default branch would
        // otherwise treat it as a sixth-week choice.
        if (std::find(Ids().begin(), Ids().end(), id) == Ids().end())
            return false;
        calendarSetting(id);
        break;
    }
    return true;
}

// --- Helpers

CRendImage* FrameCommands::selected()
{
    // Null both without a canvas and without a selected element, so one test in the caller covers
    // the two.
    CanvasController* canvas = m_host.Canvas();
    return canvas ? canvas->GetSelectedElement() : nullptr;
}

// The text format commands call this before they post their apply request; without a canvas it
// does nothing.
void FrameCommands::glyphEditingOff()
{
    if (CanvasController* canvas = m_host.Canvas())
        canvas->SetGlyphEditing(false);
}

void FrameCommands::redraw()
{
    if (CanvasController* canvas = m_host.Canvas())
        canvas->RenderPage(1, 1, 1, 1);
}

// Call this before changing the element: the step has to hold the state that undo returns to.
void FrameCommands::pushUndo()
{
    if (CanvasController* canvas = m_host.Canvas())
        canvas->PushUndo(true);
}

// One index runs through three palettes in turn: theme, standard, recent. An index equal to
// kThemeColorCount is therefore the first standard colour. A negative index gives the fallback,
// and one past the end is clamped to the last recent colour instead of reading outside the array.
COLORREF FrameCommands::PaletteColour(int index, COLORREF fallback)
{
    const CEnvParam& env = Env();
    if (index < 0)
        return fallback;
    if (index < CEnvParam::kThemeColorCount)
        return env.m_themeColors[std::size_t(index)];
    index -= CEnvParam::kThemeColorCount;
    if (index < CEnvParam::kStandardColorCount)
        return env.m_standardColors[std::size_t(index)];
    index -= CEnvParam::kStandardColorCount;
    return env.m_recentColors[std::size_t(std::clamp(index, 0, CEnvParam::kRecentColorCount - 1))];
}

bool FrameCommands::PushRecentColour(COLORREF colour, bool onlyNew)
{
    return PushRecentColor(Env(), colour, onlyNew);
}

// The suffix decides the format. "a.jpeg" keeps its name and is written as jpg, while a suffix
// that is not in the list, or that this Qt installation has no writer for, turns the target into a
// PNG.
ExportTarget FrameCommands::ExportTargetFor(const QString& chosenPath)
{
    const QString suffix = QFileInfo(chosenPath).suffix().toLower();
    const QByteArray format = suffix == QLatin1String("jpeg") ? QByteArray("jpg") : suffix.toLatin1();
    static const QList<QByteArray> writable = {"png", "jpg", "bmp", "tif", "tiff"};
    if (writable.contains(format) && QImageWriter::supportedImageFormats().contains(format))
        return {chosenPath, format};
    // The suffix is cut off together with its dot: "page.pcx" becomes "page.png". A name without a
    // suffix just gets ".png" added.
    QString path = chosenPath;
    if (!suffix.isEmpty())
        path.chop(suffix.size() + 1);
    return {path + QStringLiteral(".png"), "png"};
}

// Returns the index of the next zoom factor, or zoomIndex itself when there is none, which callers
// read as no change. Index 0 and indices outside the table are not stepped.
int FrameCommands::ZoomStep(int zoomIndex, bool in)
{
    auto& factors = Env().m_zoomFactors;
    const int last = CEnvParam::kZoomFactorCount - 1;
    if (zoomIndex < 1 || zoomIndex > last)
        return zoomIndex;
    if (in) {
        // From the largest fixed zoom the next step is the largest custom one.
        if (zoomIndex == 5)
            factors[std::size_t(last)] = 5.0f;
        // The search takes the first larger factor in index order and starts at 1, because a
        // custom zoom in the last slot may lie between any two fixed ones. It gives the nearest
        // step only as long as the fixed factors rise with their index.
        for (int k = 1; k <= last; ++k) {
            if (factors[std::size_t(k)] > factors[std::size_t(zoomIndex)])
                return k;
        }
        return zoomIndex;
    }
    // Going down, the first smaller factor met from the current index backwards is taken, which
    // again relies on rising fixed factors.
    for (int k = zoomIndex - 1; k >= 1; --k) {
        if (factors[std::size_t(k)] < factors[std::size_t(zoomIndex)])
            return k;
    }
    return zoomIndex;
}

void FrameCommands::SetLineAlignment(std::vector<uint32_t>& list, int h, int caretLine)
{
    // The vertical part of entry 0 stays.
    const uint32_t v = (list.empty() ? 0u : list[0]) / 3 * 3 + uint32_t(h);
    // Without a caret the alignment is for the whole text, so the separate line entries are
    // dropped and one value remains.
    if (caretLine < 0) {
        list.assign(1, v);
        return;
    }
    const auto line = std::size_t(caretLine);
    if (line < list.size()) {
        list[line] = v;
        return;
    }
    if (list.empty())
        list.push_back(v);
    while (list.size() < line)
        list.push_back(list.back());
    list.push_back(v);
}

void FrameCommands::SetVerticalAlignment(std::vector<uint32_t>& list, int v)
{
    if (list.empty())
        list.push_back(0);
    // Only entry 0 carries the vertical alignment that the controls show, and its horizontal part
    // is kept: 5 with v = 2 becomes 5 % 3 + 6 = 8.
    list[0] = list[0] % 3 + uint32_t(3 * v);
}

// --- Page export, template import, help

void FrameCommands::exportPage()
{
    const QString chosen = m_host.AskSavePath(
        QStringLiteral("png"), QStringLiteral("图像文件 (*.jpg *.png *.bmp *.tif *.pcx);;所有文件 (*.*)"));
    CanvasController* canvas = m_host.Canvas();
    if (chosen.isEmpty() || !canvas)
        return;
    const QImage page = canvas->RenderPageBitmap(0, 0, 0, 1, 0);
    // The file written may have another name than the chosen one, so the error message below shows
    // the target's path.
    const ExportTarget target = ExportTargetFor(chosen);
    // A page at output resolution is print material: not Qt's default of 75.
    constexpr int kPrintJpegQuality = 95;
    // QSaveFile leaves an existing file at the path alone until the commit, so a page that fails
    // to encode does not destroy an earlier export.
    QSaveFile file(target.path);
    // A null page ends the chain before the file is opened. JPEG has its own branch because it
    // needs the quality above; the other formats go through QImage::save.
    const bool encoded = !page.isNull() && file.open(QIODevice::WriteOnly) &&
                         (target.format == "jpg" ? WriteJpeg(page, file, kPrintJpegQuality) : page.save(&file, target.format.constData()));
    const bool written = encoded && platform::CommitSaveFile(file);
    if (!written)
        m_host.Report(QStringLiteral("无法导出图片：%1").arg(target.path));
}

void FrameCommands::importTemplatePack()
{
    const QString path =
        m_host.AskOpenPath(QStringLiteral("tpl"), QStringLiteral("画册样板文件(*.tpl);;所有文件(*.*)"));
    // A cancelled dialog and a failed installation both leave the template list as it is.
    if (path.isEmpty() || !m_host.InstallTemplatePack(path))
        return;
    if (m_host.ListKind() == 6)
        m_host.ListPageTemplatesAgain();
}

QString LocalHelpPath()
{
    // The file name is appended directly, so m_programFolder has to end with a separator. An empty
    // result tells the caller that there is no help file.
    const QString path = Env().m_programFolder + QStringLiteral("help.mht");
    return QFileInfo(path).isFile() ? path : QString();
}

// --- Undo, redo, grouping, zoom

bool StepUndo(CanvasController& canvas, bool redo)
{
    // The zoom is read before the step because undo or redo can bring back a page state with
    // another zoom index. The result tells the caller whether that happened; the tool goes back to
    // selecting in either case.
    const int zoom = canvas.ZoomIndex();
    redo ? canvas.Redo() : canvas.Undo();
    const bool zoomChanged = canvas.ZoomIndex() != zoom;
    canvas.SetToolMode(TM_SELECT);
    return zoomChanged;
}

void FrameCommands::undoRedo(bool redo)
{
    CanvasController* canvas = m_host.Canvas();
    if (!canvas)
        return;
    // The canvas is refreshed by the host only for a changed zoom, while the zoom display is set
    // after each step unless the index is negative.
    if (StepUndo(*canvas, redo))
        m_host.RefreshCanvas();
    if (canvas->ZoomIndex() >= 0)
        m_host.ShowZoomLevel(canvas->ZoomIndex());
}

void FrameCommands::group(int id)
{
    CanvasController* canvas = m_host.Canvas();
    if (!canvas)
        return;
    const std::size_t n = canvas->MultiSelection().size();
    // The canvas's own commands: grouping with a combine mode, the fill mode
    // of a combined shape, breaking up a group.
    int command = 0;
    // Breaking up needs exactly one selected element, and it must be a picture group or a combined
    // shape. In the other cases command stays 0 and nothing is sent.
    if (id == IDD_FILLMODEBREAK) {
        const int kind = canvas->GetSelectedType();
        if (n == 1 && (kind == kElementPictureGroup || kind == kElementCombinedShape))
            command = IDD_FILLMODEBREAK;
    } else if (n >= 2) {
        // With two or more elements the id itself is the canvas command and groups them in that
        // mode.
        command = id;
    } else if (n == 1 && id != IDC_EDIT_ZUHE) {
        // A single element cannot be grouped, so IDC_EDIT_ZUHE is ignored and the fill-mode ids
        // become the canvas commands that change an existing combined shape.
        command = id == IDD_FILLMODEALTERNATE ? 33115 : id == IDD_FILLMODEOUTLINE ? 33117 : 33118;
    }
    if (command != 0)
        m_host.CanvasCommand(command);
}

void FrameCommands::zoomStep(bool in)
{
    CanvasController* canvas = m_host.Canvas();
    if (!canvas)
        return;
    const int k = ZoomStep(canvas->ZoomIndex(), in);
    // An unchanged index means that there is no further step; the display is still set below.
    if (k != canvas->ZoomIndex())
        m_host.SetCanvasZoom(k);
    if (canvas->ZoomIndex() >= 0)
        m_host.ShowZoomLevel(canvas->ZoomIndex());
}

// --- Page count, layout

void FrameCommands::pageCount()
{
    const int i = m_host.ComboSelection(IDC_SETPAGENUM);
    const int c = m_host.ComboCount(IDC_SETPAGENUM);
    // The combo lists its entries in reverse: of 10 rows, row 0 passes 9 and row 9 passes 0. The
    // range test keeps out -1, the value for no selection.
    if (i >= 0 && i < c)
        m_host.ApplyPageCount(c - 1 - i);
}

void FrameCommands::layoutSwitch(int id)
{
    // Each id flips one setting in the shared environment; the relayout must follow, since it is
    // what brings the new setting to the window.
    CEnvParam& env = Env();
    if (id == IDC_SHOWTOPIMAGELIST)
        env.m_thumbListAtTop = env.m_thumbListAtTop == 1 ? 0 : 1;
    else if (id == IDC_CLOSEIMAGELIST)
        env.ToggleThumbPane();
    else
        env.m_showPageButtons = env.m_showPageButtons ? 0 : 1;
    m_host.Relayout();
}

// --- Background colours

namespace {

// Sets the colour in two places, the current style (as a solid fill) and the page background. The
// style may be missing, the page background is set regardless, and the caller does the redrawing.
void takeBackgroundColour(COLORREF colour)
{
    CEnvParam& env = Env();
    if (env.m_pCurrentStyle) {
        env.m_pCurrentStyle->m_fillColor = colour;
        env.m_pCurrentStyle->m_fillMode = CFontstyle::kSolidFill;
    }
    env.ChoosePageBackground(colour);
}

} // namespace

void FrameCommands::backgroundColour(int paletteIndex)
{
    // The gallery's own button, with a negative index, gives the first theme colour.
    const COLORREF colour = PaletteColour(paletteIndex, Env().m_themeColors[0]);
    takeBackgroundColour(colour);
    m_host.RedrawPageBackground();
    // The gallery is rebuilt only when the list of recent colours really took the colour.
    if (PushRecentColour(colour, true))
        m_host.RebuildColorGallery(ID_BKCOLOR_MORE, ID_BKCOLOR_FILL, IDC_BKCOLORGALLERY);
    m_host.ClearGallerySelection(IDC_BKCOLORGALLERY);
}

void FrameCommands::otherBackgroundColour()
{
    // No value means that the dialog was cancelled: neither the page nor the recent colours
    // change.
    const std::optional<COLORREF> colour = m_host.AskColour();
    if (!colour)
        return;
    PushRecentColour(*colour, false);
    takeBackgroundColour(*colour);
    m_host.RedrawPageBackground();
    m_host.RebuildColorGallery(ID_BKCOLOR_MORE, ID_BKCOLOR_FILL, IDC_BKCOLORGALLERY);
}

void FrameCommands::backgroundFillEffects()
{
    CEnvParam& env = Env();
    CanvasController* canvas = m_host.Canvas();
    if (!canvas || !env.m_pCurrentStyle)
        return;
    // The dialog edits the shared current style, so the page's style is copied in first; whatever
    // the current style held before is overwritten.
    env.m_pCurrentStyle->CopyFrom(canvas->PageStyle());
    m_host.RunFillEffects();
    if (env.m_styleChanged) {
        env.ChoosePageBackground(env.m_pCurrentStyle->m_fillColor);
        m_host.RedrawPageBackground();
    }
}

// --- 3-D and crop shapes

void FrameCommands::threeDPreset(int paletteIndex)
{
    CRendImage* e = selected();
    if (!e)
        return;
    const std::array<double, 3> a = ThreeDPreset(paletteIndex);
    // Taken before the angles are written, so that undo brings the old ones back.
    pushUndo();
    e->m_angleX = a[0];
    e->m_angleY = a[1];
    e->m_angleZ = a[2];
    e->m_angle4 = 0;
    m_host.ClearGallerySelection(IDC_SET3DIMENSION);
    redraw();
}

void FrameCommands::customThreeD()
{
    CRendImage* e = selected();
    CanvasController* canvas = m_host.Canvas();
    if (!e || !canvas)
        return;
    // The dialog previews on the page: its OK is one step back to the page
    // as it was when it opened.
    std::unique_ptr<CCanvasUndo> before = canvas->SnapshotPage();
    // The snapshot becomes an undo step only on OK and is otherwise dropped. The page is drawn
    // again in both cases because the preview may have changed it.
    if (m_host.RunSolidEffectDialog(*e))
        canvas->PushUndoStep(std::move(before), true);
    redraw();
}

void FrameCommands::cropShape(int paletteIndex)
{
    CRendImage* e = selected();
    CanvasController* canvas = m_host.Canvas();
    if (!e || !canvas)
        return;
    CEnvParam& env = Env();
    env.ClearChangeFlags();
    if (paletteIndex < 0) {
        // The gallery's own button removes the clip outline.
        CRendImage* target = calendarCell(e);
        // Inside a calendar the selected cell loses its clip outline; with no cell selected, or
        // for another element, it is the selected element itself.
        if (!target)
            target = e;
        pushUndo();
        target->m_outline.clear();
        target->m_clipCombineMode = 0;
        target->m_reRender = 1;
        redraw();
    } else {
        env.ClearCurve();
        // Indices 0 to 3 start a clip tool on the canvas, TM_CLIP_SHAPE1 plus the index, so those
        // modes must be consecutive. A whole calendar does not get these tools.
        if (paletteIndex <= 3) {
            if (e->m_kind != kElementCalendar)
                canvas->SetToolMode(TM_CLIP_SHAPE1 + paletteIndex);
        } else {
            // Index 4 becomes shape id 700, 5 becomes 701 and so on. The id is set first because
            // the request below reads it back from the environment.
            env.SetArtShapeId(paletteIndex + 696);
            // The rectangle also ends an inverted clip, after the step that
            // undo goes back to is taken.
            m_host.PostApplyFormat(env.m_artShapeId, paletteIndex == 4 ? kApplyEndsInvertedClip : 0);
        }
    }
    m_host.ClearGallerySelection(IDC_PHOTOCLIP);
}

// --- Text format switches

void FrameCommands::fontFace()
{
    const int item = m_host.ComboSelection(IDC_FONTNAMECOMBO);
    CEnvParam& env = Env();
    if (item < 0 || !env.m_pCurrentStyle)
        return;
    glyphEditingOff();
    // The style keeps its face name in GBK, while the combo gives Unicode text;
    // FontControlState::From converts the other way.
    env.m_pCurrentStyle->SetFaceName(platform::ToGbk(m_host.ComboItemText(IDC_FONTNAMECOMBO, item)));
    Env().MarkChange(ChangeFontFace);
    env.SetStyleChanged(true);
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::fontSize()
{
    CEnvParam& env = Env();
    if (!env.m_pCurrentStyle)
        return;
    glyphEditingOff();
    const QString text = m_host.ComboText(IDC_FONTSIZECOMBO).trimmed();
    int digits = 0;
    // Only the leading digits count: "24pt" gives 24, and text without them gives 0. Stopping at
    // nine digits keeps the number within a 32-bit int.
    while (digits < text.size() && text[digits].isDigit() && digits < 9)
        ++digits;
    env.m_pCurrentStyle->m_font.lfHeight = digits ? text.left(digits).toInt() : 0;
    Env().MarkChange(ChangeFontSize);
    env.SetStyleChanged(true);
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::boldItalic(bool bold)
{
    CEnvParam& env = Env();
    if (!env.m_pCurrentStyle)
        return;
    glyphEditingOff();
    auto& font = env.m_pCurrentStyle->m_font;
    if (bold) {
        // A toggle between two weights: 400 becomes 700 and 700 becomes 400. Any other weight ends
        // at one of these two as well, such as 500 at 700.
        font.lfWeight = font.lfWeight < 600 ? 700 : 400;
        Env().MarkChange(ChangeBold);
    } else {
        font.lfItalic = font.lfItalic ? 0 : 1;
        Env().MarkChange(ChangeItalic);
    }
    env.SetStyleChanged(true);
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::spacing()
{
    // The dialog's result decides only about the change mark and glyph editing; the apply request
    // is posted either way.
    if (m_host.RunSpacingDialog()) {
        Env().MarkChange(ChangeCharSpacing);
        glyphEditingOff();
    }
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::textSwitch(int id)
{
    CEnvParam& env = Env();
    // Handled ahead of the others because it leaves glyph editing alone, sets no change mark here
    // and posts shape id 500 instead of 0.
    if (id == IDC_REFITFONT) {
        env.SetArtShapeId(500);
        env.ToggleFixedDesignSize();
        m_host.PostApplyFormat(500, 0);
        return;
    }
    glyphEditingOff();
    switch (id) {
    case IDC_FONTFORMAT:
        Env().MarkChange(ChangeTextDirection);
        env.ToggleTextDirection();
        break;
    case IDC_FONT_SAMEHEIGHT:
        if (env.m_pCurrentStyle)
            env.m_pCurrentStyle->m_sameHeight = env.m_pCurrentStyle->m_sameHeight ? 0 : 1;
        Env().MarkChange(ChangeSameHeight);
        break;
    case IDC_FONT_VERT_DIRECTSHOW:
        Env().MarkChange(ChangeTextDirection);
        // The flag tells the toggle whether a calendar cell is selected. Direction, rotation and
        // wrapping share one change mark.
        env.ToggleRotateAll(calendarCell(selected()) != nullptr);
        break;
    default: // IDC_FONT_AUTORETURN
        Env().MarkChange(ChangeTextDirection);
        env.ToggleWrap();
        break;
    }
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::lineAlignment(int h)
{
    glyphEditingOff();
    Env().MarkChange(ChangeLineAlignment);
    int line = -1;
    if (CanvasController* canvas = m_host.Canvas()) {
        std::array<int32_t, 14> caret{};
        canvas->GetTextEditState(caret);
        // The line stays -1 when no caret is found, which SetLineAlignment takes as the whole
        // text.
        if (caret[CanvasController::kCaretFound])
            line = caret[CanvasController::kCaretLine];
    }
    SetLineAlignment(Env().m_lineAlignments, h, line);
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::verticalAlignment(int v)
{
    glyphEditingOff();
    // Uses the same mark as the horizontal alignment because both parts live in the same list. No
    // caret is looked up, since the vertical part goes into entry 0.
    Env().MarkChange(ChangeLineAlignment);
    SetVerticalAlignment(Env().m_lineAlignments, v);
    m_host.PostApplyFormat(0, 0);
}

void FrameCommands::textShape(int paletteIndex)
{
    glyphEditingOff();
    CEnvParam& env = Env();
    if (paletteIndex == 2) {
        m_host.PostApplyFormat(0, 14);
    } else if (paletteIndex >= 0) {
        // Index 0 gives shape id 500, 1 gives 537, and from 3 on the id is index + 498, so 3 gives
        // 501. Index 2 has no shape id and is sent as the second argument 14 above.
        env.SetArtShapeId(paletteIndex == 0 ? 500 : paletteIndex == 1 ? 537 : paletteIndex + 498);
        m_host.PostApplyFormat(env.m_artShapeId, 0);
    }
    m_host.SelectGalleryItem(IDC_FONTSHAPE, 0);
}

// --- Calendar settings

void FrameCommands::rebuildCalendar(bool all)
{
    if (CCalendarImage* calendar = calendarOf(selected())) {
        // A changed calendar is a change of the album like any other: it
        // can be undone and is not lost to a close without saving.
        pushUndo();
        // The undo step has to come before this call, which changes the cells. Date and
        // week-layout changes pass all; colours, names and the other settings do not.
        calendar->BuildCells(all ? 1 : 0);
        redraw();
    }
}

void FrameCommands::calendarDate(bool year)
{
    const int comboId = year ? IDC_CALENDARYEAR : IDC_CALENDARMONTH;
    // A combo without a selection gives a negative row and changes nothing.
    const int i = m_host.ComboSelection(comboId);
    if (i < 0)
        return;
    glyphEditingOff();
    tagCALENDARPARAM& p = Env().m_calendarParam;
    // Row 0 is the year 1900, so row 125 gives 2025; month rows start at 0 while the stored month
    // starts at 1.
    if (year)
        p.year = 1900 + i;
    else
        p.month = i + 1;
    rebuildCalendar(true);
}

void FrameCommands::calendarSetting(int id)
{
    // Checked before the parameters are touched, so without a selected calendar the shared values
    // stay as they are.
    if (!calendarOf(selected()))
        return;
    tagCALENDARPARAM& p = Env().m_calendarParam;
    switch (id) {
    case IDC_WEEK_SINGLE:
    case IDC_WEEK_TWO:
    case IDC_WEEK_THREE:
    case IDC_WEEK_ALL:
        // The four ids must be consecutive: IDC_WEEK_SINGLE gives 1 and IDC_WEEK_ALL gives 4. This
        // needs the full rebuild, so the case returns before the lighter one at the end.
        p.weeksPerRow = id - IDC_WEEK_SINGLE + 1;
        rebuildCalendar(true);
        return;
    case IDC_SIMPLECALENDAR:
        p.changed[kCalFlagLayout] = 1;
        p.showLunar = p.showLunar ? 0 : 1;
        break;
    case ID_MONTHNAME_ENGLISH:
    case ID_MONTHNAME_CHINESE:
    case ID_MONTHNAME_TRADITIONAL:
    case ID_MONTHNAME_LUNAR:
    case ID_MONTHNAME_NONE:
        // The stored styles are not consecutive: 1 is not among them, so the id cannot be turned
        // into a style by subtraction.
        p.monthNameStyle = id == ID_MONTHNAME_ENGLISH       ? 0
                           : id == ID_MONTHNAME_CHINESE     ? 2
                           : id == ID_MONTHNAME_TRADITIONAL ? 3
                           : id == ID_MONTHNAME_LUNAR       ? 4
                                                            : 5;
        p.changed[kCalFlagNames1] = p.changed[kCalFlagNames2] = 1;
        break;
    default: // the sixth week
        p.sixthWeekMode = id == ID_SIXTHWEEK_FIFTH ? 0 : id == ID_SIXTHWEEK_FIRST ? 1 : 2;
        p.changed[kCalFlagLayout] = p.changed[kCalFlagNames2] = 1;
        break;
    }
    rebuildCalendar(false);
}

// Each gallery sets its colours together with the matching change flags, and only then is the
// calendar rebuilt. Any id other than the main and weekend galleries counts as the holiday one.
void FrameCommands::applyCalendarColour(int galleryId, COLORREF colour)
{
    tagCALENDARPARAM& p = Env().m_calendarParam;
    if (galleryId == IDC_CALENDAR_MAIN_COLOR) {
        p.weekdayColor = p.dayColor = colour;
        p.changed[kCalFlagMain1] = p.changed[kCalFlagMain2] = 1;
    } else if (galleryId == IDC_WEEKEND_COLOR) {
        p.sundayColor = p.saturdayColor = colour;
        p.changed[kCalFlagWeekend1] = p.changed[kCalFlagWeekend2] = 1;
    } else {
        p.festivalColor = colour;
        p.changed[kCalFlagHoliday] = 1;
    }
    rebuildCalendar(false);
}

void FrameCommands::calendarColour(int id, int paletteIndex)
{
    // The fallback is for the gallery's own button, which passes a negative index: black for the
    // main colour, red for weekends and (255, 201, 14) for holidays.
    const COLORREF fallback = id == IDC_CALENDAR_MAIN_COLOR ? MakeColorRef(0, 0, 0)
                              : id == IDC_WEEKEND_COLOR     ? MakeColorRef(255, 0, 0)
                                                            : MakeColorRef(255, 201, 14);
    const COLORREF colour = PaletteColour(paletteIndex, fallback);
    if (PushRecentColour(colour, true))
        m_host.RebuildColorGallery(moreColoursOf(id), 0, id);
    m_host.ClearGallerySelection(id);
    // The colour joins the recent ones even with no calendar selected; only the calendar change
    // needs the selection.
    if (calendarOf(selected()))
        applyCalendarColour(id, colour);
}

void FrameCommands::otherCalendarColour(int id)
{
    const std::optional<COLORREF> colour = m_host.AskColour();
    if (!colour)
        return;
    PushRecentColour(*colour, false);
    // The reverse of moreColoursOf, resting on the same order of ids.
    const int gallery = id - ID_CALENDAR_MAIN_COLOR_MORE + IDC_CALENDAR_MAIN_COLOR;
    if (!calendarOf(selected()))
        return;
    applyCalendarColour(gallery, *colour);
    m_host.RebuildColorGallery(id, 0, gallery);
}

// --- Lead lines of comic balloons

void FrameCommands::leadLine(int id)
{
    // The canvas tells the lead-line commands apart itself, so the id is passed on unchanged.
    if (CanvasController* canvas = m_host.Canvas())
        canvas->OnBalloonCommand(id);
}
