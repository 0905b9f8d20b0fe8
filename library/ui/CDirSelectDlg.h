#pragma once

#include "library/ui/ChooserDialog.h"

class QLineEdit;
class QPushButton;

// The folder chooser (dialog 141, "选择图像目录"): a folder for the photo
// list or a library category, picked in the folder tree with the folder's
// thumbnails beside it; the folder text (990) can also be typed.
class CDirSelectDlg : public ChooserDialog {
    Q_OBJECT
public:
    // kind: the resource kind listed (1 photos, 2 clipart, 3 masks,
    // 4 backgrounds, 6 page templates, 8 borders, 9 picture templates).
    CDirSelectDlg(const QString& folder, int kind, QWidget* parent = nullptr);

    // The chosen folder after OK.
    QString m_folder;

    QLineEdit* FolderEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};
