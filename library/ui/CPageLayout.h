#pragma once

#include "library/PageLayout.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The page layout dialog (396, "页面布置对话框"): a thin window over
// PageLayout. Every change of a control computes the grid again; the borders
// and spacings it computes show in their (then disabled) edits. OK refuses a
// value out of range with the framework's message and stays open.
class CPageLayout : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 396;
    // The spread's size in millimetres (GetSpreadSize of the current page).
    CPageLayout(float spreadWidth, float spreadHeight, bool singlePageAlbum, QWidget* parent = nullptr);

    const PageLayoutValues& Values() const { return m_layout.Values(); }
    const PageLayout& Layout() const { return m_layout; }

public slots:
    void accept() override;

private:
    void edited();
    void showValues(bool allEdits);
    void enableEdits();

    PageLayout m_layout;
    std::array<QLineEdit*, 8> m_edits{};
    QComboBox* m_preset = nullptr;
    QComboBox* m_borderStyle = nullptr;
    QComboBox* m_arrangement = nullptr;
    QRadioButton* m_singleLayout = nullptr;
    QRadioButton* m_doubleLayout = nullptr;
};
