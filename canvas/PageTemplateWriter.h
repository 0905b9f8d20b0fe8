#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CanvasController;
class CModelArea;
class CRendImage;

// The current page as a page template file (".mbk", "Version 3"): every
// photo becomes a template slot, the other elements, the backgrounds, the
// base picture and the page style go as they are, all in millimetres from
// the page's top-left corner, followed by the pictures they use. The
// selected photo as a picture template (".pmf"): its transparency, mask and
// frame with their pictures.
class PageTemplateWriter {
public:
    static constexpr const char* kVersion = "Version 3";
    // Template types: a fixed template, or an active one whose slots are
    // marked so that a photo dropped into one fills it.
    static constexpr int kFixed = 0;
    static constexpr int kActive = 1;

    explicit PageTemplateWriter(CanvasController& canvas) : m_canvas(canvas) {}

    // What the page gives: page kind (5 cover, 3 one page, 4 a spread),
    // size in millimetres, slots, the other elements and the backgrounds.
    struct PageTemplate {
        int32_t pageKind = 4;
        float width = 0, height = 0;
        std::vector<std::unique_ptr<CModelArea>> templateSlots;
        std::vector<std::unique_ptr<CRendImage>> elements;
        std::array<std::unique_ptr<CRendImage>, 2> backgrounds;
        PageTemplate();
        ~PageTemplate();
        PageTemplate(PageTemplate&&) noexcept;
    };
    PageTemplate Build(int templateType) const;

    enum class [[nodiscard]] Result { Written, PicturesMissing, Cancelled, Failed };
    // Writes the page's template to the path (written beside it and renamed
    // over it when whole). A page without photos asks first; failures are
    // reported with the program's messages and leave no file behind.
    Result Save(int templateType, const QString& path);
    // The same with the path asked only after a page without photos was
    // confirmed; an empty path (a cancelled dialog) cancels.
    Result Save(int templateType, const std::function<QString()>& choosePath);

    // "ut" + "%y%m%d%H%M%S" + ".mbk" in the folder (made with its parents),
    // numbered when taken; empty when the folder can't be made.
    static QString AutomaticPath(const QString& folder);

    // The selected element's picture template; false when there is no
    // selected element or the file could not be made (silent) or written
    // (told).
    [[nodiscard]] bool SavePictureTemplate(const QString& path);

private:
    CanvasController& m_canvas;
};
