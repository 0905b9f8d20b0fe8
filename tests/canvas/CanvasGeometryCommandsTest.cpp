/*
 * Checks the commands that change an element's geometry: print and actual size, rotation, grouping
 * and ungrouping. A test takes a MouseFixture, or a GroupFixture with two photos in it, selects
 * elements on the controller, runs a command and reads frames, angles, the element list and the
 * number of undo steps back. Elements are addressed by index; grouping and ungrouping append to
 * the list and only disable what they replace, so earlier indices stay valid. Frame widths and
 * heights are signed: a negative one means mirrored, with x or y at the opposite edge. Millimetres
 * become page units by a factor of 2.
 */
#include "MouseFixture.h"

#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CBlockRImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CreateShapeElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace canvastest;

namespace {

constexpr double kTolerance = 0.01;

// A picture group keeps its turned members' corners in whole units, so
// such a member may come back up to two units smaller.
constexpr double kTurnedTolerance = 2.0;

// The expected frame is signed like the stored one: QRectF(360, 200, -60, 40) demands an element
// mirrored across its width, and its centre still comes out at (330, 220).
void ExpectFrame(const CRendImage& e, QRectF frame, double angle, const char* what, double tolerance = kTolerance)
{
    EXPECT_NEAR(e.m_frameX, frame.x(), tolerance) << what;
    EXPECT_NEAR(e.m_frameY, frame.y(), tolerance) << what;
    EXPECT_NEAR(e.m_frameWidth, frame.width(), tolerance) << what;
    EXPECT_NEAR(e.m_frameHeight, frame.height(), tolerance) << what;
    EXPECT_NEAR(e.m_rotation, angle, kTolerance) << what;
    // The centre has a bound of its own, 1 unit. With 2 units of play in both x and width, the
    // checks above alone would let it drift by up to 3.
    EXPECT_NEAR(e.FrameCentre().x(), frame.center().x(), kTurnedTolerance / 2) << what;
    EXPECT_NEAR(e.FrameCentre().y(), frame.center().y(), kTurnedTolerance / 2) << what;
}

TEST(GeometryCommands, PrintSizes)
{
    struct Case {
        int command;
        QSizeF landscape, portrait;
    };
    // Both orientations are listed because one is not simply the other turned: 1 inch is 37.0 x
    // 26.0 lying but 26.0 x 37.4 standing.
    const std::vector<Case> cases = {
        {ID_1INCH, {37.0, 26.0}, {26.0, 37.4}},     {ID_2INCH, {53.0, 35.0}, {35.0, 53.8}},
        {ID_5INCH, {127.0, 88.9}, {88.9, 127.0}},   {ID_6INCH, {152.4, 101.6}, {101.6, 152.4}},
        {ID_7INCH, {177.8, 127.0}, {127.0, 177.8}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CanvasController::PrintSize(k.command, false), k.landscape) << k.command;
        EXPECT_EQ(CanvasController::PrintSize(k.command, true), k.portrait) << k.command;
        // On the page (2 page units a millimetre), about the photo's centre.
        MouseFixture f;
        f.controller->SetSelected(f.AddPhoto(300, 150, 200, 100));
        // Put in a slot only so that the check below can see the command take the photo out again.
        f.controller->Elements()[0]->m_templateSlot = 0;
        f.controller->OnCommand(k.command);
        // The photo is wider than tall, so the landscape size applies. For 1 inch, 37 x 26 mm give
        // 74 x 52 units, and about the centre (400, 200) the frame starts at (363, 174).
        const QSizeF s = k.landscape * 2;
        ExpectFrame(*f.controller->Elements()[0], QRectF(QPointF(400, 200) - QPointF(s.width(), s.height()) / 2, s), 0,
                    "landscape");
        EXPECT_EQ(f.controller->Elements()[0]->m_templateSlot, -1);
        EXPECT_EQ(f.Undos(), 1);
    }
    // The actual size depends on the picture's pixels, so the table has no fixed size for it and
    // answers with an empty one.
    EXPECT_TRUE(CanvasController::PrintSize(ID_RAWSIZE, false).isEmpty());
}

TEST(GeometryCommands, PrintSizeCropsToTheFormatAndKeepsMirroring)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    // Taller than wide: the portrait 1-inch photo; mirrored across.
    c.SetSelected(f.AddPhoto(300, 100, 100, 200));
    CRendImage& e = *c.Elements()[0];
    // With x at the right edge and a negative width the photo still covers 300 to 400, so its
    // centre stays at 350.
    e.m_frameX = 400;
    e.m_frameWidth = -100;
    c.OnCommand(ID_1INCH);
    // 26 x 37.4 mm are 52 x 74.8 units. Mirrored, x is the right edge, 350 + 26 = 376, and the
    // width of -52 reaches back to 324.
    ExpectFrame(e, QRectF(350 + 26, 200 - 37.4, -52, 74.8), 0, "portrait, still mirrored");
    // The largest 52 : 74.8 part of the 100 x 200 crop, centred.
    EXPECT_NEAR(e.m_cropWidth, 100, kTolerance);
    EXPECT_NEAR(e.m_cropHeight, 100 * 74.8 / 52, kTolerance);
    // The crop keeps its full width of 100 and is 143.85 high, so 28.08 of the 200 fall away above
    // and as much below.
    EXPECT_NEAR(e.m_cropY, (200 - 100 * 74.8 / 52) / 2, kTolerance);
    EXPECT_EQ(e.m_fitWidth, e.m_cropWidth);
}

TEST(GeometryCommands, ActualSize)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    // 300 x 150 pixels at the album's 100 dpi, quality 1.0: 76.2 x 38.1 mm.
    c.SetSelected(f.AddPhoto(100, 100, 50, 50));
    CRendImage& e = *c.Elements()[0];
    e.m_photoWidth = 300;
    e.m_photoHeight = 150;
    c.OnCommand(ID_RAWSIZE);
    // 76.2 mm are 152.4 units, so the frame runs that far about the old centre (125, 125),
    // whatever size it had before.
    ExpectFrame(e, QRectF(125 - 76.2, 125 - 38.1, 152.4, 76.2), 0, "actual size");
    // Actual size drops any earlier crop and shows the whole picture again.
    EXPECT_EQ(QRectF(e.m_cropX, e.m_cropY, e.m_cropWidth, e.m_cropHeight), QRectF(0, 0, 300, 150));
    EXPECT_EQ(e.m_legacyScale, 1.0f);

    // A picture too small to print: half its pixels each way.
    e.m_photoWidth = 8;
    e.m_photoHeight = 6;
    c.OnCommand(ID_RAWSIZE);
    // At 100 dpi, 8 pixels would be about 2 mm, or 4 units. The frame is 8 x 6 instead, one unit a
    // pixel.
    ExpectFrame(e, QRectF(125 - 4, 125 - 3, 8, 6), 0, "tiny picture");
}

TEST(GeometryCommands, AnglesStayInATurn)
{
    struct Case {
        double before;
        int angle;
        bool absolute;
        double after;
    };
    // An absolute angle replaces the old one, a relative one is added, and both are brought into 0
    // up to but not including 360: 725 becomes 5, 100 + 300 becomes 40, and 200 - 560 = -360
    // becomes 0.
    const std::vector<Case> cases = {
        {10, -30, true, 330},  {10, 725, true, 5},   {10, 360, true, 0},
        {100, 300, false, 40}, {0, -90, false, 270}, {200, -560, false, 0},
    };
    for (const Case& k : cases) {
        MouseFixture f;
        f.controller->SetSelected(f.AddPhoto(100, 100, 50, 50, k.before));
        f.controller->SetElementAngle(k.angle, k.absolute);
        EXPECT_DOUBLE_EQ(f.controller->Elements()[0]->m_rotation, k.after) << k.before << " " << k.angle;
        EXPECT_EQ(f.Undos(), 1);
    }
    MouseFixture f;
    CanvasController& c = *f.controller;
    c.SetSelected(f.AddPhoto(100, 100, 50, 50, 300));
    // The three commands build on each other: 300 + 90 = 390 wraps to 30, 30 - 90 = -60 wraps to
    // 300, and 300 + 180 = 480 wraps to 120.
    c.OnCommand(IDR_ROTATE90);
    EXPECT_DOUBLE_EQ(c.Elements()[0]->m_rotation, 30);
    c.OnCommand(IDC_REVROTATE90);
    EXPECT_DOUBLE_EQ(c.Elements()[0]->m_rotation, 300);
    c.OnCommand(IDC_ROTATE180);
    EXPECT_DOUBLE_EQ(c.Elements()[0]->m_rotation, 120);
    // The angle dialog counts the other way.
    c.SetAngleDialog([](int& angle) {
        // The entered angle replaces the current 120 instead of adding to it: 30 is taken as -30
        // and wraps to 330, where a relative turn would have given 90.
        angle = 30;
        return true;
    });
    c.OnCommand(MENU_ROTATE_BY_ANGLE);
    EXPECT_DOUBLE_EQ(c.Elements()[0]->m_rotation, 330);
    EXPECT_EQ(f.Undos(), 4);
    c.SetAngleDialog([](int&) { return false; });
    c.OnCommand(MENU_ROTATE_BY_ANGLE);
    EXPECT_EQ(f.Undos(), 4) << "cancelled: no step";
}

TEST(GeometryCommands, RotatingAPhotoInASlotTurnsItsPicture)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    auto slot = std::make_unique<CModelArea>();
    slot->m_x = 50;
    slot->m_y = 50;
    slot->m_width = 100;
    slot->m_height = 50;
    // With 2 units a millimetre the slot covers (100, 100, 200, 100) on the page, exactly the
    // frame of the photo added below.
    slot->m_designHeight = 200; // the page's millimetres: 2 units each
    c.AddSlot(std::move(slot));
    c.SetSelected(f.AddPhoto(100, 100, 200, 100));
    CRendImage& e = *c.Elements()[0];
    // Belonging to a slot is what makes Rotate90 count quarter turns of the picture and leave the
    // frame's angle alone.
    e.m_templateSlot = 0;
    e.m_quarterTurns = 3;
    c.Rotate90();
    EXPECT_EQ(e.m_quarterTurns, 0) << "3 turns to 0";
    EXPECT_EQ(e.m_rotation, 0) << "the frame keeps its angle";
    // The picture fills the slot's rectangle on the page.
    EXPECT_TRUE(QRectF(100, 100, 200, 100).contains(QRectF(e.m_fitX, e.m_fitY, e.m_fitWidth, e.m_fitHeight)));

    // Without a slot the element turns.
    e.m_templateSlot = -1;
    c.Rotate90();
    EXPECT_EQ(e.m_rotation, 90);
}

// Two photos ready for grouping, both in the multiple selection: a is upright, b is mirrored and
// turned by 30 degrees, so the group has to carry sign and angle of its members along.
struct GroupFixture : MouseFixture {
    GroupFixture()
    {
        a = AddPhoto(100, 100, 100, 50);
        b = AddPhoto(300, 200, 60, 40, 30);
        // b mirrored across its width.
        CRendImage& m = *controller->Elements()[size_t(b)];
        m.m_frameX = 360;
        m.m_frameWidth = -60;
        controller->SetSelected(b);
        controller->SetMultiSelection({uint32_t(a), uint32_t(b)});
        // The messages of the setup are taken and dropped here; the grouping test looks at those
        // that come after.
        host.Deliver();
    }
    // Takes an element index. It hides the At of MouseFixture that turns page coordinates into a
    // mouse point, so that one can't be called on a GroupFixture without naming the base.
    CRendImage& At(int index) { return *controller->Elements()[size_t(index)]; }
    int a = -1, b = -1;
};

TEST(GeometryCommands, GroupThenUngroupRestoresTheMembers)
{
    GroupFixture f;
    CanvasController& c = *f.controller;
    c.GroupSelection(0);
    ASSERT_EQ(c.Elements().size(), 3u);
    const int group = 2;
    EXPECT_EQ(f.At(group).m_kind, kElementPictureGroup) << "photos make a picture group";
    // The originals stay in the list, disabled, and the group holds members of its own. That is
    // why indices 0 and 1 remain usable.
    EXPECT_EQ(f.At(f.a).m_disabled + f.At(f.b).m_disabled, 2);
    EXPECT_EQ(c.Selected(), group);
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{uint32_t(group)}));
    EXPECT_EQ(Named(f.host.Deliver(), "1235"), (std::vector<Message>{{"1235", 0, 0}}));

    c.UngroupSelection();
    ASSERT_EQ(c.Elements().size(), 5u);
    EXPECT_EQ(f.At(group).m_disabled, 1);
    // The last member comes out first.
    ExpectFrame(f.At(4), QRectF(100, 100, 100, 50), 0, "first member");
    // The wide tolerance is for this member alone; the upright one above has to come back within
    // 0.01.
    ExpectFrame(f.At(3), QRectF(360, 200, -60, 40), 30, "second member, mirrored and turned", kTurnedTolerance);
    // The members take the group's place in the stack with the first still under the second,
    // although the second has the lower index.
    EXPECT_EQ(c.ZOrder(), (std::vector<uint32_t>{0, 1, 4, 3, 2})) << "just below the group, in order";
    EXPECT_EQ(c.Selected(), 3);
    EXPECT_EQ(c.MultiSelection().size(), 2u);
    EXPECT_EQ(f.Undos(), 2);
    c.Undo();
    c.Undo();
    EXPECT_EQ(c.Elements().size(), 2u) << "each step undoes at once";
}

TEST(GeometryCommands, NoGroupIsMadeDeeperThanTheReadersTakeIt)
{
    // Grouping adds one level of its own: a chain of 63 becomes 64 and is accepted, a chain of 64
    // would become 65 and is refused.
    for (const auto& [depth, grouped] : {std::pair{63, true}, std::pair{64, false}}) {
        SCOPED_TRACE(depth);
        GroupFixture f;
        CanvasController& c = *f.controller;
        // The first photo inside a chain of groups that deep.
        std::unique_ptr<CRendImage> chain = c.Elements()[size_t(f.a)]->Clone();
        for (int level = 0; level < depth; ++level) {
            auto group = std::make_unique<CBlockImage>();
            // Each pass makes the chain so far the only member of a new group, so after the loop
            // the photo lies under as many groups as depth says.
            group->m_members.push_back(std::make_unique<CBlockRImage>(*chain));
            group->RecalcBounds();
            chain = std::move(group);
        }
        c.SetElement(f.a, std::move(chain));
        c.GroupSelection(0);
        // A refusal leaves no trace: the two elements stay as they are and no undo step is added.
        EXPECT_EQ(c.Elements().size(), grouped ? 3u : 2u);
        EXPECT_EQ(f.Undos(), grouped ? 1 : 0);
    }
}

TEST(GeometryCommands, UngroupingATurnedMirroredGroupPlacesEachMember)
{
    GroupFixture f;
    CanvasController& c = *f.controller;
    c.GroupSelection(0);
    CRendImage& g = f.At(2);
    const double u = g.m_frameX + g.m_frameWidth / 2, v = g.m_frameY + g.m_frameHeight / 2;
    // Mirrored across, then turned a quarter.
    g.m_frameX += g.m_frameWidth;
    // x has already moved by the old width; negating first would send it the wrong way. A group at
    // 100 with width 250 would go to 350 with width -250 and cover the same area.
    g.m_frameWidth = -g.m_frameWidth;
    g.m_rotation = 90;
    c.UngroupSelection();
    // The first member's centre (150, 125): mirrored about the group's
    // middle, then turned about the group's centre.
    const double mx = 2 * u - 150, my = 125;
    // With y pointing down, a quarter turn clockwise takes an offset (dx, dy) from the centre to
    // (-dy, dx).
    const QPointF centre(u - (my - v), v + (mx - u));
    // Mirroring across the width equals flipping the height and turning by 180 degrees. So the
    // member's height changes sign while its width keeps it, and its own angle counts backwards
    // from 180.
    ExpectFrame(f.At(4), QRectF(centre.x() - 50, centre.y() + 25, 100, -50), 270, "mirror: 180 - 0, flipped, + 90");
    const double bx = 2 * u - 330, by = 220;
    const QPointF second(u - (by - v), v + (bx - u));
    ExpectFrame(f.At(3), QRectF(second.x() + 30, second.y() + 20, -60, -40), 240, "180 - 30 + 90", kTurnedTolerance);
}

TEST(GeometryCommands, ShapesCombineUnlessAPictureIsAsked)
{
    // Modes 0 to 2 become the fill mode of a combined shape; 3 asks for a picture group even
    // though the members are shapes.
    for (int mode : {0, 1, 2, 3}) {
        MouseFixture f;
        CanvasController& c = *f.controller;
        f.AddShape(100, 100, 80);
        f.AddShape(300, 100, 80);
        c.SetSelected(1);
        c.SetMultiSelection({0, 1});
        c.GroupSelection(mode);
        const CRendImage& made = *c.Elements().back();
        if (mode == 3) {
            EXPECT_EQ(made.m_kind, kElementPictureGroup);
            continue;
        }
        ASSERT_EQ(made.m_kind, kElementCombinedShape) << mode;
        // The cast is unchecked, so the kind has to be asserted before it.
        EXPECT_EQ(static_cast<const CShapeBlock&>(made).m_fillMode, mode);
        // Moved, then split: the members come out where it shows them.
        c.Elements().back()->m_frameX += 50;
        c.UngroupSelection();
        // As the last member comes out first, index 4 is the shape from x 100 and index 3 the one
        // from 300, both shifted by the 50 the combined shape was moved.
        EXPECT_NEAR(c.Elements()[4]->m_frameX, 150, kTolerance);
        EXPECT_NEAR(c.Elements()[3]->m_frameX, 350, kTolerance);
    }
    // One element is no group.
    MouseFixture f;
    f.controller->SetSelected(f.AddPhoto(100, 100, 50, 50));
    f.controller->SetMultiSelection({0});
    f.controller->GroupSelection(0);
    EXPECT_EQ(f.controller->Elements().size(), 1u);
    EXPECT_EQ(f.Undos(), 0);
}

} // namespace
