#pragma once

#include <QString>

class QWidget;

// The tooltip helper of the main view, the panes and the dialogs: gives a
// child control its tooltip text.
class CMyToolTipCtrl {
public:
    static void AddControlToolTip(QWidget* control, const QString& text);
    // The light panel background some dialogs paint: a grey-outlined near
    // white rectangle over the whole client area.
    static void PaintLightPanel(QWidget* dialog);
};
