#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

// One category of a library list kind: the name the category menu shows and
// the folder it lists (GBK; a folder below the kind's library folder, or a
// full path for the user's own folder).
struct LibraryCategory {
    std::string name;
    std::string folder;
};

// The slots of the environment's remembered folders (CEnvParam::m_folders).
enum RememberedFolder : int {
    RememberedPhotos = 0,
    RememberedClipArt = 1,
    RememberedMasks = 2,
    RememberedBorders = 3,
    RememberedPageTemplates = 4,
    RememberedPictureTemplates = 5,
    RememberedBackgrounds = 6,
};

// The category lists of the library's list kinds (2 clipart, 3 masks,
// 4 backgrounds, 6 page templates, 8 borders, 9 picture templates): the
// built-in first entry, the downloaded resources that "Resource.ini" names,
// and the user's own entries last. The current category of each kind
// outlives a rebuild.
class LibraryCategories {
public:
    // Page-template categories.
    static constexpr int kSampleAlbums = 0;
    static constexpr int kBasicTemplates = 1;
    static constexpr int kUserTemplates = 2;
    static constexpr int kWebSamples = 3;
    static constexpr int kOtherPlace = 4;
    static constexpr int kCurrentTemplate = 5;
    static constexpr int kAllLayouts = 10; // 10 + n: layouts for n photos (n 1..9)

    LibraryCategories();

    // Rebuilds every list from the lines of "Resource.ini" (GBK) and the
    // remembered folders (stored form).
    void Load(const std::vector<std::string>& resourceLines, const std::array<std::string, 7>& remembered);
    // Load with the program's "Resource.ini" and the environment's folders.
    // A file that exists but cannot be read is reported; its lines read so
    // far still count.
    void LoadFromFiles();
    // The category one "Resource.ini" line gives for key (a line that starts
    // with key followed by "="): appended to list unless the resource is
    // "standard".
    static void AddResourceCategory(const std::string& line, const std::string& key,
                                    std::vector<LibraryCategory>& list);

    // Kinds with categories; Of returns an empty list for other kinds.
    [[nodiscard]] static bool HasCategories(int kind);
    const std::vector<LibraryCategory>& Of(int kind) const;
    int Current(int kind) const;
    void SetCurrent(int kind, int category);
    // The kind's slot among the remembered folders (-1 none).
    static int RememberedSlot(int kind);
    // The folder word below the program folder ("illus", "mask", ...).
    static QString KindFolder(int kind);
    // The "Resource.ini" key of a kind ("menuillus", ...), empty for none.
    static std::string Key(int kind);
    // The lines of the program's "Resource.ini" (GBK, without line ends).
    static std::vector<std::string> ReadResourceLines();
    // The current template's folder name (page-template category 5).
    void SetCurrentTemplate(const std::string& name);

private:
    static int slot(int kind);

    std::array<std::vector<LibraryCategory>, 6> m_lists;
    std::array<int, 6> m_current{};
    std::string m_currentTemplate;
};
