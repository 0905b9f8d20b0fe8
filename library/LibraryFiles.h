#pragma once

#include <QString>

// Files of the library that the original keeps in the program folder
// ("albumtype.env", "myalbum.ini"). The program writes them into the user's
// data folder; readers look there first, then in the program folder (the
// installation's data folder unless a PATH setting names another), so an
// installation may ship defaults.
namespace library_files {

inline constexpr char kAlbumTypeFile[] = "albumtype.env";
inline constexpr char kPageCountFile[] = "myalbum.ini";

// Where the program writes the file.
QString UserFilePath(const char* name);
// The file to read: the user's copy when present, else the program
// folder's (which need not exist).
QString FindFile(const char* name);

} // namespace library_files
