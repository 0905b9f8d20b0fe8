#pragma once

#include "elements/text/ColorMenuModel.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class CColorButton;

// The colour popup: a palette of entries over ColorMenuModel. A click on an
// entry applies it, then the menu closes and deletes itself; `closed` tells
// the owner first (owners keep it in a QPointer). A click outside only hides
// it; the owner may show it again.
class CColorMenu : public QWidget {
    Q_OBJECT
public:
    // The owner window is the parent; it is repainted after a pick that
    // changes the sample it shows.
    explicit CColorMenu(QWidget* owner);

    ColorMenuModel& Model() { return m_model; }
    const ColorMenuModel& Model() const { return m_model; }
    // Shows the menu with its top-left corner at a global point, 187 wide
    // and as high as given (0: as its entries need). The entries are built
    // when it is first shown.
    void ShowAt(QPoint globalTopLeft, int height = 0);
    // The entry button of an id, once built.
    CColorButton* Button(int id) const { return m_buttons.value(id); }

    // The more-colours dialog (tests answer it); returns the one it replaces.
    using ColourDialog = std::function<std::optional<COLORREF>(QWidget* parent)>;
    static ColourDialog SetColourDialog(ColourDialog dialog);

signals:
    // The menu is closing after a pick (outcome: ColorMenuModel::Outcome).
    void closed(int target, int outcome);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void onEntry(int id);

    ColorMenuModel m_model;
    QHash<int, CColorButton*> m_buttons;
    bool m_built = false;
    bool m_picking = false;
};

// Gives a constructed menu its entries, texts, automatic colour and target.
void SetupColorMenu(const std::array<int, 6>& showFlags, CColorMenu* menu, const std::array<QString, 4>& texts,
                    COLORREF automaticColor, int target);
