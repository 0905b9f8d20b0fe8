/*
 * Lets the user pick an album type, adjust its size and binding, and start an album from it,
 * either blank or through the template gallery. The rules and the working copy of the type are in
 * m_chooser; handlers pass it the user's choice and showState() redraws the controls from it.
 * FillTypeList() loads the types, at first and again after they were edited. The dialog ends as
 * accepted only when the blank album was created or the gallery returned OK.
 */
#include "library/ui/CAlbumtypeDlg.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/LibraryServices.h"
#include "library/ui/CAlbumtypeSet.h"
#include "library/ui/DialogControls.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CTStatic.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The dialogs' own label on the button face; long texts wrap.
CTStatic* captionLabel(QWidget* parent, int id, const char* utf8, int height, int weight)
{
    CTStatic* label = MakeDialogLabel(parent, QString(), parent->palette().color(QPalette::Button));
    label->setObjectName(QStringLiteral("label%1").arg(id));
    label->m_font = QFont(QString::fromUtf8("宋体"));
    label->m_font.setPixelSize(height);
    // Weights are given on the scale from 100 to 900 and reduced to two: 800 gives the extra bold
    // captions, 400 the normal texts.
    label->m_font.setWeight(weight >= 700 ? QFont::ExtraBold : QFont::Normal);
    label->setFont(label->m_font);
    label->setWordWrap(true);
    label->SetText(QString::fromUtf8(utf8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    return label;
}

} // namespace

CAlbumtypeDlg::CAlbumtypeDlg(CFolvexDoc& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    setWindowTitle(QString::fromUtf8("画册类型"));
    auto* grid = new QGridLayout;
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("combo1099"));
    grid->addWidget(new QLabel(QString::fromUtf8("画册类型："), this), 0, 0);
    grid->addWidget(m_types, 0, 1, 1, 4);
    // Row 0 holds the type list. The size block takes rows 1 to 5 and returns 6, the row for the
    // edit mode radios.
    int row = m_edits.Build(this, grid, 1);

    m_editModes = dialog_controls::AddEditModeRadios(this, grid, row);
    for (int i = 0; i < 2; ++i)
        connect(m_editModes[size_t(i)], &QRadioButton::clicked, this, [this, i] { onEditMode(i == 1); });
    QGroupBox* bindingGroup = dialog_controls::MakeBindingRadios(this, m_bindings);
    // Bindings count from 1 and buttons from 0, so the first button chooses binding 1.
    for (int i = 0; i < 4; ++i)
        connect(m_bindings[size_t(i)], &QRadioButton::clicked, this, [this, i] { onBinding(i + 1); });

    auto* about = new QGroupBox(QString::fromUtf8("说明"), this);
    auto* aboutGrid = new QGridLayout(about);
    aboutGrid->addWidget(captionLabel(about, 1137, "作品类型：", 12, 800), 0, 0, Qt::AlignTop);
    m_typeName = captionLabel(about, 1138, "", 13, 400);
    aboutGrid->addWidget(m_typeName, 0, 1);
    aboutGrid->addWidget(captionLabel(about, 1139, "作品特色：", 12, 800), 1, 0, Qt::AlignTop);
    m_description = captionLabel(about, 1140, "", 13, 400);
    m_description->setMinimumWidth(360);
    aboutGrid->addWidget(m_description, 1, 1);

    using dialog_controls::MakeButton;
    QPushButton* create = MakeButton(this, 32883, "创建空白画册");
    QPushButton* editTypes = MakeButton(this, 1020, "编辑画册类型");
    QPushButton* templates = MakeButton(this, 105, "模板列表");
    // The gallery comes with the online windows.
    LibraryServices* library = Env().m_pLibraryServices;
    // Stays disabled when there are no library services or they have no gallery.
    templates->setEnabled(library && library->HasTemplateGallery());
    connect(templates, &QPushButton::clicked, this, &CAlbumtypeDlg::OnTemplateList);
    QPushButton* back = MakeButton(this, 2, "返回");
    m_noStartupChoice = new QCheckBox(QString::fromUtf8("启动时不再提示画册类型选择"), this);
    m_noStartupChoice->setObjectName(QStringLiteral("check1060"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_noStartupChoice);
    buttons->addStretch();
    for (QPushButton* b : {create, editTypes, templates, back})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(bindingGroup);
    layout->addWidget(about);
    layout->addLayout(buttons);

    // These two signals are also sent when code changes the box, so later code that sets either
    // box blocks them first.
    connect(m_types, &QComboBox::currentIndexChanged, this, &CAlbumtypeDlg::onTypeChanged);
    connect(m_edits.unit, &QComboBox::currentIndexChanged, this, &CAlbumtypeDlg::onUnitChanged);
    connect(create, &QPushButton::clicked, this, &CAlbumtypeDlg::OnCreateBlankAlbum);
    connect(editTypes, &QPushButton::clicked, this, &CAlbumtypeDlg::OnEditTypes);
    connect(back, &QPushButton::clicked, this, &CAlbumtypeDlg::reject);
    connect(m_noStartupChoice, &QCheckBox::clicked, this, [this] { m_chooser.ToggleStartupChoice(); });

    m_chooser.SetStartupChoice(Env().m_chooseAlbumTypeAtStart);
    // The check box has the opposite sense of the setting: it is checked when the startup choice
    // is 0, that is, when the question is not to be asked.
    m_noStartupChoice->setChecked(m_chooser.StartupChoice() == 0);
    // Called last, since it ends in showState(), which needs all the widgets above.
    FillTypeList();
}

void CAlbumtypeDlg::FillTypeList()
{
    const CAlbumData* album = m_document.GetAlbum();
    // Without an open album the list is filled for an empty type name and the butterfly binding.
    m_chooser.FillTypeList(album ? album->m_typeName : std::string(), album ? album->m_binding : BindingButterfly);
    // Clearing and filling the box changes its current item. Unblocked, that would call
    // onTypeChanged() and change the chooser's selection before it is read below.
    const QSignalBlocker block(m_types);
    m_types->clear();
    // Items() holds indexes into Types(), so a place in the box need not equal the type's index;
    // the index is stored as the item's data.
    for (int index : m_chooser.Items())
        m_types->addItem(platform::FromGbk(m_chooser.Types()[size_t(index)].name), index);
    m_types->setCurrentIndex(m_chooser.SelectedItem());
    // Needed explicitly, as the blocked signal did not bring the selected type's values into the
    // controls.
    showState();
}

// Replaces the size edits with the chooser's values, so texts typed since the last exchange are
// lost unless the handler passed them on first.
void CAlbumtypeDlg::showState()
{
    const AlbumTypeChooser::Controls c = m_chooser.GetControls();
    m_edits.Show(m_chooser.Fields().Texts());
    m_edits.SetSizeEnabled(c.sizeEditable);
    {
        const QSignalBlocker block(m_edits.unit);
        m_edits.unit->setCurrentIndex(m_chooser.Fields().unit);
    }
    for (int i = 0; i < 2; ++i) {
        // Whether the mode can be changed follows the same flag as the size edits.
        m_editModes[size_t(i)]->setChecked(c.singlePage == i);
        m_editModes[size_t(i)]->setEnabled(c.sizeEditable);
    }
    for (int i = 0; i < 4; ++i) {
        m_bindings[size_t(i)]->setEnabled(c.bindingEnabled[size_t(i)]);
        // Checked bindings count from 1: a value of 2 checks m_bindings[1].
        m_bindings[size_t(i)]->setChecked(c.checkedBinding == i + 1);
    }
    // The label's own format is handed back, so the alignment and word wrap set when it was made
    // stay.
    m_typeName->SetText(platform::FromGbk(m_chooser.Working().name), m_typeName->m_format);
    m_description->SetText(platform::FromGbk(m_chooser.Working().description).replace(QStringLiteral("\r\n"), "\n"),
                           m_description->m_format);
}

void CAlbumtypeDlg::onTypeChanged(int item)
{
    // The chooser is given the position in the box, not the index kept as item data.
    m_chooser.SelectItem(item);
    showState();
}

void CAlbumtypeDlg::onUnitChanged(int unit)
{
    if (const auto error = m_chooser.ChangeUnit(unit, m_edits.Texts())) {
        m_edits.Refuse(*error);
        // On a refusal only the box goes back to the chooser's unit, and blocked, so this handler
        // is not entered again. showState() is skipped, which leaves the typed texts for the user
        // to correct.
        const QSignalBlocker block(m_edits.unit);
        m_edits.unit->setCurrentIndex(m_chooser.Fields().unit);
        return;
    }
    showState();
}

void CAlbumtypeDlg::onEditMode(bool single)
{
    // m_edits goes along so that the typed sizes can be taken over before showState() rewrites
    // them.
    dialog_controls::ChooseEditMode(m_chooser, m_edits, single);
    showState();
}

void CAlbumtypeDlg::onBinding(int binding)
{
    m_chooser.ChooseBinding(binding);
    showState();
}

void CAlbumtypeDlg::OnCreateBlankAlbum()
{
    // The size texts are read only now; a refused one leaves the dialog open with the focus in its
    // edit.
    if (const auto error = m_chooser.CreateBlankAlbum(m_document, m_edits.Texts())) {
        m_edits.Refuse(*error);
        return;
    }
    accept();
}

void CAlbumtypeDlg::OnTemplateList()
{
    LibraryServices* library = Env().m_pLibraryServices;
    // The pointer is fetched anew at the click rather than kept from the constructor, so it is
    // tested again.
    if (!library)
        return;
    // The lambda limits the wait cursor to the gallery call, so it is gone before the result is
    // handled.
    const int result = [&] {
        const platform::ui::WaitCursor wait;
        return library->RunTemplateGalleryOfType(m_document, m_chooser.Working().name, m_chooser.Working().description);
    }();
    // Leaving the gallery without OK returns to this dialog with its choices unchanged here.
    if (result != platform::IDOK)
        return;
    // This way out does not pass through CreateBlankAlbum(), so the startup choice is stored here
    // before closing.
    m_chooser.StoreStartupChoice();
    accept();
}

void CAlbumtypeDlg::OnEditTypes()
{
    CAlbumtypeSet manager(this);
    // The list is read again only after OK. Refilling starts from the open album's type and
    // binding, not from the item that was selected in the box before.
    if (manager.exec() == QDialog::Accepted)
        FillTypeList();
}
