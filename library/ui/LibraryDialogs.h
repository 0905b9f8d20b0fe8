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
    // The template gallery is not built yet: a new album starts from the
    // album type chooser instead.
    int RunTemplateGallery(CFolvexDoc& document) override;
    // The resource download is not built yet: nothing is downloaded.
    int RunResourceDownload(const std::vector<tagRESPARAM>& resources) override;

    static void Install();
};
