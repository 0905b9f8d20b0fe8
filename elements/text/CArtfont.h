#pragma once

#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "elements/text/tagCARETINFO.h"
#include "elements/text/tagSUBLINEINFO.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFontElement;
class CTextImage;
class QPainter;
class QPainterPath;

namespace artfont {
struct GlyphData;
}

// One drawable character as a line layout meets it: where its cell starts
// (layout units), its advance with the spacing gap, the gap, and the line
// height it was laid out with. Caret searches hook in here.
struct LayoutCell {
    int32_t line = 0;
    int32_t byteIndex = 0; // first byte of the character in the line
    int32_t byteCount = 1;
    float penX = 0, penY = 0;
    float advance = 0;
    float gap = 0;
    float lineHeight = 0;
};
using LayoutCellVisitor = std::function<void(const LayoutCell&)>;

// The art-font text element (kind 10): a multi-line GBK text in which every
// byte carries its own style, laid out from glyph outlines in the element's
// box or along one or two outline curves. Positions in the text are byte
// positions, line breaks (CR LF) excluded; a double-byte character is
// measured and drawn with the style of its second byte.
class CArtfont : public CRendImage {
    VELMORA_DECLARE_SERIAL(CArtfont)
public:
    static constexpr int kSchema = 8;
    static constexpr int kTitleBoxCell = 101;
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;
    // The face the glyph-editing command gives to characters whose outlines
    // the user edited (GBK of "QXLirvane用户字体").
    static const std::string& UserFontFace();

    CArtfont();
    // Converts a legacy simple text element.
    explicit CArtfont(const CTextImage& legacy);
    ~CArtfont() override;

    // ---- record and element operations (CArtfont.cpp)
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // Archive errors are left to the caller (the page record reader).
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    std::unique_ptr<CRendImage> Clone() const override;
    // The last argument is the editing flag.
    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int editing) override;
    // Widens margins (left and top <= 0, right and bottom >= 0) by what the
    // characters draw beyond the laid-out text block.
    ElementMargins GetBounds(ElementMargins margins) const override;
    void CopyStyleToCurrent() override;
    void ApplyCurrentStyle(int relayout) override;
    void ApplyHandleDrag() override;
    void FinishNewPath(int left, int top, int right, int bottom, float unused, int closedFlag) override;
    bool IsEmptyTitleBox() const override { return m_text.empty() && m_cellKind == kTitleBoxCell; }

    // ---- layout (CArtfontLayout.cpp)
    // The size that layout coordinates refer to: the stored design size
    // when it is fixed, else the element's own (unsigned) size.
    QSizeF DesignBox() const;
    // Design box to element rectangle (x, y, w, h; w and h negative when
    // mirrored) and back; margins are taken against the height.
    QPointF MapToElement(float x, float y, float ex, float ey, float ew, float eh) const;
    QPointF MapFromElement(float x, float y, float ex, float ey, float ew, float eh) const;
    void MapRectToElement(QRectF& rect) const;
    void MapRectFromElement(QRectF& rect) const;
    // A glyph point (16.16) of a character whose pen is at (penX, penY) to
    // the element.
    QPointF MapGlyphPoint(int32_t gx, int32_t gy, float penX, float penY, float subLineHeight, float cellAdvance,
                          float blackBoxHeight, float glyphOriginY, float referenceHeight, bool doubleByte,
                          bool sameHeight);
    // A layout point of a character cell to the element.
    QPointF MapPointOnPath(float cellAdvance, float x, float y, float penX, float penY);
    // Appends the glyph of an outline buffer to the path, placed as
    // MapGlyphPoint places its points.
    void AddGlyphOutline(bool sameHeight, const std::vector<uint8_t>& outline, const CFontstyle::GlyphMetrics& metrics,
                         QPainterPath& path, float referenceHeight, bool doubleByte, float subLineHeight, float penX,
                         float penY);

    // The style of byte i of line n; made (black, no line) when missing.
    CFontstyle& GetCharStyle(int line, int index);
    // insert 1: a style for a new character at (line, index); 0: removes it.
    void InsertCharStyle(int line, int index, int insert);
    int GetLineHeight(int line);
    // Breaks a line (text: normally the line's own) into sub-lines; returns
    // the widest sub-line and the total height. In continue mode the
    // sub-lines are already in the array and only walked again.
    QSizeF WrapLine(int line, std::vector<tagSUBLINEINFO>* subLines, const std::string& text, int continueMode,
                    const LayoutCellVisitor* visitor, float startX, float startY);
    // With a caret record, also searches the caret (by point or by
    // position, as the record's mode says).
    QSizeF MeasureText(tagCARETINFO* caret = nullptr);
    // Re-measures; with fit the element box follows the text.
    void UpdateLayout(int fit);

    // ---- drawing (CArtfontRender.cpp)
    // The layout pass: lays the text out, sets the text matrix and the
    // laid-out extent, draws when a painter is given; returns the bounds.
    QRectF DrawText(QRectF out, QPainter* graphics, int editing);
    QRectF DrawFrame(QRectF out, QPainter* graphics);
    // What a layout pass gathers, in element coordinates before the text
    // matrix: the bounds of every glyph, of the selected glyphs (all when
    // nothing is selected) and of every character's cell.
    struct LayoutExtents {
        QRectF glyphs, selection, cells;
        bool anyGlyph = false;
    };
    // One laid-out character: its style (what it is painted with), its
    // glyph outline and its cell in element coordinates before the text
    // matrix, whether it is selected (IsInSelection), and whether it is the
    // single-byte first character of its line.
    struct GlyphBox {
        CFontstyle* style = nullptr;
        QPainterPath glyph;
        QPolygonF cell;
        int selection = 0;
        bool startsLine = false;
    };
    struct LaidOutLine {
        std::vector<GlyphBox> glyphs;
        float height = 0; // what the line takes down the block
    };
    struct TextLayout {
        std::vector<LaidOutLine> lines;
        LayoutExtents extents;
    };
    // Every line laid out from the block's top; the glyphs' styles get
    // their glyph outlines and origins on the way.
    TextLayout LayOutText();
    LaidOutLine LayOutTextLine(LayoutExtents& extents, int line, float penX, float penY);
    // One laid-out line painted through the text matrix at the render
    // scale: selection highlight (while editing), shadow, fill, outline.
    void DrawTextLine(const LaidOutLine& line, QPainter& graphics, int editing);
    // Rebuilds the cached picture.
    void RenderBitmap(int editing);
    // Whether byte index of line is selected: 1 inside a selection, 0 when
    // nothing is selected, -1 outside the selection.
    int IsInSelection(int line, int index) const;
    // The merged style of the selection (of every byte when nothing is
    // selected): attributes that differ between bytes fall back to those of
    // a plain character style.
    void GetSelectionStyle(CFontstyle& out);

    // ---- editing (CArtfontEditing.cpp)
    // Fills the caret record: by point (the hit point, page units) or by
    // position (line and character); sets its found flag.
    void UpdateCaret(tagCARETINFO& caret);
    // Removes the selected bytes and their styles; with dropEmptied, lines
    // the deletion emptied go as well. The selection collapses to its start.
    int DeleteSelection(int dropEmptied);
    // The selected bytes (lines joined by CR LF); styles receives a clone of
    // each byte's style. Without styles the result is empty.
    std::string GetSelectedText(std::vector<std::unique_ptr<CFontstyle>>* styles);
    // Inserts at the caret (the selection start) with clones of the given
    // styles (the last repeats); without any, each byte takes a clone of the
    // style before the caret. The inserted run becomes the selection.
    void InsertText(const std::string& text, const std::vector<std::unique_ptr<CFontstyle>>* styles);
    // The caret moves to the next or previous wrapped sub-line, keeping its
    // byte column.
    void MoveCaretDown(int& line, int& character);
    void MoveCaretUp(int& line, int& character);

    // ---- glyph nodes (CArtfontGlyphNodes.cpp)
    // 1 on an outline point of a selected character (within 2 units), 2
    // inside its glyph, 0 elsewhere. Remembers the character (line and the
    // byte carrying its style) and the point.
    int HitTestGlyphNodes(int rememberCharacter, int rememberNode, float x, float y);
    // The outline points of the selected characters, the element's box
    // shown at the view rectangle.
    void DrawGlyphNodes(QPainter& graphics, float viewX, float viewY, float viewW, float viewH);
    // Moves the remembered point to the first entered point, or the whole
    // glyph by the first minus the second.
    void ApplyGlyphDrag(int wholeGlyph);
    // The outline points of one character in the element's unturned frame.
    std::vector<QPointF> GlyphNodePoints(const CFontstyle& style) const;

    // The lines of the text (at least one).
    std::vector<std::string> Lines() const;

    // ---- members
    std::string m_text; // GBK, lines separated by CR LF
    float m_designWidth = 0, m_designHeight = 0;
    QRectF m_laidOutExtent;
    int32_t m_selStartLine = 0, m_selEndLine = 0;
    int32_t m_selStartChar = 0, m_selEndChar = 0;
    CFontstyle m_defaultStyle;
    std::vector<uint32_t> m_alignments; // per line: across * 3 + along
    int32_t m_fixedDesignSize = 1;
    int32_t m_wrap = 1;
    int32_t m_cellKind = 0;
    int32_t m_direction = kHorizontal;
    int32_t m_rotateAll = 0;
    int32_t m_lineSpacing = 20;
    float m_renderScale = 1.0f;
    int32_t m_marginX = 100, m_marginY = 100;
    CRendImage* m_ownerCalendar = nullptr; // not owned
    int32_t m_fitBoxToText = 0;
    int32_t m_boxFollowsText = 0;

    // What measuring or drawing a character needs of its font.
    struct CharFont {
        bool drawable = false;
        CFontstyle::GlyphMetrics glyph;
        CFontstyle::GlyphMetrics letterJ;
        CFontstyle::TextMetric text;
        // The fresh glyph when the face is installed, else null (the style's
        // cached outline stands in).
        std::shared_ptr<const artfont::GlyphData> data;
    };
    // Face test, fallback and metrics of one character in its style;
    // refreshes the style's cached text metrics when the face is installed.
    // drawing selects the y-down glyph form.
    static CharFont MeasureChar(CFontstyle& style, unsigned char lead, unsigned char trail, bool drawing);

private:
    void readRecord(platform::ArchiveReader& ar, int schema);
    void writeOwnRecord(platform::ArchiveWriter& ar) const;
    void initMembers();
    int lineCount() const;
    std::string lineText(int line) const;
    // Index of byte i of line n in the style array.
    int styleIndex(int line, int index) const;
    CFontstyle& styleAt(int k);
    [[nodiscard]] bool turned(bool doubleByte) const { return m_direction == kVertical && (doubleByte || m_rotateAll); }
    // The cell of a character at (x1, y1) of advance t plus spacing g and
    // height down to y2, its edges stepped along the outline.
    QPolygonF characterCell(float t, float g, float x1, float y1, float y2);
    // A point of the design box along the outline curves.
    QPointF placeOnCurve(float x, float y, float penX, float cellAdvance, bool* placed);
    // The text runs along its outline curves (placeOnCurve places it).
    [[nodiscard]] bool laidAlongCurve() const;
    void renderTitlePlaceholder();
    // Cross-axis offset of the text block in a box larger than the text.
    float blockOffsetY() const;
    // The line's alignment value (the last one for lines beyond the list,
    // which grows to cover the line when grow is set).
    uint32_t lineAlignment(int line, bool grow);
    // Where a line whose last sub-line is lastWidth wide starts.
    float alignmentOffset(uint32_t alignment, float lastWidth) const;
    // The caret search of one line (top y in layout units).
    void searchCaretInLine(tagCARETINFO& caret, int line, const std::string& text, float top);
    // Whether the hit point lies in a layout cell (x0..x1, y0..y1) placed
    // as its glyph is, through the text matrix.
    [[nodiscard]] bool cellHoldsPoint(const QTransform& matrix, QPoint hit, float advance, float x0, float x1, float y0, float y1,
                        float penX, float penY);
    // A hit in the empty parts of a line before its start or after its end:
    // the caret's character there (0 or the line's end, -1 for none) and
    // its place.
    int marginCaret(int line, const std::string& text, const QTransform& matrix, QPoint hit, QPointF lineStart,
                    QPointF lineEnd, float h, float& caretX, float& caretTop);
    void applyFramePictures();

    // Within one layout pass every point of a character on a text path
    // shares the curve point at its cell's middle: it is kept here for the
    // character being placed (not stored, not copied).
    struct CurvePointMemo {
        bool active = false;
        const CFontElement* curve = nullptr;
        double at = 0;
        QPointF point, normal;
    };
    CurvePointMemo m_curveMemo;
    struct CurveMemoScope {
        explicit CurveMemoScope(CurvePointMemo& m) : memo(m), outer(m.active)
        {
            memo.active = true;
            memo.curve = nullptr;
        }
        ~CurveMemoScope()
        {
            memo.active = outer;
            memo.curve = nullptr;
        }
        CurvePointMemo& memo;
        bool outer;
    };

    friend class ArtfontRenderer;
};
