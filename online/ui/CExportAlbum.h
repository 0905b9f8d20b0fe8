#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The export options "数码画册保存设置" (dialog 180): a password for the
// self-viewing file, the resolution, and picture mode with its folder.
class CExportAlbum : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 180;
    static constexpr int kMaxPasswordBytes = 39;

    explicit CExportAlbum(QWidget* parent = nullptr);

    // The choices once the dialog was accepted.
    QString Password() const; // empty without the password flag or in picture mode
    QString Folder() const { return m_folder; }
    int ResolutionIndex() const { return m_resolution; }
    [[nodiscard]] bool PictureMode() const { return m_pictureMode; }

    // Opens the folder browser (button 1020); tests replace it.
    std::function<QString(const QString& start)> m_browseFolder;

    QCheckBox* m_setPassword = nullptr; // 1060
    QLineEdit* m_passwordEdit = nullptr; // 990
    QComboBox* m_resolutionBox = nullptr; // 1063
    QCheckBox* m_pictureModeBox = nullptr; // 1131
    QLineEdit* m_folderEdit = nullptr;    // 991
    QPushButton* m_browse = nullptr;      // 1020
    QLabel* m_passwordNote = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

private:
    void OnSetPassword();
    void OnSelchangeResolution(int index);
    void OnPictureMode();
    void OnBrowseFolder();
    void updateControls();
    void limitPassword();

    bool m_passwordFlag = false;
    bool m_pictureMode = false;
    int m_resolution = 0;
    QString m_folder;
};
