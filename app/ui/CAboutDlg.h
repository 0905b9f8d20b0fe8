#pragma once

#include <QDialog>

// "联系我们": the product title and the program version, and the
// publisher's contact details (a setting of the installation).
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The product title, a blank and the program version.
    static QString TitleText();
    QString ShownTitle() const;

private:
    class QLabel* m_title = nullptr;
};
