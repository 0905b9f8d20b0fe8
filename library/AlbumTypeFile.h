#pragma once

#include "library/AlbumTypes.h"

#include <QString>

namespace platform {
class NamedStorage;
}

// The user's album type file "albumtype.env": a tag, the type records, then
// the icons in the thumbnail cache layout (count before tag). Empty paths
// stand for the file the program reads (library_files::FindFile).

// Empties the list and appends, in file order, every type whose displayOrder
// is at least minimumDisplayOrder (0: the offered types, -1: all). True only
// when every record was read; callers fall back to FillDefaultAlbumTypes when
// it is false or the list is empty.
[[nodiscard]] bool LoadAlbumTypes(AlbumTypeList& list, int minimumDisplayOrder, const QString& path = {});

// Marks the list's types that the file holds (notInStoredFile 0) and copies
// every icon entry k into the stream "albumthumbfile<k>.jpg" of the storage;
// the list type at position k whose iconFile is the entry's key takes that
// name. Errors end the reading quietly.
void LoadAlbumTypeIcons(platform::NamedStorage* storage, const QString& path, AlbumTypeList& list);

// Writes the list and its icons to the user's "albumtype.env" through a
// temporary sibling, so a failure leaves the previous file. Types the stored
// file already holds keep their stored icon; other types take the stream
// their iconFile names from iconSource (a pack's icons). Without an icon
// source, a type with no icon yet takes one made from the picture file its
// iconFile names (100 x 100 JPEG, absolute paths only); with one, no
// iconFile is opened as a file. iconFile and notInStoredFile of the list
// change. An empty list writes nothing. False when the file could not be
// written.
[[nodiscard]] bool SaveAlbumTypes(AlbumTypeList& list, const platform::NamedStorage* iconSource);

inline constexpr char kAlbumTypeFileTag[] = "albumthumbver1";
