#pragma once

#include "app/CWizFontsEnumerator.h"

#include <QComboBox>

// The sizes a face offers; each item carries its size.
class CWizFontSizesComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CWizFontSizesComboBox(QWidget* parent = nullptr);

    // Fills the list from the face's record and selects the current
    // style's size (8 when it has none); the edit text shows that size.
    void Initialize(CWizFontsEnumerator::Font& font, const FontSystem& system = FontSystem::Installed());
};
