/*
 * Sends command ids through CanvasCommands to a real controller and checks what they do to its
 * elements, tool mode and selection. Each test builds its own fixture, adds an element, selects it
 * and then issues commands in sequence, so later expectations build on earlier ones. Curve points
 * and the balloon shape pass through the shared environment.
 */
#include "app/CanvasCommands.h"

#include "document/CommandIds.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CFontElement.h"
#include "tests/canvas/CanvasFixtures.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

TEST(CanvasCommands, ReachTheCanvasInput)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    CanvasCommands commands(c);
    auto photo = Element(kElementPhoto, 100, 100, 100, 50);
    photo->m_photoWidth = 300;
    photo->m_photoHeight = 150;
    // The crop is the middle third of the 300 by 150 photo, with 100 free on the left and right
    // and 50 above and below, so zooming has room to widen it.
    photo->m_cropX = 100;
    photo->m_cropY = 50;
    photo->m_cropWidth = 100;
    photo->m_cropHeight = 50;
    c.SetSelected(f.Add(std::move(photo)));
    const CRendImage& e = *c.Elements()[0];

    EXPECT_TRUE(commands.OnCommand(IDC_HORZFLIP));
    EXPECT_EQ(e.m_flipState, 1);
    EXPECT_TRUE(commands.OnCommand(IDC_VERTFLIP));
    // The flips add up as bits: 1 for horizontal plus 2 for vertical gives 3.
    EXPECT_EQ(e.m_flipState, 3);
    EXPECT_TRUE(commands.OnCommand(IDC_PHOTOZOOMIN));
    EXPECT_FLOAT_EQ(e.m_cropWidth, 110) << "10 % more of the photo";
    EXPECT_TRUE(commands.OnCommand(IDC_PHOTOZOOMOUT));
    // Each step works on the current width: 100 * 1.1 = 110, then 110 * 0.9 = 99, so in and out do
    // not cancel exactly.
    EXPECT_FLOAT_EQ(e.m_cropWidth, 99);
    EXPECT_TRUE(commands.OnCommand(IDC_INSERTVERTEX));
    EXPECT_EQ(c.ToolMode(), TM_INSERT_NODE);

    c.SetToolMode(TM_SPLINE_INPUT);
    Env().m_curvePoints = {{1, 1}, {2, 2}};
    EXPECT_TRUE(commands.OnCommand(IDD_BSPLINEOK));
    EXPECT_EQ(c.ToolMode(), TM_SPLINE_INPUT) << "two points do not finish a curve";
    EXPECT_TRUE(commands.OnCommand(IDD_BSPLINECANCEL));
    EXPECT_EQ(c.ToolMode(), TM_SELECT);
    EXPECT_TRUE(Env().m_curvePoints.empty());
}

TEST(CanvasCommands, DeleteAndGlyphEditingReachTheCanvas)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    CanvasCommands commands(c);
    c.SetSelected(f.Add(std::make_unique<CArtfont>()));
    c.SetMultiSelection({0});
    EXPECT_TRUE(commands.OnCommand(IDC_FONTMORPH));
    EXPECT_EQ(c.GlyphEditing(), 1);
    EXPECT_TRUE(commands.OnCommand(IDC_DELETEIMAGE));
    // Deleting marks the element as disabled and clears the selection; the element stays in the
    // list, which is why index 0 can still be read.
    EXPECT_EQ(c.Elements()[0]->m_disabled, 1);
    EXPECT_EQ(c.Selected(), -1);
}

TEST(CanvasCommands, ComicBalloons)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    CanvasCommands commands(c);
    auto made = cartoon::NewCartoonElement(850, 100, 100, 120);
    // Ownership moves to the fixture on the next line, so this pointer is how the test reaches the
    // balloons afterwards.
    CCartoonImage* comic = made.get();
    c.SetSelected(f.Add(std::move(made)));
    c.SetMultiSelection({uint32_t(c.Selected())});
    // The command takes the shape of the new balloon from the environment; 972 gives a rounded
    // rectangle.
    Env().m_artShapeId = 972;
    EXPECT_TRUE(commands.OnCommand(IDC_EXTCARTOON));
    ASSERT_EQ(comic->m_balloons.size(), 2u);
    EXPECT_EQ(comic->m_balloons[1]->m_outline->m_typeCode, CFontElement::kRoundRectangle);
    // The delete command removes the active balloon, so the added one at index 1 is made active
    // first.
    comic->m_activeOutline = 1;
    EXPECT_TRUE(commands.OnCommand(IDM_DELCARTNODE));
    EXPECT_EQ(comic->m_balloons.size(), 1u);

    auto shape = std::make_unique<CShapeImage>(701);
    shape->m_frameWidth = shape->m_frameHeight = 50;
    c.SetSelected(f.Add(std::move(shape)));
    EXPECT_TRUE(commands.OnCommand(CANVAS_SHAPE_TO_CARTOON));
    EXPECT_EQ(c.GetSelectedType(), kElementBalloon);
}

} // namespace
