#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// "密码输入" (dialog 229): the password of a protected self-viewing file.
class Cpassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 229;

    explicit Cpassword(QWidget* parent = nullptr);

    // Runs the dialog: the typed text, nothing for Cancel.
    static std::optional<QString> Ask(QWidget* parent);

    QLineEdit* m_edit = nullptr; // 990
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
