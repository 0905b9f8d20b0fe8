#pragma once

#include "document/tagALBUMTYPE.h"
#include "document/tagRESPARAM.h"
#include "platform/Messages.h"

#include <QString>

#include <string>
#include <vector>

class CFolvexDoc;

// What the document model uses of the album types, templates and resource
// library. The library subsystem implements it and sets
// CEnvParam::m_pLibraryServices at start-up.
class LibraryServices {
public:
    virtual ~LibraryServices() = default;

    // Fills the list from the user's album type file (empty path: the
    // default file); false when it cannot be read.
    [[nodiscard]] virtual bool LoadAlbumTypes(std::vector<tagALBUMTYPE>& types, const QString& path) = 0;
    // Empties the list and fills it with the built-in types.
    virtual void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>& types) = 0;
    // The album type chooser, run modally for a new document: IDOK when it
    // has set the document's album up for the chosen type, else IDCANCEL.
    virtual int RunAlbumTypeChooser(CFolvexDoc& document) = 0;
    // The template gallery, run modally for a new document: IDOK when it has
    // set the document's album up from the chosen template, else IDCANCEL.
    virtual int RunTemplateGallery(CFolvexDoc& document) = 0;
    // The template gallery for the album type the chooser picked (GBK name
    // and description), without its blank-album button: IDOK when it has
    // set the album up. Only a library with the online service has one.
    virtual int RunTemplateGalleryOfType(CFolvexDoc&, const std::string& /*typeName*/,
                                         const std::string& /*description*/)
    {
        return platform::IDCANCEL;
    }
    // Whether RunTemplateGalleryOfType can show a gallery.
    [[nodiscard]] virtual bool HasTemplateGallery() const { return false; }
    // Downloads the listed resources into their local folders (modal).
    [[nodiscard]] virtual int RunResourceDownload(const std::vector<tagRESPARAM>& resources) = 0;
};
