#pragma once

#include "document/CFontstyle.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"

#include <QObject>
#include <QPointer>

#include <array>

// The sample a drop button shows, set without taking the focus.
void ShowComboSample(CComboButton* button, int kind, const QString& label, const CFontstyle& style);

// The two colour buttons of a fill effects page (gradient colours, hatch
// colours) with their popups: a button opens a small menu of the standard,
// recent and other colours for its target; when the menu has closed after
// a pick, the page's working style takes the colour.
class FillPageColours : public QObject {
    Q_OBJECT
public:
    struct Spec {
        QRect place;
        int sampleKind;     // ComboSample kind, also which colour it is
        int automaticIndex; // the environment's standard colour
        int target;         // ColorMenuModel target
        QPoint menuAt;      // page point of the menu's top-left corner
    };
    FillPageColours(QWidget* page, CFontstyle& working, int fillMode, const std::array<Spec, 2>& specs);

    CComboButton* Button(int i) const { return m_buttons[std::size_t(i)]; }
    CColorMenu* Menu(int i) const { return m_menus[std::size_t(i)].data(); }
    void Refresh();
    void HideMenus();

signals:
    void changed();

private:
    void open(int i);
    void closed(int i);

    QWidget* m_page;
    CFontstyle& m_working;
    int m_fillMode;
    std::array<Spec, 2> m_specs;
    std::array<CComboButton*, 2> m_buttons{};
    std::array<QPointer<CColorMenu>, 2> m_menus;
};
