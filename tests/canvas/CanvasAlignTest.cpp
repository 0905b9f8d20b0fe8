/*
 * Puts boxes on the page, sends one align, distribute or same-size command through OnCommand and
 * reads back positions, slot links and undo steps. AlignFixture supplies the boxes and appends
 * each to the selection, so the order of the Box calls is part of the input: the last box is the
 * reference that same-size copies from. Tests that need an undisturbed undo count build a fresh
 * fixture, because Undos() accumulates over the commands sent to one controller.
 */
#include "MouseFixture.h"

#include "document/CEnvParam.h"
#include "document/CommandIds.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Elements of the 800 x 400 page selected in the given order, the last one
// the selected element.
struct AlignFixture : MouseFixture {
    // Adds a shape and makes it both the newest entry of the multi-selection and the selected
    // element. The slot link starts at 0 so that a command which cuts it, leaving -1, can be told
    // from one that keeps it. In the tests side is 1 for the left page and 2 for the right.
    int Box(float x, float y, float w, float h, double angle = 0, int side = 1)
    {
        const int i = Add(Element(kElementShape, x, y, w, h, angle));
        controller->Elements()[size_t(i)]->m_reserved[1] = side;
        controller->Elements()[size_t(i)]->m_templateSlot = 0;
        std::vector<uint32_t> selection = controller->MultiSelection();
        selection.push_back(uint32_t(i));
        controller->SetMultiSelection(selection);
        controller->SetSelected(i);
        return i;
    }
    float X(int i) const { return controller->Elements()[size_t(i)]->m_frameX; }
    float Y(int i) const { return controller->Elements()[size_t(i)]->m_frameY; }
    int Slot(int i) const { return controller->Elements()[size_t(i)]->m_templateSlot; }
};

TEST(Align, ToThePageOfTheSpread)
{
    struct Case {
        const char* name;
        bool singlePageAlbum;
        int arrangement;
        std::vector<std::pair<float, int>> boxes; // x, page side
        int command;
        std::vector<float> after;
    };
    // The fold is at x = 400, so a 50 wide box on the right page ends at 400 when aligned left, at
    // 800 - 50 = 750 when aligned right and at 400 + 200 - 25 = 575 when centred. The two boxes of
    // the last case span 100 to 350; the middle is 225 and both land at 200.
    const std::vector<Case> cases = {
        {"single-page album: the whole page", true, 0, {{500, 2}}, 32863, {0}},
        {"right page alone goes to the fold", false, 0, {{500, 2}}, 32863, {400}},
        {"one on each page: the left page counts", false, 0, {{100, 1}, {500, 2}}, 32863, {0, 400}},
        {"double-page arrangement: the spread", false, 1, {{500, 2}}, 32863, {0}},
        {"right edge of the right page", false, 0, {{500, 2}}, 32864, {750}},
        {"among elements with one selected: its page", false, 0, {{500, 2}}, 35020, {400}},
        {"centred alone on its page", false, 0, {{500, 2}}, 32865, {575}},
        {"centred several: each on the selection's middle", false, 0, {{100, 1}, {300, 1}}, 35022, {200, 200}},
    };
    for (const Case& k : cases) {
        AlignFixture f;
        f.album->m_singlePage = k.singlePageAlbum ? 1 : 0;
        // Env() is reached without the fixture, so the arrangement is written for every case
        // instead of relying on what the case before left there.
        Env().m_singlePageArrangement = k.arrangement;
        std::vector<int> boxes;
        for (const auto& [x, side] : k.boxes)
            boxes.push_back(f.Box(x, 100, 50, 50, 0, side));
        f.controller->OnCommand(k.command);
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_FLOAT_EQ(f.X(boxes[i]), k.after[i]) << k.name;
        EXPECT_EQ(f.Undos(), 1) << k.name;
        EXPECT_EQ(f.Slot(boxes[0]), k.command == 32865 || k.command == 35022 ? 0 : -1)
            << k.name << ": centring keeps the slot links";
    }
}

TEST(Align, AmongElementsByTheirTurnedBoxes)
{
    AlignFixture f;
    const int plain = f.Box(100, 100, 100, 50);
    // 100 x 100 turned 45 degrees: its box reaches 70.7 to either side.
    const int turned = f.Box(300, 200, 100, 100, 45);
    f.controller->OnCommand(ID_ALIGN_LEFT);
    EXPECT_FLOAT_EQ(f.X(plain), 100);
    // The turned box has its centre 50 right of m_frameX and its corner 70.7 left of that centre,
    // so m_frameX ends near 120.7, not at 100.
    EXPECT_NEAR(f.X(turned) + 50 - 50 * std::sqrt(2.0), 100, 0.01) << "its leftmost corner on the line";
    f.controller->OnCommand(ID_ALIGN_BOTTOM);
    // The turned box is centred at y = 250 and reaches down to about 320.7, which is the line the
    // plain box's bottom moves to.
    EXPECT_NEAR(f.Y(plain) + 50, 250 + 50 * std::sqrt(2.0), 0.01);
    EXPECT_EQ(f.Undos(), 2);
    EXPECT_EQ(f.Slot(plain), -1);
}

TEST(Align, DistributeAtEqualGaps)
{
    AlignFixture f;
    // Created out of order on purpose: the middle element is found by position, not by selection
    // order. The span is 110 and the widths add up to 30, so the two gaps are 40 each and c goes
    // to 10 + 40 = 50.
    const int a = f.Box(0, 100, 10, 10), b = f.Box(100, 100, 10, 10), c = f.Box(10, 100, 10, 10);
    f.controller->OnCommand(ID_DISTRIBUTE_HORIZONTAL);
    EXPECT_FLOAT_EQ(f.X(a), 0);
    EXPECT_FLOAT_EQ(f.X(c), 50);
    EXPECT_FLOAT_EQ(f.X(b), 100);
    EXPECT_EQ(f.Slot(a), -1);

    // The element reaching furthest stays last even when it starts earlier.
    AlignFixture g;
    const int wide = g.Box(50, 0, 200, 10), first = g.Box(0, 20, 10, 10), mid = g.Box(100, 40, 10, 10);
    g.controller->OnCommand(ID_DISTRIBUTE_HORIZONTAL);
    EXPECT_FLOAT_EQ(g.X(first), 0);
    EXPECT_FLOAT_EQ(g.X(wide), 50) << "last, in place";
    // The span 0 to 250 less the widths 10 + 200 + 10 leaves 30, or 15 per gap: mid goes to 25 and
    // ends at 35, 15 before wide.
    EXPECT_FLOAT_EQ(g.X(mid), 10 + (250 - 220) / 2.0f);

    // Two elements: a step, nothing moves.
    AlignFixture h;
    const int p = h.Box(0, 0, 10, 10);
    h.Box(100, 0, 10, 10);
    h.controller->OnCommand(ID_DISTRIBUTE_VERTICAL);
    EXPECT_EQ(h.Undos(), 0);
    EXPECT_FLOAT_EQ(h.X(p), 0);
}

TEST(Align, SameSizeKeepsCentresAndMirroring)
{
    AlignFixture f;
    // A negative width marks a mirrored element whose frame extends to the left of m_frameX, here
    // from 300 back to 260.
    const int mirrored = f.Box(300, 100, -40, 20);
    const int photo = f.AddPhoto(500, 100, 100, 50);
    std::vector<uint32_t> selection = f.controller->MultiSelection();
    selection.push_back(uint32_t(photo));
    f.controller->SetMultiSelection(selection);
    const int reference = f.Box(100, 100, 60, 80);
    f.controller->OnCommand(ID_SAME_SIZE);
    const CRendImage& m = *f.controller->Elements()[size_t(mirrored)];
    // The centre stays at (280, 110): 310 - 30 across and 70 + 40 down. The width takes the
    // reference's 60 but keeps its minus sign.
    EXPECT_EQ(QRectF(m.m_frameX, m.m_frameY, m.m_frameWidth, m.m_frameHeight), QRectF(310, 70, -60, 80));
    const CRendImage& p = *f.controller->Elements()[size_t(photo)];
    EXPECT_EQ(QRectF(p.m_frameX, p.m_frameY, p.m_frameWidth, p.m_frameHeight), QRectF(520, 85, 60, 80));
    EXPECT_FLOAT_EQ(p.m_legacyScale, 60 / p.m_fitWidth) << "the photo fitted anew";
    EXPECT_FLOAT_EQ(f.X(reference), 100);

    f.controller->OnCommand(ID_SAME_WIDTH);
    f.controller->OnCommand(ID_SAME_HEIGHT);
    // After the first command the sizes already match, yet same width and same height still record
    // a step each.
    EXPECT_EQ(f.Undos(), 3);
}

} // namespace
