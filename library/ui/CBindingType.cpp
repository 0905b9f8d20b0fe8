/*
 * Shows an album's type, name, size and page count as plain text and lets the user change its
 * binding and resolution through m_info. A click on a binding goes to ChooseBinding and comes back
 * to the radios through showBinding. The resolution is read from its edit only in accept, where
 * m_info checks it against the album. The album is held by reference and must outlive the dialog.
 */
#include "library/ui/CBindingType.h"

#include "library/ui/DialogControls.h"
#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CBindingType::CBindingType(CAlbumData& album, QWidget* parent) : QDialog(parent), m_album(album), m_info(album)
{
    setWindowTitle(QString::fromUtf8("修改画册信息"));
    auto* grid = new QGridLayout;
    const std::pair<const char*, QString> rows[] = {
        {"画册类型：", m_info.TypeName()},
        {"画册名称：", m_info.AlbumName()},
        {"产品规格：", m_info.SizeText()},
        {"总页数：", m_info.PageCountText()},
    };
    for (int i = 0; i < 4; ++i) {
        auto* value = new QLabel(rows[i].second, this);
        // The values are named label1137 to label1140 from top to bottom.
        value->setObjectName(QStringLiteral("label%1").arg(1137 + i));
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), this), i, 0);
        grid->addWidget(value, i, 1);
    }
    // No radio is checked for bindings without one (7).
    QGroupBox* group = dialog_controls::MakeBindingRadios(this, m_bindings);
    for (int i = 0; i < 4; ++i) {
        // Radio i stands for binding i + 1, so the third radio chooses binding 3. The clicked
        // signal comes from the user alone; setChecked in showBinding doesn't raise it and can't
        // loop back here.
        connect(m_bindings[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            m_info.ChooseBinding(i + 1);
            showBinding();
        });
    }
    m_bindings[0]->setEnabled(m_info.ButterflyEnabled());
    m_resolution = new QLineEdit(m_info.ResolutionText(), this);
    m_resolution->setObjectName(QStringLiteral("edit%1").arg(AlbumInformation::kResolutionEdit));
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(new QLabel(QString::fromUtf8("画册分辨率："), this));
    resolutionRow->addWidget(m_resolution);
    resolutionRow->addWidget(new QLabel(QStringLiteral("DPI"), this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addLayout(resolutionRow);
    dialog_controls::AddOkCancel(this, layout);
    showBinding();
}

void CBindingType::showBinding()
{
    for (int i = 0; i < 4; ++i)
        m_bindings[size_t(i)]->setChecked(m_info.CheckedBinding() == i + 1);
}

void CBindingType::accept()
{
    // A returned error keeps the dialog open, with the refused text selected so that typing
    // replaces it.
    if (const auto error = m_info.Accept(m_resolution->text(), m_album)) {
        platform::ShowMessage(error->message, platform::MB_OK | platform::MB_ICONWARNING);
        m_resolution->setFocus();
        m_resolution->selectAll();
        return;
    }
    QDialog::accept();
}
