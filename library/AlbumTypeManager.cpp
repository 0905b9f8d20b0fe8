/*
 * Keeps all album types in one list and, beside it, the list indices of the offered ones sorted by
 * displayOrder; a negative order means not offered. Operations that change orders or remove types
 * edit the list first and then rebuild the indices through refillChosen. The two selections are
 * independent, one into each list, with -1 for none. Changes stay in memory until Save.
 */
#include "library/AlbumTypeManager.h"

#include "library/AlbumTypeFile.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

namespace {

bool nameTaken(const AlbumTypeList& types, const std::string& name)
{
    return std::any_of(types.begin(), types.end(), [&](const tagALBUMTYPE& t) { return t.name == name; });
}

bool askYesNo(const char* utf8)
{
    return platform::ShowMessage(QString::fromUtf8(utf8), platform::MB_YESNO | platform::MB_ICONQUESTION,
                                 QString::fromUtf8("提示")) == platform::IDYES;
}

} // namespace

void AlbumTypeManager::Load()
{
    // The minimum of -1 brings in types that aren't offered too. A list cut short by a read error
    // is dropped whole, since the defaults start by emptying it.
    if (!LoadAlbumTypes(m_types, -1) || m_types.empty())
        FillDefaultAlbumTypes(m_types);
    refillChosen();
    m_selectedType = -1;
    SelectChosen(0);
}

void AlbumTypeManager::refillChosen()
{
    m_chosen.clear();
    for (int i = 0; i < static_cast<int>(m_types.size()); ++i) {
        const int32_t order = m_types[size_t(i)].displayOrder;
        if (order < 0)
            continue;
        // Inserting before the first strictly greater order keeps list order among equals. Orders
        // 3, -1, 0, 3 give the indices 2, 0, 3, and the renumbering below turns the orders into 1,
        // -1, 0, 2.
        const auto at = std::find_if(m_chosen.begin(), m_chosen.end(),
                                     [&](int other) { return m_types[size_t(other)].displayOrder > order; });
        m_chosen.insert(at, i);
    }
    // Offered types always carry the orders 0..n-1.
    for (size_t k = 0; k < m_chosen.size(); ++k)
        m_types[size_t(m_chosen[k])].displayOrder = static_cast<int32_t>(k);
    // Positions may have shifted, so callers that want a selection must set it after this call.
    m_selectedChosen = -1;
}

void AlbumTypeManager::SelectType(int index)
{
    // An index out of range becomes -1, so the other methods need to test only for a negative
    // value.
    m_selectedType = index >= 0 && index < static_cast<int>(m_types.size()) ? index : -1;
}

void AlbumTypeManager::SelectChosen(int position)
{
    m_selectedChosen = position >= 0 && position < static_cast<int>(m_chosen.size()) ? position : -1;
}

AlbumTypeManager::Buttons AlbumTypeManager::GetButtons() const
{
    Buttons b;
    if (m_selectedType >= 0) {
        b.add = m_types[size_t(m_selectedType)].displayOrder == -1;
        b.modify = true;
        b.deleteType = true;
    }
    if (m_selectedChosen >= 0) {
        b.remove = true;
        // The first offered type can't go up and the last can't go down; with a single one both
        // buttons are off.
        int32_t smallest = INT32_MAX, largest = INT32_MIN;
        for (int index : m_chosen) {
            smallest = std::min(smallest, m_types[size_t(index)].displayOrder);
            largest = std::max(largest, m_types[size_t(index)].displayOrder);
        }
        const int32_t a = m_types[size_t(m_chosen[size_t(m_selectedChosen)])].displayOrder;
        b.up = a > smallest;
        b.down = a < largest;
    }
    return b;
}

void AlbumTypeManager::AddToChosen()
{
    if (m_selectedType < 0)
        return;
    int32_t largest = -1;
    for (const tagALBUMTYPE& t : m_types)
        largest = std::max(largest, t.displayOrder);
    // Orders 0..2 give 3. With nothing offered the result is 1, which refillChosen turns into 0.
    m_types[size_t(m_selectedType)].displayOrder = std::max(largest, 0) + 1;
    refillChosen();
    m_selectedType = -1;
}

void AlbumTypeManager::RemoveFromChosen()
{
    if (m_selectedChosen < 0)
        return;
    // The gap closes in refillChosen: taking out order 1 of 0, 1, 2 moves the last type from 2 to
    // 1.
    m_types[size_t(m_chosen[size_t(m_selectedChosen)])].displayOrder = -1;
    refillChosen();
}

void AlbumTypeManager::MoveUp()
{
    moveBy(-1);
}

void AlbumTypeManager::MoveDown()
{
    moveBy(1);
}

// Exchanges the display order with the nearest offered type below (or
// above); of several at the same distance the first in list order.
void AlbumTypeManager::moveBy(int direction)
{
    if (m_selectedChosen < 0)
        return;
    const int selected = m_chosen[size_t(m_selectedChosen)];
    const int32_t a = m_types[size_t(selected)].displayOrder;
    // Positive only on the side the type moves to: from order 2 with direction -1, order 1 is at
    // distance 1 and order 3 at -1. The 64-bit difference can't overflow.
    const auto distance = [&](int index) { return (int64_t(m_types[size_t(index)].displayOrder) - a) * direction; };
    int nearest = -1;
    for (int index = 0; index < static_cast<int>(m_types.size()); ++index) {
        if (m_types[size_t(index)].displayOrder >= 0 && distance(index) > 0 &&
            (nearest < 0 || distance(index) < distance(nearest)))
            nearest = index;
    }
    if (nearest < 0)
        return;
    std::swap(m_types[size_t(selected)].displayOrder, m_types[size_t(nearest)].displayOrder);
    // Saved because refillChosen clears the selection; the moved type is selected again at its new
    // position.
    const int position = m_selectedChosen;
    refillChosen();
    SelectChosen(position + direction);
}

void AlbumTypeManager::ReplaceSelected(const tagALBUMTYPE& edited)
{
    // The indices aren't rebuilt here, so the edited copy must keep its displayOrder.
    if (m_selectedType >= 0)
        m_types[size_t(m_selectedType)] = edited;
}

tagALBUMTYPE AlbumTypeManager::PrepareNewType() const
{
    // Order -1 leaves the new type out of the offered ones until AddToChosen.
    tagALBUMTYPE type = MakeCustomAlbumType(-1);
    type.name = FreeName(m_types, platform::Gbk("用户画册"));
    type.description.clear();
    type.sizeEditable = 0;
    return type;
}

void AlbumTypeManager::AppendNewType(tagALBUMTYPE edited)
{
    // Checked again because the name may have been edited since PrepareNewType.
    edited.name = FreeName(m_types, edited.name);
    // Appending leaves the indices in m_chosen valid, so no rebuild is needed.
    m_types.push_back(std::move(edited));
    m_selectedType = -1;
}

bool AlbumTypeManager::DeleteSelected()
{
    if (m_selectedType < 0 || !askYesNo("删除类型将导致类型数据完全丢失，是否继续？"))
        return false;
    // Later types move down one index, so m_chosen points at wrong types until it is rebuilt.
    m_types.erase(m_types.begin() + m_selectedType);
    refillChosen();
    m_selectedType = -1;
    return true;
}

bool AlbumTypeManager::Reset()
{
    if (!askYesNo("重置类型将导致用户所作的修改数据完全丢失，是否继续？"))
        return false;
    FillDefaultAlbumTypes(m_types);
    refillChosen();
    m_selectedType = -1;
    SelectChosen(0);
    return true;
}

bool AlbumTypeManager::Save()
{
    if (SaveAlbumTypes(m_types, nullptr))
        return true;
    platform::ShowMessage(QString::fromUtf8("画册类型文件保存失败，原有的画册类型保持不变。"),
                          platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

std::string AlbumTypeManager::FreeName(const AlbumTypeList& types, const std::string& gbkName)
{
    if (!nameTaken(types, gbkName))
        return gbkName;
    // Six digits at most keep the number well within range: "a1234567" splits into "a1" and 234567
    // and gives "a1234568". GBK trail bytes start at 0x40, so none is mistaken for a digit.
    size_t digits = 0;
    while (digits < 6 && digits < gbkName.size() &&
           std::isdigit(static_cast<unsigned char>(gbkName[gbkName.size() - 1 - digits])))
        ++digits;
    const std::string base = gbkName.substr(0, gbkName.size() - digits);
    // The number is written without leading zeros, so "a007" is followed by "a8".
    long long n = digits ? std::stoll(gbkName.substr(base.size())) + 1 : 1;
    std::string name;
    do {
        name = base + std::to_string(n++);
    } while (nameTaken(types, name));
    return name;
}
