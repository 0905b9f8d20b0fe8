#pragma once

#include "library/ui/LibraryDialogs.h"
#include "platform/ui/CButtonST.h"

// The library's dialogs with the ones that need the online service: the
// resource download (and the template gallery). Installed in place of
// LibraryDialogs by the program.
class OnlineLibraryDialogs : public LibraryDialogs {
public:
    // pictures: the program's button pictures for the gallery's page buttons.
    explicit OnlineLibraryDialogs(ButtonPictures pictures = {}) : m_pictures(std::move(pictures)) {}

    // The resource download dialog over the records as the album reader
    // collected them (completed from the service on its worker).
    int RunResourceDownload(const std::vector<tagRESPARAM>& resources) override;
    // The template gallery of the template set setting.
    int RunTemplateGallery(CFolvexDoc& document) override;
    int RunTemplateGalleryOfType(CFolvexDoc& document, const std::string& typeName,
                                 const std::string& description) override;
    bool HasTemplateGallery() const override { return true; }

    static void Install(ButtonPictures pictures);

private:
    ButtonPictures m_pictures;
};
