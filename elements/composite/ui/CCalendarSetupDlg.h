#pragma once

#include "elements/composite/CalendarSetup.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class CColorMenu;
class CFontstyle;
class QAbstractButton;
class QComboBox;
class QLayout;
class QSpinBox;

// The calendar setup dialog (35280, "日历参数设定"): fonts, sizes, bold and
// italic, colours, area fills, name styles, alignments, the sixth week, row
// sizes, the grid, the arrangement and the month-name affixes of the
// calendar block, each change previewed at once on the selected calendar.
// The rules live in CalendarSetup; the window turns events into its calls.
// Controls are found by their ids (Control).
class CCalendarSetupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 35280;
    // A chosen colour, or nothing when the choice was cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current, const QString& title)>;
    // A chosen fill for an area: nullopt cancelled; an invalid colour means
    // no fill.
    using FillChooser = std::function<std::optional<QColor>(const CFontstyle& current, QWidget* button)>;

    explicit CCalendarSetupDlg(CalendarSetupHost* host, QWidget* parent = nullptr);

    // Starts a run: takes the saved copy and shows the block.
    void Open();
    int exec() override;

    QWidget* Control(int id) const;
    // Without choosers the colour and fill buttons open the colour popups
    // (ColorPopup); tests may answer with choosers instead.
    void SetColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }
    void SetFillChooser(FillChooser chooser) { m_chooseFill = std::move(chooser); }
    CalendarSetup& Setup() { return m_setup; }
    // The open popup of a colour button (0..5) or fill button (6..8), or null.
    CColorMenu* ColorPopup(int slot) const;

public slots:
    void accept() override;
    void reject() override;

private:
    void build();
    // The dialog's parts from top to bottom.
    QLayout* buildFonts();
    QLayout* buildLists();
    QWidget* buildArrangement();
    QLayout* buildAffixes();
    QLayout* buildButtons();
    void showBlock();
    void showArrangement();
    void showColorSample(int id, COLORREF color);
    void showFillSample(int id, const CFontstyle& style);
    void onDefaults();
    void chooseColor(CalendarSetup::ColorButton button, int id);
    void chooseFill(int area, int id);
    // Opens (or shows again) the popup of a button; take runs after a pick
    // with the colour or fill the popup wrote into the current style.
    void openColorPopup(int slot, QWidget* button, bool fill, std::function<void(const CFontstyle&)> take);
    template <class W> W* add(W* widget, int id);

    CalendarSetup m_setup;
    ColorChooser m_chooseColor;
    FillChooser m_chooseFill;
    std::array<QPointer<CColorMenu>, 9> m_popups;
    bool m_showing = false;
};
