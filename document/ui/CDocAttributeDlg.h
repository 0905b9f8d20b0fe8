#pragma once

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;

// The document properties dialog (319, "画册文档属性编辑"): seven edits, one
// per document property (GBK strings), exchanged on OK.
class CDocAttributeDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 319;
    static constexpr int kFirstEditId = 990; // 990 title ... 996 comments

    explicit CDocAttributeDlg(QWidget* parent = nullptr);

    // Fills the edits; Properties() gives them back (after OK).
    void SetProperties(const std::array<std::string, 7>& properties);
    std::array<std::string, 7> Properties() const { return m_properties; }
    QLineEdit* Edit(int index) const { return m_edits[static_cast<size_t>(index)]; }

public slots:
    void accept() override;

private:
    std::array<std::string, 7> m_properties;
    std::array<QLineEdit*, 7> m_edits{};
};
