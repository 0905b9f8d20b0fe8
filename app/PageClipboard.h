#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CCanvasUndo;
class CFolvexDoc;

// A copied album page on the clipboard: the clipboard's "AlbumPage" data is
// the path of the file "~olepaste.tmp" in the private temporary folder,
// which holds the copy stamp, a flag, the page record (when the slot had
// one) and the pictures the page uses.
class PageClipboard {
public:
    static constexpr const char* kFormat = "AlbumPage";
    static constexpr const char* kFileName = "~olepaste.tmp";

    enum class [[nodiscard]] CopyResult { Written, PicturesMissing, Failed };

    // Where the file goes; empty when there is no private temporary folder.
    static QString FilePath();
    // The clipboard holds a copied page.
    [[nodiscard]] static bool HasPage();

    // Stores the slot's page (none when the slot has no page record yet)
    // with its pictures and puts the file's path on the clipboard. The
    // document takes the copy stamp. Failed leaves the clipboard as it was.
    static CopyResult CopySlot(CFolvexDoc& doc, int slot);

    // The copied page read back, its pictures stored in the document's
    // storage under new names and its references renamed to them. read is
    // false when the clipboard has no page or the file can't be read
    // (already reported: "黏贴失败!"); page is null for a copied empty slot.
    struct Pasted {
        bool read = false;
        std::unique_ptr<CCanvasUndo> page;
    };
    static Pasted ReadPage(CFolvexDoc& doc);
    // The same from a file (the clipboard's path).
    static Pasted ReadPageFile(CFolvexDoc& doc, const QString& path);
    static CopyResult WritePageFile(CFolvexDoc& doc, int slot, const QString& path);
};
