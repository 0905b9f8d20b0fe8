/*
 * Fills an album's pages from a list of template pairs, one line for each slot, and checks the
 * outcome by the origins of the elements on each page.
 */
#include "app/PhotoListPages.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "library/PageTemplateApply.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include "MessageRecorder.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

// The current page is the last entry of the slot's ring; null means no ring, an empty ring or no
// record. slot isn't checked, so it must lie inside the table.
const CCanvasUndo* PageOf(const CAlbumData& album, int slot)
{
    const PageRing* ring = album.m_pageSlots[size_t(slot)].get();
    return ring && !ring->empty() ? ring->back().get() : nullptr;
}

} // namespace

// Each line's templates go onto its slot, left on side 1 and right on
// side 2; a missing one leaves its half, a damaged one says so once.
TEST(PhotoListPages, EachLineFillsItsSlot)
{
    canvastest::ResetEnvironment();
    MessageRecorder messages;
    QTemporaryDir dir;
    WritePhotoListTemplates(dir.path(), QStringLiteral("half.mbk"));
    auto stored = [&](const char* name) {
        return platform::LocalPathToStored(dir.filePath(QString::fromLatin1(name)));
    };

    CAlbumData album; // 20 pages on spreads: 12 slots
    album.ResetPages();
    const std::vector<tagPAGETEMPLATE> pairs{{stored("cover.mbk"), {}},
                                             {stored("half.mbk"), stored("half.mbk")},
                                             {stored("missing.mbk"), stored("half.mbk")},
                                             {stored("cut.mbk"), stored("cut.mbk")}};
    auto storage = platform::NamedStorage::CreateTemporary();
    // Four lines are counted, even the last, whose damaged templates add nothing to slot 3.
    EXPECT_EQ(FillPagesFromTemplatePairs(album, pairs, storage.get()), 4);
    EXPECT_EQ(TemplateOrigins(PageOf(album, 0)), (std::vector<int32_t>{0}));
    EXPECT_EQ(TemplateOrigins(PageOf(album, 1)), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(TemplateOrigins(PageOf(album, 2)), (std::vector<int32_t>{2}));
    EXPECT_EQ(TemplateOrigins(PageOf(album, 3)), (std::vector<int32_t>{}));
    ASSERT_TRUE(PageOf(album, 1));
    // Element 1 is the one with origin 2, as the order above shows; its left edge must lie at or
    // past half the page width.
    const CRendImage& right = *PageOf(album, 1)->m_elements[1];
    const IntRect& r = PageOf(album, 1)->m_pageRect;
    EXPECT_GE(right.m_frameX, float(r.right - r.left) / 2) << "on the right half";
    // cut.mbk is named twice on its line, yet one message is expected.
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
}
