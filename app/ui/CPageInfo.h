#pragma once

#include <QWidget>

// The page label of the main view: FangSong in dark blue on white.
class CPageInfo : public QWidget {
    Q_OBJECT
public:
    explicit CPageInfo(QWidget* parent = nullptr) : QWidget(parent) {}
    QString m_text;

protected:
    void paintEvent(QPaintEvent* event) override;
};
