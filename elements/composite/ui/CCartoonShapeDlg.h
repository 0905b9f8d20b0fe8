#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <map>

class CIconMenuButton;

// The shape and balloon picker: a small popup of 26 basic shapes, 8 comic
// balloons and 8 balloons that extend the selected comic element. A click
// records the choice, tells the main view and closes the popup.
class CCartoonShapeDlg : public QDialog {
public:
    explicit CCartoonShapeDlg(QWidget* parent = nullptr);
    ~CCartoonShapeDlg() override;

    // The extended balloons are clickable only for a selected comic element.
    void SetExtendedEnabled(bool enabled);
    CIconMenuButton* Button(int id) const;

    // Message 1267 to the main view (the id in the low word); the owner
    // posts it. Called once per click.
    std::function<void(uint32_t wParam)> m_postPicked;
    // Message 1265: the popup is gone.
    std::function<void()> m_onClosed;

    // The picture of a button state (the picker's bitmap resource id),
    // drawn from the shape or balloon it stands for; null for an id that
    // names no picture.
    static QImage ButtonPicture(int bitmapId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onClicked(int id);

    std::map<int, CIconMenuButton*> m_buttons;
};
