// CanvasController: the multiple selection and the small selection and
// drag-state helpers.
#include "canvas/CanvasController.h"

#include "document/CRendImage.h"

#include <algorithm>

namespace {

void markArtFont(CRendImage* e)
{
    if (e && e->m_kind == kElementArtFont)
        e->m_reRender = 1;
}

} // namespace

// An index of -1 stands for the selected element. If m_selected is -1 as well, the range test
// fails and the answer is false; null entries and elements that can't be edited also give false.
bool CanvasController::IsValidElement(int index) const
{
    if (index == -1)
        index = m_selected;
    return index >= 0 && index < static_cast<int>(m_elements.size()) && m_elements[index] &&
           m_elements[index]->IsEditable();
}

bool CanvasController::IsInMultiSelection(int index) const
{
    // Compares the stored entries as they are, so -1 is not translated to the selected element
    // here.
    return std::find(m_multiSelection.begin(), m_multiSelection.end(), uint32_t(index)) != m_multiSelection.end();
}

CRendImage* CanvasController::GetSelectedElement() const
{
    return IsValidElement(m_selected) ? m_elements[m_selected].get() : nullptr;
}

int CanvasController::GetSelectedType() const
{
    const CRendImage* e = GetSelectedElement();
    return e ? e->m_kind : -1;
}

// Changes only m_multiSelection and returns 1 when that list changed; setting m_selected is left
// to the caller. With toggle 0 the list becomes just this element, otherwise the element is added
// or taken out.
int CanvasController::SelectElement(int index, int toggle)
{
    // An entry of uint32_t(-1) stands for the selected element. Entries out of range give null,
    // which markArtFont accepts.
    auto element = [this](uint32_t entry) -> CRendImage* {
        const int i = entry == uint32_t(-1) ? m_selected : static_cast<int>(entry);
        return i >= 0 && i < static_cast<int>(m_elements.size()) ? m_elements[i].get() : nullptr;
    };
    const uint32_t entry = static_cast<uint32_t>(index);
    if (!toggle) {
        if (m_multiSelection.size() == 1 && m_multiSelection[0] == entry)
            return 0;
        // An invalid index empties the list, which counts as a change only if something was in it.
        const bool hadAny = !m_multiSelection.empty();
        for (uint32_t old : m_multiSelection)
            markArtFont(element(old));
        m_multiSelection.clear();
        if (IsValidElement(index)) {
            m_multiSelection.push_back(entry);
            return 1;
        }
        return hadAny ? 1 : 0;
    }

    if (!IsValidElement(index))
        return 0;
    // The only selected element can't be toggled off while it is being typed in.
    if (m_multiSelection.size() == 1 && m_multiSelection[0] == entry && m_editState == 1)
        return 0;
    if (auto it = std::find(m_multiSelection.begin(), m_multiSelection.end(), entry); it != m_multiSelection.end()) {
        markArtFont(element(entry));
        m_multiSelection.erase(it);
        return 1;
    }
    if (m_multiSelection.empty()) {
        m_multiSelection.push_back(entry);
        return 1;
    }
    // Kept in drawing order, bottom first.
    auto depth = [this](int i) {
        // An element missing from the drawing order counts as lying above all others.
        const auto it = std::find(m_zOrder.begin(), m_zOrder.end(), uint32_t(i));
        return it == m_zOrder.end() ? static_cast<long>(m_zOrder.size()) : static_cast<long>(it - m_zOrder.begin());
    };
    // With drawing order 5, 2, 7 and selection 5, 7, toggling 2 gives depth 1: entry 5 at depth 0
    // is passed, entry 7 at depth 2 is deeper in the list, and 2 goes in before it.
    const long own = depth(index == -1 ? m_selected : index);
    for (auto it = m_multiSelection.begin(); it != m_multiSelection.end(); ++it) {
        CRendImage* other = element(*it);
        const int otherIndex = *it == uint32_t(-1) ? m_selected : static_cast<int>(*it);
        if (depth(otherIndex) > own) {
            m_multiSelection.insert(it, entry);
            return 1;
        }
        markArtFont(other);
    }
    m_multiSelection.push_back(entry);
    return 1;
}

void CanvasController::SetDragFrame(float x, float y, float w, float h, double scale, double angle, int a, int b, int c)
{
    m_dragFrame.rect = QRectF(x, y, w, h);
    m_dragFrame.scale = scale;
    // Both directions get the same scale; callers with a separate vertical scale overwrite scaleY
    // after this call.
    m_dragFrame.scaleY = scale;
    m_dragFrame.angle = angle;
    m_dragFrame.values = {a, b, c, 1};
    m_dragFrame.valid = true;
}

void CanvasController::ClearSlotLinks()
{
    for (auto& e : m_elements) {
        if (e)
            e->m_templateSlot = -1;
    }
}
