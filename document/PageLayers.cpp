/*
 * Places one element in a page's drawing order, which runs from the bottom up. The element's old
 * entry is taken out first, then its layer decides where it goes back in; the other entries keep
 * their relative order. Null and disabled elements are passed over when layers are compared.
 */
#include "document/PageLayers.h"

#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/PageRenderer.h"

#include <algorithm>

int LayerOfElement(const CRendImage& element, const std::vector<std::unique_ptr<CModelArea>>& slotList)
{
    const int s = element.m_templateSlot;
    if (s >= 0 && s < static_cast<int>(slotList.size()) && slotList[s])
        return SlotLayer(*slotList[s]);
    return ElementLayer(element);
}

void InsertElementByLayer(const std::vector<std::unique_ptr<CRendImage>>& elements, std::vector<uint32_t>& zOrder,
                          const std::vector<std::unique_ptr<CModelArea>>& slotList, int index)
{
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[index])
        return;
    const CRendImage& e = *elements[index];
    // Removed before any position is worked out, so the index ends up in the list just once.
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), uint32_t(index)), zOrder.end());
    if (e.m_backgroundOverlay) {
        zOrder.insert(zOrder.begin(), uint32_t(index));
        return;
    }
    const int b = LayerOfElement(e, slotList);
    const int n = static_cast<int>(elements.size());
    auto liveAt = [&](size_t pos) -> const CRendImage* {
        const int i = static_cast<int>(zOrder[pos]);
        return i >= 0 && i < n && elements[i] && !elements[i]->m_disabled ? elements[i].get() : nullptr;
    };
    if (b == -1) {
        int d = 0;
        for (size_t pos = 0; pos < zOrder.size(); ++pos) {
            if (const CRendImage* other = liveAt(pos))
                d = std::max(d, LayerOfElement(*other, slotList));
        }
        if (d <= static_cast<int>(zOrder.size()) - 1)
            zOrder.insert(zOrder.begin() + d + 1, uint32_t(index));
        else
            zOrder.push_back(uint32_t(index));
        return;
    }
    // With live layers 1, 3 and -1 in the list, an element of layer 2 stops at the 3 and goes in
    // between 1 and 3.
    for (size_t pos = 0; pos < zOrder.size(); ++pos) {
        const CRendImage* other = liveAt(pos);
        if (other && LayerOfElement(*other, slotList) > b) {
            zOrder.insert(zOrder.begin() + long(pos), uint32_t(index));
            return;
        }
    }
    // Nothing lies on a higher layer: with 1, 3 and -1, an element of layer 5 goes in just before
    // the -1, so that the unlayered element still draws over it.
    for (size_t pos = 0; pos < zOrder.size(); ++pos) {
        const CRendImage* other = liveAt(pos);
        if (other && LayerOfElement(*other, slotList) == -1) {
            zOrder.insert(zOrder.begin() + long(pos), uint32_t(index));
            return;
        }
    }
    zOrder.push_back(uint32_t(index));
}
