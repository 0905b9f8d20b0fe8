/*
 * Gives an album's type its base page count and its display title. Names are compared in GBK, the
 * encoding of the album's own type name, so the literals here pass through platform::Gbk first.
 * The one-argument title function only gathers the type list and hands it to the other, which
 * decides on the suffix.
 */
#include "document/AlbumTypeNames.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/LibraryServices.h"
#include "platform/Gbk.h"

#include <algorithm>

void CopyAlbumTypeRecord(const tagALBUMTYPE& source, tagALBUMTYPE& target)
{
    target = source;
}

int GetBasePageCount(const CAlbumData& album)
{
    struct Fixed {
        const char* name;
        int pages;
    };
    static const Fixed kFixed[] = {
        {"12寸竖装相册", 20}, {"12寸横装相册", 20}, {"10寸方形相册", 20}, {"8寸竖装相册", 20}, {"8寸横装相册", 20},
        {"8寸台历", 6},       {"6寸台历", 6},       {"A3海报", 1},        {"自定义画册", 1},
    };
    for (const Fixed& f : kFixed) {
        // The table wins over the album's own count: an album named A3海报 gives 1 even when
        // m_basePageCount is 20.
        if (album.m_typeName == platform::Gbk(f.name))
            return f.pages;
    }
    return album.m_basePageCount;
}

std::string GetAlbumTypeTitle(const CAlbumData& album, const std::vector<tagALBUMTYPE>& types)
{
    const auto type =
        std::find_if(types.begin(), types.end(), [&](const tagALBUMTYPE& t) { return t.name == album.m_typeName; });
    if (type != types.end() && type->bindingChangeable == 0)
        return album.m_typeName;
    switch (album.m_binding) {
    case 1:
        return album.m_typeName + platform::Gbk("-蝴蝶装");
    case 2:
        return album.m_typeName + platform::Gbk("-硬壳装");
    case 3:
        return album.m_typeName + platform::Gbk("-胶装");
    case 4:
        return album.m_typeName + platform::Gbk("-铁圈装");
    default:
        return album.m_typeName;
    }
}

std::string GetAlbumTypeTitle(const CAlbumData& album)
{
    std::vector<tagALBUMTYPE> types;
    // Without library services the list stays empty, so the album's binding alone picks the
    // suffix.
    if (LibraryServices* library = Env().m_pLibraryServices) {
        if (!library->LoadAlbumTypes(types, QString()) || types.empty())
            library->FillDefaultAlbumTypes(types);
    }
    return GetAlbumTypeTitle(album, types);
}
