#pragma once

#include <QWidget>

class CButtonST;
class CTStatic;

// A page of the settings dialog: painted white, with check-box picture
// buttons and white labels made alike.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A borderless check-box button showing picture onPicture while checked
    // and offPicture while not.
    CButtonST* checkButton(const QString& caption, int onPicture, int offPicture);
    CTStatic* label(const QString& text);
};
