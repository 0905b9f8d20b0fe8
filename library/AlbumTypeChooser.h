#pragma once

#include "library/AlbumSizeFields.h"
#include "library/AlbumTypes.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CFolvexDoc;

// The logic of the album type chooser (dialog 143): the offered types and
// the custom entry in display order, the working copy of the chosen type with
// its binding and unit, the rules that enable the controls, and the blank
// album it makes.
class AlbumTypeChooser {
public:
    struct Controls {
        int32_t singlePage = 0;               // radio 1146 checked, else 1145
        std::array<bool, 4> bindingEnabled{}; // radios 1176, 1182, 1183, 1184
        int checkedBinding = 0;               // 1..4: the radio checked; 0 none
        bool sizeEditable = false;            // unit combo, 1145, 1146, edits 990, 991, 993..995
    };

    // Loads the offered types (the built-in ones when the file gives none),
    // appends the custom entry and orders the combo box by display order.
    // Selects the first item whose text begins with the album's type name
    // (case-insensitive) with the album's binding, else item 0 with the
    // type's own binding.
    void FillTypeList(const std::string& gbkCurrentType, int32_t currentBinding);

    const AlbumTypeList& Types() const { return m_types; }
    // The list index of each combo box item, in combo order.
    const std::vector<int>& Items() const { return m_items; }
    int SelectedItem() const { return m_selected; }
    // The combo box selection changed: the item's type with its own binding.
    void SelectItem(int item);
    void ShowAlbumType(int listIndex, bool takeDefaultBinding);

    const tagALBUMTYPE& Working() const { return m_working; }
    const AlbumSizeFields& Fields() const { return m_fields; }
    int32_t Binding() const { return m_binding; }
    Controls GetControls() const;

    // The unit combo: reads the edits and converts width and height. On an
    // error nothing changes.
    std::optional<FieldError> ChangeUnit(int unit, const AlbumSizeTexts& texts);
    // Radios 1176, 1182..1184: the binding and whether spreads may be edited across.
    void ChooseBinding(int32_t binding);
    // Radio 1145: double pages, the base page count made even.
    std::optional<FieldError> ChooseDoublePages(const AlbumSizeTexts& texts);
    // Radio 1146.
    void ChooseSinglePage();

    // Check box 1060 ("启动时不再提示画册类型选择") is checked when this is 0.
    int32_t StartupChoice() const { return m_startupChoice; }
    void SetStartupChoice(int32_t choice) { m_startupChoice = choice; }
    void ToggleStartupChoice() { m_startupChoice = m_startupChoice ? 0 : 1; }

    // Gives the document a new blank album of the working type (its pages
    // made for the page count) and stores the start-up choice. An edit that
    // is out of range stops it with its message; nothing changes then.
    std::optional<FieldError> CreateBlankAlbum(CFolvexDoc& document, const AlbumSizeTexts& texts);
    // Stores the start-up choice in STARTSELECTALBUM and writes it.
    void StoreStartupChoice() const;

private:
    AlbumTypeList m_types;
    std::vector<int> m_items;
    int m_selected = -1;
    tagALBUMTYPE m_working;
    AlbumSizeFields m_fields;
    int32_t m_binding = BindingButterfly;
    int32_t m_startupChoice = 1;
};
