/*
 * Runs a toolbar for formatting text, shapes and photos. Its widgets are built from the
 * FormatToolbar::Controls table, and the mode decides which of them are visible and which frame is
 * painted. Clicks and outside commands meet in onButton, which passes style changes to m_logic and
 * canvas commands to m_canvasCommand, or opens dialogs and popups. A chosen face decides the sizes
 * and styles on offer, so these are refreshed before ApplyFontControls reads the controls.
 * UpdateToolbarState works the other way and sets the controls from the current style.
 */
#include "app/ui/CArtfontshapeView.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CanvasServices.h"
#include "document/StyleChangeFlags.h"
#include "elements/text/GlyphProvider.h"
#include "elements/text/ui/CArtfontshapeDlg.h"
#include "elements/text/ui/CArtfontstylesetDlg.h"
#include "platform/Gbk.h"
#include "platform/ui/CBmpButtonST.h"
#include "platform/ui/CButtonST.h"
#include "app/ui/CWizFontNamesComboBox.h"
#include "app/ui/CWizFontSizesComboBox.h"
#include "document/CommandIds.h"
#include "app/ShellPictures.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>

CArtfontshapeView::CArtfontshapeView(QWidget* parent, const FontSystem& fonts) : QWidget(parent), m_fonts(fonts)
{
    setObjectName(QStringLiteral("CArtfontshapeView"));
    // The order matters from here on: the controls must exist before the face box is filled from
    // m_fonts, the size box and style buttons follow the chosen face, and ApplyFontControls reads
    // them all.
    createControls();
    m_fonts.Initialize(this);
    m_faceCombo->Initialize(m_fonts);
    RefreshFontStyleButtons();
    ApplyFontControls(false);
    m_gallery = new CArtfontshapeDlg(this);
    m_gallery->hide();
    SettleDefaultFace(m_fonts);
    applyMode();
}

// Replaces the default face only when the list has a usable face, the default is not among them
// and it is not installed either. With Tahoma and Arial listed and the default missing, Arial is
// taken; an empty list changes nothing.
void CArtfontshapeView::SettleDefaultFace(const CWizFontsEnumerator& fonts)
{
    CEnvParam& env = Env();
    const QString defaultFace = platform::FromGbk(env.m_defaultFaceName.Get());
    // The face box's first row: the least name in byte order, '@' names left out.
    bool any = false;
    std::string firstBytes;
    bool listed = false;
    for (const CWizFontsEnumerator::Font& font : fonts.m_fonts) {
        if (font.m_name.startsWith(QLatin1Char('@')))
            continue;
        listed = listed || font.m_name == defaultFace;
        // Compared as GBK bytes, which std::string orders as unsigned values, so names in plain
        // ASCII come before those that begin with a Chinese character.
        std::string bytes = platform::ToGbk(font.m_name);
        if (!any || bytes < firstBytes)
            firstBytes = std::move(bytes);
        any = true;
    }
    if (any && !listed && !artfont::GlyphProvider::IsFaceInstalled(env.m_defaultFaceName))
        env.SetDefaultFaceName(firstBytes);
}

// For callers without a font list: enumerates the faces itself, then decides as the other overload
// does.
void CArtfontshapeView::SettleDefaultFace()
{
    // An installed face stays whatever the list holds; listing every face
    // costs more than asking for one.
    if (artfont::GlyphProvider::IsFaceInstalled(Env().m_defaultFaceName.Get()))
        return;
    CWizFontsEnumerator fonts;
    fonts.Initialize();
    SettleDefaultFace(fonts);
}

CArtfontshapeView::~CArtfontshapeView() = default;

// Any combo in the table other than kFaceCombo becomes the size box. The table must hold both,
// since the rest of the class uses the two pointers without a test.
void CArtfontshapeView::createControls()
{
    for (const FormatToolbar::Control& c : FormatToolbar::Controls()) {
        if (c.kind == FormatToolbar::kCombo) {
            if (c.id == FormatToolbar::kFaceCombo) {
                m_faceCombo = new CWizFontNamesComboBox(this);
                m_faceCombo->setGeometry(c.rect.left(), c.rect.top(), c.rect.width(), 22);
                // activated comes only from a choice by the user, so filling the box or setting
                // its index in code applies no font.
                connect(m_faceCombo, &QComboBox::activated, this, [this] { onFaceChosen(); });
            } else {
                m_sizeCombo = new CWizFontSizesComboBox(this);
                m_sizeCombo->setGeometry(c.rect.left(), c.rect.top(), c.rect.width(), 22);
                connect(m_sizeCombo, &QComboBox::activated, this, [this] { onSizeChosen(); });
                // textEdited likewise reports only typing; the setEditText call in showStyleSize
                // does not reach it.
                connect(m_sizeCombo->lineEdit(), &QLineEdit::textEdited, this,
                        // Text being typed that is no size yet is not taken, as it should not be.
                        [](const QString& text) { (void)FormatToolbar::TypeSize(text); });
            }
            continue;
        }
        CButtonST* button = nullptr;
        if (c.kind == FormatToolbar::kCheckButton) {
            button = new CButtonST(this);
            button->SetCheckBox(true);
            button->SetBitmaps(ShellPictures::Bitmap(c.picture), QColor(c.transparent),
                               ShellPictures::Bitmap(c.restingPicture), QColor(c.transparent));
        } else {
            auto* bitmap = new CBmpButtonST(this);
            bitmap->SetBitmaps(ShellPictures::Bitmap(c.picture), QColor(c.transparent));
            if (c.kind == FormatToolbar::kSplitButton)
                bitmap->m_splitWidth = 12;
            button = bitmap;
        }
        button->setObjectName(QStringLiteral("button%1").arg(c.id));
        button->SetTooltipText(QString::fromUtf8(c.tooltip));
        // A click on a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(c.rect);
        const int id = c.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { onButton(id); });
        m_buttons[id] = button;
    }
}

// Gives null for an id that has no button. The calls in this class use the result untested, so
// their ids must stay in the control table.
QAbstractButton* CArtfontshapeView::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// A mode source, once set, wins over the mode held in m_logic. applyMode and OnCommand copy the
// result into m_logic so that both agree.
int CArtfontshapeView::Mode() const
{
    return m_modeSource ? m_modeSource() : m_logic.Mode();
}

void CArtfontshapeView::applyMode()
{
    const int mode = Mode();
    m_logic.SetMode(mode);
    // In any other mode the controls keep the visibility they had; only m_logic is told.
    if (mode != FormatToolbar::kPhotoMode && mode != FormatToolbar::kArtFontMode && mode != FormatToolbar::kShapeMode &&
        mode != FormatToolbar::kMultipleMode)
        return;
    m_shownMode = mode;
    m_faceCombo->setVisible(FormatToolbar::VisibleIn(FormatToolbar::kFaceCombo, mode));
    m_sizeCombo->setVisible(FormatToolbar::VisibleIn(FormatToolbar::kSizeCombo, mode));
    for (const auto& [id, button] : m_buttons)
        button->setVisible(FormatToolbar::VisibleIn(id, mode));
}

void CArtfontshapeView::paintEvent(QPaintEvent*)
{
    const int mode = Mode();
    // The mode may come from outside without notice, so a paint compares it with the mode last
    // applied.
    if (mode != m_shownMode) {
        // Children are shown and hidden outside the paint.
        QMetaObject::invokeMethod(
            this, [this] { applyMode(); }, Qt::QueuedConnection);
    }
    const std::optional<FormatToolbar::Frame> frame = FormatToolbar::FrameFor(mode);
    if (!frame)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(FormatToolbar::kFramePen));
    p.setBrush(QColor(frame->fill));
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp and
    // inside the rectangle.
    p.drawRoundedRect(QRectF(frame->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

void CArtfontshapeView::UpdateToolbarState()
{
    applyMode();
    update();
    // The face box comes first because the sizes offered below depend on the face it selects.
    m_faceCombo->Initialize(m_fonts);
    if (const CWizFontsEnumerator::Font* face = m_faceCombo->GetSelectedFont(m_fonts))
        m_sizeCombo->Initialize(const_cast<CWizFontsEnumerator::Font&>(*face), m_fonts.System());
    else
        showStyleSize();
    // The buttons show the style also for a face that is not listed.
    const FormatToolbar::Checks checks = FormatToolbar::ChecksFromCurrentStyle();
    // setChecked does not emit clicked, so showing the style here does not lead back into onButton
    // and change it.
    Button(FormatToolbar::kItalic)->setChecked(checks.italic);
    Button(FormatToolbar::kBold)->setChecked(checks.bold);
    Button(FormatToolbar::kSameHeight)->setChecked(checks.sameHeight);
    Button(FormatToolbar::kLeft)->setChecked(checks.alignment == 0);
    Button(FormatToolbar::kCentre)->setChecked(checks.alignment == 1);
    Button(FormatToolbar::kRight)->setChecked(checks.alignment == 2);
}

void CArtfontshapeView::showStyleSize()
{
    // A face that is not listed (a name the font configuration maps to an
    // installed face) still offers the standard sizes.
    if (m_sizeCombo->count() == 0) {
        for (uint16_t size : CWizFontsEnumerator::StandardSizes())
            m_sizeCombo->addItem(QString::number(size), int(size));
    }
    // Without a current style the box shows 0.
    const CFontstyle* style = Env().m_pCurrentStyle;
    const QString size = QString::number(style ? style->m_font.lfHeight : 0);
    // A size missing from the list gives index -1, which selects no row. The text is set
    // afterwards because changing the index overwrites the edit field.
    m_sizeCombo->setCurrentIndex(m_sizeCombo->findText(size, Qt::MatchExactly));
    m_sizeCombo->setEditText(size);
}

void CArtfontshapeView::RefreshFontStyleButtons()
{
    const CWizFontsEnumerator::Font* chosen = m_faceCombo->GetSelectedFont(m_fonts);
    // With no listed face selected, the bold and italic buttons keep their state and only the size
    // is shown.
    if (!chosen) {
        showStyleSize();
        return;
    }
    // The cast is needed because the sizes and styles of a face are filled into its list entry on
    // demand.
    auto& face = const_cast<CWizFontsEnumerator::Font&>(*chosen);
    m_sizeCombo->Initialize(face, m_fonts.System());
    if (!face.m_enumerated)
        face.EnumSizesAndStyles(m_fonts.System());
    const auto set = [this](int id, FormatToolbar::StyleButton state) {
        QAbstractButton* b = Button(id);
        b->setEnabled(state.enabled);
        b->setChecked(state.checked);
    };
    set(FormatToolbar::kBold, FormatToolbar::StyleButtonFor(face.m_hasBold != 0, face.m_hasRegular != 0));
    set(FormatToolbar::kItalic, FormatToolbar::StyleButtonFor(face.m_hasItalic != 0, face.m_hasRegular != 0));
}

// Gathers what the controls show and hands it to m_logic. A face that is not listed goes as an
// empty optional, and a size without a selected row as -1.
void CArtfontshapeView::ApplyFontControls(bool apply)
{
    std::optional<std::string> face;
    if (const CWizFontsEnumerator::Font* chosen = m_faceCombo->GetSelectedFont(m_fonts))
        face = platform::ToGbk(chosen->m_name);
    int size = -1;
    if (m_sizeCombo->currentIndex() >= 0) {
        bool ok = false;
        size = m_sizeCombo->currentData().toInt(&ok);
        // A row whose data is no number, or a negative one, counts as no size too.
        if (!ok || size < 0)
            size = -1;
    }
    m_logic.ApplyFontControls(apply, Button(FormatToolbar::kBold)->isChecked(),
                              Button(FormatToolbar::kItalic)->isChecked(), face, size);
}

void CArtfontshapeView::onFaceChosen()
{
    // Comes first so that the sizes, bold and italic fit the new face before ApplyFontControls
    // reads them.
    RefreshFontStyleButtons();
    ApplyFontControls(true);
    // Set after posting: the posted application still sees it.
    FormatToolbar::MarkChange(ChangeFontFace);
}

void CArtfontshapeView::onSizeChosen()
{
    FormatToolbar::MarkChange(ChangeFontSize);
    ApplyFontControls(true);
}

// Takes the three ids named here and the ids in the control table. For others it returns false, so
// the caller can tell that the command was not handled.
bool CArtfontshapeView::OnCommand(int id)
{
    if (id == TOOLBAR_FORMAT_DIALOG || id == TOOLBAR_RESET_PHOTO_COLOR || id == TOOLBAR_TEXT_BACKGROUND ||
        FormatToolbar::FindControl(id)) {
        // The mode source may have changed since the last applyMode, and m_logic acts on the mode
        // it holds.
        m_logic.SetMode(Mode());
        onButton(id);
        return true;
    }
    return false;
}

void CArtfontshapeView::onButton(int id)
{
    // This test relies on the alignment and size commands forming one unbroken id range. They go
    // to the canvas unchanged, and do nothing when no canvas command is set.
    if (id >= ID_ALIGN_LEFT && id <= ID_SAME_SIZE) {
        if (m_canvasCommand)
            m_canvasCommand(id);
        return;
    }
    switch (id) {
    case TOOLBAR_FORMAT_DIALOG:
        OpenFormatDialog();
        break;
    case TOOLBAR_TEXT_BACKGROUND:
        OpenBoxFormatDialog();
        break;
    case FormatToolbar::kBold:
        FormatToolbar::MarkChange(ChangeBold);
        ApplyFontControls(true);
        break;
    case FormatToolbar::kItalic:
        FormatToolbar::MarkChange(ChangeItalic);
        ApplyFontControls(true);
        break;
    case FormatToolbar::kLeft:
    case FormatToolbar::kCentre:
    case FormatToolbar::kRight:
        // Relies on the three ids being consecutive: the difference is 0 for left, 1 for centre
        // and 2 for right, the values UpdateToolbarState compares with.
        m_logic.SetLineAlignment(id - FormatToolbar::kLeft);
        // All three are set so that exactly one is checked, even when the click fell on the one
        // already chosen.
        Button(FormatToolbar::kLeft)->setChecked(id == FormatToolbar::kLeft);
        Button(FormatToolbar::kCentre)->setChecked(id == FormatToolbar::kCentre);
        Button(FormatToolbar::kRight)->setChecked(id == FormatToolbar::kRight);
        break;
    case FormatToolbar::kDirection:
        m_logic.ToggleDirection();
        update();
        break;
    case FormatToolbar::kSpacing:
        // Without a dialog to run, the empty optional is passed on in place of a spacing.
        m_logic.ApplySpacing(m_runSpacingDialog ? m_runSpacingDialog() : std::nullopt);
        break;
    case FormatToolbar::kShapePopup:
        ShowShapePopup();
        break;
    case FormatToolbar::kSameHeight:
        m_logic.ToggleSameHeight();
        break;
    case FormatToolbar::kGlyphEditing:
        if (CanvasServices* canvas = FormatToolbar::Canvas())
            canvas->OnFontMorph();
        break;
    case TOOLBAR_RESET_PHOTO_COLOR:
        m_logic.ResetPhotoColour();
        break;
    case IDC_PHOTOZOOMOUT:
    case IDC_PHOTOZOOMIN:
        // The canvas zooms the selected photo inside its frame: a wheel
        // step with the left button held.
        if (m_canvasCommand)
            m_canvasCommand(id);
        break;
    case FormatToolbar::kPhotoSize:
        OnPhotoSize();
        break;
    default:
        break;
    }
}

QPoint CArtfontshapeView::screenPoint(int x, int y) const
{
    return mapToGlobal(QPoint(x, y));
}

// Art font mode opens the gallery and photo mode the panel supplied from outside, both at the same
// point of the toolbar; in other modes nothing opens.
void CArtfontshapeView::ShowShapePopup()
{
    const int mode = Mode();
    if (mode == FormatToolbar::kArtFontMode && m_gallery) {
        FormatToolbar::GalleryShapeId();
        m_gallery->ShowAt(screenPoint(274, 20));
    } else if (mode == FormatToolbar::kPhotoMode && m_showPhotoShapePanel) {
        m_showPhotoShapePanel(screenPoint(274, 20));
    }
}

void CArtfontshapeView::OnPhotoSize()
{
    // The cast holds because createControls makes each control that is no combo a CButtonST or a
    // class derived from it.
    const auto* split = static_cast<const CButtonST*>(Button(FormatToolbar::kPhotoSize));
    int command = 0;
    // Zone 2 of the split button opens the menu; a click elsewhere on it asks for ID_RAWSIZE
    // directly.
    if (split->m_hoverZone != 2) {
        command = ID_RAWSIZE;
    } else {
        QMenu menu(QStringLiteral("照片尺寸"), this);
        for (const FormatToolbar::MenuEntry& e : FormatToolbar::PhotoSizeMenu())
            menu.addAction(QString::fromUtf8(e.text))->setData(e.command);
        const QAction* chosen = menu.exec(screenPoint(300, 23));
        // exec returns null when the menu is dismissed, and 0 then means that no command is sent.
        command = chosen ? chosen->data().toInt() : 0;
    }
    if (command && m_canvasCommand)
        m_canvasCommand(command);
}

// Made at the first use and kept, so later calls get the same dialog with whatever state it holds.
CArtfontstylesetDlg* CArtfontshapeView::FormatDialog()
{
    if (!m_formatDialog)
        m_formatDialog = std::make_unique<CArtfontstylesetDlg>(window());
    return m_formatDialog.get();
}

void CArtfontshapeView::OpenFormatDialog()
{
    if (!m_logic.PrepareFormatDialog())
        return;
    CArtfontstylesetDlg* dialog = FormatDialog();
    // Set at every opening, since the box format command uses the same dialog with another kind.
    dialog->SetKind(Mode());
    dialog->exec();
}

void CArtfontshapeView::OpenBoxFormatDialog()
{
    if (!m_logic.PrepareBoxFormatDialog())
        return;
    CArtfontstylesetDlg* dialog = FormatDialog();
    dialog->SetKind(ElementFormatSession::kBoxStyle);
    dialog->exec();
    // Runs however the dialog was closed, as the result of exec is not looked at. It pairs with
    // PrepareBoxFormatDialog above, and a refusal there skips both.
    FormatToolbar::EndBoxFormatDialog();
}

void CArtfontshapeView::OnPopupClosed()
{
    // Tests the pointer instead of calling FormatDialog, which would create the dialog just to
    // clear its menus.
    if (m_formatDialog)
        m_formatDialog->ForgetColourMenus();
}
