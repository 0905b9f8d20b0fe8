/*
 * Keeps one shape picker popup for the main view, made on the first showing and reused until it
 * reports that it closed. A choice travels from the popup through the view's event queue to the
 * picked callback, and the popup hides whenever the application stops being the active one.
 */
#include "app/ui/CartoonPickerHost.h"

#include "canvas/CanvasController.h"
#include "elements/composite/CartoonShapePicker.h"
#include "elements/composite/ui/CCartoonShapeDlg.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

CartoonPickerHost::CartoonPickerHost(QWidget& view, std::function<CanvasController*()> canvas,
                                     std::function<void(int)> picked)
    : m_view(view), m_canvas(std::move(canvas)), m_picked(std::move(picked))
{
    // The popup stays on top: left showing, it would cover the programs the
    // user switches to.
    m_deactivation = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &m_view,
                                      [this](Qt::ApplicationState state) {
                                          if (state != Qt::ApplicationActive)
                                              Hide();
                                      });
}

CartoonPickerHost::~CartoonPickerHost()
{
    // The connection is bound to the view, not to this host, so it could otherwise call a
    // destroyed host.
    QObject::disconnect(m_deactivation);
    // The popup is not deleted here, and both callbacks hold this host.
    if (m_popup) {
        m_popup->m_onClosed = nullptr;
        m_popup->m_postPicked = nullptr;
    }
}

void CartoonPickerHost::Show()
{
    if (!m_popup) {
        m_popup = new CCartoonShapeDlg(&m_view);
        // Posted, as the popup is closing when it reports the choice.
        m_popup->m_postPicked = [this](uint32_t wParam) {
            QMetaObject::invokeMethod(
                &m_view,
                [this, wParam] {
                    // The low 16 bits carry the chosen id: 0x00010005 gives 5.
                    if (m_picked)
                        m_picked(int(wParam & 0xFFFF));
                },
                Qt::QueuedConnection);
        };
        m_popup->m_onClosed = [this] { m_popup = nullptr; };
    }
    CanvasController* canvas = m_canvas ? m_canvas() : nullptr;
    // Set at each showing, since the selection may have changed; without a canvas the picker gets
    // null.
    m_popup->SetExtendedEnabled(cartoon_picker::ExtendedEnabled(canvas ? canvas->GetSelectedElement() : nullptr));
    m_popup->move(m_view.mapToGlobal(cartoon_picker::Placement(m_view.height())));
    m_popup->show();
    m_popup->raise();
}

void CartoonPickerHost::Hide()
{
    if (m_popup)
        m_popup->hide();
}
