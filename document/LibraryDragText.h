#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The text a library item carries while it is dragged onto the page: the
// item's local path, its resource kind and the page-template list's
// category, "path,kind,category" (category -1: none). The numbers are read
// from the end, so a path may hold commas. The library panes build it, the
// canvas and the page-template reader read it.
struct LibraryDragItem {
    QString path; // a local path (UTF-8 on the wire)
    int kind = 0;
    int category = -1;

    bool operator==(const LibraryDragItem&) const = default;
};

namespace library_drag {

// The MIME type of a library item dragged inside the program; the same text
// also goes as plain text.
inline constexpr char kMimeType[] = "application/x-velmora-library-item";

QString Build(const LibraryDragItem& item);
// The item of a drag text: the last field is a number; when the field
// before it is a number too, they are kind and category, else the last is
// the kind. Empty for a text without comma, an empty path or no number.
std::optional<LibraryDragItem> Parse(const QString& text);

// The data a library pane hands to its drag (the caller owns it).
QMimeData* MakeMimeData(const LibraryDragItem& item);
// The library item a drag carries: the program's own type first, else its
// plain text when that parses.
std::optional<LibraryDragItem> FromMimeData(const QMimeData& data);

} // namespace library_drag
