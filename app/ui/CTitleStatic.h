#pragma once

#include <QWidget>

// The album title of the skinned main view: KaiTi on a grey rounded plate.
class CTitleStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTitleStatic(QWidget* parent = nullptr) : QWidget(parent) {}
    QString m_text;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

signals:
    void clicked();
};
