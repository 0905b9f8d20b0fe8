#pragma once

#include "app/ui/SettingsPage.h"

class CButtonST;
class QComboBox;
class QLineEdit;
struct SystemSettings;

// The edit page: undo depth, keyboard step, template set, the interface
// style switch and the start, order and title-page switches.
class CUndoSetting : public SettingsPage {
    Q_OBJECT
public:
    // styleInUse: the interface style of this run; registryStyle: the
    // INTERFACESTYLE value stored now (empty: none).
    CUndoSetting(int styleInUse, const QString& registryStyle, QWidget* parent = nullptr);

    void Load(const SystemSettings& s);
    void Save(SystemSettings& s) const;

    void OnTemplateSet(int index);
    // A number field after an edit: taken when in its range; when it is
    // finished out of range, the range message and the previous value.
    void OnNumberEdited(QLineEdit* field, bool finished);

    int m_undoLevels = 5;
    int m_keyStep = 1;
    int m_layoutMode = 0;
    int m_templateSet = 1;
    int m_switchStyle = 0;
    int m_chooseTypeAtStart = 1;
    int m_orderByMail = 0;
    int m_editTitlePage = 0;

    QLineEdit* m_undoField = nullptr;
    QLineEdit* m_stepField = nullptr;
    QComboBox* m_templates = nullptr;
    CButtonST* m_switchCheck = nullptr;
    CButtonST* m_startCheck = nullptr;
    CButtonST* m_mailCheck = nullptr;
    CButtonST* m_titleCheck = nullptr;

private:
    void loadControls();

    int m_styleInUse;
    QString m_registryStyle;
};
