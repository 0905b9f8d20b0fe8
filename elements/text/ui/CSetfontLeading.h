#pragma once

#include "elements/text/FormatToolbar.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QLineEdit;

// "字间距与行间距设置": character spacing, line spacing and the side and top
// gaps of art-font text in percent, each from a preset list or typed.
class CSetfontLeading : public QDialog {
    Q_OBJECT
public:
    explicit CSetfontLeading(QWidget* parent = nullptr);

    // Runs the dialog on the current style's character spacing and the
    // environment's line spacing and gaps: the accepted values, or nothing.
    static std::optional<FormatToolbar::Spacing> Ask(QWidget* parent);
    // Ask, then the character spacing goes into the current style, the line
    // spacing and the gaps into the environment. True on OK.
    [[nodiscard]] static bool Run(QWidget* parent);

    int m_lineSpacing = 100;
    int m_charSpacing = 100;
    int m_sideGap = 100;
    int m_topGap = 100;

    // Fills the controls from the four values.
    void ShowValues();
    QWidget* Control(int id) const;

    void accept() override;

private:
    std::array<QComboBox*, 4> m_combos{};
    std::array<QLineEdit*, 4> m_edits{};
};
