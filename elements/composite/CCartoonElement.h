#pragma once

#include "platform/Serializable.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <vector>

class CArtfont;
class CFontElement;
class QPainterPath;

// One comic balloon: a closed body outline fitted into a frame, an art-font
// text laid out in the frame, and lead lines from the frame's centre to tip
// points. All geometry is in the local coordinates of the owning comic
// element (page units; the element's signs mirror it onto the page).
class CCartoonElement : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CCartoonElement)
public:
    static constexpr int kSchema = 6;
    static constexpr int kRecordVersion = 6;
    enum LeadKind : int32_t { kLeadStraight = 1, kLeadBeads = 2, kLeadArc = 3 };

    CCartoonElement();
    // Takes ownership of the outline.
    CCartoonElement(std::unique_ptr<CFontElement> outline, int leadKind, float x, float y, float width, float height);
    ~CCartoonElement() override;
    CCartoonElement(const CCartoonElement&) = delete;
    CCartoonElement& operator=(const CCartoonElement&) = delete;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    // Grows the tips to index + 1 (new ones at 0, 0) when needed; a negative
    // index throws std::invalid_argument.
    void SetTip(int index, float x, float y);
    // An index at or past the end does nothing.
    void RemoveTip(int index);
    void ResetTips(float x, float y);

    QPointF FrameCentre() const { return QPointF(m_x + m_width / 2, m_y + m_height / 2); }
    QRectF Frame() const { return QRectF(m_x, m_y, m_width, m_height); }

    std::unique_ptr<CArtfont> m_text;
    std::unique_ptr<CFontElement> m_outline;
    float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::vector<QPointF> m_tips;
    int32_t m_leadKind = kLeadArc;
    float m_leadWidth = 0;

private:
    void makeText();
};

// Hit codes of a balloon's parts (a tip k answers kHitTip + k, outline
// adjust handle i kHitAdjust + i).
enum BalloonHitCode : int {
    kBalloonHitNone = -1,
    kHitLeadWidth = 99,
    kHitBalloonHandle = 100,
    kHitSideX0 = 101,
    kHitSideX1 = 102,
    kHitSideY0 = 103,
    kHitSideY1 = 104,
    kHitCornerX0Y0 = 105,
    kHitCornerX1Y0 = 106,
    kHitCornerX0Y1 = 107,
    kHitCornerX1Y1 = 108,
    kHitBody = 109,
    kHitAdjust = 110,
    kHitTip = 1200,
};

std::unique_ptr<CCartoonElement> CloneBalloon(const CCartoonElement& balloon);
// The normalised frame widened to every tip (by 3 for bead chains).
QRectF GetBalloonBounds(const CCartoonElement& balloon);
// Which part lies under the local point (px, py): a BalloonHitCode or -1.
// For an adjust handle, out receives the handle point and its range corners.
int HitTestBalloon(const CCartoonElement& balloon, std::array<QPointF, 3>& out, bool includeFirstTip, float px,
                   float py);
// Appends the body and the lead lines (open figures) in local coordinates;
// clamps the lead width first. mergeFirstLead: the element was made from an
// open line, whose first lead is merged into the body.
void BuildBalloonPath(QPainterPath& path, CCartoonElement& balloon, bool mergeFirstLead);

// The lead width held between a tenth of the frame's shorter side and five
// times that (reset to 2 or 3.3 tenths).
float ClampedLeadWidth(float leadWidth, float width, float height);
// The two base points of a lead line turned by alpha about the centre.
void LeadBasePoints(QPointF centre, float leadWidth, double alpha, QPointF& p1, QPointF& p2);
// The direction from the frame centre to a tip, in [0, 2 pi).
double LeadAngle(QPointF centre, QPointF tip);
