#pragma once

#include "elements/text/FormatToolbar.h"
#include "elements/text/ui/CArtfontshapeDlg.h"
#include "app/CWizFontsEnumerator.h"
#include "app/CommandReceiver.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CArtfontshapeDlg;
class CArtfontstylesetDlg;
class CButtonST;
class CWizFontNamesComboBox;
class CWizFontSizesComboBox;
class QAbstractButton;

// The format toolbar above the canvas (classic style): the controls of the
// selected element's kind. Its logic is FormatToolbar's; this window turns
// clicks into its calls, shows the popups and paints the mode's frame.
class CArtfontshapeView : public QWidget, public CommandReceiver {
    Q_OBJECT
public:
    explicit CArtfontshapeView(QWidget* parent = nullptr, const FontSystem& fonts = FontSystem::Installed());
    ~CArtfontshapeView() override;

    // What the toolbar reaches of the main view: its mode (the main view
    // and the frame set it) and the canvas's command map.
    std::function<int()> m_modeSource;
    std::function<void(int)> m_canvasCommand;
    // The spacing dialog: the accepted values, or nothing when cancelled
    // or not available.
    std::function<std::optional<FormatToolbar::Spacing>()> m_runSpacingDialog;
    // The photo shape panel, shown at a screen point; null when there is none.
    std::function<void(QPoint)> m_showPhotoShapePanel;

    // A default face that is not installed becomes the first face the face
    // box lists; a face name the font configuration maps to an installed
    // face (宋体) counts as installed. The toolbar does it when made.
    static void SettleDefaultFace(const CWizFontsEnumerator& fonts);
    // The same, listing the faces only when the default one is not installed.
    static void SettleDefaultFace();

    bool OnCommand(int id) override;
    // After message 1130 (classic style): the font controls and check
    // buttons show the current style.
    void UpdateToolbarState();
    void ApplyFontControls(bool apply);
    void RefreshFontStyleButtons();

    // Message 1265: the open format dialog forgets its colour menus.
    void OnPopupClosed();

    int Mode() const;
    QAbstractButton* Button(int id) const;
    CWizFontNamesComboBox* FaceCombo() const { return m_faceCombo; }
    CWizFontSizesComboBox* SizeCombo() const { return m_sizeCombo; }
    CArtfontshapeDlg* Gallery() const { return m_gallery; }
    // The element format dialog, made on first use.
    CArtfontstylesetDlg* FormatDialog();
    // Command 169: the format dialog on the page of the selected element.
    void OpenFormatDialog();
    // Command 33114: the text box's background and border dialog.
    void OpenBoxFormatDialog();
    // The art-shape gallery (art fonts) or the photo shape panel (photos).
    void ShowShapePopup();
    // Command 310: a print size for the selected photo, from the split
    // button's main part or its menu.
    void OnPhotoSize();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void createControls();
    void applyMode();
    void showStyleSize();
    void onFaceChosen();
    void onSizeChosen();
    void onButton(int id);
    QPoint screenPoint(int x, int y) const;

    FormatToolbar m_logic;
    CWizFontsEnumerator m_fonts;
    CWizFontNamesComboBox* m_faceCombo = nullptr;
    CWizFontSizesComboBox* m_sizeCombo = nullptr;
    std::map<int, QAbstractButton*> m_buttons;
    QPointer<CArtfontshapeDlg> m_gallery;
    std::unique_ptr<CArtfontstylesetDlg> m_formatDialog;
    int m_shownMode = -1;
};
