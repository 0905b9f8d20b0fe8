/*
 * Shows one album type record for editing and leaves the rules to m_editor. The constructor fills
 * the name, description and icon once from the record; the other controls are filled by
 * showState(). A click or choice goes to the editor first, and showState() then copies the
 * editor's state back, so that controls depending on each other stay in step. Typed texts reach
 * the editor when the unit or edit mode changes and on OK.
 */
#include "library/ui/CAlbumEdit.h"

#include "library/ui/DialogControls.h"
#include "platform/Gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CAlbumEdit::CAlbumEdit(const tagALBUMTYPE& type, bool nameLocked, QWidget* parent)
    : QDialog(parent), m_editor(type, nameLocked)
{
    setWindowTitle(QString::fromUtf8("画册类型信息"));
    auto* grid = new QGridLayout;
    int row = 0;
    m_name = new QLineEdit(platform::FromGbk(type.name), this);
    m_name->setObjectName(QStringLiteral("edit996"));
    m_name->setMaxLength(AlbumTypeEditor::kMaxNameLength);
    // Whether the name can be typed is the editor's decision, made from the nameLocked it was
    // given.
    m_name->setEnabled(m_editor.NameEditable());
    m_name->setToolTip(QString::fromUtf8("画册名称中不能包含字符  / : * ? \" < > |"));
    grid->addWidget(new QLabel(QString::fromUtf8("画册名称："), this), row, 0);
    grid->addWidget(m_name, row++, 1, 1, 4);
    // The shared size rows go in below the name, and the counter continues after them.
    row = m_edits.Build(this, grid, row);

    m_editModes = dialog_controls::AddEditModeRadios(this, grid, row++);
    // clicked comes only from the user, not from setChecked(), so showState() can set the radios
    // without calling this again. The second button stands for single pages.
    for (int i = 0; i < 2; ++i)
        connect(m_editModes[size_t(i)], &QRadioButton::clicked, this, [this, i] { onEditMode(i == 1); });

    m_binding = new QComboBox(this);
    m_binding->setObjectName(QStringLiteral("combo1099"));
    for (const char* name : {"蝴蝶精装", "硬壳精装", "无线胶装", "铁圈简装", "其它装订"})
        m_binding->addItem(QString::fromUtf8(name));
    grid->addWidget(new QLabel(QString::fromUtf8("缺省装订："), this), row, 0);
    grid->addWidget(m_binding, row++, 1);
    m_butterfly = new QCheckBox(QString::fromUtf8("允许蝴蝶精装"), this);
    m_butterfly->setObjectName(QStringLiteral("check1060"));
    m_changeable = new QCheckBox(QString::fromUtf8("允许改变装订方式"), this);
    m_changeable->setObjectName(QStringLiteral("check1131"));
    grid->addWidget(m_butterfly, row, 1);
    grid->addWidget(m_changeable, row++, 3);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("combo1102"));
    for (int i = 1; i <= 5; ++i)
        m_category->addItem(QString::fromUtf8("画册类型%1").arg(i));
    grid->addWidget(new QLabel(QString::fromUtf8("画册类型："), this), row, 0);
    grid->addWidget(m_category, row++, 1);

    // The record separates lines with CR LF and the text box with LF alone; accept() turns them
    // back.
    m_description = new QPlainTextEdit(platform::FromGbk(type.description).replace(QStringLiteral("\r\n"), "\n"), this);
    m_description->setObjectName(QStringLiteral("edit997"));
    m_description->setFixedHeight(72);
    grid->addWidget(new QLabel(QString::fromUtf8("画册说明："), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_description, row++, 1, 1, 4);
    m_icon = new QLineEdit(m_editor.IconText(), this);
    m_icon->setObjectName(QStringLiteral("edit1055"));
    QPushButton* browse = dialog_controls::MakeButton(this, 1020, "浏览");
    grid->addWidget(new QLabel(QString::fromUtf8("图标文件："), this), row, 0);
    grid->addWidget(m_icon, row, 1, 1, 3);
    grid->addWidget(browse, row++, 4);
    grid->addWidget(new QLabel(QString::fromUtf8("（100x100像素图片文件）"), this), row++, 1, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    dialog_controls::AddOkCancel(this, layout);

    // Connected after the name was filled in, so the filter does not run on the stored name while
    // the window is built.
    connect(m_name, &QLineEdit::textChanged, this, &CAlbumEdit::onNameChanged);
    connect(m_edits.unit, &QComboBox::currentIndexChanged, this, &CAlbumEdit::onUnitChanged);
    // activated, unlike currentIndexChanged, is not sent when showState() sets the item, so no
    // signal blocker is needed for this box.
    connect(m_binding, &QComboBox::activated, this, [this](int item) {
        m_editor.ChooseBindingItem(item);
        showState();
    });
    connect(m_butterfly, &QCheckBox::clicked, this, [this] {
        m_editor.ToggleButterfly();
        showState();
    });
    connect(m_changeable, &QCheckBox::clicked, this, [this] {
        m_editor.ToggleBindingChangeable();
        showState();
    });
    connect(m_category, &QComboBox::activated, this, [this](int item) { m_editor.ChooseCategory(item); });
    connect(browse, &QPushButton::clicked, this, &CAlbumEdit::onBrowse);
    // Comes last because it writes to the size edits, radios, boxes and checks created above.
    showState();
}

// Overwrites the size edits with the editor's values, so texts typed but not yet given to the
// editor are lost. A handler must pass them on before calling this. Name, description and icon are
// left alone.
void CAlbumEdit::showState()
{
    const AlbumTypeEditor::Controls c = m_editor.GetControls();
    m_edits.Show(m_editor.Fields().Texts());
    {
        // The unit box reports changes made by code too. Unblocked, this line would call
        // onUnitChanged(), which calls showState() again.
        const QSignalBlocker block(m_edits.unit);
        m_edits.unit->setCurrentIndex(m_editor.Fields().unit);
    }
    // singlePage is matched with the button's index: 0 checks the first, 1 the second.
    for (int i = 0; i < 2; ++i)
        m_editModes[size_t(i)]->setChecked(c.singlePage == i);
    m_binding->setCurrentIndex(c.bindingItem);
    m_butterfly->setChecked(c.butterflyChecked);
    m_changeable->setChecked(c.changeableChecked);
    for (QWidget* w :
         {static_cast<QWidget*>(m_binding), static_cast<QWidget*>(m_butterfly), static_cast<QWidget*>(m_changeable)})
        w->setEnabled(c.bindingEnabled);
    m_category->setCurrentIndex(c.categoryItem);
}

// One character that can't be in a folder name goes per update; taking it
// out updates the text again, so a pasted text loses them all.
void CAlbumEdit::onNameChanged(const QString& text)
{
    // With a selection the cursor may stand at either end of it, so its start is taken as the
    // position for the filter.
    const int start = m_name->hasSelectedText() ? m_name->selectionStart() : m_name->cursorPosition();
    if (const auto fix = AlbumTypeEditor::FilterName(text, start)) {
        m_name->setText(fix->text);
        // setText() moves the cursor to the end, so the caret has to be put back after it.
        m_name->setCursorPosition(fix->caret);
        m_name->setFocus();
    }
}

void CAlbumEdit::onUnitChanged(int unit)
{
    if (const auto error = m_editor.ChangeUnit(unit, m_edits.Texts()))
        m_edits.Refuse(*error);
    // Also runs after a refusal: the box then returns to the unit the editor holds, and the edits
    // to its stored values.
    showState();
}

void CAlbumEdit::onEditMode(bool single)
{
    // The size texts go along through m_edits, and the radios are then set from what the editor
    // holds, whatever was clicked.
    dialog_controls::ChooseEditMode(m_editor, m_edits, single);
    showState();
}

void CAlbumEdit::onBrowse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QString::fromUtf8("图片文件 (*.png *.jpg *.bmp *.pcx *.tif *.gif *.ico *.wmf);;所有文件(*.*) (*)"));
    // A cancelled file dialog returns an empty path, and the earlier icon text stays.
    if (!path.isEmpty())
        m_icon->setText(path);
}

void CAlbumEdit::accept()
{
    // Line ends go back to the record's form: "a\r\nb" was shown as "a\nb" and leaves here as
    // "a\r\nb" again.
    const QString description = m_description->toPlainText().replace('\n', QStringLiteral("\r\n"));
    if (const auto error = m_editor.Accept(m_edits.Texts(), m_name->text(), description, m_icon->text())) {
        m_edits.Refuse(*error);
        // Returning without QDialog::accept() keeps the window open with the typed texts in place.
        return;
    }
    QDialog::accept();
}
