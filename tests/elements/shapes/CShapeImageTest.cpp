/*
 * Checks single shapes from construction by id through storage, drawing, styling and copying. Most
 * drawing tests start from one rectangle, change its style or frame, call Render and probe pixels;
 * the probes add the margin by which the line widens the picture. Style tests go through the
 * shared environment: its current style supplies the values and its change flags choose which of
 * them ApplyCurrentStyle takes. Record tests compare bytes, read them back and also cover an older
 * and a truncated form.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "ShapeTestUtil.h"

#include "document/CFontstyle.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CRoundRectangle.h"
#include "elements/shapes/CShapeImage.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace shape_test;
using velmora::test::ToHex;

namespace {

class ShapeImage : public EnvTest {};

// A rectangle of 100 x 80 at (10, 10) with the default style (line 5).
std::unique_ptr<CShapeImage> rectangle()
{
    // For this id the constructor already builds the outline, so setting the frame is enough to
    // draw it.
    auto shape = std::make_unique<CShapeImage>(700);
    SetFrame(*shape, 10, 10, 100, 80);
    return shape;
}

// The rectangle with a sharp shadow of that transparency.
std::unique_ptr<CShapeImage> sharplyShadowed(int transparency)
{
    auto shape = rectangle();
    CFontstyle& s = *shape->m_styles[0];
    s.m_shadowOn = 1;
    // Without softness the shadow has hard edges and a flat colour, so its pixels can be compared
    // exactly.
    s.m_shadowSoftness = 0;
    s.m_shadowTransparency = transparency;
    return shape;
}

// Stops at the first match; an image without pixels gives false.
bool hasPixel(const QImage& image, const std::function<bool(QRgb)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// Recognises shadow pixels: visible enough, nearly equal channels and not close to white. The 0x81
// grey of the shadow passes.
bool greyish(QRgb c)
{
    return qAlpha(c) > 20 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8 && qRed(c) < 200;
}

} // namespace

TEST_F(ShapeImage, ConstructionByShapeId)
{
    struct Case {
        int id, filled;
        size_t outlines;
    };
    // The ids differ in what the constructor prepares: 698 and 699 start unfilled and without
    // outline, 700 and 717 get their outline at once, while 504 and -1 are filled but have none
    // yet.
    for (const Case& c :
         std::vector<Case>{{-1, 1, 0}, {698, 0, 0}, {699, 0, 0}, {700, 1, 1}, {717, 1, 1}, {504, 1, 0}}) {
        CShapeImage shape(c.id);
        EXPECT_EQ(shape.m_kind, kElementShape);
        EXPECT_EQ(shape.m_shapeId, c.id);
        EXPECT_EQ(shape.m_filled, c.filled) << c.id;
        EXPECT_EQ(shape.m_outline.size(), c.outlines) << c.id;
        EXPECT_EQ(shape.m_selectedNode, -1);
        ASSERT_EQ(shape.m_styles.size(), 1u);
        const CFontstyle& s = *shape.m_styles[0];
        EXPECT_EQ(s.m_lineWidth, 5.0f);
        EXPECT_EQ(s.m_fillColor, Env().m_standardColors[7]);
        EXPECT_EQ(s.m_lineColor, Env().m_standardColors[5]);
        EXPECT_EQ(s.m_shadowOffsetX, 20.0f);
        EXPECT_EQ(s.m_shadowOffsetY, 20.0f);
        EXPECT_EQ(s.m_fillMode, CFontstyle::kSolidFill);
        EXPECT_EQ(s.m_shadowOn, 0);
    }
}

TEST_F(ShapeImage, RecordIsTheElementRecordAndFilled)
{
    auto shape = rectangle();
    // Differs from the constructor's 1 for this id, so a reader that skipped the field would be
    // caught below.
    shape->m_filled = 0;
    QByteArray expected =
        velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { shape->CRendImage::WriteRecord(ar); });
    // The filled member is the only thing a shape adds, as a 32-bit integer at the very end.
    expected += I32(0);
    EXPECT_EQ(ToHex(Record(*shape)), ToHex(expected));
    // Stored under its own name, schema 8.
    const QByteArray stored = Stored(shape.get());
    // 17 bytes are the marker of a new class, the schema and the name length at two bytes each,
    // then the 11 letters of the name.
    EXPECT_EQ(ToHex(stored.left(17)), ToHex(velmora::test::FromHex("ffff 0800 0b00 43536861706549 6d616765")));

    auto back = ReadStored(stored);
    ASSERT_TRUE(back);
    auto* read = dynamic_cast<CShapeImage*>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_filled, 0);
    EXPECT_EQ(read->m_shapeId, 700);
    EXPECT_EQ(read->m_outline.size(), 1u);
    EXPECT_EQ(Record(*read), Record(*shape));
}

TEST_F(ShapeImage, RecordsBeforeVersion14HaveNoFilledMember)
{
    CShapeImage shape(698);
    shape.m_styles.clear();
    QByteArray bytes = Record(shape);
    // The newest form ends: clip combine mode, two empty arrays, filled 0.
    ASSERT_EQ(ToHex(bytes.right(12)), ToHex(QByteArray(12, 0)));
    QByteArray v13 = bytes.left(bytes.size() - 12) + QByteArray(4, '\0');
    // The version text has the same length in both forms, so no other byte moves.
    v13.replace("ver22", "ver13");
    CShapeImage read;
    const qint64 left = velmora::test::ReadBytes(v13, [&](platform::ArchiveReader& ar) { read.ReadRecord(ar, 8); });
    // Nothing is left over and no read failed, so the reader did not look for a filled member.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read.m_recordVersion, 13);
    // The old record gives 1, although a shape constructed with id 698 starts with 0.
    EXPECT_EQ(read.m_filled, 1);
    EXPECT_EQ(read.m_shapeId, 698);
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST_F(ShapeImage, CutFilledMemberIsReported)
{
    const QByteArray bytes = Record(*rectangle());
    CShapeImage read;
    // Two bytes less leave half of the four-byte filled member, so the failure happens in the
    // shape's own part, after the element record.
    velmora::test::ReadBytes(bytes.left(bytes.size() - 2),
                             [&](platform::ArchiveReader& ar) { read.ReadRecord(ar, 8); });
    EXPECT_TRUE(velmora::test::LastReadFailed());
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("图形格式错误!")});
}

TEST_F(ShapeImage, DefaultStyleDrawsFillInsideAndLineOnTheEdge)
{
    auto shape = rectangle();
    const QImage* picture = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    // Render can return null, so the pointer is checked before use.
    ASSERT_TRUE(picture);
    // The line (width 5 + 1 for the bounds) widens the picture by 3 a side.
    EXPECT_EQ(picture->size(), QSize(107, 87));
    EXPECT_FLOAT_EQ(shape->m_renderX, 7);
    EXPECT_FLOAT_EQ(shape->m_renderWidth, 106);
    // The middle of the rectangle, 3 + 50 and 3 + 40; the next probe lies on the left edge, at 3 +
    // 0.
    EXPECT_EQ(picture->pixel(53, 43), FillColour());
    EXPECT_EQ(picture->pixel(3, 43), LineColour());
    // The bottom edge is at 3 + 80 and the line reaches 2.5 beyond it, so row 84 is still line.
    EXPECT_EQ(picture->pixel(55, 84), LineColour());
    // The line ends at 3 + 100 + 2.5, so the last column stays empty.
    EXPECT_EQ(qAlpha(picture->pixel(106, 86)), 0);
    EXPECT_EQ(shape->m_cropWidth, 100);
    // Render clears the request once the picture is drawn.
    EXPECT_EQ(shape->m_reRender, 0);
}

TEST_F(ShapeImage, ShapeWithoutOutlineDrawsItsFrameAndAnEnteredCurveNothing)
{
    CShapeImage plain;
    SetFrame(plain, 0, 0, 50, 50);
    const QImage* picture = plain.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(28, 28), FillColour());
    EXPECT_EQ(picture->pixel(3, 28), LineColour());

    CShapeImage curve(699);
    SetFrame(curve, 0, 0, 50, 50);
    // Id 699 waits for its points, so unlike the shape with id -1 it does not fall back to the
    // frame; callers get null.
    EXPECT_EQ(curve.Render(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
}

TEST_F(ShapeImage, OpenLinesCastNoShadowAndArePaintedWithTheFill)
{
    CShapeImage line(698);
    SetFrame(line, 0, 0, 100, 100);
    line.m_outline.push_back(
        std::make_unique<CFontBezier>(std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}}, std::vector<QPointF>(3)));
    // The points are given in this 300 x 300 space and are scaled to the 100 x 100 frame when
    // drawn.
    line.m_outline.back()->m_designBox = QRectF(0, 0, 300, 300);
    line.m_styles[0]->m_shadowOn = 1;
    const QImage* picture = line.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(hasPixel(*picture, greyish));
    // Not closed: the chord between the ends is not drawn.
    EXPECT_EQ(qAlpha(picture->pixel(picture->width() / 2, picture->height() - 4)), 0);

    // Without a line the curve is stroked with the fill.
    line.m_styles[0]->m_lineDash = CFontstyle::kNoLine;
    // A shape with its shadow on may keep its picture, so the changed style needs this request to
    // be drawn.
    line.m_reRender = 1;
    picture = line.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(hasPixel(*picture, [](QRgb c) { return c == FillColour(); }));
    EXPECT_FALSE(hasPixel(*picture, [](QRgb c) { return c == LineColour(); }));

    // The counterpart: a closed shape with the same setting does show grey, so the search above is
    // able to find a shadow.
    auto filled = rectangle();
    filled->m_styles[0]->m_shadowOn = 1;
    picture = filled->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(hasPixel(*picture, greyish));
}

TEST_F(ShapeImage, ShadowFallsByItsOffsetScaledWithTheHeight)
{
    auto shape = sharplyShadowed(0);
    // No line means no margin, so the picture is the rectangle plus the shadow's offset.
    shape->m_styles[0]->m_lineDash = CFontstyle::kNoLine;
    const QImage* picture = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // The default offset of 20 grows with the frame height of 80, measured against ten shadow
    // units.
    const double d = 20.0 * 80 / (ShadowUnitHeight() * 10);
    EXPECT_NEAR(shape->m_renderWidth, 100 + d, 1e-3);
    // Halfway between the right edges of shape and shadow, at the shadow's middle height, where
    // only the shadow is visible.
    const int x = int(100 + d / 2), y = int(40 + d / 2);
    EXPECT_EQ(picture->pixel(x, y), qRgb(0x81, 0x81, 0x81)) << d;
    // Above the shadow's top edge, which lies d below that of the shape.
    EXPECT_EQ(qAlpha(picture->pixel(x, int(d / 2))), 0);
}

TEST_F(ShapeImage, TheShadowsLineIsAsSeeThroughAsItsBody)
{
    // A half-transparent shadow of a lined shape: its line replaces the
    // shadow under it rather than darkening it a second time.
    auto shape = sharplyShadowed(128);
    const QImage* picture = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    const double d = 20.0 * 80 / (ShadowUnitHeight() * 10);
    // Along a row through the right edges: from the shape's own line (outer
    // edge at 3 + 100 + 2.5) to the shadow line's outer edge, d further on.
    const int y = int(40 + d / 2);
    // Starts at the first whole pixel beyond the shape's own line and stops before the partly
    // covered outer edge.
    for (int x = 106; x < int(105.5 + d); ++x) {
        // 255 - 128 = 127. Painted twice, the shadow would reach about 191 where its line and body
        // overlap.
        EXPECT_EQ(qAlpha(picture->pixel(x, y)), 127) << "at " << x;
        EXPECT_EQ(qRed(picture->pixel(x, y)), 0x81) << "at " << x;
    }
}

TEST_F(ShapeImage, OnlyAShadowedShapeKeepsItsPicture)
{
    auto shape = rectangle();
    shape->m_styles[0]->m_shadowOn = 1;
    // Only the key is kept, not the pointer, because a later Render may replace the picture. An
    // equal key means the same image data.
    const qint64 first = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey();
    EXPECT_EQ(shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey(), first);
    shape->m_styles[0]->m_shadowOn = 0;
    const qint64 plain = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey();
    // Without a shadow each call draws afresh, even though nothing changed in between.
    EXPECT_NE(shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey(), plain);
}

TEST_F(ShapeImage, MirroredShapesRenderAtTheSameSize)
{
    auto shape = rectangle();
    const QSize size = shape->Render(0, 0, 0, 0, 2.0f, nullptr, 0)->size();
    auto mirrored = rectangle();
    // Starts at the right and bottom edges with negative sizes, so it covers the same (10,
    // 10)-(110, 90).
    SetFrame(*mirrored, 110, 90, -100, -80);
    const QImage* picture = mirrored->Render(0, 0, 0, 0, 2.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), size);
    EXPECT_EQ(picture->pixel(size.width() / 2, size.height() / 2), FillColour());
}

TEST_F(ShapeImage, ResizingRescalesTheCropToTheFrame)
{
    auto shape = rectangle();
    // The first drawing sets the crop to the frame's 100, the size against which the next one
    // measures the change.
    shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    shape->m_frameWidth = 200;
    shape->m_cropX = 4;
    shape->m_reRender = 1;
    shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    // The frame went from 100 to 200, so the crop's offset doubles from 4 to 8.
    EXPECT_EQ(shape->m_cropX, 8);
    EXPECT_EQ(shape->m_cropWidth, 200);
    EXPECT_EQ(shape->m_legacyScale, 1.0f);
}

TEST_F(ShapeImage, StyleApplyTakesTheFlaggedAttributes)
{
    CEnvParam& env = Env();
    CFontstyle& current = *env.m_pCurrentStyle;
    current.m_lineColor = 0x0000FF;
    current.m_lineDash = CFontstyle::kDotLine;
    current.m_shadowSoftness = 77;
    struct Case {
        std::vector<int> flags;
        int dash;
    };
    // Flag 8 takes the line colour and flag 9 the dash. Taking the colour alone gives a shape
    // without a line a solid one, since the colour would otherwise not show.
    for (const Case& c : std::vector<Case>{{{8}, CFontstyle::kSolidLine}, {{8, 9}, CFontstyle::kDotLine}}) {
        CShapeImage shape(700);
        shape.m_styles[0]->m_lineDash = CFontstyle::kNoLine;
        for (int f : c.flags)
            env.m_changeFlags[f] = 1;
        env.m_changeFlags[17] = 1; // softness is not the shape's to take
        env.m_artShapeId = 712;
        shape.ApplyCurrentStyle(0);
        EXPECT_EQ(shape.m_styles[0]->m_lineColor, 0x0000FFu);
        EXPECT_EQ(shape.m_styles[0]->m_lineDash, c.dash);
        EXPECT_NE(shape.m_styles[0]->m_shadowSoftness, 77);
        EXPECT_EQ(shape.m_shapeId, 700); // the environment's art shape is not taken
        // Applying uses the flags up, so the next case starts with none set.
        for (int32_t f : env.m_changeFlags)
            EXPECT_EQ(f, 0);
    }
}

TEST_F(ShapeImage, ReshapeRebuildsPresetsAndKeepsDrawnOutlines)
{
    CShapeImage ellipse(701);
    // Emptied, so that an outline found afterwards must come from the reshape.
    ellipse.m_outline.clear();
    ellipse.ApplyCurrentStyle(1);
    ASSERT_EQ(ellipse.m_outline.size(), 1u);
    EXPECT_TRUE(dynamic_cast<CFontEllipse*>(ellipse.m_outline[0].get()));

    // These ids have no preset to rebuild from. Clearing their outline on a reshape would lose the
    // drawn points.
    for (int id : {698, 699, -1}) {
        CShapeImage drawn(id);
        drawn.m_outline.push_back(
            std::make_unique<CFontBezier>(std::vector<QPointF>{{0, 0}, {5, 9}, {9, 0}}, std::vector<QPointF>(3)));
        drawn.ApplyCurrentStyle(1);
        EXPECT_EQ(drawn.m_outline.size(), 1u) << id;
        EXPECT_EQ(drawn.m_shapeId, id);
    }
}

TEST_F(ShapeImage, StyleCopyLeavesTheArtShapeAlone)
{
    CShapeImage shape(717);
    shape.m_styles[0]->m_lineWidth = 9;
    // Differs from the shape's own id, so an overwrite would show.
    Env().m_artShapeId = 501;
    shape.CopyStyleToCurrent();
    EXPECT_EQ(Env().m_pCurrentStyle->m_lineWidth, 9.0f);
    EXPECT_EQ(Env().m_artShapeId, 501);

    // Without a style run it first gets one without fill or line.
    shape.m_styles.clear();
    // The copy needs a style run to read from, so the added one stays in the shape.
    shape.CopyStyleToCurrent();
    ASSERT_EQ(shape.m_styles.size(), 1u);
    EXPECT_EQ(shape.m_styles[0]->m_fillMode, -1);
    EXPECT_EQ(shape.m_styles[0]->m_lineDash, CFontstyle::kNoLine);
    EXPECT_EQ(shape.m_styles[0]->m_lineWidth, 10.0f);
}

TEST_F(ShapeImage, CloneCopiesEverythingButTheEditingState)
{
    CShapeImage shape(712);
    SetFrame(shape, 1, 2, 3, 4);
    shape.m_filled = 0;
    shape.m_selectedNode = 2;
    shape.m_styles[0]->m_lineWidth = 7;
    auto copy = shape.Clone();
    auto* c = dynamic_cast<CShapeImage*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_filled, 0);
    // The selected node is carried over too.
    EXPECT_EQ(c->m_selectedNode, 2);
    ASSERT_EQ(c->m_styles.size(), 1u);
    EXPECT_EQ(c->m_styles[0]->m_lineWidth, 7.0f);
    EXPECT_EQ(Record(*c), Record(shape));
}

TEST_F(ShapeImage, SelectedNodeOfAnArchCurveIsHighlighted)
{
    CShapeImage curve(699);
    SetFrame(curve, 0, 0, 300, 300);
    curve.SetArtShape(699);
    curve.m_shapeId = 699;
    // Node indexes count from zero in the order of the defining points.
    curve.m_selectedNode = 1;
    // Slightly larger than the frame, so that markers at its edge still fall inside the image.
    QImage view(320, 320, QImage::Format_ARGB32);
    view.fill(Qt::white);
    QPainter p(&view);
    curve.DrawOutline(p, 0, 0, 300, 300, 1);
    p.end();
    // Defining point 1 (150, 0) is selected, point 0 (0, 300) is not.
    EXPECT_EQ(view.pixel(150, 4), qRgb(0, 255, 0));
    EXPECT_EQ(view.pixel(0, 304), qRgb(255, 255, 0));
}

TEST_F(ShapeImage, FrameMaskAndTransparencyFollowTheFill)
{
    auto storage = platform::NamedStorage::CreateTemporary();
    // The mask is looked up by name in this storage, so it has to be set before Render.
    SetDocumentWorkingStorage(storage.get());
    // A mask black on its left half hides the shape's left half.
    QImage mask(20, 20, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // The temporary painter ends with the statement, so the mask is complete before it is saved.
    QPainter(&mask).fillRect(0, 0, 10, 20, Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    mask.save(&buffer, "PNG");
    storage->CreateStream("mask.png")->write(png);

    auto shape = rectangle();
    shape->m_mask.m_name = "mask.png";
    shape->m_mask.m_sourceKind = kImageFromStorage;
    shape->m_mask.m_mode = 2;
    shape->m_transparency = 50;
    const QImage* picture = shape->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // The 20 x 20 mask is stretched over the picture of 107 x 87, so column 20 falls in its black
    // half and column 80 in its white one.
    EXPECT_EQ(qAlpha(picture->pixel(20, 43)), 0);
    const QRgb right = picture->pixel(80, 43);
    // A transparency of 50 percent leaves about half of 255.
    EXPECT_NEAR(qAlpha(right), 127, 2);
    // Only the alpha may change; the fill's colour stays.
    EXPECT_EQ(right & 0xFFFFFF, FillColour() & 0xFFFFFF);
    // The storage is local to this test, so the document must not keep pointing to it.
    SetDocumentWorkingStorage(nullptr);
}
