#pragma once

#include "geometry/GeometryHelpers.h"
#include "geometry/PathBuilder.h"
#include "platform/Serializable.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

class QPainter;
class QPen;

namespace platform {
class ArchiveError;
}

class CFontElement;
using OutlineArray = std::vector<std::unique_ptr<CFontElement>>;

// One figure of an element's outline: geometry given in its design box and
// mapped onto a target rectangle (normally the owning element's frame; a
// negative width or height mirrors) whenever it is drawn or measured.
class CFontElement : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CFontElement)
public:
    // The type codes stored in every record.
    enum TypeCode {
        kPolyline = 1,
        kArc = 2,
        kBezier = 3,
        k3pArc = 4,
        k3pCircle = 5,
        kEllipse = 6,
        kBSpline = 7,
        kRoundRectangle = 9,
        kParallelQuad = 10,
        kPentagon = 11,
        kHexagon = 12,
        kOctagon = 13,
        kHeart = 14,
        kStar = 15,
        kExplosionOne = 16,
        kExplosionTwo = 17,
        kDrumShape = 18,
        kExplosion = 19,
        kPolyShape = 20,
    };
    static constexpr int kSchema = 6;

    CFontElement();
    explicit CFontElement(int typeCode);
    ~CFontElement() override;

    CFontElement(const CFontElement&) = delete;
    CFontElement& operator=(const CFontElement&) = delete;

    // The record: base part, then the class's own part. Readers report a
    // damaged record ("文件格式错误!", load-failed flag) and keep what they read.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    // Appends one entry per offered handle to each list (handle, drag range
    // corners), mapped into target; returns 1 when the element offers handles.
    virtual int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                 std::vector<QPointF>& rangeTo, const QRectF& target) const;
    virtual std::unique_ptr<CFontElement> Clone() const;
    virtual void AddToPath(PathBuilder& path, const QRectF& target);
    // Draws the outline with a thin guide pen; the last argument is unused.
    virtual void DrawGuides(QPainter& graphics, const QRectF& target, int unused);
    // The point at a distance along the outline and the unit normal there, in
    // design units. Callers call GetPathLength first.
    virtual QPointF PointAt(float distance, QPointF& normal);
    // The drag preview: the outline as ApplyAdjust would leave it.
    virtual void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node);
    virtual void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node);
    virtual void RecalcLengths();

    float GetPathLength();
    QPointF MapPoint(QPointF p, const QRectF& target) const;
    // The inverse of MapPoint: a target point back into the design box.
    QPointF UnmapPoint(QPointF p, const QRectF& target) const;
    QTransform CreateMapMatrix(const QRectF& target) const;

    // Maps p from the box from onto the box to; a box of no size maps nothing.
    static QPointF MapBetween(QPointF p, const QRectF& from, const QRectF& to);

    // A new object of the class of a type code (the comic balloon form), or
    // nullptr for an unknown code.
    static std::unique_ptr<CFontElement> CreateByTypeCode(int typeCode);
    // The comic balloon form: a 32-bit type code, then the object's record.
    static void WriteTyped(platform::ArchiveWriter& ar, const CFontElement& outline);
    // Reads the balloon form with the balloon's own schema; an unknown code
    // sets the load-failed flag and gives nullptr.
    static std::unique_ptr<CFontElement> ReadTyped(platform::ArchiveReader& ar, int schema);

    static void WriteArray(platform::ArchiveWriter& ar, const OutlineArray& outlines);
    static OutlineArray ReadArray(platform::ArchiveReader& ar);

    int m_ownerKind = 10;
    int m_typeCode = kPolyline;
    int m_jointAdjust = 1;
    int m_anchor = -1;
    QPointF m_dragFrom;
    QPointF m_dragTo;
    QPointF m_handleOffset;
    int m_side = 1;
    QRectF m_designBox;
    int m_handleEnabled = 1;
    std::vector<float> m_lengths;
    int m_lengthsValid = 0;
    int m_loadedSchema = 1;

protected:
    // The class's own part of the record.
    virtual void WriteOwnRecord(platform::ArchiveWriter& ar) const;
    virtual void ReadOwnRecord(platform::ArchiveReader& ar);

    // Copies the base fields that most Clones copy: design box, anchor, drag
    // range, handle offset, joint-adjust flag, owner kind, handle enabled.
    void CopyBaseTo(CFontElement& copy) const;
    // What a temporary drag preview takes over: design box, anchor, drag
    // range and owner kind.
    void CopyPreviewFieldsTo(CFontElement& preview) const;
    // Appends one handle entry; returns 1 (the handle operations' answer).
    static int PushHandle(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                          QPointF handle, QPointF from, QPointF to);
    // Appends the handle that slides along the design box's top edge, offset
    // from its left corner and drawn above the edge (below it on a flipped
    // target); it ranges from the left corner to rangeEnd of the width.
    int PushTopEdgeHandle(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                          std::vector<QPointF>& rangeTo, const QRectF& target, double offset,
                          double rangeEnd) const;
    // 1 for a positive extent, else -1 (the mirroring sign of a target side).
    static double SignOf(double extent) { return extent > 0 ? 1 : -1; }
    // A dragged distance d in target units clamped to 0..limit and turned into
    // design units (designSpan per |targetSpan|); 0 on an empty target.
    static double DesignLength(double d, double limit, double targetSpan, double designSpan);
    // An angle brought back into 0 to 2 pi after one adjust step.
    static double WrapAngle(double a);

    // The step of the length cache that holds distance d: lengths are summed
    // in order (entries at most skipBelow are passed over) until the sum
    // exceeds d by more than threshold; sum receives the running sum there.
    // -1 when the cache is empty.
    int FindLengthStep(float d, float threshold, float skipBelow, float& sum) const;
    // The walk of PointAt along flattened points whose step lengths the
    // cache holds: the point at distance and the step it lies on (a point
    // within kWalkTolerance of a joint lies on the next step). False when the
    // cache does not match the points (a damaged record).
    [[nodiscard]] bool WalkToDistance(const std::vector<QPointF>& points, float distance, QPointF& point, QLineF& step,
                        float skipBelow = -1.0f) const;
    static constexpr float kWalkTolerance = 1e-6f;

    // A plain 32-bit count of entries of entrySize bytes, refused when
    // negative or larger than what remains.
    static int32_t ReadBoundedCount(platform::ArchiveReader& ar, int entrySize);

    static QPen GuidePen(int red, int green, int blue, bool dashDot);

    // Marks the read as failed with "文件格式错误!" (a file error by its cause).
    static void ReportReadError(platform::ArchiveReader& ar, const platform::ArchiveError& error);

private:
    void readBase(platform::ArchiveReader& ar, int schema);
};
