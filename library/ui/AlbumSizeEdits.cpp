/*
 * Builds the block of size fields that two dialogs share and moves texts between it and their
 * logic. Build() must run first, because the other methods use the widget pointers it sets.
 * Texts() hands the typed values over unchecked, Show() writes accepted values back, and Refuse()
 * leads the user to the field an error names through Edit().
 */
#include "library/ui/AlbumSizeEdits.h"

#include "platform/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit* makeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    // The control number becomes part of the object name, so 990 gives "edit990".
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    return edit;
}

QLabel* label(QWidget* parent, const char* utf8)
{
    return new QLabel(QString::fromUtf8(utf8), parent);
}

} // namespace

int AlbumSizeEdits::Build(QWidget* parent, QGridLayout* grid, int row)
{
    // The widgets belong to parent through Qt; the struct only points to them.
    width = makeEdit(parent, AlbumSizeFields::IdWidth);
    height = makeEdit(parent, AlbumSizeFields::IdHeight);
    dpi = makeEdit(parent, AlbumSizeFields::IdDpi);
    spine = makeEdit(parent, AlbumSizeFields::IdSpine);
    widening = makeEdit(parent, AlbumSizeFields::IdWidening);
    basePages = makeEdit(parent, AlbumSizeFields::IdBasePages);
    unit = new QComboBox(parent);
    unit->setObjectName(QStringLiteral("combo1063"));
    unit->addItem(QString::fromUtf8("毫米"));
    unit->addItem(QString::fromUtf8("像素"));

    grid->addWidget(label(parent, "内页尺寸："), row, 0);
    grid->addWidget(width, row, 1);
    grid->addWidget(label(parent, "X"), row, 2);
    grid->addWidget(height, row, 3);
    // The last widget of each grid row steps the counter. Five rows are added, so a start at row 1
    // returns 6.
    grid->addWidget(unit, row++, 4);
    grid->addWidget(label(parent, "图像分辨率："), row, 0);
    grid->addWidget(dpi, row, 1);
    grid->addWidget(label(parent, "DPI"), row++, 2);
    grid->addWidget(label(parent, "画册厚度："), row, 0);
    grid->addWidget(spine, row, 1);
    grid->addWidget(label(parent, "毫米"), row++, 2);
    grid->addWidget(label(parent, "封面加宽："), row, 0);
    grid->addWidget(widening, row, 1);
    grid->addWidget(label(parent, "毫米"), row++, 2);
    grid->addWidget(label(parent, "基本页数："), row, 0);
    grid->addWidget(basePages, row++, 1);
    return row;
}

AlbumSizeTexts AlbumSizeEdits::Texts() const
{
    // The values are matched by position, so this order must follow the members of AlbumSizeTexts.
    return {width->text(), height->text(), dpi->text(), spine->text(), widening->text(), basePages->text()};
}

void AlbumSizeEdits::Show(const AlbumSizeTexts& texts)
{
    width->setText(texts.width);
    height->setText(texts.height);
    dpi->setText(texts.dpi);
    spine->setText(texts.spine);
    widening->setText(texts.widening);
    basePages->setText(texts.basePages);
}

void AlbumSizeEdits::SetSizeEnabled(bool on)
{
    // The casts give the list one element type, which the loop over a braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(width), static_cast<QWidget*>(height), static_cast<QWidget*>(unit),
                       static_cast<QWidget*>(spine), static_cast<QWidget*>(widening), static_cast<QWidget*>(basePages)})
        w->setEnabled(on);
}

QLineEdit* AlbumSizeEdits::Edit(int controlId) const
{
    switch (controlId) {
    case AlbumSizeFields::IdWidth:
        return width;
    case AlbumSizeFields::IdHeight:
        return height;
    case AlbumSizeFields::IdDpi:
        return dpi;
    case AlbumSizeFields::IdSpine:
        return spine;
    case AlbumSizeFields::IdWidening:
        return widening;
    case AlbumSizeFields::IdBasePages:
        return basePages;
    default:
        // Callers must expect null for a number outside the six edits.
        return nullptr;
    }
}

void AlbumSizeEdits::Refuse(const FieldError& error) const
{
    // The message comes first, so the focus is set after it has been closed. An error for a
    // control outside this block shows the message only. Selecting the whole text lets the next
    // key replace the refused value.
    platform::ShowMessage(error.message, platform::MB_OK | platform::MB_ICONWARNING);
    if (QLineEdit* edit = Edit(error.controlId)) {
        edit->setFocus();
        edit->selectAll();
    }
}
