#pragma once

#include "document/tagALBUMTYPE.h"

#include <string>
#include <vector>

class CAlbumData;

// Copies every field of the album type record, the three strings by value.
void CopyAlbumTypeRecord(const tagALBUMTYPE& source, tagALBUMTYPE& target);

// The page count of the album's type: fixed for the built-in types, else the
// album's own base page count.
int GetBasePageCount(const CAlbumData& album);

// The album's type name (GBK), with the binding's suffix when its type in
// the given album type list offers binding choices or is not in the list.
std::string GetAlbumTypeTitle(const CAlbumData& album, const std::vector<tagALBUMTYPE>& types);
// The same with the user's album type list, or the built-in list when the
// user's can't be read or is empty (through the library services).
std::string GetAlbumTypeTitle(const CAlbumData& album);
