#pragma once

#include <QWidget>

#include <array>

class CColorButton;

// The line type popup of the element format dialog: five line samples; a
// click sets the current style's dash, marks it changed, repaints the
// owner and hides the menu.
class CLinetypeMenu : public QWidget {
    Q_OBJECT
public:
    // Entry id - 10 to the dash style: solid, dot, dash, dash-dot, dash-dot-dot.
    static constexpr std::array<int, 5> kDashes = {0, 2, 1, 3, 4};

    explicit CLinetypeMenu(QWidget* owner);
    void ShowAt(QPoint globalTopLeft);
    CColorButton* Entry(int i) const { return m_entries[std::size_t(i)]; }

signals:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(int id);
    std::array<CColorButton*, 5> m_entries{};
};
