/*
 * Declares the dialog that edits an element's fill, line and shadow through one
 * ElementFormatSession member. SetKind has to come before exec, because the session is opened for
 * that kind at the start of the run. The controls are children of the dialog and are deleted with
 * it, while the popups are held in QPointers because they can disappear earlier.
 */
#pragma once

#include "elements/text/ElementFormatSession.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CLinetypeMenu.h"

#include <QDialog>
#include <QPointer>

#include <map>

class CComboButton;
class CTStatic;
class QPushButton;
class QSpinBox;

// The element format dialog: fill, line and shadow of the selected element,
// applied live; Cancel puts the element back. Its logic is
// ElementFormatSession's.
class CArtfontstylesetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CArtfontstylesetDlg(QWidget* parent = nullptr);
    ~CArtfontstylesetDlg() override;

    // Before each run: 1 photo, 4 art-font background, 10 art font, 11 shape.
    void SetKind(int kind) { m_session.m_kind = kind; }
    int exec() override;
    void accept() override;
    void reject() override;
    // Message 1265: the colour menus are gone.
    void ForgetColourMenus();

    const ElementFormatSession& Session() const { return m_session; }
    CComboButton* FillButton() const { return m_fill; }
    CComboButton* LineColourButton() const { return m_lineColour; }
    CComboButton* LineTypeButton() const { return m_lineType; }
    CComboButton* ShadowButton() const { return m_shadow; }
    // Throws std::out_of_range for a field that has no spin box.
    QSpinBox* Field(ElementFormatSession::Field field) const { return m_fields.at(field); }
    CColorMenu* OpenColourMenu(int popup) const;
    CLinetypeMenu* LineTypeMenu() const { return m_lineTypeMenu; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    void refresh();
    void openColourMenu(int popup);
    void openLineTypeMenu();
    void onPopupDone();

    ElementFormatSession m_session;
    CComboButton* m_fill = nullptr;
    CComboButton* m_lineColour = nullptr;
    CComboButton* m_lineType = nullptr;
    CComboButton* m_shadow = nullptr;
    // Keyed by ElementFormatSession::Field and filled once in the constructor.
    std::map<int, QSpinBox*> m_fields;
    CTStatic* m_lineGroup = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    // Slots are fill, line and shadow; a slot turns null when its menu deletes itself after a
    // pick.
    QPointer<CColorMenu> m_menus[3];
    QPointer<CLinetypeMenu> m_lineTypeMenu;
    // True while refresh writes the number fields, so their change signals are not treated as
    // typing.
    bool m_filling = false;
};
