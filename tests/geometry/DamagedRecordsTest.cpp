/*
 * Puts outlines through damaged input and checks the guide lines of three text paths. For the
 * records, each kind of outline is written once, then its bytes are cut or altered and read into a
 * fresh object of the same type code. That object is then drawn, measured, dragged and cloned, so
 * a bad count or coordinate shows up where it would be used. The guide test paints on a bitmap and
 * counts pixels of the expected colour.
 */
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "document/CEnvParam.h"
#include "geometry/CBSpline.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CPolyShape.h"
#include "geometry/CreateShapeElement.h"

#include <QImage>
#include <QPainter>

using namespace outline_test;

namespace {

// Every kind of outline, as the factory and the canvas make them.
OutlineArray everyKind()
{
    OutlineArray all;
    // The range follows the shape ids, so an id added inside it is covered without a change here.
    // The factory must return an object for each one, since the loop below uses the entries
    // unchecked.
    for (int id = shape_ids::kStraightLine; id <= shape_ids::kLastBasicShape; ++id)
        all.push_back(CreateShapeElement(id, 11));
    all.push_back(std::make_unique<CBSpline>(std::vector<QPointF>{{0, 0}, {50, 80}, {120, 10}, {300, 300}}, 2));
    all.push_back(std::make_unique<CPolyShape>(std::vector<QPointF>{{0, 0}, {50, 80}, {120, 10}},
                                               std::vector<uint32_t>{1, 4, 1}, 2, 4));
    all.push_back(std::make_unique<CFont3pCircle>(1, QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), 0.0));
    for (auto& o : all)
        o->m_designBox = o->m_designBox.isEmpty() ? kBox300 : o->m_designBox;
    return all;
}

// Whatever a reader left behind is drawn, measured and dragged without failing.
void exercise(CFontElement& o)
{
    const QRectF target(10, 10, -200, 150);
    PathOf(o, target);
    const float length = o.GetPathLength();
    QPointF normal;
    // Positions are asked for only when there is a length table, since a cut record can leave an
    // outline without segments.
    if (!o.m_lengths.empty()) {
        o.PointAt(0, normal);
        o.PointAt(length / 2, normal);
    }
    std::vector<QPointF> h, f, t;
    o.GetAdjustHandles(h, f, t, target);
    PathBuilder preview;
    o.AddAdjustedPath(preview, target, {20, 30}, {0, 0}, 0);
    o.ApplyAdjust(target, {20, 30}, {0, 0}, 1);
    // Drawn again because the drag has just rewritten stored values.
    PathOf(o, target);
    o.Clone();
}

} // namespace

// Every record cut short at every length, and with each byte in turn set to
// 0xff: the reader reports, and the object stays safe to use.
TEST(DamagedRecords, CutAndCorruptedRecordsNeverBreakTheOutline)
{
    velmora::test::MessageRecorder messages;
    for (const auto& outline : everyKind()) {
        const QByteArray record = Written([&](platform::ArchiveWriter& ar) { outline->WriteRecord(ar); });
        SCOPED_TRACE(outline->m_typeCode);
        // Stops one byte short of the full record, which would read without an error.
        for (int cut = 0; cut < record.size(); ++cut) {
            auto copy = CFontElement::CreateByTypeCode(outline->m_typeCode);
            Reading(record.left(cut), [&](platform::ArchiveReader& ar) { copy->ReadRecord(ar, 6); });
            EXPECT_TRUE(velmora::test::LastReadFailed()) << cut;
            exercise(*copy);
        }
        // No read failure is expected here, because a changed byte can still form a valid value.
        for (int i = 0; i < record.size(); ++i) {
            QByteArray corrupt = record;
            corrupt[i] = char(0xff);
            auto copy = CFontElement::CreateByTypeCode(outline->m_typeCode);
            Reading(corrupt, [&](platform::ArchiveReader& ar) { copy->ReadRecord(ar, 6); });
            exercise(*copy);
        }
    }
}

TEST(DrawGuides, ThinGuidePensOfTheTextPaths)
{
    struct Case {
        std::unique_ptr<CFontElement> outline;
        QColor colour;
    };
    std::vector<Case> cases;
    cases.push_back({CreateShapeElement(698, 10), QColor(125, 155, 0)});
    cases.push_back({CreateShapeElement(699, 10), QColor(125, 155, 0)});
    cases.push_back({CreateShapeElement(701, 10), QColor(255, 155, 0)});
    for (Case& c : cases) {
        QImage image(300, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        c.outline->DrawGuides(painter, kBox300, 0);
        // Painting has to be finished before the pixels are read.
        painter.end();
        int hits = 0;
        for (int y = 0; y < 300; ++y) {
            // Only exact matches count, so pixels blended with the white ground are left out. That
            // is why the check below asks for more than 20 and not for an exact number.
            for (int x = 0; x < 300; ++x)
                hits += image.pixelColor(x, y) == c.colour;
        }
        EXPECT_GT(hits, 20) << c.outline->m_typeCode;
    }
}
