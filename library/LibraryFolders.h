#pragma once

#include <QString>

#include <string>

class LibraryCategories;

// Where a library list kind and category lists its files.
namespace library_folders {

// What the listing of a kind and category needs of the album and the
// environment.
struct Context {
    QString photoFolder;         // local path
    std::string templateSetName; // GetTemplateSetName of the album (GBK)
    float pageWidth = 210.0f;
    float pageHeight = 290.0f;
};

struct Place {
    QString folder;        // the listed folder; empty lists nothing
    bool create = false;   // made when missing
    int paneCategory = 0;  // the category the thumbnail pane is told
    bool deletable = false;
    int pictureMode = 0;   // the library picture mode to set; 0 leaves it
};

// A folder below the program folder: the user's copy (downloads, user
// templates) when it exists, else the installation's.
QString Resolve(const QString& relative);
// The same folder in the user's data folder (where missing folders are made).
QString Writable(const QString& relative);
// "横型模板" below 0.9 (height / width), "竖型模板" above 1.1, else "方型模板".
QString OrientationFolder(float widthMm, float heightMm);
// The local path of a remembered folder (stored form); the user's pictures
// folder (else the home folder) when it names no folder.
QString RememberedToLocal(const std::string& stored);
// The listed folder of the kind's category.
Place PlaceOf(int kind, int category, const LibraryCategories& categories, const Context& context);

} // namespace library_folders
