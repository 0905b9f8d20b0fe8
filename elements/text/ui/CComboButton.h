#pragma once

#include "document/CFontstyle.h"

#include <QAbstractButton>

// A drop button of the style dialogs: a sample of one attribute of a style
// (ComboSample::Kind) next to a drop arrow. Its owner opens a colour or line
// type menu below it when it is clicked.
class CComboButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CComboButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {80, 22}; }
    int SampleKind() const { return m_sampleKind; }
    const CFontstyle& SampleStyle() const { return m_sampleStyle; }
    const QString& Label() const { return m_label; }
    // The sample rectangle inside the button.
    QRect SampleRect() const;

    int m_sampleKind = 1;
    CFontstyle m_sampleStyle;
    QString m_label;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Sets the sample kind, copies the style, sets the label, repaints the
// button and gives it the focus.
void SetComboButtonSample(int kind, const QString& label, const CFontstyle& style, CComboButton* button);
