#pragma once

#include "document/LibraryServices.h"

// What the album model uses of the library: the album type list and its
// dialogs. The program installs it after its application object exists
// (it lives in the environment, which must not be made before).
class LibraryDialogs : public LibraryServices {
public:
    bool LoadAlbumTypes(std::vector<tagALBUMTYPE>& types, const QString& path) override;
    void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>& types) override;
    int RunAlbumTypeChooser(CFolvexDoc& document) override;
    // Needs the online service (OnlineLibraryDialogs): a new album starts
    // from the album type chooser instead.
    int RunTemplateGallery(CFolvexDoc& document) override;
    // Needs the online service: nothing is downloaded here
    // (OnlineLibraryDialogs does it).
    int RunResourceDownload(const std::vector<tagRESPARAM>& resources) override;

    static void Install();
};
