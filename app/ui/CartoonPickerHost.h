#pragma once

#include "elements/composite/ui/CCartoonShapeDlg.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class CanvasController;
class QWidget;

// The main view's side of the shape and balloon picker: command 179 shows
// it next to the canvas, message 1267 carries out the choice, message 1265
// forgets the popup.
class CartoonPickerHost {
public:
    // view: the main view (parent and placement); canvas: the canvas
    // controller of the moment (may give null); picked: the view's handler
    // of message 1267 with the chosen id.
    CartoonPickerHost(QWidget& view, std::function<CanvasController*()> canvas, std::function<void(int)> picked);
    ~CartoonPickerHost();
    CartoonPickerHost(const CartoonPickerHost&) = delete;
    CartoonPickerHost& operator=(const CartoonPickerHost&) = delete;

    // Command 179: makes the popup once, enables the extended balloons for
    // a selected comic element, places it and shows it.
    void Show();
    // The view is deactivated: the popup hides. It also hides by itself
    // when the application stops being the active one.
    void Hide();
    CCartoonShapeDlg* Popup() const { return m_popup; }

private:
    QWidget& m_view;
    std::function<CanvasController*()> m_canvas;
    std::function<void(int)> m_picked;
    QPointer<CCartoonShapeDlg> m_popup;
    QMetaObject::Connection m_deactivation;
};
