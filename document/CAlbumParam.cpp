/*
 * Derives a slot's page geometry and, from it, the part of the spread being edited and its scale.
 * PlaceSlot takes the millimetre sizes and the page kind from the album. GetPageRect and
 * GetMmPerPixel then combine them with the pixel rectangle, which PlaceSlot does not set.
 */
#include "document/CAlbumParam.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"

#include <algorithm>

IntRect CAlbumParam::GetPageRect(int32_t binding, bool flyPageEdit) const
{
    const int32_t w = m_spreadRect.right - m_spreadRect.left;
    const int32_t h = m_spreadRect.bottom - m_spreadRect.top;
    if ((m_pageKind == 2 || m_pageKind == 3) && binding != 1 && !flyPageEdit)
        return m_pageKind == 2 ? IntRect{0, 0, w / 2, h} : IntRect{w / 2, 0, w, h};
    return IntRect{0, 0, w, h};
}

IntRect CAlbumParam::GetPageRect(const CAlbumData& album) const
{
    return GetPageRect(album.m_binding, Env().m_allowFlyPageEdit != 0);
}

float CAlbumParam::GetMmPerPixel() const
{
    const int32_t h = m_spreadRect.bottom - m_spreadRect.top;
    return h > 0 ? m_spreadHeight / static_cast<float>(h) : 1.0f;
}

void CAlbumParam::PlaceSlot(const CAlbumData& album, int slot, bool flyPageEdit)
{
    m_slotNumber = slot;
    const QSizeF size = album.GetSpreadSize(slot);
    m_spreadWidth = float(size.width());
    m_spreadHeight = float(size.height());
    m_allowance = album.m_softCoverAllowance;
    m_pageKind = 1;
    if (slot == 0) {
        if (album.m_binding == 1 || album.m_binding == 2)
            m_allowance = std::max(album.m_hardCoverWidening, album.m_softCoverAllowance);
        m_spineWidth = album.m_spineWidth;
        const int a = m_allowance;
        // With a spread width of 436, an allowance of 16 and a reserved width of 50, v is 218 - 8
        // = 210, so the area runs from 160 to 210.
        const int v = static_cast<int>(m_spreadWidth * 0.5f - a * 0.5f);
        const int o = static_cast<int>(m_spreadHeight - a);
        m_reservedArea = IntRect{v - album.m_reservedWidth, o - album.m_reservedHeight, v, o};
    } else if (!album.m_singlePage && album.m_binding != 1 && !flyPageEdit) {
        // Slot 1 is tested first, so when it is also the last slot it gets kind 3 and keeps its
        // number.
        if (slot == 1) {
            m_pageKind = 3;
        } else if (slot == album.GetLastSlot()) {
            m_pageKind = 2;
            m_slotNumber = kLastSpreadSlot;
        }
    }
}
