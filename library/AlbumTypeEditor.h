#pragma once

#include "library/AlbumSizeFields.h"
#include "library/AlbumTypes.h"

#include <QString>

#include <optional>

// The logic of the album type editor (dialog 33103): a copy of one type,
// the unit of its size edits and whether its name may change.
class AlbumTypeEditor {
public:
    static constexpr int kMaxNameLength = 40;

    struct Controls {
        int32_t singlePage = 0;         // radio 1146 checked, else 1145
        int bindingItem = -1;           // combo 1099: 0..3 bindings 1..4, 4 binding 7
        bool butterflyChecked = false;  // check box 1060
        bool changeableChecked = false; // check box 1131
        bool bindingEnabled = false;    // 1099, 1060 and 1131: double pages only
        int categoryItem = 0;           // combo 1102
    };

    // A name with one character that can't be in a folder name removed (\ / :
    // * ? " < > |, the first found in this order) and where the caret goes:
    // one before the selection start.
    struct NameFix {
        QString text;
        int caret = 0;
    };

    AlbumTypeEditor(const tagALBUMTYPE& type, bool nameLocked);

    const tagALBUMTYPE& Type() const { return m_type; }
    const AlbumSizeFields& Fields() const { return m_fields; }
    [[nodiscard]] bool NameEditable() const { return !m_nameLocked; }
    Controls GetControls() const;
    // The icon path as the edit shows it.
    QString IconText() const;

    static std::optional<NameFix> FilterName(const QString& text, int selectionStart);

    std::optional<FieldError> ChangeUnit(int unit, const AlbumSizeTexts& texts);
    std::optional<FieldError> ChooseDoublePages(const AlbumSizeTexts& texts);
    // Single pages can't change their binding.
    void ChooseSinglePage();
    void ChooseBindingItem(int item);
    void ToggleButterfly();
    void ToggleBindingChangeable();
    void ChooseCategory(int item);

    // OK: takes the edits, name, description and icon path; an edit out of
    // range keeps the editor open with its message.
    std::optional<FieldError> Accept(const AlbumSizeTexts& texts, const QString& name, const QString& description,
                                     const QString& iconText);

    static int BindingItem(int32_t binding);
    static int32_t BindingOfItem(int item);

private:
    tagALBUMTYPE m_type;
    AlbumSizeFields m_fields;
    bool m_nameLocked;
};
