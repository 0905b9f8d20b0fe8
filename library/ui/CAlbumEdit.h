/*
 * Declares a dialog that edits its own copy of the state in m_editor, while the widgets only
 * display it. The private slots pass user actions to the editor, and showState() brings the
 * widgets back in line.
 */
#pragma once

#include "library/AlbumTypeEditor.h"
#include "library/ui/AlbumSizeEdits.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The album type editor (dialog 33103, "画册类型信息"): a thin window over
// AlbumTypeEditor. After OK, Type() is the edited record.
class CAlbumEdit : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 33103;

    CAlbumEdit(const tagALBUMTYPE& type, bool nameLocked, QWidget* parent = nullptr);

    // The reference points into the dialog's editor, so copy the record before the dialog is
    // destroyed.
    const tagALBUMTYPE& Type() const { return m_editor.Type(); }

public slots:
    // Closes the dialog only when the editor takes the values.
    void accept() override;

private:
    void onNameChanged(const QString& text);
    void onUnitChanged(int unit);
    void onEditMode(bool single);
    void onBrowse();
    void showState();

    AlbumTypeEditor m_editor;
    AlbumSizeEdits m_edits;
    // The widgets are Qt children of the dialog, which deletes them.
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_icon = nullptr;
    std::array<QRadioButton*, 2> m_editModes{};
    QComboBox* m_binding = nullptr;
    QCheckBox* m_butterfly = nullptr;
    QCheckBox* m_changeable = nullptr;
    QComboBox* m_category = nullptr;
};
