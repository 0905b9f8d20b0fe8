/*
 * Lets the user pick one picture and a position on top of ChooserDialog's folder tree and
 * thumbnails. A click on a thumbnail stores its full path and enables OK; listing a folder takes
 * both back. The results go into the public members, and m_folder is this class's own field, apart
 * from the base's field of that name.
 */
#include "library/ui/CBackgrndDlg.h"

#include "platform/ui/CTStatic.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

CBackgrndDlg::CBackgrndDlg(int position, const QString& folder, QWidget* parent)
    : ChooserDialog(ChooserThumbnails::Chooser::Background, parent), m_position(position), m_folder(folder)
{
    // Must be set before ShowFolder, since the listing filters the files by m_kind.
    m_kind = 1;
    setObjectName(QStringLiteral("dialog492"));
    setWindowTitle(QStringLiteral("选择背景图形"));
    QHBoxLayout* row = LayOutPanes();
    CTStatic* label = MakeDialogLabel(this, QStringLiteral("位置(&P)"), QColor(250, 250, 250));
    label->setObjectName(QStringLiteral("static1137"));
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("combo1063"));
    // A sorted box: "居中", "拉伸", "平铺" in that order.
    m_box->addItems({QStringLiteral("居中"), QStringLiteral("拉伸"), QStringLiteral("平铺")});
    // Position and box index differ by one: position 3 selects index 2, "平铺". A value outside 1 to
    // 3 leaves the box on its first entry.
    if (position >= 1 && position <= 3)
        m_box->setCurrentIndex(position - 1);
    label->setBuddy(m_box);
    row->addWidget(label);
    row->addWidget(m_box);
    row->addStretch(1);
    m_ok = AddOkCancel(row);
    connect(List(), &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_chosenFile = QDir(Folder()).filePath(item->text());
        m_ok->setEnabled(true);
    });
    // Another folder forgets the clicked file.
    connect(this, &ChooserDialog::folderListed, this, [this] {
        m_chosenFile.clear();
        m_ok->setEnabled(false);
    });
    ShowFolder(folder);
    m_ok->setEnabled(false);
}

void CBackgrndDlg::accept()
{
    // Accepting can also be asked for without the OK button, so an empty choice is refused here
    // too.
    if (m_chosenFile.isEmpty())
        return;
    m_position = m_box->currentIndex() + 1;
    m_folder = Folder();
    ChooserDialog::accept();
}
