#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CCanvasUndo;
class CModelArea;

namespace platform {
class NamedStorage;
}

// Template origin codes of elements (their first reserved word): what put
// them on the page.
enum TemplateOrigin : int32_t {
    kOriginOwn = -1,      // the user's own element
    kOriginWholePage = 0, // a whole-page template; 1 and 2 a single-side one on that half
    kOriginGeneral = 10,  // added to the above for general templates
};
int32_t ElementOrigin(const class CRendImage& element);
void SetElementOrigin(class CRendImage& element, int32_t origin);

// Where a page template goes: the page (its rectangle in page units, its
// spread size in millimetres), the album's page mode and the storage that
// takes the template's pictures.
struct TemplateTarget {
    CCanvasUndo* page = nullptr;
    bool singlePages = false;
    platform::NamedStorage* storage = nullptr;
};

// Puts the page template onto the page, on side 1 (left half or whole page)
// or 2 (right half). category: the page-template list's sub-category of the
// dropped item (-1 none); from kFirstGeneralCategory up the template is a
// general one, which leaves the page's base picture, style, backgrounds and
// the elements of the album's own templates alone. Old template content is
// removed by the template's page kind and side, the template is fitted into
// the page (or its half) keeping its proportions, and its elements take
// their origin codes and layers above the page's. 1 when applied; 0 when the
// file is missing, unreadable or damaged (the page is then unchanged; a
// damaged file's message is in *message).
[[nodiscard]] int ApplyPageTemplate(const TemplateTarget& target, const QString& path, int category, int side,
                                    QString* message = nullptr);

// Appends slots to the page fitted to its size (a single-side slot into one
// half, moved into the right half on side 2), above layerOffset, on side.
void AddTemplateSlots(CCanvasUndo& page, std::vector<std::unique_ptr<CModelArea>> slotList, int side, int layerOffset,
                      bool doublePages);
