/*
 * Checks combined shapes: a block holds elements in slots, joins their outlines by a fill mode and
 * draws them as one picture. The tests add the members first and then call RecalcBounds, which
 * sets the block's frame and each slot relative to it; after a change of the frame, ScaleMembers
 * adjusts the slots. Records are compared as bytes and read back, and pictures are probed at
 * single pixels whose place follows from the frames.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "ShapeTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/shapes/CShapeBlock.h"

#include <gtest/gtest.h>

using namespace shape_test;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

class ShapeBlock : public EnvTest {};

// The slot is left at its defaults; RecalcBounds fills it once the block has at least two members.
std::unique_ptr<CShapeElement> member(const CRendImage& shape)
{
    auto m = std::make_unique<CShapeElement>();
    m->m_element = shape.Clone();
    return m;
}

// Two 100 x 100 rectangles overlapping in (50, 50)-(100, 100), combined.
std::unique_ptr<CShapeBlock> twoRectangles(int fillMode)
{
    CShapeImage a(700), b(700);
    SetFrame(a, 0, 0, 100, 100);
    SetFrame(b, 50, 50, 100, 100);
    auto block = std::make_unique<CShapeBlock>();
    block->m_members.push_back(member(a));
    block->m_members.push_back(member(b));
    // Must follow both additions, as a block with a single member is left alone. The frame becomes
    // (0, 0)-(150, 150).
    block->RecalcBounds();
    block->m_fillMode = fillMode;
    return block;
}

} // namespace

TEST_F(ShapeBlock, DefaultsOfANewBlock)
{
    CShapeBlock block;
    EXPECT_EQ(block.m_kind, kElementCombinedShape);
    EXPECT_EQ(block.m_shapeId, -1);
    EXPECT_EQ(block.m_fillMode, 0);
    ASSERT_EQ(block.m_styles.size(), 1u);
    // A block starts with a thinner line than a single shape, whose default width is 5.
    EXPECT_EQ(block.m_styles[0]->m_lineWidth, 2.0f);
    EXPECT_EQ(block.m_styles[0]->m_fillColor, Env().m_standardColors[7]);
}

TEST_F(ShapeBlock, MemberAndBlockRecords)
{
    CShapeImage shape(701);
    SetFrame(shape, 5, 6, 7, 8);
    CShapeElement m;
    m.m_element = shape.Clone();
    // Four different values, so that two swapped fields would show in the bytes.
    m.m_x = 1, m.m_y = 2, m.m_width = 3, m.m_height = 4;
    // The slot comes first, then the kind of the element (11 for a shape), then the element's own
    // record without a class name.
    EXPECT_EQ(ToHex(Record(m)), ToHex(F32(1) + F32(2) + F32(3) + F32(4) + I32(11) + Record(shape)));

    CShapeBlock block;
    block.m_fillMode = 2;
    block.m_members.push_back(std::make_unique<CShapeElement>(m));
    // The qualified call bypasses the override, so this is just the part of the record that
    // precedes the block's own fields.
    const QByteArray base =
        velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { block.CRendImage::WriteRecord(ar); });
    // The fill mode, then the members as stored objects of CShapeElement.
    const QByteArray head = base + I32(2) + FromHex("0100 ffff 0600 0d00") + QByteArray("CShapeElement") + F32(1);
    // Only the beginning is compared. The hex words are little-endian: one member, the marker of a
    // new class, schema 6 and a name of 13 letters; F32(1) is then the member's m_x.
    EXPECT_EQ(ToHex(Record(block).left(head.size())), ToHex(head));

    auto back = ReadStored(Stored(&block));
    auto* read = dynamic_cast<CShapeBlock*>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_fillMode, 2);
    ASSERT_EQ(read->m_members.size(), 1u);
    EXPECT_EQ(read->m_members[0]->m_width, 3.0f);
    // Equal records also cover the fields that are not compared one by one.
    EXPECT_EQ(Record(*read), Record(block));
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST_F(ShapeBlock, MembersOfOtherKindsAreRefused)
{
    for (int kind : {1, 10, 12, 17}) {
        const QByteArray bytes = F32(1) + F32(2) + F32(3) + F32(4) + I32(kind) + QByteArray(40, '\x01');
        CShapeElement m;
        // Set beforehand, so that the null below proves that a refused kind clears the element.
        m.m_element = std::make_unique<CShapeImage>();
        const qint64 left = velmora::test::ReadBytes(bytes, [&](platform::ArchiveReader& ar) { m.ReadRecord(ar, 6); });
        EXPECT_EQ(m.m_element, nullptr) << kind;
        // The reader stops right after the kind: 16 bytes of slot and 4 of kind are used, the 40
        // filler bytes are untouched.
        EXPECT_EQ(left, 40);
        EXPECT_TRUE(velmora::test::LastReadFailed());
        EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("图形格式错误!")}) << kind; // said, not silent
        // The next kind must again find exactly one message.
        messages.Clear();
    }
    // A member without element is stored as a default shape.
    CShapeElement empty;
    CShapeElement back;
    velmora::test::ReadBytes(Record(empty), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    ASSERT_TRUE(back.m_element);
    EXPECT_EQ(back.m_element->m_kind, kElementShape);
}

TEST_F(ShapeBlock, RecalcBoundsTakesTheTurnedFrames)
{
    CShapeImage a(700), b(700);
    SetFrame(a, 10, 10, 40, 20);
    a.m_rotation = 90; // turned about (30, 20): spans (20, 0)-(40, 40)
    SetFrame(b, 60, 50, 30, 30);
    CShapeBlock block;
    block.m_members.push_back(member(a));
    block.RecalcBounds();
    EXPECT_EQ(block.m_frameWidth, 0); // one member: nothing done
    block.m_members.push_back(member(b));
    block.RecalcBounds();
    // The second shape spans (60, 50)-(90, 80), so the union with the turned first one is (20,
    // 0)-(90, 80), which is 70 x 80.
    EXPECT_EQ(QRectF(block.m_frameX, block.m_frameY, block.m_frameWidth, block.m_frameHeight), QRectF(20, 0, 70, 80));
    EXPECT_EQ(block.m_cropWidth, 70);
    EXPECT_EQ(block.m_photoHeight, 80);
    const CShapeElement& first = *block.m_members[0];
    // Slots count from the block's corner and hold the turned extent: 20 x 40 here, although the
    // shape's own frame is 40 x 20.
    EXPECT_EQ(QRectF(first.m_x, first.m_y, first.m_width, first.m_height), QRectF(0, 0, 20, 40));
    const CShapeElement& second = *block.m_members[1];
    EXPECT_EQ(QRectF(second.m_x, second.m_y, second.m_width, second.m_height), QRectF(40, 50, 30, 30));
}

TEST_F(ShapeBlock, OverlapsByFillMode)
{
    struct Case {
        int mode;
        QRgb overlap;   // inside both rectangles
        QRgb innerEdge; // on the second rectangle's left edge inside the first
    };
    // Mode 0 leaves the overlap empty, mode 1 fills it but keeps the inner edges, mode 2 fills it
    // and drops them.
    for (const Case& c :
         std::vector<Case>{{0, 0, LineColour()}, {1, FillColour(), LineColour()}, {2, FillColour(), FillColour()}}) {
        auto block = twoRectangles(c.mode);
        const QImage* picture = block->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_TRUE(picture);
        // The line (width 2) widens the picture by 1.5 a side.
        const int o = 1;
        const QRgb overlap = picture->pixel(o + 75, o + 75);
        // An empty pixel is judged by its alpha alone.
        if (c.overlap == 0)
            EXPECT_EQ(qAlpha(overlap), 0) << c.mode;
        else
            EXPECT_EQ(overlap, c.overlap) << c.mode;
        EXPECT_EQ(picture->pixel(o + 50, o + 75), c.innerEdge) << c.mode;
        EXPECT_EQ(picture->pixel(o + 25, o + 25), FillColour()) << c.mode;
        // Inside the block's frame but in neither rectangle.
        EXPECT_EQ(qAlpha(picture->pixel(o + 125, o + 25)), 0) << c.mode;
    }
}

TEST_F(ShapeBlock, NestedBlockKeepsItsOwnFillMode)
{
    struct Case {
        int inner, outer;
        bool overlapFilled;
    };
    // In each case the outer mode would give the opposite overlap if it reached the inner
    // rectangles, so the result shows which mode was used.
    for (const Case& c : std::vector<Case>{{2, 0, true}, {0, 1, false}, {1, 0, true}}) {
        auto inner = twoRectangles(c.inner);
        auto outer = std::make_unique<CShapeBlock>();
        CShapeImage other(700);
        SetFrame(other, 200, 0, 50, 50);
        outer->m_members.push_back(member(*inner));
        outer->m_members.push_back(member(other));
        outer->RecalcBounds();
        outer->m_fillMode = c.outer;
        const QImage* picture = outer->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_TRUE(picture);
        EXPECT_EQ(qAlpha(picture->pixel(1 + 75, 1 + 75)) != 0, c.overlapFilled) << c.inner << " in " << c.outer;
        EXPECT_EQ(picture->pixel(1 + 25, 1 + 25), FillColour());
        // The middle of the third shape, which lies 200 to the right of the block's corner.
        EXPECT_EQ(picture->pixel(1 + 225, 1 + 25), FillColour());
    }
}

TEST_F(ShapeBlock, ResizingScalesTheSlots)
{
    auto block = twoRectangles(1);
    block->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    block->m_frameWidth = -300; // mirrored and twice as wide
    block->ScaleMembers();
    EXPECT_EQ(block->m_cropX, -300); // x is the right edge of a mirrored frame
    EXPECT_EQ(block->m_cropWidth, 300);
    // The width went from 150 to 300, so the slot's x of 50 and width of 100 double; the height is
    // unchanged because the frame's height is.
    EXPECT_EQ(block->m_members[1]->m_x, 100);
    EXPECT_EQ(block->m_members[1]->m_width, 200);
    EXPECT_EQ(block->m_members[1]->m_height, 100);
    // A block of no width builds no outline.
    block->m_frameWidth = 0;
    QPainterPath path;
    // The target size is not zero, so the empty path comes from the block's own width.
    block->BuildPath(path, 0, 0, 10, 10);
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(ShapeBlock, StyleApplyIgnoresReshapeAndCloneKeepsMembers)
{
    auto block = twoRectangles(1);
    Env().m_pCurrentStyle->m_lineWidth = 12;
    // Flag 10 lets the line width through.
    Env().m_changeFlags[10] = 1;
    // The 1 asks for a reshape as well. A block has no preset to rebuild, so its id stays -1 and
    // no outline appears.
    block->ApplyCurrentStyle(1);
    EXPECT_EQ(block->m_styles[0]->m_lineWidth, 12.0f);
    EXPECT_EQ(block->m_shapeId, -1);
    EXPECT_TRUE(block->m_outline.empty());

    auto copy = block->Clone();
    auto* c = dynamic_cast<CShapeBlock*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_fillMode, 1);
    ASSERT_EQ(c->m_members.size(), 2u);
    // The clone owns its own elements, so editing one block cannot change the other.
    EXPECT_NE(c->m_members[0]->m_element.get(), block->m_members[0]->m_element.get());
    EXPECT_EQ(c->m_styles.size(), 1u);
    EXPECT_EQ(Record(*c), Record(*block));
}
