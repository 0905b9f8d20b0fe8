/*
 * Checks how SelectElement changes the selection: with 0 as its second argument it replaces the
 * selection by one element, with 1 it toggles that element. It returns 1 when the selection has
 * changed and 0 when it is as before. The multi-selection is kept in drawing order, and a disabled
 * element counts as gone.
 */
#include "CanvasFixtures.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

struct SelectionFixture : CanvasFixture {
    SelectionFixture()
    {
        for (int kind : {kElementArtFont, kElementPhoto, kElementArtFont, kElementShape})
            Add(Element(kind, 0, 0, 10, 10));
        // This differs from the index order 0 to 3, so a selection sorted by index would be
        // noticed. Elements 0 and 2 are art fonts, 1 is a photo and 3 a shape.
        controller->SetDrawingOrder({3, 1, 0, 2}); // drawing order, bottom first
        // Cleared so that a mark seen in a test was set by the selection.
        for (auto& e : controller->Elements())
            e->m_reRender = 0;
    }
    CanvasController& c() { return *controller; }
};

TEST(Selection, ReplacingTheOnlySelectedElementChangesNothing)
{
    SelectionFixture f;
    EXPECT_EQ(f.c().SelectElement(0, 0), 1);
    f.c().Elements()[0]->m_reRender = 0;
    EXPECT_EQ(f.c().SelectElement(0, 0), 0);
    EXPECT_EQ(f.c().Elements()[0]->m_reRender, 0) << "no re-render mark";
    EXPECT_EQ(f.c().SelectElement(1, 0), 1);
    EXPECT_EQ(f.c().Elements()[0]->m_reRender, 1) << "an art font leaving the selection is drawn again";
    EXPECT_EQ(f.c().MultiSelection(), (std::vector<uint32_t>{1}));
}

TEST(Selection, ReplacingWithNothing)
{
    SelectionFixture f;
    EXPECT_EQ(f.c().SelectElement(9, 0), 0) << "nothing before, nothing after";
    f.c().SelectElement(1, 0);
    f.c().Elements()[2]->m_disabled = 1;
    EXPECT_EQ(f.c().SelectElement(2, 0), 1) << "a deleted element empties the selection";
    EXPECT_TRUE(f.c().MultiSelection().empty());
}

TEST(Selection, TogglingKeepsDrawingOrder)
{
    SelectionFixture f;
    CanvasController& c = f.c();
    EXPECT_EQ(c.SelectElement(0, 1), 1);
    EXPECT_EQ(c.SelectElement(2, 1), 1);
    EXPECT_EQ(c.SelectElement(3, 1), 1) << "below all: first";
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{3, 0, 2}));
    EXPECT_EQ(c.SelectElement(1, 1), 1);
    // 1 was picked last but goes between 3 and 0, its place in the drawing order.
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{3, 1, 0, 2}));
    EXPECT_EQ(c.SelectElement(0, 1), 1);
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{3, 1, 2}));
    c.Elements()[3]->m_disabled = 1;
    EXPECT_EQ(c.SelectElement(3, 1), 0) << "only live elements";
}

TEST(Selection, TheTypedTextStaysSelected)
{
    SelectionFixture f;
    CanvasController& c = f.c();
    c.SelectElement(0, 1);
    // In edit state 1 element 0 is being typed in, so the toggle that would take it out does
    // nothing.
    c.SetEditState(1);
    EXPECT_EQ(c.SelectElement(0, 1), 0);
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{0}));
}

TEST(Selection, HelpersAnswerForLiveElements)
{
    SelectionFixture f;
    CanvasController& c = f.c();
    EXPECT_FALSE(c.IsValidElement(-1));
    // -1 asks about the selected element, so it is valid only once there is one and as long as
    // that one is not disabled.
    c.SetSelected(1);
    EXPECT_TRUE(c.IsValidElement(-1));
    EXPECT_EQ(c.GetSelectedType(), kElementPhoto);
    c.Elements()[1]->m_disabled = 1;
    EXPECT_FALSE(c.IsValidElement(1));
    EXPECT_EQ(c.GetSelectedElement(), nullptr);
    EXPECT_EQ(c.GetSelectedType(), -1);
    EXPECT_FALSE(c.IsValidElement(4));

    c.SetMultiSelection({2, uint32_t(-1)});
    EXPECT_TRUE(c.IsInMultiSelection(2));
    EXPECT_FALSE(c.IsInMultiSelection(0));

    c.SetDragFrame(1, 2, 3, 4, 1.5, 30, 7, 8, 1);
    EXPECT_TRUE(c.CurrentDragFrame().valid);
    EXPECT_EQ(c.CurrentDragFrame().rect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(c.CurrentDragFrame().values, (std::array<int, 4>{7, 8, 1, 1}));

    for (auto& e : c.Elements())
        e->m_templateSlot = 2;
    c.ClearSlotLinks();
    for (auto& e : c.Elements())
        EXPECT_EQ(e->m_templateSlot, -1);
}

} // namespace
