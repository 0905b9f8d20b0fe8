#pragma once

#include "library/AlbumTypeChooser.h"
#include "library/ui/AlbumSizeEdits.h"

#include <QDialog>

#include <array>

class CFolvexDoc;
class CTStatic;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// The album type chooser (dialog 143, "画册类型"): a thin window over
// AlbumTypeChooser. OK after it gave the document a blank album of the
// chosen type; Cancel ("返回") changes nothing.
class CAlbumtypeDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 143;

    explicit CAlbumtypeDlg(CFolvexDoc& document, QWidget* parent = nullptr);

    const AlbumTypeChooser& Chooser() const { return m_chooser; }

    // Loads the types and selects the album's (again after the manager's OK).
    void FillTypeList();
    void OnCreateBlankAlbum();
    void OnEditTypes();
    // Button 105: the template gallery of the chosen type.
    void OnTemplateList();

private:
    void onTypeChanged(int item);
    void onUnitChanged(int unit);
    void onEditMode(bool single);
    void onBinding(int binding);
    void showState();

    CFolvexDoc& m_document;
    AlbumTypeChooser m_chooser;
    AlbumSizeEdits m_edits;
    QComboBox* m_types = nullptr;
    std::array<QRadioButton*, 2> m_editModes{};
    std::array<QRadioButton*, 4> m_bindings{};
    CTStatic* m_typeName = nullptr;
    CTStatic* m_description = nullptr;
    QCheckBox* m_noStartupChoice = nullptr;
};
