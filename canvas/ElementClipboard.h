#pragma once

#include <QImage>
#include <QString>

#include <string>

class CanvasController;
class CSelectImage;

// Copy, cut and paste of page elements through the clipboard, and the
// selection saved as one picture. The clipboard's "AlbumImage" data is the
// path of the file "~olepaste.tmp" in the private temporary folder: the
// copied elements (CSelectImage) and then the pictures they use.
//
// For the commands: Copy (32839), Cut (32838), Paste (32840) act on the
// canvas's current page and selection; SaveSelectionAsPicture writes the
// selection's effect as PNG (35160 with several elements selected).
class ElementClipboard {
public:
    static constexpr const char* kFormat = "AlbumImage";
    static constexpr const char* kFileName = "~olepaste.tmp";

    explicit ElementClipboard(CanvasController& canvas) : m_canvas(canvas) {}

    // Where the file goes; empty when there is no private temporary folder.
    static QString FilePath();
    // The clipboard holds copied elements.
    [[nodiscard]] static bool HasElements();
    // A live element is selected: copy, cut and export have something.
    [[nodiscard]] bool HasSelection() const;

    enum class [[nodiscard]] CopyResult { Nothing, Written, PicturesMissing, Failed };
    // Copies the selected elements (in the order of the multiple
    // selection) and puts the file's path on the clipboard. Failed leaves
    // the clipboard as it was; PicturesMissing has been reported.
    CopyResult Copy();
    // Copies, then deletes the copied elements in one undo step; nothing
    // is deleted when the copy failed. True when elements were cut.
    [[nodiscard]] bool Cut();
    // Pastes the clipboard's elements onto the page, scaled from the page
    // they were copied on, their pictures brought into the working storage,
    // offset by grid steps from elements they would cover; they become the
    // selection. A file that can't be read is reported ("黏贴失败!") and
    // leaves the page as it was. True when elements were pasted.
    [[nodiscard]] bool Paste();

    // The same through a given file (the clipboard names our own file only).
    CopyResult WriteFile(const QString& path);
    [[nodiscard]] bool PasteFile(const QString& path);

    // The selected elements drawn together, as one picture group renders
    // them, at output pixels per page unit; null when nothing is selected.
    QImage RenderSelection(double scale);
    // Output pixels per page unit: the album's resolution over the page.
    double OutputScale() const;
    // The selection's picture at the output scale, as PNG whatever the
    // name's extension; false when nothing was written.
    [[nodiscard]] bool SaveSelectionAsPicture(const QString& path);

private:
    [[nodiscard]] bool readFile(const QString& path, CSelectImage& copied, std::vector<std::string>& oldNames,
                  std::vector<std::string>& newNames);

    CanvasController& m_canvas;
};
