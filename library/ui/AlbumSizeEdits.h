#pragma once

#include "library/AlbumSizeFields.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

// The size edits the chooser and the type editor share (990 to 995) and the
// unit combo box (1063), laid out in rows of a grid from a first row.
struct AlbumSizeEdits {
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
    QLineEdit* dpi = nullptr;
    QLineEdit* spine = nullptr;
    QLineEdit* widening = nullptr;
    QLineEdit* basePages = nullptr;
    QComboBox* unit = nullptr;

    // Adds the rows; returns the next free row.
    int Build(QWidget* parent, QGridLayout* grid, int row);
    AlbumSizeTexts Texts() const;
    void Show(const AlbumSizeTexts& texts);
    // Width, height, unit, spine, widening and base pages (not the resolution).
    void SetSizeEnabled(bool on);
    QLineEdit* Edit(int controlId) const;
    // Shows the refused edit's message and puts the focus into it.
    void Refuse(const FieldError& error) const;
};
