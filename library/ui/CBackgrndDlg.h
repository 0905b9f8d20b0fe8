#pragma once

#include "library/ui/ChooserDialog.h"

class QComboBox;
class QPushButton;

// The background chooser (dialog 492, "选择背景图形"): one picture file of
// any folder and how it covers the page (1 centred, 2 stretched, 3 tiled).
// OK stays disabled until a thumbnail is clicked.
class CBackgrndDlg : public ChooserDialog {
    Q_OBJECT
public:
    CBackgrndDlg(int position, const QString& folder, QWidget* parent = nullptr);

    // In and out: the position; out: the folder and the clicked file.
    int m_position = 1;
    QString m_folder;
    QString m_chosenFile;

    QComboBox* PositionBox() const { return m_box; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void accept() override;

private:
    QComboBox* m_box = nullptr;
    QPushButton* m_ok = nullptr;
};
