#pragma once

#include "app/CWizFontsEnumerator.h"

#include <QComboBox>

// The face names of the installed fonts, each drawn in its own typeface,
// in byte order of their names; vertical-writing faces ("@…") are left out.
// Each item carries its enumerator record's index.
class CWizFontNamesComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CWizFontNamesComboBox(QWidget* parent = nullptr);

    // Fills the list and selects the current style's face (the edit text
    // shows that face in any case).
    void Initialize(const CWizFontsEnumerator& fonts);
    // The record of the selected item, or null.
    const CWizFontsEnumerator::Font* GetSelectedFont(const CWizFontsEnumerator& fonts);

    std::vector<QString> m_faceNames;
};
