#pragma once

#include "library/AlbumTypes.h"

#include <string>
#include <vector>

// The logic of the album type manager (dialog 33102): every type (list
// 1096), the offered types in display order (list 1028), the buttons'
// states, and the operations; the list is written to "albumtype.env" only
// by Save (the dialog's OK).
class AlbumTypeManager {
public:
    // Buttons 1020 "添加(&A)>>", 105 "移除(&R)", 1160 "往上", 1162 "往下",
    // 1189 "修改", 1030 "删除".
    struct Buttons {
        bool add = false, remove = false, up = false, down = false, modify = false, deleteType = false;
    };

    // Every type of the file, else the built-in ones; the first offered type
    // is selected.
    void Load();

    const AlbumTypeList& Types() const { return m_types; }
    // The list index of each item of list 1028.
    const std::vector<int>& Chosen() const { return m_chosen; }
    int SelectedType() const { return m_selectedType; }
    int SelectedChosen() const { return m_selectedChosen; }
    void SelectType(int index);
    void SelectChosen(int position);
    Buttons GetButtons() const;

    void AddToChosen();      // offered last
    void RemoveFromChosen(); // kept in the list, no longer offered
    void MoveUp();
    void MoveDown();
    // "修改": the edited copy of the selected type replaces it.
    void ReplaceSelected(const tagALBUMTYPE& edited);
    // "增加": the record the editor starts from, under a free name.
    tagALBUMTYPE PrepareNewType() const;
    // Appends the edited new type, renamed when its name is taken.
    void AppendNewType(tagALBUMTYPE edited);
    // "删除" and "重置" ask first; true when the user agreed.
    [[nodiscard]] bool DeleteSelected();
    [[nodiscard]] bool Reset();
    // Writes the list; a failure is reported. True when written.
    [[nodiscard]] bool Save();

    // The name itself when no type has it, else its trailing number (at
    // most 6 digits) counted up until a name is free: 旅行 -> 旅行1,
    // 用户画册7 -> 用户画册8.
    static std::string FreeName(const AlbumTypeList& types, const std::string& gbkName);

private:
    void refillChosen();
    void moveBy(int direction);

    AlbumTypeList m_types;
    std::vector<int> m_chosen;
    int m_selectedType = -1;
    int m_selectedChosen = -1;
};
