/*
 * Checks picture groups: how a CBlockImage wraps its members in CBlockRImage, works out its
 * bounds, scales, draws, stores and reads itself. RecalcBounds unites the members' rectangles and
 * turns them into corners relative to the group. A later Render or ScaleMembers compares the frame
 * with the crop size, scales those corners by the ratio and writes them back to the elements.
 * Tests that go on to scale or draw therefore copy the frame into the crop fields after
 * RecalcBounds. The storage tests compare whole records byte for byte, and also feed in cut and
 * deeply nested ones.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "ShapeTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/ElementKindFactory.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace shape_test;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

class PictureGroup : public EnvTest {};

std::unique_ptr<CShapeImage> renderedSquare(float x, float y)
{
    auto s = std::make_unique<CShapeImage>(700);
    SetFrame(*s, x, y, 40, 40);
    // Rendering fills in the render rectangle, which the group's bounds are computed from: a
    // square at (10, 10) gets (7, 7, 46, 46).
    s->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    return s;
}

// Two squares of 40 with the default line (pictures 3 wider a side), grouped
// as the canvas groups them.
std::unique_ptr<CBlockImage> groupOfTwo()
{
    auto group = std::make_unique<CBlockImage>();
    // The square is a temporary that dies at the end of the statement, so the wrapper has to hold
    // a copy of its own.
    group->m_members.push_back(std::make_unique<CBlockRImage>(*renderedSquare(10, 10)));
    group->m_members.push_back(std::make_unique<CBlockRImage>(*renderedSquare(60, 30)));
    group->RecalcBounds();
    // Must follow RecalcBounds, which sets the frame. With crop and frame equal the group stands
    // at scale 1; a test resizes it by changing the frame alone.
    group->m_cropX = group->m_frameX;
    group->m_cropY = group->m_frameY;
    group->m_cropWidth = group->m_frameWidth;
    group->m_cropHeight = group->m_frameHeight;
    group->m_reRender = 1;
    return group;
}

QRectF frameOf(const CRendImage& e)
{
    // QRectF does not normalise by itself, so a negative width or height of a mirrored element
    // stays visible in comparisons.
    return QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
}

} // namespace

TEST_F(PictureGroup, MemberRecordCarriesCornersKindAndElement)
{
    CShapeImage shape(717);
    CBlockRImage m(shape);
    // Numbers the sixteen values in the order they are stored: element corner 0 is (1, 2), render
    // corner 0 is (3, 4), element corner 1 is (5, 6), up to render corner 3 with (15, 16). A
    // swapped pair would show at once.
    for (int i = 0; i < 4; ++i) {
        m.m_elementCorners[i] = QPointF(4 * i + 1, 4 * i + 2);
        m.m_renderCorners[i] = QPointF(4 * i + 3, 4 * i + 4);
    }
    QByteArray expected;
    for (int v = 1; v <= 16; ++v)
        expected += F32(float(v));
    // The kind, 11 for a CShapeImage, stands before the element's record, so the reader knows
    // which class to create before it reads on.
    expected += I32(11) + Record(*m.m_element);
    EXPECT_EQ(ToHex(Record(m)), ToHex(expected));
    // The class header: the mark for a new class, version 6, the name length 12 and the name
    // itself, 2 + 2 + 2 + 12 = 18 bytes. The same 6 is passed to ReadRecord below.
    EXPECT_EQ(ToHex(Stored(&m).left(18)), ToHex(FromHex("ffff 0600 0c00") + QByteArray("CBlockRImage")));

    CBlockRImage back;
    velmora::test::ReadBytes(Record(m), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    ASSERT_TRUE(dynamic_cast<CShapeImage*>(back.m_element.get()));
    EXPECT_EQ(back.m_elementCorners, m.m_elementCorners);
    EXPECT_EQ(back.m_renderCorners, m.m_renderCorners);
    EXPECT_EQ(back.m_dirty, 0);
}

TEST_F(PictureGroup, KindFactoryMakesTheKindsItKnows)
{
    struct Case {
        int kind;
        const char* className;
    };
    for (const Case& c : std::vector<Case>{{1, "CRendImage"},
                                           {2, "CRendImage"},
                                           {7, "CTextImage"},
                                           {10, "CArtfont"},
                                           {11, "CShapeImage"},
                                           {12, "CBlockImage"},
                                           {15, "CCartoonImage"},
                                           {16, "CShapeBlock"},
                                           {17, "CCalendarImage"},
                                           {3, nullptr},
                                           {0, nullptr},
                                           {-1, nullptr}}) {
        std::unique_ptr<CRendImage> made = CreateElementOfKind(c.kind);
        // Kinds whose class another library adds appear once it registers.
        const bool known = c.className && platform::ClassRegistry::Find(c.className);
        ASSERT_EQ(made != nullptr, known) << c.kind;
        if (made) {
            EXPECT_EQ(std::string(made->GetClassInfo().name), c.className);
            // Kinds 1 and 2 share a class, so only the kind set on the element tells them apart.
            EXPECT_EQ(made->m_kind, c.kind);
        }
    }
}

TEST_F(PictureGroup, UnknownMemberKindsLeaveTheMemberEmpty)
{
    for (int kind : {3, 17, 99}) {
        // Kind 17 is passed over when its class is registered in this program; the test is about
        // kinds the factory cannot make.
        if (CreateElementOfKind(kind))
            continue;
        // 64 zero bytes fill the sixteen corner floats, so the kind is the next value read. The 20
        // bytes after it are filler that must stay unread.
        QByteArray bytes(64, '\0');
        bytes += I32(kind) + QByteArray(20, '\x07');
        // Starts out with an element, so the null checked below shows that a failed read drops the
        // old one.
        CBlockRImage m(CRendImage{});
        const qint64 left = velmora::test::ReadBytes(bytes, [&](platform::ArchiveReader& ar) { m.ReadRecord(ar, 6); });
        EXPECT_EQ(m.m_element, nullptr) << kind;
        EXPECT_EQ(left, 20); // nothing more is read
        EXPECT_TRUE(velmora::test::LastReadFailed());
        EXPECT_EQ(messages.Messages().value(0), QStringLiteral("图片格式错误!")) << kind; // said, not silent
        // Cleared so that the next kind's message is again the first in the list.
        messages.Clear();
    }
    // A member stored without element reads back as a photo; kind 2 stays 2.
    CBlockRImage empty;
    CBlockRImage back;
    velmora::test::ReadBytes(Record(empty), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    ASSERT_TRUE(back.m_element);
    EXPECT_EQ(back.m_element->m_kind, kElementPhoto);
    CRendImage second;
    second.m_kind = kElementPhoto2;
    CBlockRImage two(second);
    // Reads into the same member again; the photo from the first read has to give way to the new
    // element.
    velmora::test::ReadBytes(Record(two), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_EQ(back.m_element->m_kind, kElementPhoto2);
}

TEST_F(PictureGroup, GroupRecordAndOverlay)
{
    CBlockImage group;
    group.m_renderOffsetX = -0.25f;
    group.m_renderOffsetY = -0.5f;
    group.m_renderWidth = 10;
    group.m_renderHeight = 20;
    // The qualified call writes the base part alone. The group's record must start with exactly
    // these bytes.
    const QByteArray base =
        velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { group.CRendImage::WriteRecord(ar); });
    // After the base part come the empty member list as two zero bytes, four floats and the
    // overlay flag 0, 2 + 16 + 4 = 22 bytes.
    EXPECT_EQ(ToHex(Record(group)),
              ToHex(base + FromHex("0000") + F32(-0.25f) + F32(-0.5f) + F32(10) + F32(20) + I32(0)));

    group.m_overlay = std::make_unique<CRendImage>();
    group.m_overlay->m_name = "over.png";
    group.m_members.push_back(std::make_unique<CBlockRImage>(CShapeImage(701)));
    const QByteArray stored = Stored(&group);
    auto back = ReadStored(stored);
    auto* read = dynamic_cast<CBlockImage*>(back.get());
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->m_overlay);
    EXPECT_EQ(read->m_overlay->m_name, "over.png");
    EXPECT_EQ(read->m_renderOffsetY, -0.5f);
    EXPECT_EQ(read->m_renderHeight, 20);
    EXPECT_EQ(read->m_reRender, 1);
    ASSERT_EQ(read->m_members.size(), 1u);
    // Writing the group again and comparing all bytes also covers the stored fields that are not
    // checked one by one.
    EXPECT_EQ(Stored(read), stored);
}

TEST_F(PictureGroup, RecalcBoundsSpansTheMembers)
{
    auto group = groupOfTwo();
    // The frames span 10 to 50 and 60 to 100 across, 10 to 50 and 30 to 70 down; together that is
    // 90 by 60 from (10, 10).
    EXPECT_EQ(frameOf(*group), QRectF(10, 10, 90, 60));
    // Render rectangles: (7, 7, 46, 46) and (57, 27, 46, 46).
    EXPECT_EQ(QRectF(group->m_renderX, group->m_renderY, group->m_renderWidth, group->m_renderHeight),
              QRectF(7, 7, 96, 66));
    // The offset is the distance from frame to render corner as a fraction of the frame size: (7 -
    // 10) / 90 across and (7 - 10) / 60 down.
    EXPECT_FLOAT_EQ(group->m_renderOffsetX, -3.0f / 90);
    EXPECT_FLOAT_EQ(group->m_renderOffsetY, -3.0f / 60);
    const CBlockRImage& second = *group->m_members[1];
    // Element corners are measured from the group's frame corner: (60 - 10, 30 - 10) for the top
    // left, (100 - 10, 70 - 10) for the bottom right.
    EXPECT_EQ(second.m_elementCorners[0], QPointF(50, 20));
    EXPECT_EQ(second.m_elementCorners[3], QPointF(90, 60));
    // Render corners are measured from the group's render corner instead: (57 - 7, 27 - 7), which
    // happens to give the same point.
    EXPECT_EQ(second.m_renderCorners[0], QPointF(50, 20));

    // One member: nothing changes; offsets stay 0 when the render rectangle
    // starts right of the frame.
    CBlockImage single;
    single.m_members.push_back(std::make_unique<CBlockRImage>(*renderedSquare(10, 10)));
    single.RecalcBounds();
    EXPECT_EQ(single.m_frameWidth, 0);
    EXPECT_EQ(single.m_members[0]->m_elementCorners[3], QPointF(0, 0));
}

TEST_F(PictureGroup, RenderOffsetsAreNeverPositiveAndStartFromZero)
{
    // Members given as frame and render rectangle; the offsets start stale
    // to show that every computation begins at 0.
    struct Box {
        float x, y, w, h, rx, ry, rw, rh;
    };
    // In each case the frames unite to a width of 90 from (10, 10). The first reaches out by 3 and
    // 6, giving -3 / 90 and -6 / 60. In the second, 12 - 10 would give a positive offset, which
    // becomes 0. In the last, the height of 0 leaves both offsets at 0, even the one across, where
    // -3 / 90 could be computed.
    const struct {
        const char* what;
        Box a, b;
        float wantX, wantY;
    } cases[] = {
        {"render rectangle reaches out", {10, 10, 40, 40, 7, 4, 46, 52}, {60, 30, 40, 40, 57, 27, 46, 46}, -3.0f / 90,
         -6.0f / 60},
        {"render rectangle right of and below the frame",
         {10, 10, 40, 40, 12, 12, 36, 36},
         {60, 30, 40, 40, 62, 32, 36, 36},
         0,
         0},
        {"render rectangle only below", {10, 10, 40, 40, 7, 12, 46, 36}, {60, 30, 40, 40, 57, 32, 46, 36}, -3.0f / 90, 0},
        {"a group of no height", {10, 10, 40, 0, 7, 7, 46, 6}, {60, 10, 40, 0, 57, 7, 46, 6}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBlockImage group;
        for (const Box& b : {c.a, c.b}) {
            CShapeImage e(700);
            SetFrame(e, b.x, b.y, b.w, b.h);
            // Set by hand instead of by rendering, and before the wrapper is made, since the
            // wrapper works on a copy of the element.
            e.m_renderX = b.rx;
            e.m_renderY = b.ry;
            e.m_renderWidth = b.rw;
            e.m_renderHeight = b.rh;
            group.m_members.push_back(std::make_unique<CBlockRImage>(e));
        }
        group.m_renderOffsetX = -0.7f;
        group.m_renderOffsetY = -0.7f;
        group.RecalcBounds();
        EXPECT_FLOAT_EQ(group.m_renderOffsetX, c.wantX);
        EXPECT_FLOAT_EQ(group.m_renderOffsetY, c.wantY);
    }
}

TEST_F(PictureGroup, MirroredMembersKeepTheirSign)
{
    // Corners back to the element, as they are and scaled twice from the
    // group's corner: a mirrored axis stays mirrored about the same centre.
    const struct {
        float w, h;
    } signs[] = {{40, 30}, {-40, 30}, {40, -30}, {-40, -30}};
    for (const auto& s : signs) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        CShapeImage e(700);
        // A mirrored axis starts at the far edge: x = 90 with width -40 covers 50 to 90, the same
        // as x = 50 with width 40. All four cases thus cover the same area and differ only in
        // sign.
        SetFrame(e, s.w < 0 ? 90 : 50, s.h < 0 ? 50 : 20, s.w, s.h);
        CBlockRImage m(e);
        m.UpdateCorners();
        m.ApplyCornersToElement();
        EXPECT_EQ(frameOf(*m.m_element), frameOf(e));
        // Doubling the corners doubles position and size alike, so a frame at 90 with width -40
        // must come back at 180 with width -80.
        for (QPointF& p : m.m_elementCorners)
            p *= 2;
        m.ApplyCornersToElement();
        EXPECT_EQ(frameOf(*m.m_element), QRectF(s.w < 0 ? 180 : 100, s.h < 0 ? 100 : 40, 2 * s.w, 2 * s.h));
    }
}

TEST_F(PictureGroup, MemberCornersFollowTurnedElements)
{
    auto square = renderedSquare(0, 0);
    square->m_rotation = 90;
    CBlockRImage m(*square);
    m.UpdateCorners();
    // Turned a quarter about (20, 20): the top-left corner goes to the top right.
    EXPECT_EQ(m.m_elementCorners[0], QPointF(40, 0));
    // Index 2 is the bottom left corner, which the quarter turn takes from (0, 40) to (0, 0).
    EXPECT_EQ(m.m_elementCorners[2], QPointF(0, 0));
    // These are the four turned corners doubled. Applying them must take the rotation out again,
    // so the element gets the upright frame of 80 by 80.
    m.m_elementCorners = {QPointF(80, 0), QPointF(80, 80), QPointF(0, 0), QPointF(0, 80)};
    m.ApplyCornersToElement();
    EXPECT_EQ(frameOf(*m.m_element), QRectF(0, 0, 80, 80));
}

TEST_F(PictureGroup, ResizingScalesMembersAtTheNextRender)
{
    auto group = groupOfTwo();
    // From 90 by 60 to 180 by 120, a factor of 2 on both axes. Nothing happens to the members
    // until Render compares the frame with the crop size.
    group->m_frameWidth = 180;
    group->m_frameHeight = 120;
    const QImage* picture = group->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // After scaling, the element frames are relative to the group's corner: the first member lies
    // at (0, 0), no longer at (10, 10), and the second moves from (50, 20) to (100, 40).
    EXPECT_EQ(frameOf(*group->m_members[0]->m_element), QRectF(0, 0, 80, 80));
    EXPECT_EQ(frameOf(*group->m_members[1]->m_element), QRectF(100, 40, 80, 80));
    EXPECT_EQ(group->m_members[1]->m_dirty, 0);
    // The crop size takes over the new frame size, so a further render does not scale the members
    // a second time.
    EXPECT_EQ(group->m_cropWidth, 180);
    EXPECT_FLOAT_EQ(group->m_renderWidth, 192);
    EXPECT_EQ(picture->width(), 193);
    // The members' pictures lie on their render corners.
    EXPECT_EQ(picture->pixel(43, 43), FillColour());
    EXPECT_EQ(picture->pixel(143, 83), FillColour());
    // The first picture ends at 46 * 2 = 92 and the second starts at 50 * 2 = 100, so x = 93 lies
    // in the gap and stays transparent.
    EXPECT_EQ(qAlpha(picture->pixel(93, 43)), 0);
    // A second render without changes gives the cached picture.
    EXPECT_EQ(group->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey(), picture->cacheKey());
}

TEST_F(PictureGroup, MirroredGroupKeepsMirroredMembers)
{
    auto group = groupOfTwo();
    // Starting at 100 with width -90, the mirrored frame covers the same 10 to 100 as before.
    group->m_frameX = 100;
    group->m_frameWidth = -90;
    group->ScaleMembers();
    // The crop rectangle is kept normalised, with its left edge at 100 - 90 = 10 and a positive
    // width, while the render width keeps the sign.
    EXPECT_EQ(group->m_cropX, 10);
    EXPECT_EQ(group->m_cropWidth, 90);
    EXPECT_LT(group->m_renderWidth, 0);
    // The members scale by the size without its sign, 90 / 90 = 1, so their own frames stay
    // unmirrored; the sign lives in the group alone.
    EXPECT_EQ(frameOf(*group->m_members[1]->m_element), QRectF(50, 20, 40, 40));
}

TEST_F(PictureGroup, ZeroReferenceSizeIsNoDivision)
{
    auto group = groupOfTwo();
    group->m_cropWidth = 0;
    group->m_cropHeight = 0;
    // A reference size of 0 counts as scale 1: the members keep their size, and the crop width is
    // then taken from the frame, ready for the next resize.
    group->ScaleMembers();
    EXPECT_EQ(frameOf(*group->m_members[1]->m_element), QRectF(50, 20, 40, 40));
    EXPECT_EQ(group->m_cropWidth, 90);
}

TEST_F(PictureGroup, NamesAreFoundTwoGroupsDeep)
{
    CRendImage named;
    named.m_auxText = "star.png";
    named.m_name = "photo.jpg";
    CBlockImage inner;
    inner.m_members.push_back(std::make_unique<CBlockRImage>(named));
    CBlockImage outer;
    outer.m_members.push_back(std::make_unique<CBlockRImage>(CShapeImage(700)));
    outer.m_members.push_back(std::make_unique<CBlockRImage>(inner));
    // ContainsName compares the auxiliary text only and heeds case; UsesPictureName also accepts
    // the picture name.
    EXPECT_TRUE(outer.ContainsName("star.png"));
    EXPECT_FALSE(outer.ContainsName("Star.png"));
    EXPECT_FALSE(outer.ContainsName("photo.jpg")); // a picture name, not a resource name
    EXPECT_TRUE(outer.UsesPictureName("photo.jpg"));
    EXPECT_TRUE(outer.UsesPictureName("star.png"));

    // The outer group holds a copy of inner, so the change has to be made on the element inside
    // outer; changing inner or named would have no effect.
    auto& nested = dynamic_cast<CBlockImage&>(*outer.m_members[1]->m_element);
    nested.m_members[0]->m_element->m_disabled = 1;
    EXPECT_FALSE(outer.ContainsName("star.png"));
    EXPECT_FALSE(outer.UsesPictureName("photo.jpg"));
    nested.m_members[0]->m_element->m_disabled = 0;
    // Being disabled ends the search at any level: above it was the photo itself, here it is the
    // outermost group, although the photo is enabled again.
    outer.m_disabled = 1;
    EXPECT_FALSE(outer.UsesPictureName("photo.jpg"));
}

TEST_F(PictureGroup, PictureNamesAreCollectedAndRenamedInMembers)
{
    CRendImage photo;
    photo.m_name = "a.jpg";
    photo.m_storageKind = kImageFromStorage;
    CBlockImage inner;
    inner.m_members.push_back(std::make_unique<CBlockRImage>(photo));
    CBlockImage outer;
    outer.m_name = "own.jpg"; // the group's own references take no part
    outer.m_members.push_back(std::make_unique<CBlockRImage>(inner));
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    outer.CollectImageFiles(names, kinds);
    EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
    // Neither call is told about the nesting; collecting again shows that the new name reached the
    // photo inside the inner group.
    outer.RenameImageFiles({"a.jpg"}, {"b.jpg"});
    names.clear();
    outer.CollectImageFiles(names, kinds);
    EXPECT_EQ(names, std::vector<std::string>{"b.jpg"});
}

TEST_F(PictureGroup, CloneCopiesMembersOverlayAndOffsets)
{
    auto group = groupOfTwo();
    group->m_overlay = std::make_unique<CRendImage>();
    group->m_overlay->m_name = "o.png";
    auto copy = group->Clone();
    auto* c = dynamic_cast<CBlockImage*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_kind, kElementPictureGroup);
    EXPECT_EQ(c->m_renderOffsetX, group->m_renderOffsetX);
    ASSERT_TRUE(c->m_overlay);
    // The overlay must be a second object, since each group owns its own; equal records below then
    // show that the stored contents agree.
    EXPECT_NE(c->m_overlay.get(), group->m_overlay.get());
    ASSERT_EQ(c->m_members.size(), 2u);
    EXPECT_EQ(c->m_members[1]->m_renderCorners, group->m_members[1]->m_renderCorners);
    EXPECT_EQ(Record(*c), Record(*group));
}

TEST_F(PictureGroup, DamagedGroupRecordsNeverReadPastTheirEnd)
{
    auto group = groupOfTwo();
    // A combined shape as third member adds another kind of nested list, so that some cuts fall
    // inside it.
    auto block = std::make_unique<CShapeBlock>();
    block->m_members.push_back(std::make_unique<CShapeElement>());
    group->m_members.push_back(std::make_unique<CBlockRImage>(*block));
    const QByteArray stored = Stored(group.get());
    // A step of 7 shares no factor with fields of 2 or 4 bytes, so the cuts fall at changing
    // positions within them. Length 0 is included.
    for (qsizetype n = 0; n < stored.size(); n += 7) {
        auto back = ReadStored(stored.left(n)); // throws or marks the load; never reads beyond
        // Either no object or a load marked as failed is fine; an object without the mark would
        // mean that a cut record passed for a whole one.
        EXPECT_TRUE(!back || velmora::test::LastReadFailed()) << n;
    }
    // Reading the whole record last shows that the failures before it leave nothing behind that
    // spoils a good read.
    auto whole = ReadStored(stored);
    ASSERT_TRUE(whole);
    EXPECT_EQ(Stored(whole.get()), stored);
}

TEST_F(PictureGroup, TurnedMembersAreDrawnTurned)
{
    auto turned = renderedSquare(0, 0);
    turned->m_rotation = 45;
    CBlockImage group;
    group.m_members.push_back(std::make_unique<CBlockRImage>(*turned));
    group.m_members.push_back(std::make_unique<CBlockRImage>(*renderedSquare(100, 0)));
    group.RecalcBounds();
    // Crop size equal to frame size means scale 1, so pixel positions below follow directly from
    // canvas coordinates.
    group.m_cropWidth = group.m_frameWidth;
    group.m_cropHeight = group.m_frameHeight;
    // The turned square's bounds: about 28 units out from its centre (20, 20).
    EXPECT_NEAR(group.m_frameX, 20 - 28, 1);
    EXPECT_NEAR(group.m_frameY, 20 - 28, 1);
    const QImage* picture = group.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // Pixel (0, 0) of the picture is the group's render corner, so that corner is subtracted from
    // the canvas position.
    const QPointF centre = QPointF(20, 20) - QPointF(group.m_renderX, group.m_renderY);
    EXPECT_EQ(picture->pixel(centre.toPoint()), FillColour());
    // A corner of the turned square's bounds lies outside the diamond.
    const QPointF corner = QPointF(group.m_frameX, group.m_frameY) - QPointF(group.m_renderX, group.m_renderY);
    // The diamond's edge near this corner runs where x + y is about 28 from the corner; (4, 4)
    // adds up to 8 and is well outside, even with the line's width.
    EXPECT_EQ(qAlpha(picture->pixel((corner + QPointF(4, 4)).toPoint())), 0);
    // Its tip points up: a line pixel right above the centre near the top.
    EXPECT_NE(qAlpha(picture->pixel((centre - QPointF(0, 26)).toPoint())), 0);
}

// A stored group (a nested group holding a combined shape of a star and
// preset 504, a photo, a star, and an overlay), also a seed of the archive
// fuzzer: it reads and writes back byte for byte.
TEST_F(PictureGroup, StoredNestedGroupFixtureReadsAndWritesBackUnchanged)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/elements/shapes/nested-group.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    auto back = ReadStored(stored);
    auto* group = dynamic_cast<CBlockImage*>(back.get());
    ASSERT_TRUE(group);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    // Sizes and types are asserted level by level, because each following line indexes or
    // dereferences what the one before it found.
    ASSERT_EQ(group->m_members.size(), 2u);
    const auto* inner = dynamic_cast<const CBlockImage*>(group->m_members[0]->m_element.get());
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->m_members.size(), 2u);
    const auto* block = dynamic_cast<const CShapeBlock*>(inner->m_members[0]->m_element.get());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->m_members.size(), 2u);
    EXPECT_EQ(block->m_members[1]->m_element->m_shapeId, 504);
    EXPECT_TRUE(group->m_overlay);
    EXPECT_EQ(Stored(group), stored);
}

namespace {

// A stored chain of picture groups depth levels deep around one photo, made
// without the writer's recursion: the bytes of a 3-deep chain are those of a
// 2-deep one with one more level's head inserted and one more tail appended.
QByteArray nestedGroups(int depth)
{
    // Builds from the inside out: each round wraps a copy of the chain so far in a new group, so
    // the photo ends up innermost.
    auto chain = [](int levels) {
        std::unique_ptr<CRendImage> e = std::make_unique<CRendImage>();
        for (int i = 0; i < levels; ++i) {
            auto group = std::make_unique<CBlockImage>();
            group->m_members.push_back(std::make_unique<CBlockRImage>(*e));
            e = std::move(group);
        }
        return Stored(e.get());
    };
    const QByteArray two = chain(2);
    const QByteArray three = chain(3);
    constexpr qsizetype kTail = 5 * 4; // render offset and size, overlay flag
    const QByteArray tail = three.right(kTail);
    // What one more level adds in front of its contents: the growth from two levels to three, less
    // the tail written behind them.
    const qsizetype head = three.size() - two.size() - kTail;
    // The place of the extra level is searched for, not worked out from field sizes. It is
    // accepted only if inserting head and tail there rebuilds the 3-deep chain exactly.
    for (qsizetype at = 0; at <= two.size(); ++at) {
        const QByteArray level = three.mid(at, head);
        if (two.left(at) + level + two.mid(at) + tail != three)
            continue;
        // The 2-deep chain already holds two levels, so depth - 2 are added: none for 2, 62 for
        // 64. The depth must therefore be at least 2.
        return two.left(at) + level.repeated(depth - 2) + two.mid(at) + tail.repeated(depth - 2);
    }
    // No place fitted, so the pattern does not hold; the caller asserts that the result is not
    // empty.
    return {};
}

} // namespace

TEST_F(PictureGroup, GroupsNestedDeeperThanAnyUserBuildsAreRefused)
{
    struct Case {
        int depth;
        bool read;
    };
    // 64 is the deepest chain that is read and 65 the first that is refused. 20000 shows that the
    // refusal comes while descending, before the recursion can use up the stack.
    for (const Case c : {Case{2, true}, Case{64, true}, Case{65, false}, Case{20000, false}}) {
        SCOPED_TRACE(c.depth);
        const QByteArray stored = nestedGroups(c.depth);
        ASSERT_FALSE(stored.isEmpty());
        auto back = ReadStored(stored);
        EXPECT_EQ(back != nullptr, c.read);
        if (back) {
            // For depth 64 this also confirms that the assembled bytes are the ones the writer
            // itself produces.
            EXPECT_EQ(Stored(back.get()), stored);
        }
    }
}
