#pragma once

#include "document/CRendImage.h"
#include "imaging/ColorHelpers.h"
#include "document/InsertableElement.h"
#include "elements/composite/CCartoonElement.h"

#include <QPainterPath>

#include <memory>
#include <vector>

class CArtfont;
struct tagCARETINFO;

// The comic element (kind 15): one or more balloons drawn as one filled and
// outlined figure, each with its own text. Every balloon after the first
// chains to the one before it: its first lead line runs to that balloon's
// frame centre.
//
// Balloon geometry is element-local: a local point (u, v) lies on the page
// at (x + sx * u, y + sy * v), sx and sy the signs of the frame's width and
// height, before the element's rotation. The selected balloon is the base's
// selected part (m_activeOutline), the dragged tip or adjust handle its
// handle index (m_activeHandle), the adjust handle's point and drag range
// its handle record (m_handleStart, m_dragFrom, m_dragTo), and the canvas's
// drag points its entered points.
class CCartoonImage : public CRendImage, public InsertableElement {
    VELMORA_DECLARE_SERIAL(CCartoonImage)
public:
    static constexpr int kSchema = 8;
    // The shape id of an element made from an open line or curve, whose
    // first balloon merges its first lead into the body.
    static constexpr int kFromOpenLine = 11;
    enum EditState : int32_t { kEditNone = -1, kEditHandle = 1, kEditText = 2 };
    // Frames are never made this small or smaller by a drag.
    static constexpr float kMinBalloonSize = 12;

    CCartoonImage();
    ~CCartoonImage() override;

    // ---- element (CCartoonImage.cpp)
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    // The last argument goes to the edited balloon's text draw.
    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int editing) override;
    std::unique_ptr<CRendImage> Clone() const override;
    void CopyStyleToCurrent() override;
    void ApplyCurrentStyle(int unused) override;
    ElementMargins GetBounds(ElementMargins margins) const override;

    // A new element's first balloon for a picker id (850 to 857) in a
    // square of the box's width: frame (0, 0, S, 0.75 S), tip (S/4, S).
    // Returns the element's size, empty when the id has no body shape.
    QSizeF BuildForInsertion(int shapeId, QSizeF box) override;

    // Scales every balloon's tips, frame and text box to the element's
    // current size (the lead width stays).
    void ScaleBalloons();
    // Sets tip 0 of every balloon after the first to the previous balloon's
    // frame centre.
    void ApplyChainRule() const;
    // All balloons' paths in local coordinates, the chain rule applied, one
    // merged winding outline; merge: the first balloon's merge flag follows
    // the shape id.
    QPainterPath BalloonsOutline(bool merge) const;

    // ---- editing (CCartoonEdit.cpp)
    // Handles on the canvas: the element's page rectangle mapped onto the
    // target rectangle; nothing when withHandles is 0.
    void DrawOutline(QPainter& painter, float x, float y, float w, float h, int withHandles) override;
    // A BalloonHitCode (adjust handles 110, tips 1200) or -1 for a page
    // point in the element's unturned frame; records the balloon and the
    // handle.
    int HitTestParts(float px, float py);
    // Applies the drag of the selected balloon's outline adjust handle to
    // the first entered point.
    void DragLeadTip();
    // Whether the text of the balloon under editing is edited on the canvas
    // now (edit state, valid balloon, canvas typing).
    [[nodiscard]] bool IsEditingBalloonText() const;

    // ---- typing in a balloon (CCartoonCaret.cpp)
    // The text of the balloon under editing (edit state 2), or null.
    CArtfont* EditedBalloonText() const;
    // The caret for in-place typing: the record's hit point (page) picks
    // the balloon when the record asks for a pick and pick is set; the
    // edited balloon's text computes the caret, whose ends come back as
    // page points of the unturned element. Found flag 0 without a balloon.
    void GetBalloonEditFrame(tagCARETINFO& caret, bool pick);

    // Page position of a local point (unturned element).
    QPointF LocalToPage(QPointF local) const;
    QPointF PageToLocal(QPointF page) const;
    float SignX() const { return m_frameWidth > 0 ? 1.0f : -1.0f; }
    float SignY() const { return m_frameHeight > 0 ? 1.0f : -1.0f; }
    // The selected balloon, or null when the index is not valid.
    CCartoonElement* SelectedBalloonOrNull() const;
    // The balloon i; throws std::out_of_range outside the list.
    CCartoonElement& Balloon(int i) const;

    std::vector<std::unique_ptr<CCartoonElement>> m_balloons;
    int32_t m_editState = kEditNone;
    int32_t m_editedBalloon = -1;

private:
    // Style run 0 of a new element, with the palette colours given.
    void addDefaultStyleRun(COLORREF fill, COLORREF line);
    void paintFigure(QImage& picture, const QPainterPath& figure, float zoom, const ElementMargins& m) const;
    void paintTexts(QImage& picture, float zoom, const ElementMargins& m, int editing);
};

// The text of the balloon under editing, or null.
CArtfont* GetEditedBalloonText(CCartoonImage& element);
// The first balloon whose frame holds the local point; a hit starts its text
// editing. -1 for none.
int BalloonAtPoint(CCartoonImage& element, float u, float v);
// Applies a drag of the selected balloon's handle (codes 35 to 44: sides,
// corners, body, tip; 0 only recomputes), then fits the element's frame
// around all balloons.
void UpdateBalloonGeometry(CCartoonImage& element, int code);
