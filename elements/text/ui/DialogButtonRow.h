#pragma once

class QBoxLayout;
class QDialog;
class QHBoxLayout;

// The OK ("确定", control 1, default) and Cancel ("取消", control 2) buttons
// at the right of a new row added to the layout; they call the dialog's
// accept and reject. The row is returned for buttons on its left.
QHBoxLayout* AddOkCancelRow(QBoxLayout* layout, QDialog* dialog);
