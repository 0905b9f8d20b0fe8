#include "document/CAlbumParam.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"

IntRect CAlbumParam::GetPageRect(int32_t binding) const
{
    const int32_t w = m_spreadRect.right - m_spreadRect.left;
    const int32_t h = m_spreadRect.bottom - m_spreadRect.top;
    if ((m_pageKind == 2 || m_pageKind == 3) && binding != 1 && !Env().m_allowFlyPageEdit)
        return m_pageKind == 2 ? IntRect{0, 0, w / 2, h} : IntRect{w / 2, 0, w, h};
    return IntRect{0, 0, w, h};
}

IntRect CAlbumParam::GetPageRect(const CAlbumData& album) const
{
    return GetPageRect(album.m_binding);
}

float CAlbumParam::GetMmPerPixel() const
{
    const int32_t h = m_spreadRect.bottom - m_spreadRect.top;
    return h > 0 ? m_spreadHeight / static_cast<float>(h) : 1.0f;
}
