#pragma once

#include "document/CCanvasUndo.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class NamedStorage;
}

// A page-template file (".mbk"): one designed page with its slots, elements
// and backgrounds, laid out by the version text that follows the head:
//
//   int32 page kind, float page width, float page height, then
//   "Version 1.0": version, album type, slots, int32, elements, backgrounds
//   "Version 2.0": version, album type, string, int32 colour, slots, int32,
//                  elements, backgrounds
//   "Version 2.1", "Version 2.2": as 2.0 with int32 cross-page editing after
//                  the colour
//   "Version 2.3": version, album type, int32 cross-page editing, int32
//                  base-picture mode, base picture, page style, slots, int32,
//                  elements, backgrounds
//   "Version 3":   as 2.3, then the embedded picture list
//   no version:    slots, int32, elements
//
// Slots and elements are object arrays, backgrounds an object array of two
// entries (either may be null); the base picture and the page style are
// records without class tags.
struct PageTemplate {
    // Page kinds of the first field.
    static constexpr int32_t kSingleSide = 3;
    static constexpr int32_t kWholePage = 4;
    static constexpr int32_t kCover = 5;
    static constexpr char kCurrentVersion[] = "Version 3";

    int32_t pageKind = -1;
    float pageWidth = 0.0f; // the design page, in its page units
    float pageHeight = 0.0f;
    std::string version; // empty for the form without one
    std::string albumTypeName;
    // What the version carries besides slots and elements.
    bool hasBackgroundColour = false;
    uint32_t backgroundColour = 0; // as the page style takes it
    bool hasCrossPageEditing = false;
    bool hasBasePicture = false; // base-picture mode, base picture and page style
    bool hasBackgrounds = false;
    // Base picture and mode, page style, cross-page flag, slots, elements in
    // file order (drawing order 0..n-1) and the two backgrounds.
    std::unique_ptr<CCanvasUndo> content = std::make_unique<CCanvasUndo>();
};

enum class [[nodiscard]] TemplateReadStatus {
    Read,
    NotOpened, // missing or unreadable file: nothing to say
    Damaged,   // the message says why
};

// Reads a page-template file whole. Embedded pictures go into new streams of
// the storage (made unique there) and every reference takes their names; a
// damaged file leaves no new stream behind. A damaged file gives message
// "文件格式错误!" when it ends too early, else "模板文件出错！"; nothing is
// shown here, and no album being read elsewhere is marked failed.
TemplateReadStatus ReadPageTemplate(const QString& path, platform::NamedStorage* storage, PageTemplate& out,
                                    QString* message = nullptr);

// The library drag's category of the whole template (its sample album).
constexpr int kWholeTemplateCategory = 0;
// Categories from this one up are general templates, which keep the page's
// own template content.
constexpr int kFirstGeneralCategory = 10;

// The sample album that stands for the template's whole set when the item
// of category 0 is dropped: "sample.vlm" beside the file, else "sample.txt";
// empty for any other category or when neither exists.
QString FindSampleAlbum(const QString& templatePath, int category);
