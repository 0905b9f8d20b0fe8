#pragma once

#include "library/AlbumSizeFields.h"
#include "library/ui/AlbumSizeEdits.h"

#include <array>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

// Controls the album type windows share, named by their control ids
// ("button32883", "radio1176") so that tests find them.
namespace dialog_controls {

QPushButton* MakeButton(QWidget* parent, int id, const char* utf8);
// OK (1, "确定") and Cancel (2, "取消") under the dialog's accept and reject.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout);
// "编辑方式：" with the radios 1145 "双页编辑" and 1146 "单页编辑" in a grid row.
std::array<QRadioButton*, 2> AddEditModeRadios(QWidget* parent, QGridLayout* grid, int row);
// The group "装订方式" with the radios 1176, 1182, 1183, 1184 for bindings
// 1 to 4. The dialogs check them themselves, so all may be unchecked.
QGroupBox* MakeBindingRadios(QWidget* parent, std::array<QRadioButton*, 4>& radios);

// The edit-mode radios of the chooser and the editor: single pages, or
// double pages with the base page count made even (its edit may be refused).
template <class Rules> void ChooseEditMode(Rules& rules, const AlbumSizeEdits& edits, bool single)
{
    if (single) {
        rules.ChooseSinglePage();
    } else if (const auto error = rules.ChooseDoublePages(edits.Texts())) {
        edits.Refuse(*error);
    }
}

} // namespace dialog_controls
