#pragma once

#include <QDialog>

namespace uninstall {

// Seen only when the launch failed.
class CUninstDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUninstDlg(QWidget* parent = nullptr);
};

} // namespace uninstall
