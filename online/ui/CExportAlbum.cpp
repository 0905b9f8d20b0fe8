/*
 * Builds the export options dialog and keeps the user's choices in plain members, which the caller
 * reads through the getters once the dialog is accepted. User actions run slots that copy a
 * widget's state into its member, and updateControls then enables what the chosen mode needs,
 * since a password and a picture folder exclude each other. The folder is checked last, in accept,
 * which refuses to close on a path that is no directory.
 */
#include "online/ui/CExportAlbum.h"

#include "online/ViewerFileFormat.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CDlgButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CExportAlbum::CExportAlbum(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("数码画册保存设置"));
    m_setPassword = new QCheckBox(QStringLiteral("设置密码："), this);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordNote = new QLabel(QStringLiteral("密码只防止随手打开，文件中的图片并未加密。"), this);
    m_resolutionBox = new QComboBox(this);
    // The rows follow the order of Resolutions(), so the index of the chosen row also picks the
    // entry there.
    for (const viewer_file::Resolution& r : viewer_file::Resolutions())
        m_resolutionBox->addItem(QString::fromUtf8(r.label));
    m_pictureModeBox = new QCheckBox(QStringLiteral("按页面保存画册小样"), this);
    m_folderEdit = new QLineEdit(this);
    m_browse = new CDlgButton(QStringLiteral("浏览"), this);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_setPassword, 0, 0);
    grid->addWidget(m_passwordEdit, 0, 1, 1, 2);
    grid->addWidget(m_passwordNote, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("分辨率："), this), 2, 0);
    grid->addWidget(m_resolutionBox, 2, 1, 1, 2);
    grid->addWidget(m_pictureModeBox, 3, 0, 1, 3);
    grid->addWidget(m_folderEdit, 4, 0, 1, 2);
    grid->addWidget(m_browse, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    m_browseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("请选择画册图片文件保存目录"), start);
    };
    // setChecked does not emit clicked, so code that ticks a box must also bring the member up to
    // date itself.
    connect(m_setPassword, &QCheckBox::clicked, this, &CExportAlbum::OnSetPassword);
    // setText does not emit textEdited, so the shortened text that limitPassword writes back does
    // not call it again.
    connect(m_passwordEdit, &QLineEdit::textEdited, this, &CExportAlbum::limitPassword);
    connect(m_resolutionBox, &QComboBox::currentIndexChanged, this, &CExportAlbum::OnSelchangeResolution);
    connect(m_pictureModeBox, &QCheckBox::clicked, this, &CExportAlbum::OnPictureMode);
    connect(m_browse, &QPushButton::clicked, this, &CExportAlbum::OnBrowseFolder);
    connect(m_ok, &QPushButton::clicked, this, &CExportAlbum::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CExportAlbum::reject);

    // The user's pictures folder stands for the original's drive root.
    m_folder = platform::paths::PicturesFolder();
    m_folderEdit->setText(QDir::toNativeSeparators(m_folder));
    m_resolutionBox->setCurrentIndex(0);
    updateControls();
}

QString CExportAlbum::Password() const
{
    return m_passwordFlag && !m_pictureMode ? m_passwordEdit->text() : QString();
}

void CExportAlbum::OnSetPassword()
{
    m_passwordFlag = m_setPassword->isChecked();
    // Unticking the box drops the typed password, so ticking it again starts from an empty field.
    if (!m_passwordFlag)
        m_passwordEdit->clear();
    updateControls();
}

void CExportAlbum::OnSelchangeResolution(int index)
{
    // The box reports -1 when nothing is selected; that counts as row 0.
    m_resolution = std::max(0, index);
}

void CExportAlbum::OnPictureMode()
{
    m_pictureMode = m_pictureModeBox->isChecked();
    updateControls();
}

void CExportAlbum::OnBrowseFolder()
{
    const QString chosen = m_browseFolder ? m_browseFolder(m_folder) : QString();
    // An empty path means that no folder was chosen, and the former one stays.
    if (chosen.isEmpty())
        return;
    m_folder = QDir::cleanPath(chosen);
    m_folderEdit->setText(QDir::toNativeSeparators(m_folder));
}

void CExportAlbum::updateControls()
{
    m_browse->setEnabled(m_pictureMode);
    m_folderEdit->setEnabled(m_pictureMode);
    m_setPassword->setEnabled(!m_pictureMode);
    m_passwordEdit->setEnabled(!m_pictureMode && m_passwordFlag);
}

void CExportAlbum::limitPassword()
{
    // The trailer holds 39 bytes of GBK text.
    const QString text = m_passwordEdit->text();
    // The limit counts GBK bytes, not characters: 39 ASCII letters fit, while 20 Chinese
    // characters take 40 bytes and are cut. A plain setMaxLength could not express this.
    const std::string gbk = platform::ToGbk(text);
    if (int(gbk.size()) <= kMaxPasswordBytes)
        return;
    m_passwordEdit->setText(platform::FromGbk(viewer_file::CutText(gbk, kMaxPasswordBytes)));
}

void CExportAlbum::accept()
{
    if (m_pictureMode) {
        // The field can be edited by hand without the browser, so its text, not the last browsed
        // folder, is what counts here.
        m_folder = QDir::fromNativeSeparators(m_folderEdit->text().trimmed());
        if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
            platform::ShowMessage(QStringLiteral("文件路径不正确!"), platform::MB_ICONERROR);
            return;
        }
    }
    QDialog::accept();
}
