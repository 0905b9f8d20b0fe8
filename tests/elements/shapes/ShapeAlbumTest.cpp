/*
 * Saves an album page holding many kinds of shapes, opens it again in a second document and
 * compares the two, then searches pages for file names nested inside groups. Both tests take their
 * page from one builder, whose order fixes the element indexes: 26 basic shapes, a preset, a
 * combined shape and a picture group. The photo's file must be in the working storage before
 * saving, while the name search needs no files at all.
 */
#include "MessageRecorder.h"
#include "ShapeTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "tests/document/AlbumFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;
using namespace shape_test;

namespace {

class ShapeAlbum : public testing::Test {
protected:
    void SetUp() override
    {
        ForgetRecoveryList();
        // Set here so that it holds before a test creates its first document.
        Env().m_chooseAlbumTypeAtStart = 0;
    }
    // Removes the saved album together with the folder when the test ends.
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
};

// Every basic shape, a preset, a combined shape and a picture group holding
// a photo, a shape and a nested group.
std::vector<std::unique_ptr<CRendImage>> everyShapeKind()
{
    std::vector<std::unique_ptr<CRendImage>> elements;
    float x = 0;
    for (int id = 698; id <= 723; ++id) {
        auto shape = std::make_unique<CShapeImage>(id);
        SetFrame(*shape, x, 10, 30, 20);
        // Varies the turn from 0 to 6 and gives odd ids a shadow, so that both settings are stored
        // in many combinations.
        shape->m_rotation = id % 7;
        shape->m_styles[0]->m_shadowOn = id % 2;
        x += 12;
        elements.push_back(std::move(shape));
    }
    auto preset = std::make_unique<CShapeImage>(519);
    // Gives the preset its outline, which the basic ids get without this call or do without.
    preset->SetArtShape(519);
    SetFrame(*preset, 5, 40, 60, 30);
    elements.push_back(std::move(preset));

    CShapeImage a(712), b(717);
    SetFrame(a, 10, 80, 50, 50);
    SetFrame(b, 40, 90, 50, 40);
    b.m_rotation = 30;
    auto block = std::make_unique<CShapeBlock>();
    for (const CShapeImage* s : {&a, &b}) {
        auto m = std::make_unique<CShapeElement>();
        m->m_element = s->Clone();
        block->m_members.push_back(std::move(m));
    }
    // Needs both members in place, as a single one would leave the frame unset.
    block->RecalcBounds();
    block->m_fillMode = CShapeBlock::kOuterOutline;
    elements.push_back(std::move(block));

    auto photo = Photo("s1.jpg", kImageFromStorage);
    // This second name sits on the photo itself, two groups deep, and is what the searches for
    // frame.png must reach.
    photo->m_auxText = "frame.png";
    CShapeImage c(701);
    SetFrame(c, 200, 80, 40, 40);
    CBlockImage inner;
    inner.m_members.push_back(std::make_unique<CBlockRImage>(*photo));
    inner.m_members.push_back(std::make_unique<CBlockRImage>(c));
    inner.RecalcBounds();
    auto group = std::make_unique<CBlockImage>();
    group->m_members.push_back(std::make_unique<CBlockRImage>(inner));
    group->m_members.push_back(std::make_unique<CBlockRImage>(CShapeImage(708)));
    group->m_overlay = std::make_unique<CRendImage>();
    group->m_overlay->m_name = "overlay.png";
    // A power of two, so the float is exact and survives storage unchanged.
    group->m_renderOffsetX = -0.125f;
    elements.push_back(std::move(group));
    return elements;
}

} // namespace

TEST_F(ShapeAlbum, EveryShapeKindSavesAndOpensAgainUnchanged)
{
    CFolvexDoc original;
    // The photo in the group refers to this name, so its bytes have to be there when the album is
    // saved.
    original.GetWorkingStorage()->CreateStream("s1.jpg")->write(JpegBytes(Qt::blue));
    CAlbumData& album = *original.GetAlbum();
    album.m_singlePage = 1;
    album.SetPageCount(2);
    album.ResetPages();
    PutPage(album, 1, everyShapeKind());
    const QString path = dir.filePath("shapes.vlm");
    ASSERT_TRUE(original.OnSaveDocument(path));

    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const CCanvasUndo& page = *reopened.GetAlbum()->GetCurrentPage(1);
    // 26 basic shapes, then the preset at 26, the block at 27 and the group at 28.
    ASSERT_EQ(page.m_elements.size(), 29u);
    EXPECT_EQ(page.m_elements[0]->GetClassInfo().name, std::string("CShapeImage"));
    EXPECT_EQ(page.m_elements[27]->GetClassInfo().name, std::string("CShapeBlock"));
    const auto* group = dynamic_cast<const CBlockImage*>(page.m_elements[28].get());
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->ContainsName("frame.png"));
    // The grouped photo travelled with the album.
    const std::vector<std::string> names = UsedNames(*reopened.GetAlbum());
    // Only the photo's picture counts as a used file; the names frame.png and overlay.png do not
    // appear.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(reopened.GetWorkingStorage()->OpenStream(names[0])->readAll(), JpegBytes(Qt::blue));

    // The stored file may carry another name after opening, so the original takes over the new
    // names before the records are compared.
    original.GetAlbum()->RenameAllUsedFiles(UsedNames(*original.GetAlbum()), names);
    EXPECT_EQ(RecordBytes(*reopened.GetAlbum()), RecordBytes(*original.GetAlbum()));
    // Neither saving nor opening may report a problem.
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(ShapeAlbum, PagesAreFoundByNamesInsideGroups)
{
    CFolvexDoc doc;
    CAlbumData& album = *doc.GetAlbum();
    album.ResetPages();
    PutPage(album, 2, everyShapeKind());
    // The answer is the page's index as given to PutPage; a name that is not found gives -1.
    EXPECT_EQ(doc.FindPageByResource("frame.png"), 2);
    EXPECT_EQ(doc.FindPageByResource("s1.jpg"), 2);
    EXPECT_EQ(doc.FindPageByResource("overlay.png"), -1); // the overlay is drawn by nothing
    EXPECT_EQ(doc.FindPageByResource("none.png"), -1);
}
