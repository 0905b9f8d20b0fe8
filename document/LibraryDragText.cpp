/*
 * Turns a dragged library item into text and MIME data and back. Parse works from the last comma
 * towards the front, and FromMimeData picks which of the drag's formats it gets.
 */
#include "document/LibraryDragText.h"

#include <QMimeData>

namespace {

// A whole decimal number, or nothing (no spaces, no sign but '-').
std::optional<int> wholeNumber(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt skips surrounding whitespace, so a field such as " 3" has to be refused here.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    return value;
}

} // namespace

namespace library_drag {

QString Build(const LibraryDragItem& item)
{
    return QStringLiteral("%1,%2,%3").arg(item.path).arg(item.kind).arg(item.category);
}

std::optional<LibraryDragItem> Parse(const QString& text)
{
    const qsizetype last = text.lastIndexOf(QLatin1Char(','));
    if (last <= 0)
        return std::nullopt;
    const std::optional<int> lastNumber = wholeNumber(QStringView(text).mid(last + 1));
    if (!lastNumber)
        return std::nullopt;
    LibraryDragItem item;
    item.kind = *lastNumber;
    qsizetype pathEnd = last;
    // last is at least 1 here, so the search start is not negative, which would count from the
    // end.
    const qsizetype before = text.lastIndexOf(QLatin1Char(','), last - 1);
    if (before > 0) {
        // "a.png,3,5" gives kind 3 and category 5; in "a,b.png,3" the field "b.png" is no number,
        // so the path is "a,b.png", the kind 3 and the category stays -1.
        if (const std::optional<int> kind = wholeNumber(QStringView(text).mid(before + 1, last - before - 1))) {
            item.kind = *kind;
            item.category = *lastNumber;
            pathEnd = before;
        }
    }
    item.path = text.left(pathEnd);
    return item;
}

QMimeData* MakeMimeData(const LibraryDragItem& item)
{
    auto* data = new QMimeData;
    const QString text = Build(item);
    data->setData(QString::fromLatin1(kMimeType), text.toUtf8());
    data->setText(text);
    return data;
}

std::optional<LibraryDragItem> FromMimeData(const QMimeData& data)
{
    const QString own = QString::fromLatin1(kMimeType);
    // A drag with the program's own type is judged by that alone: if it does not parse, the plain
    // text is not tried.
    if (data.hasFormat(own))
        return Parse(QString::fromUtf8(data.data(own)));
    if (data.hasText())
        return Parse(data.text());
    return std::nullopt;
}

} // namespace library_drag
