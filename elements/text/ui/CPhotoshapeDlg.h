#pragma once

#include <QWidget>

class QToolButton;

// The photo shape panel of the format toolbar: preset shapes a photo is cut
// to, the free clip outlines and the inverted clip. A click records the
// command, hides the panel and hands the command on (photo_shape::Run).
class CPhotoshapeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CPhotoshapeDlg(QWidget* parent = nullptr);

    // Shows the panel with its top-left corner at a global point.
    void ShowAt(QPoint globalTopLeft);
    QToolButton* Button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
