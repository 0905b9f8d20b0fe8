#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CAlbumData;
class QIODevice;

// Spines beyond what the type editors accept (mm) are taken as this.
inline constexpr uint32_t kMaxSpineThickness = 300;

// One page count an album type can be produced with, and its spine
// thickness (mm) and price (whole currency units).
struct PageCountOption {
    uint32_t pages = 0;
    uint32_t spine = 0;
    uint32_t price = 0;

    bool operator==(const PageCountOption&) const = default;
};

// What the main view must do after a page count was applied.
struct PageCountChange {
    bool changed = false;       // page count, spine and price were set: mark the document modified
    bool refreshCanvas = false; // refresh the canvas on currentSlot
    bool slotMoved = false;     // currentSlot moved to the last slot: load its page into the canvas first
    int currentSlot = 0;
};

// The page counts of the open album's type ("myalbum.ini" sections of the
// type, else the built-in table) and the chosen option.
class PageCountOptions {
public:
    // Replaces the options by those of the type in the program's
    // "myalbum.ini" (user folder first); the chosen option becomes the last.
    void Load(const std::string& gbkTypeName);
    // The same from a given file; a file that exists but can't be read
    // shows "文件格式出错，请确认后再试。" (options read before stay).
    void LoadFile(const QString& path, const std::string& gbkTypeName);

    // Every section of the type in the text: a line holding the type name
    // opens one, each following line up to "$ENDSEC" is an option line.
    static std::vector<PageCountOption> ParseSections(QIODevice& text, const std::string& gbkTypeName);
    // An option line: 11 bytes ignored, then pages[,spine[,price]]; a missing
    // spine is 5 and a missing price 108.
    static PageCountOption ParseOptionLine(const std::string& line);
    static std::vector<PageCountOption> BuiltInOptions();

    const std::vector<PageCountOption>& Options() const { return m_options; }
    int Chosen() const { return m_chosen; }

    // Makes option index the album's page count, spine and price. An index
    // outside the options does nothing; fewer pages than the album has are
    // applied only when the user agrees to lose the pages beyond (a page
    // count below 1 is refused). currentSlot is the document's current page
    // slot.
    PageCountChange ApplyPageCount(int index, CAlbumData& album, int currentSlot);

    // "设置的页数比目前的少,…后( %d )页的图像发生…"
    static QString ReductionWarning(int lostPages);
    // The page-count popup menu's item "%d页  " and the skinned frame's
    // page-count label "︽ %d页  ".
    static QString MenuItemText(uint32_t pages);
    static QString PageCountLabel(int pages);

private:
    std::vector<PageCountOption> m_options;
    int m_chosen = -1;
};
