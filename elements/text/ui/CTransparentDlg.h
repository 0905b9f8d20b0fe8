#pragma once

#include <QDialog>

class QSpinBox;

// "设置透明度": the transparency percentage of the selected element.
class CTransparentDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTransparentDlg(int transparency, QWidget* parent = nullptr);

    // Asks for a percentage starting at value; true on OK with value set.
    [[nodiscard]] static bool Ask(QWidget* parent, int& value);

    int Transparency() const;
    QSpinBox* Edit() const { return m_edit; }

private:
    QSpinBox* m_edit = nullptr;
};
