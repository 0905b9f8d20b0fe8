/*
 * Checks the undo ring of a canvas and how pages travel with their history between canvas and
 * album. PushUndo stores a snapshot before each edit, Undo and Redo step through the stored pages,
 * and the ring has one entry more than the undo depth, so the current page fits in beside the
 * steps. GetUndoSet and SetUndoSet carry ring and position out of one canvas and into another,
 * which StorePageInto and ShowAlbumPage do for album slots. The custom zoom factor sits in the
 * shared environment and has to be saved and restored with each page.
 */
#include "CanvasFixtures.h"

#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"
#include "tests/support/ScopedEnvPointer.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

constexpr uint32_t kPushLParam = 0xFFFF0064;

// The page's one element moved to x; the step taken before the move.
void Edit(CanvasController& c, float x)
{
    c.PushUndo(true);
    c.Elements()[0]->m_frameX = x;
}

float X(const CanvasController& c)
{
    return c.Elements()[0]->m_frameX;
}

class UndoDepth : public testing::TestWithParam<int> {};

// Pushes past the ring's size, then undoes and redoes everything, checking
// the page and the 1125 payloads the main view receives at every step.
TEST_P(UndoDepth, RingSequenceWithPostedPayloads)
{
    const int d = GetParam();
    CanvasFixture f(d);
    CanvasController& c = *f.controller;
    ASSERT_EQ(c.UndoRing().size(), size_t(d + 1));
    f.Add(Element(kElementPhoto, 0, 0, 50, 50));

    // Two more than fit. At depth 3 the five edits store x 0 to 4, of which 2, 3 and 4 remain, so
    // three undos end at x 2.
    const int edits = d + 2;
    for (int i = 1; i <= edits; ++i) {
        Edit(c, float(i));
        // Delivering also empties the queue, so each comparison sees the messages of one step
        // alone.
        EXPECT_EQ(f.host.Deliver(), (std::vector<Message>{{"1125", 1, kPushLParam}})) << "push " << i;
        EXPECT_EQ(c.UndoPosition(), std::min(i, d));
    }
    EXPECT_EQ(c.PageModified(), 1);
    EXPECT_EQ(Env().m_changedSinceAutosave, 1);

    // d steps back: the oldest steps were dropped.
    for (int i = 1; i <= d; ++i) {
        c.Undo();
        EXPECT_EQ(X(c), float(edits - i)) << "undo " << i;
        // The low word tells whether an undo is possible and the high word whether a redo is.
        // After an undo there is a redo, and the last of the d undos clears the low word.
        const uint32_t w = 0x10000 + (i < d ? 1 : 0);
        // The undo's state, then the render's selection report with undo
        // and redo unchanged, both posted in that order.
        const std::vector<Message> got = Named(f.host.Deliver(), "1125");
        EXPECT_EQ(got, (std::vector<Message>{{"1125", w, (1u << 16) + 100}, {"1125", 0x00640064, 1u << 16}}))
            << "undo " << i;
    }
    c.Undo();
    EXPECT_EQ(X(c), float(edits - d));
    EXPECT_TRUE(f.host.Deliver().empty()) << "an undo past the oldest step does nothing";

    for (int i = 1; i <= d; ++i) {
        c.Redo();
        EXPECT_EQ(X(c), float(edits - d + i)) << "redo " << i;
        const uint32_t w = 1 + (i < d ? 0x10000 : 0);
        EXPECT_EQ(Named(f.host.Deliver(), "1125"),
                  (std::vector<Message>{{"1125", w, (1u << 16) + 100}, {"1125", 0x00640064, 1u << 16}}))
            << "redo " << i;
    }
    c.Redo();
    EXPECT_EQ(X(c), float(edits)) << "a redo without a later step leaves the page";
}

INSTANTIATE_TEST_SUITE_P(Depths, UndoDepth, testing::Values(1, 3, 50));

TEST(UndoRing, PushAfterUndoDiscardsTheRedoSteps)
{
    CanvasFixture f(3);
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 0, 0, 50, 50));
    Edit(c, 1);
    Edit(c, 2);
    c.Undo();
    c.Undo();
    Edit(c, 9);
    c.Redo();
    EXPECT_EQ(X(c), 9.0f);
    EXPECT_EQ(c.UndoPosition(), 1);
    // Entry 1 held a page of the undone edits. The new push steps the position from 0 to 1 and
    // must clear what lay ahead, or Redo would bring back a page from the dropped branch.
    EXPECT_FALSE(c.UndoRing()[1]);
}

TEST(UndoRing, ZoomKeepsRedoStepsAndEdits)
{
    CanvasFixture f(2);
    CanvasController& c = *f.controller;
    CFolvexDoc doc;
    // SetZoom places the document's current page.
    ScopedEnvPointer<CFolvexDoc> documentGuard(Env().m_pDocument, &doc);
    doc.m_currentSlot = 1;
    f.Add(Element(kElementPhoto, 0, 0, 50, 50));
    Edit(c, 1);
    Edit(c, 2);
    c.Undo();
    f.host.Deliver();
    c.SetAlbum(f.album.get());

    c.SetZoom(3);
    EXPECT_EQ(c.ZoomIndex(), 3);
    EXPECT_EQ(c.UndoPosition(), 1);
    c.Undo();
    EXPECT_EQ(X(c), 0.0f) << "the first edit is still in the ring";
    EXPECT_EQ(c.ZoomIndex(), 3) << "undo keeps what is shown";
    c.Redo();
    c.Redo();
    EXPECT_EQ(X(c), 2.0f) << "the redo step survived the zoom";
}

TEST(UndoRing, SelectionSurvivesZOrderChangeAndUndo)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    for (float x : {100.0f, 200.0f, 300.0f, 400.0f})
        f.Add(Element(kElementPhoto, x, 0, 50, 50));
    // Drawing order no longer follows the element numbering.
    c.SetDrawingOrder({2, 0, 3, 1});
    c.SetSelected(1);
    c.SetMultiSelection({uint32_t(-1), 3});
    c.SetEditedElement(3);
    c.PushUndo(true);
    c.Elements()[1]->m_frameY = 77;
    c.SetDrawingOrder({0, 1, 2, 3});

    c.Undo();
    ASSERT_EQ(c.Elements().size(), 4u);
    EXPECT_EQ(c.ZOrder(), (std::vector<uint32_t>{0, 1, 2, 3}));
    ASSERT_GE(c.Selected(), 0);
    EXPECT_EQ(c.Elements()[c.Selected()]->m_frameX, 200.0f);
    EXPECT_EQ(c.Elements()[c.Selected()]->m_frameY, 0.0f);
    ASSERT_EQ(c.MultiSelection().size(), 2u);
    // An entry of -1 names no element and must pass through the renumbering unchanged.
    EXPECT_EQ(c.MultiSelection()[0], uint32_t(-1));
    EXPECT_EQ(c.Elements()[c.MultiSelection()[1]]->m_frameX, 400.0f);
    EXPECT_EQ(c.Elements()[c.EditedElement()]->m_frameX, 400.0f);

    c.Redo();
    EXPECT_EQ(c.Elements()[c.Selected()]->m_frameY, 77.0f);
}

TEST(UndoRing, SnapshotKeepsDisabledElementsInDrawingOrder)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 1, 0, 50, 50));
    f.Add(Element(kElementShape, 2, 0, 50, 50));
    c.Elements()[0]->m_disabled = 1;
    c.SetDrawingOrder({1, 0});
    std::unique_ptr<CCanvasUndo> s = c.SnapshotPage();
    ASSERT_EQ(s->m_elements.size(), 2u);
    EXPECT_EQ(s->m_elements[0]->m_frameX, 2.0f);
    EXPECT_EQ(s->m_elements[1]->m_disabled, 1);
    EXPECT_EQ(s->m_drawOrder, (std::vector<uint32_t>{0, 1}));
    EXPECT_NE(s->m_elements[0].get(), c.Elements()[1].get()) << "a snapshot shares nothing";
}

TEST(UndoRing, UnchangedVisitStoresNoHistory)
{
    CanvasFixture f(3);
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 5, 0, 50, 50));
    // With false the step is stored but the page does not count as modified, so the set taken next
    // leaves the history out and holds just the page, in its last entry.
    c.PushUndo(false);

    int position = -1;
    std::unique_ptr<PageRing> set = c.GetUndoSet(position);
    ASSERT_EQ(set->size(), 4u);
    EXPECT_EQ(position, 0);
    EXPECT_FALSE((*set)[0]);
    ASSERT_TRUE((*set)[3]);
    EXPECT_EQ((*set)[3]->m_elements[0]->m_frameX, 5.0f);

    Edit(c, 6);
    set = c.GetUndoSet(position);
    // The canvas kept its own steps: entry 0 comes from the first push, entry 1 from the edit, and
    // entry 2 holds the current page.
    EXPECT_EQ(position, 2);
    EXPECT_TRUE((*set)[0] && (*set)[1]);

    // Back in another canvas: the page with its history, unmodified.
    CanvasController other(nullptr, &f.clock);
    other.SetUndoSet(set.get(), position);
    EXPECT_EQ(other.Elements()[0]->m_frameX, 6.0f);
    EXPECT_EQ(other.PageModified(), 0);
    other.Undo();
    EXPECT_EQ(other.Elements()[0]->m_frameX, 5.0f);
}

TEST(UndoRing, SetOfAnotherDepthKeepsItsPage)
{
    CanvasFixture f(3);
    // Two entries against the canvas's four. The page at the given position is taken over, but the
    // history is not, so the position starts again at 0.
    PageRing shortSet(2);
    shortSet[1] = std::make_unique<CCanvasUndo>();
    shortSet[1]->m_elements.push_back(Element(kElementPhoto, 8, 0, 5, 5));
    shortSet[1]->m_drawOrder = {0};
    f.controller->SetUndoSet(&shortSet, 1);
    ASSERT_EQ(f.controller->Elements().size(), 1u);
    EXPECT_EQ(f.controller->UndoPosition(), 0);

    f.controller->SetUndoSet(nullptr, 0);
    EXPECT_TRUE(f.controller->Elements().empty());
    EXPECT_EQ(f.controller->Selected(), -1);
}

TEST(UndoRing, NewCanvasIsAnEmptyPageWithAnEmptyRing)
{
    ResetEnvironment(4);
    ManualClock clock;
    CanvasController c(nullptr, &clock);
    c.OnInitialUpdate();
    EXPECT_EQ(c.ToolMode(), 0);
    EXPECT_EQ(c.ZoomIndex(), 1);
    EXPECT_EQ(c.Selected(), -1);
    EXPECT_TRUE(c.Elements().empty());
    ASSERT_EQ(c.UndoRing().size(), 5u);
    for (const auto& entry : c.UndoRing())
        EXPECT_FALSE(entry);
}

} // namespace

namespace {

TEST(PageExchange, StoreAndShowAlbumPages)
{
    CanvasFixture f(2);
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 7, 0, 50, 50));
    Edit(c, 8);
    c.StorePageInto(*f.album, 1);
    ASSERT_TRUE(f.album->GetCurrentPage(1));
    EXPECT_EQ(f.album->GetCurrentPage(1)->m_elements[0]->m_frameX, 8.0f);
    // The step with x 7 is at entry 0 and the current page with x 8 at entry 1.
    EXPECT_EQ(f.album->m_ringPositions[1], 1u);

    // Another slot (empty) in, then the stored one back with its history.
    c.ShowAlbumPage(*f.album, 2);
    EXPECT_TRUE(c.Elements().empty());
    EXPECT_EQ(c.AlbumParam().m_slotNumber, 2);
    const IntRect window = c.ShowAlbumPage(*f.album, 1);
    EXPECT_EQ(window, (IntRect{2, 25, 802, 425}));
    c.AfterPlacement(window);
    EXPECT_EQ(Env().m_placedPage, 1);
    ASSERT_EQ(c.Elements().size(), 1u);
    c.Undo();
    EXPECT_EQ(X(c), 7.0f);
}

} // namespace

namespace {

// Each page is shown at the custom factor it was stored with, and stored
// back with the factor the view had.
TEST(PageExchange, PagesKeepTheirOwnCustomZoom)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    for (const auto& [slot, factor] : {std::pair{1, 1.5f}, std::pair{2, 3.0f}}) {
        auto page = std::make_unique<CCanvasUndo>();
        page->m_pageRect = IntRect{0, 0, 800, 400};
        page->m_pageWidth = 400;
        page->m_pageHeight = 200;
        page->m_zoomIndex = 6;
        page->m_customZoomFactor = factor;
        auto ring = CAlbumData::MakeRing();
        // A page without history lies in the ring's last entry, the same place GetUndoSet uses for
        // an unchanged page.
        ring->back() = std::move(page);
        f.album->SetPageSlot(slot, std::move(ring));
    }
    c.ShowAlbumPage(*f.album, 1);
    EXPECT_EQ(c.ZoomIndex(), 6);
    EXPECT_EQ(Env().m_zoomFactors[6], 1.5f);
    Env().m_zoomFactors[6] = 2.5f; // the user's custom zoom on this page
    c.StorePageInto(*f.album, 1);
    EXPECT_EQ(f.album->GetCurrentPage(1)->m_customZoomFactor, 2.5f);

    c.ShowAlbumPage(*f.album, 2);
    EXPECT_EQ(Env().m_zoomFactors[6], 3.0f);
    // Storing page 2 with its 3.0 must not touch the 2.5 kept with page 1, which the last check
    // reads back through the shared table.
    c.StorePageInto(*f.album, 2);
    c.ShowAlbumPage(*f.album, 1);
    EXPECT_EQ(Env().m_zoomFactors[6], 2.5f);
}

} // namespace
