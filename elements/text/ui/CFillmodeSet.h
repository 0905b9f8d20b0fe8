#pragma once

#include "document/CFontstyle.h"

#include <QDialog>

class CGradientSet;
class CHatchDlg;
class CTextureDlg;
class QPushButton;
class QTabWidget;

// The fill effects dialog: gradient, texture and pattern pages over one
// working copy of the current style, a preview of its fill, and OK, which
// hands the working copy to the current style.
class CFillmodeSet : public QDialog {
    Q_OBJECT
public:
    explicit CFillmodeSet(QWidget* parent = nullptr);

    const CFontstyle& Working() const { return m_working; }
    QTabWidget* Tabs() const { return m_tabs; }
    CGradientSet* GradientPage() const { return m_gradient; }
    CTextureDlg* TexturePage() const { return m_texture; }
    CHatchDlg* PatternPage() const { return m_hatch; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    static constexpr QRect kPreview{306, 300, 70, 70};

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFontstyle m_working;
    CFontstyle m_saved;
    QTabWidget* m_tabs = nullptr;
    CGradientSet* m_gradient = nullptr;
    CTextureDlg* m_texture = nullptr;
    CHatchDlg* m_hatch = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
