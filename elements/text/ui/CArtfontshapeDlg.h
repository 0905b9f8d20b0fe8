#pragma once

#include <QWidget>

#include <map>

class QAbstractButton;
class QScrollBar;

// The art-shape gallery: a scrolling popup of the shapes an art font can be
// laid into. A click records the shape and tells the main view (1129), then
// the gallery hides itself.
class CArtfontshapeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CArtfontshapeDlg(QWidget* parent = nullptr);

    // Shown with its top-left corner at a screen point, the current shape's
    // button focused and scrolled back to the top.
    void ShowAt(QPoint topLeft);
    QAbstractButton* Button(int id) const;
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    int ScrollPosition() const { return m_position; }

    // The picture of a shape button: sample text laid into the shape.
    static QImage ShapePicture(int id, int size = 44);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scrollTo(int position);
    void onAction(int action);

    QWidget* m_content = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::map<int, QAbstractButton*> m_buttons;
    int m_position = 0;
    bool m_picturesMade = false;
};
