#pragma once

#include <QWidget>

class CFontstyle;
class FillPageColours;
class CTStatic;

// The pattern page of the fill effects dialog: 48 hatch tiles in the
// working foreground and background colours, and the two colour buttons.
class CHatchDlg : public QWidget {
    Q_OBJECT
public:
    CHatchDlg(CFontstyle& working, QWidget* parent = nullptr);
    FillPageColours* Colours() const { return m_colours; }
    QString ShownName() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshName();

    CFontstyle& m_working;
    FillPageColours* m_colours = nullptr;
    CTStatic* m_name = nullptr;
};
