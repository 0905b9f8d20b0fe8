// CArtfont editing: the caret by point and by position, deleting, copying
// and inserting text with its character styles, and caret moves across
// wrapped sub-lines.
#include "elements/text/CArtfont.h"

#include "document/TextHelpers.h"
#include "geometry/GeometryHelpers.h"

#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Stands in when InsertText finds no neighbouring style to copy. Fill 0 and no line dash match
// what styleAt appends and what InsertCharStyle falls back to, so a change here belongs in those
// two as well.
std::unique_ptr<CFontstyle> plainStyle()
{
    auto style = std::make_unique<CFontstyle>();
    style->m_fillColor = 0;
    style->m_lineDash = CFontstyle::kNoLine;
    return style;
}

// Line break bytes have no entry in m_styles, so InsertText skips them when it adds styles.
bool isLineBreakByte(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// ------------------------------------------------------------------ caret

bool CArtfont::cellHoldsPoint(const QTransform& matrix, QPoint hit, float advance, float x0, float x1, float y0,
                              float y1, float penX, float penY)
{
    // A cell of the layout, placed as its glyph is and cut to whole units.
    QPolygon polygon;
    // The corners run round the cell so that the polygon does not cross itself. Advance and pen
    // stay the same for all four, which turns the cell as one piece when the text lies on a curve.
    for (const QPointF& corner : {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)}) {
        const QPointF p = matrix.map(MapPointOnPath(advance, float(corner.x()), float(corner.y()), penX, penY));
        // int() cuts toward zero, as it does for the hit point in searchCaretInLine; a corner at
        // 12.9 counts as 12.
        polygon << QPoint(int(p.x()), int(p.y()));
    }
    return polygon.containsPoint(hit, Qt::OddEvenFill);
}

// Returns 0 for a hit before the line, the text's byte count for one after it and -1 for a miss;
// caretX and caretTop are written on a hit alone. It must run after the characters' own cells have
// missed, because the margin cells can overlap them.
int CArtfont::marginCaret(int n, const std::string& text, const QTransform& matrix, QPoint hit, QPointF lineStart,
                          QPointF lineEnd, float h, float& caretX, float& caretTop)
{
    // The empty parts of the line, in cells of the width of "a": before
    // the line the caret goes to its start, after it to its end.
    int measured = n;
    const std::vector<std::string> lines = Lines();
    while (measured >= 0 && lines[size_t(measured)].empty())
        --measured;
    if (measured < 0)
        measured = 0;
    const float a = float(WrapLine(measured, nullptr, "a", 0, nullptr, 0, 0).width());
    // A letter without width would make the divisions below meaningless.
    if (a < 1e-8f)
        return -1;
    const float o = float(lineStart.x()), top = float(lineStart.y());
    const float endX = float(lineEnd.x()), lastTop = float(lineEnd.y());
    // One cell more than fits whole, to cover the remainder: with o 25 and a 10, int(2.5) + 1
    // gives 3 cells from 0 to 30.
    const int before = int(o / a) + 1;
    for (int k = 0; k < before; ++k) {
        const float x = float(k) * a;
        if (cellHoldsPoint(matrix, hit, a, x, x + a, top, top + h, x, top)) {
            caretX = o;
            caretTop = top;
            return 0;
        }
    }
    // This must be the same width as in alignmentOffset, which placed the line inside it.
    const float B = m_fixedDesignSize ? m_designWidth : std::max(m_designWidth, std::fabs(m_frameWidth));
    // With B 100, endX 72 and a 10 this gives 3 cells, from 72 to 102. A line that overshoots B by
    // a whole cell or more gets none.
    const int after = int((B - endX) / a) + 1;
    for (int k = 0; k < after; ++k) {
        const float x = endX + float(k) * a;
        if (cellHoldsPoint(matrix, hit, a, x, x + a, lastTop, lastTop + h, x, lastTop)) {
            caretX = endX;
            caretTop = lastTop;
            return int(text.size());
        }
    }
    return -1;
}

// Looks for the caret in one line whose top is at the given height, and writes to caret only on a
// hit. By position it handles the one line asked for; by point MeasureText tries it on line after
// line, so a later hit replaces an earlier one.
void CArtfont::searchCaretInLine(tagCARETINFO& caret, int n, const std::string& text, float top)
{
    const bool byPoint = caret.mode == tagCARETINFO::kByPoint;
    if (!byPoint && caret.line != n)
        return;
    std::vector<tagSUBLINEINFO> subLines;
    // The first pass records the sub-lines, because the alignment offset needs the width of the
    // last one before any cell can be placed. WrapLine adds a final record even for an empty text,
    // so back() and front() are valid.
    WrapLine(n, &subLines, text, 0, nullptr, 0, 0);
    const float o = alignmentOffset(lineAlignment(n, false), subLines.back().width);
    const QTransform matrix = m_matrix ? *m_matrix : QTransform();
    const QPoint hit(int(caret.hitX), int(caret.hitY));
    auto cellHolds = [&](float advance, float x0, float x1, float y0, float y1, float penX, float penY) {
        return cellHoldsPoint(matrix, hit, advance, x0, x1, y0, y1, penX, penY);
    };

    // Results are gathered in a copy, so a line that does not hold the caret leaves the caller's
    // record as it was.
    tagCARETINFO copy = caret;
    copy.found = 0;
    float caretX = 0;
    LayoutCell last;
    bool anyCell = false;
    const LayoutCellVisitor visit = [&](const LayoutCell& c) {
        anyCell = true;
        // Kept up to date even after a hit, since the position after the last character is worked
        // out from the last cell.
        last = c;
        if (copy.found)
            return;
        if (byPoint) {
            // Whole-number halving: an advance of 13.6 gives a left half of 6 and a right half of
            // 7.6.
            const float half = float(int(c.advance) / 2);
            const float bottom = c.penY + c.lineHeight;
            if (cellHolds(c.advance, c.penX, c.penX + half, c.penY, bottom, c.penX, c.penY)) {
                copy.character = c.byteIndex;
                caretX = c.byteCount == 1 && c.byteIndex == 0 ? c.penX : c.penX - c.gap / 2;
            } else if (cellHolds(c.advance, c.penX + half, c.penX + c.advance, c.penY, bottom, c.penX, c.penY)) {
                // Steps over both bytes of a double-byte character, so the caret does not land
                // between them.
                copy.character = c.byteIndex + c.byteCount;
                // The middle of the gap after the character, where the next
                // character's left half puts the caret too.
                caretX = c.penX + c.advance - c.gap / 2;
            } else {
                // By position, a cell matches on its first byte. The end of the text is no cell's
                // first byte and is dealt with after the pass.
                return;
            }
        } else if (c.byteIndex == caret.character) {
            caretX = c.penX;
        } else {
            return;
        }
        copy.found = 1;
        copy.penX = c.penX;
        copy.penY = c.penY;
        copy.advance = int32_t(c.advance);
    };
    // The second pass reads the sub-line count from the first and adds no records. It starts the
    // last sub-line at o and the ones before it at 0, so both passes have to break the text at the
    // same places.
    WrapLine(n, &subLines, text, 1, &visit, o, top);

    const float lineHeight = float(GetLineHeight(n));
    float caretTop = copy.penY;
    float caretHeight = subLines.front().height;
    // An empty line has no cell to take a top from, so it uses the line's own top and one full
    // step: height 40 with spacing 100 gives 40 + 40 * 100 / 500 = 48.
    if (text.empty()) {
        caretTop = top;
        caretHeight = lineHeight + lineHeight * float(m_lineSpacing) / 500;
    }
    const float lastTop = top + float(subLines.size() - 1) * (lineHeight + lineHeight * float(m_lineSpacing) / 500);
    const float endX = o + subLines.back().width;

    // The position behind the last byte: the right edge of the last cell, or the aligned start o
    // when the line laid out no cell.
    if (!byPoint && !copy.found && caret.character == int(text.size())) {
        copy.found = 1;
        if (anyCell) {
            caretX = last.penX + last.advance;
            copy.penX = last.penX;
            copy.penY = last.penY;
            copy.advance = int32_t(last.advance);
            caretTop = last.penY;
        } else {
            caretX = o;
            copy.penX = o;
            copy.penY = top;
            copy.advance = 0;
        }
    }
    if (byPoint && !copy.found) {
        // The first sub-line's height may be less than the line height when it is also the last of
        // the text, so the margin cells take the larger of the two.
        const float h = std::max(lineHeight, caretHeight);
        const int character = marginCaret(n, text, matrix, hit, QPointF(o, top), QPointF(endX, lastTop), h, caretX,
                                          caretTop);
        if (character >= 0) {
            copy.found = 1;
            copy.character = character;
            copy.penX = caretX;
            copy.penY = caretTop;
            copy.advance = 0;
        }
    }
    if (!copy.found)
        return;
    caret.character = copy.character;
    caret.line = n;
    caret.penX = copy.penX;
    caret.penY = copy.penY;
    caret.advance = copy.advance;
    // Still in layout units here; UpdateCaret maps the two ends to the page.
    caret.topX = caret.bottomX = caretX;
    caret.topY = caretTop;
    caret.bottomY = caretTop + caretHeight;
    caret.found = 1;
}

// Answers a caret question by point or by position. found is 0 on a miss, and the caller's own hit
// point is left as given, since the turned one is kept in a copy.
void CArtfont::UpdateCaret(tagCARETINFO& record)
{
    tagCARETINFO work = record;
    const QPointF centre = FrameCentre();
    // The layout knows nothing of the frame's rotation, so the hit point is turned back about the
    // frame's centre instead.
    const QPointF hit = RotatePointAbout(float(centre.x()), float(centre.y()), m_rotation * -kPi / 180.0,
                                         QPointF(work.hitX, work.hitY));
    work.hitX = float(hit.x());
    work.hitY = float(hit.y());
    work.found = 0;
    record.found = 0;

    if (!m_text.empty()) {
        MeasureText(&work);
        if (!work.found)
            return;
        record.character = work.character;
        record.line = work.line;
        record.penX = work.penX;
        record.penY = work.penY;
        record.advance = work.advance;
        record.found = 1;
        // By point, the caret ends in record stay as the caller left them; just character, line,
        // pen and advance are filled in.
        if (record.mode == tagCARETINFO::kByPosition) {
            QPointF top = MapPointOnPath(float(work.advance), work.topX, work.topY, work.penX, work.penY);
            QPointF bottom = MapPointOnPath(float(work.advance), work.bottomX, work.bottomY, work.penX, work.penY);
            if (m_matrix) {
                top = m_matrix->map(top);
                bottom = m_matrix->map(bottom);
            }
            record.topX = float(top.x());
            record.topY = float(top.y());
            record.bottomX = float(bottom.x());
            record.bottomY = float(bottom.y());
        }
        return;
    }

    // An empty text: the caret stands where the first character would.
    record.character = 0;
    record.line = 0;
    record.advance = 0;
    // WrapLine and GetLineHeight read m_text, so a letter is lent to it for measuring. It must be
    // cleared again before leaving, so no return may come between here and the clear() below.
    // Measuring also gives an empty m_styles its first style.
    m_text = "A";
    const QSizeF letter = WrapLine(0, nullptr, m_text, 0, nullptr, 0, 0);
    if (m_designWidth == 0 && m_designHeight == 0) {
        m_designWidth = float(letter.width());
        m_designHeight = float(letter.height());
    }
    const float hA = float(letter.height());
    float x = 0, y = 0;
    QRectF box(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    // Normalized because a mirrored frame has a negative extent. The hit point decides found in
    // both modes; outside the box the position is still filled in, for x and y of 0.
    box = box.normalized();
    if (box.width() > 0 && box.height() > 0 && box.contains(hit)) {
        record.found = 1;
        if (!m_alignments.empty()) {
            // The remainder by 3 places the text along the line and the quotient places it across:
            // 5 gives 5 / 3 = 1, the middle, and 5 % 3 = 2, the far end.
            const uint32_t value = m_alignments.front();
            if (!m_fixedDesignSize) {
                // With a frame height of 100 and a letter height of 40, y becomes 30 for the
                // middle and 60 for the bottom.
                const float B = std::max(std::fabs(m_frameHeight), hA);
                if (value / 3 == 1)
                    y = (B - hA) / 2;
                else if (value / 3 == 2)
                    y = B - hA;
            }
            // Along the line in layout units, so that a box whose design
            // size is that of "A" shows the caret at its centre too.
            const float width = float(DesignBox().width());
            if (value % 3 == 1)
                x = width / 2;
            else if (value % 3 == 2)
                x = width;
        }
    }
    m_text.clear();
    record.penX = x;
    record.penY = y;
    const QPointF top = MapPointOnPath(0, x, y, 0, 0);
    const QPointF bottom = MapPointOnPath(0, x, y + hA, 0, 0);
    record.topX = float(top.x());
    record.topY = float(top.y());
    record.bottomX = float(bottom.x());
    record.bottomY = float(bottom.y());
}

// ------------------------------------------------------------------ text

int CArtfont::DeleteSelection(int dropEmptied)
{
    std::vector<std::string> lines = Lines();
    int result = 0;
    // From the end backwards, so that the style index of every byte still
    // to be looked at stays where the text says.
    for (int n = int(lines.size()) - 1; n >= 0; --n) {
        std::string& line = lines[size_t(n)];
        bool removed = false;
        for (int i = int(line.size()) - 1; i >= 0; --i) {
            if (IsInSelection(n, i) != 1)
                continue;
            line.erase(size_t(i), 1);
            // m_text still holds the old text here, so line n and byte i lead to the right style.
            // Setting m_text earlier would shift the lookup.
            InsertCharStyle(n, i, 0);
            removed = true;
            result = 1;
        }
        // Only a line that this deletion emptied is dropped; one that was blank before stays.
        if (dropEmptied && removed && line.empty())
            lines.erase(lines.begin() + n);
    }
    m_text = JoinTextLines(lines);
    // The caret stays inside the text when the lines it stood on went.
    if (lines.empty()) {
        m_selStartLine = 0;
        m_selStartChar = 0;
    } else if (size_t(m_selStartLine) >= lines.size()) {
        m_selStartLine = int32_t(lines.size() - 1);
        m_selStartChar = int32_t(lines.back().size());
    }
    m_selEndLine = m_selStartLine;
    m_selEndChar = m_selStartChar;
    return result;
}

// Gives the selected bytes and a clone of the style of each. Line breaks in the result have no
// style, which is the pairing InsertText expects. Without a list for the styles nothing is copied.
std::string CArtfont::GetSelectedText(std::vector<std::unique_ptr<CFontstyle>>* styles)
{
    if (!styles)
        return std::string();
    styles->clear();
    const std::vector<std::string> lines = Lines();
    std::string result;
    for (size_t n = 0; n < lines.size(); ++n) {
        bool any = false;
        for (size_t i = 0; i < lines[n].size(); ++i) {
            if (IsInSelection(int(n), int(i)) != 1)
                continue;
            result += lines[n][i];
            styles->push_back(GetCharStyle(int(n), int(i)).Clone());
            any = true;
        }
        if (any && n + 1 < lines.size())
            result += "\r\n";
    }
    // A break was added after a line that was not the last, so a selection ending earlier carries
    // one too many: "cd\r\n" becomes "cd".
    if (!result.empty() && result.back() == '\n')
        result.resize(result.size() >= 2 ? result.size() - 2 : 0);
    return result;
}

// Inserts at the start of the selection without deleting what is selected, then selects the new
// text. Text and styles must grow together, by one style for each byte that is not a line break.
void CArtfont::InsertText(const std::string& text, const std::vector<std::unique_ptr<CFontstyle>>* styles)
{
    std::vector<std::string> lines = Lines();
    // Lines() returns at least one line, so the upper bound is not negative.
    const int n = std::clamp<int>(m_selStartLine, 0, int(lines.size()) - 1);
    const int c = std::clamp<int>(m_selStartChar, 0, int(lines[size_t(n)].size()));
    const int k = styleIndex(n, c);
    std::string& line = lines[size_t(n)];
    line = line.substr(0, size_t(c)) + text + line.substr(size_t(c));
    m_text = JoinTextLines(lines);

    auto insertAt = [this](int at, std::unique_ptr<CFontstyle> style) {
        // The style array may be shorter than the text, so the place is held within it.
        const size_t place = std::min(size_t(std::max(at, 0)), m_styles.size());
        m_styles.insert(m_styles.begin() + ptrdiff_t(place), std::move(style));
    };
    if (styles && !styles->empty()) {
        int i = 0;
        for (char byte : text) {
            if (isLineBreakByte(byte))
                continue;
            // When the styles run out the last one is repeated: 2 styles for 4 bytes are used as
            // 0, 1, 1, 1.
            const size_t from = std::min(size_t(i), styles->size() - 1);
            insertAt(k + i, (*styles)[from]->Clone());
            ++i;
        }
    } else {
        std::unique_ptr<CFontstyle> model;
        // New text takes on the style of the byte before it, or at the very start that of the
        // first byte.
        if (k >= 1 && size_t(k - 1) < m_styles.size())
            model = m_styles[size_t(k - 1)]->Clone();
        else if (k == 0 && !m_styles.empty())
            model = m_styles.front()->Clone();
        else
            model = plainStyle();
        for (char byte : text) {
            // The clones are all alike, so inserting them at the same place leaves no wrong order.
            if (!isLineBreakByte(byte))
                insertAt(k, model->Clone());
        }
    }

    std::vector<std::string> inserted;
    SplitTextLines(text, 0, inserted);
    m_selStartLine = n;
    m_selStartChar = c;
    if (inserted.size() <= 1) {
        m_selEndLine = n;
        m_selEndChar = int32_t(c + text.size());
    } else {
        m_selEndLine = int32_t(n + int(inserted.size()) - 1);
        m_selEndChar = int32_t(inserted.back().size());
    }
}

// ------------------------------------------------------------------ caret moves

namespace {

// The sub-line holding byte c and c's column in it.
struct SubLinePlace {
    size_t index = 0;
    int column = 0;
};

// A sub-line records its end alone; it starts where the one before it ended.
int subLineStart(const std::vector<tagSUBLINEINFO>& r, size_t j)
{
    return j == 0 ? 0 : r[j - 1].end;
}

SubLinePlace placeOf(const std::vector<tagSUBLINEINFO>& r, int c)
{
    size_t i = 0;
    // A position on the seam belongs to the earlier sub-line. With ends 10 and 18, byte 10 is
    // column 10 of the first and byte 11 is column 1 of the second.
    while (i + 1 < r.size() && r[i].end < c)
        ++i;
    return {i, c - subLineStart(r, i)};
}

// The sub-lines of a line and the place of byte c in them; false when there
// is no such line.
bool wrapAround(CArtfont& a, const std::vector<std::string>& lines, int line, int c, std::vector<tagSUBLINEINFO>& r,
                SubLinePlace& at)
{
    if (line < 0 || size_t(line) >= lines.size())
        return false;
    // WrapLine appends its records, so r has to come in empty.
    a.WrapLine(line, &r, lines[size_t(line)], 0, nullptr, 0, 0);
    at = placeOf(r, c);
    return true;
}

} // namespace

// Keeps the column, counted in bytes, while stepping down one sub-line, and enters the next line
// after the last. On the last sub-line of the text both arguments stay unchanged.
void CArtfont::MoveCaretDown(int& line, int& character)
{
    const std::vector<std::string> lines = Lines();
    std::vector<tagSUBLINEINFO> r;
    SubLinePlace at;
    if (!wrapAround(*this, lines, line, character, r, at))
        return;
    if (at.index + 1 < r.size()) {
        const int start = subLineStart(r, at.index + 1);
        const int length = r[at.index + 1].end - start;
        character = at.column > length ? r[at.index + 1].end : start + at.column;
        return;
    }
    if (size_t(line) + 1 >= lines.size())
        return;
    std::vector<tagSUBLINEINFO> next;
    WrapLine(line + 1, &next, lines[size_t(line) + 1], 0, nullptr, 0, 0);
    ++line;
    // The first sub-line starts at byte 0, so the column is itself the position: column 12 over an
    // end of 7 gives 7.
    character = std::min(next.front().end, at.column);
}

// The counterpart of MoveCaretDown; from a line's first sub-line it goes to the last sub-line of
// the line above.
void CArtfont::MoveCaretUp(int& line, int& character)
{
    const std::vector<std::string> lines = Lines();
    std::vector<tagSUBLINEINFO> r;
    SubLinePlace at;
    if (!wrapAround(*this, lines, line, character, r, at))
        return;
    if (at.index >= 1) {
        const int start = subLineStart(r, at.index - 1);
        const int length = r[at.index - 1].end - start;
        character = at.column > length ? r[at.index - 1].end : start + at.column;
        return;
    }
    if (line == 0)
        return;
    std::vector<tagSUBLINEINFO> previous;
    WrapLine(line - 1, &previous, lines[size_t(line) - 1], 0, nullptr, 0, 0);
    --line;
    const int start = subLineStart(previous, previous.size() - 1);
    const int length = previous.back().end - start;
    // With ends 10 and 18 above, column 5 gives byte 15 and column 12 is held at 18.
    character = start + std::min(at.column, length);
}
