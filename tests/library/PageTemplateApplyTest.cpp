/*
 * Writes template files from a specification, applies them to a page in memory and checks what is
 * removed, added and rescaled. The template's kind, the category, the side and the album's page
 * mode together decide which old content goes and where the new content lands. An origin code on
 * each element records where it came from, and later templates use it to find what they replace.
 * Applying returns 1 on success and 0 on failure, and a failed call must leave the page as it was.
 */
#include "library/PageTemplateApply.h"

#include "document/CCanvasUndo.h"
#include "library/PageTemplateFile.h"
#include "library/TemplateThumbnail.h"
#include "platform/NamedStorage.h"

#include "MessageRecorder.h"
#include "PageTemplateTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

// A page of 420 x 300 page units (the same in millimetres).
std::unique_ptr<CCanvasUndo> MakePage()
{
    auto page = std::make_unique<CCanvasUndo>();
    page->m_pageRect = IntRect{0, 0, 420, 300};
    page->m_pageWidth = 420.0f;
    page->m_pageHeight = 300.0f;
    return page;
}

void AddElement(CCanvasUndo& page, std::unique_ptr<CRendImage> e, int32_t origin)
{
    SetElementOrigin(*e, origin);
    // The draw order holds indexes into m_elements, so the new index is the size before the
    // element is added.
    page.m_drawOrder.push_back(static_cast<uint32_t>(page.m_elements.size()));
    page.m_elements.push_back(std::move(e));
}

// Replaced elements stay in m_elements and are only marked as disabled, so the tests read the
// flags rather than the number of elements.
std::string DisabledOrigins(const CCanvasUndo& page)
{
    std::string out;
    for (const auto& e : page.m_elements) {
        if (e->m_disabled)
            out += (out.empty() ? "" : ",") + std::to_string(ElementOrigin(*e));
    }
    return out;
}

// Writes each slot as layout code, colon, side and a space, such as "3:2 ". Unlike elements,
// replaced slots leave the list.
std::string SlotSides(const CCanvasUndo& page)
{
    std::string out;
    for (const auto& s : page.m_templateSlots)
        out += std::to_string(s->m_layoutCode) + ":" + std::to_string(s->m_side) + " ";
    return out;
}

class PageTemplateApplyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_storage = platform::NamedStorage::CreateTemporary();
    }
    QString Write(const TemplateSpec& spec)
    {
        // The counter gives each template its own file name within a test.
        const QString path = m_dir.filePath(QStringLiteral("t%1.mbk").arg(m_count++));
        WriteBytesTo(path, TemplateBytes(spec));
        return path;
    }
    int Apply(CCanvasUndo& page, const QString& path, int category, int side, bool singlePages,
              QString* message = nullptr)
    {
        // The target carries plain pointers. The page belongs to the test and the storage to the
        // fixture, and both outlive the call.
        return ApplyPageTemplate(TemplateTarget{&page, singlePages, m_storage.get()}, path, category, side, message);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    std::unique_ptr<platform::NamedStorage> m_storage;
    MessageRecorder m_messages;
};

} // namespace

// Old template content goes by the template's kind, the side and the album's
// page mode; general templates replace only general content.
TEST_F(PageTemplateApplyTest, RemovalByPageKindAndSide)
{
    struct Case {
        bool singlePages;
        int kind, category, side;
        const char* disabled;
        const char* slotsLeft;
    };
    // With spreads, a kind 3 template on side 1 removes codes 0, 1, 10 and 11 and leaves side 2
    // alone, but the slot over the whole spread goes too. With single pages the side makes no
    // difference. A category of 10 or more spares the codes 0 to 2, and a kind 1 template on side
    // 2 of a spread removes nothing.
    const Case cases[] = {
        {true, 1, -1, 1, "0,1,2,10,11,12", ""}, {true, 3, 12, 2, "10,11,12", ""},
        {false, 5, 0, 1, "0,1,2,10,11,12", ""}, {false, 4, 10, 1, "10,11,12", ""},
        {false, 3, -1, 1, "0,1,10,11", "3:2 "}, {false, 3, -1, 2, "0,2,10,12", "3:1 "},
        {false, 3, 11, 2, "10,12", "3:1 "},     {false, 1, -1, 2, "", "3:1 3:2 4:1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.singlePages << " kind " << c.kind << " cat " << c.category << " side "
                                        << c.side);
        auto page = MakePage();
        // Code -1 marks an element that came from no template. It is absent from each expected
        // list, so it has to survive in all rows.
        for (int32_t origin : {-1, 0, 1, 2, 10, 11, 12})
            AddElement(*page, MakeElement(0, 0, 10, 10), origin);
        page->m_templateSlots.push_back(MakeSlot(0, 0, 10, 10, 210, 300, 3, 1));
        page->m_templateSlots.push_back(MakeSlot(210, 0, 10, 10, 210, 300, 3, 2));
        page->m_templateSlots.push_back(MakeSlot(0, 0, 10, 10, 420, 300, 4, 1));
        TemplateSpec spec;
        spec.kind = c.kind;
        ASSERT_EQ(Apply(*page, Write(spec), c.category, c.side, c.singlePages), 1);
        EXPECT_EQ(DisabledOrigins(*page), c.disabled);
        EXPECT_EQ(SlotSides(*page), c.slotsLeft);
    }
}

// The design page is fitted into the page (or its half) keeping its
// proportions; elements and slots land on the same place, above the page's
// top layer, with the origin code of their kind, side and category.
TEST_F(PageTemplateApplyTest, RescaleAndOriginCodes)
{
    struct Case {
        int kind, category, side;
        QRectF frame;
        int origin, elementSide;
    };
    // A design page of 200 x 100 on 420 x 300 is scaled by min(2.1, 3) = 2.1 and centred with 45
    // above, so the element at (20, 10) lands at (42, 66). For kind 3 the area is 210 x 300, which
    // gives the scale 1.05 and 97.5 above, so it lands at (21, 108), and side 2 adds 210 to x.
    const Case cases[] = {
        {1, -1, 1, {42, 66, 84, 42}, 0, 1},    {5, 10, 1, {42, 66, 84, 42}, 10, 1},
        {3, -1, 1, {21, 108, 42, 21}, 1, 1},   {3, -1, 2, {231, 108, 42, 21}, 2, 2},
        {3, 12, 2, {231, 108, 42, 21}, 12, 2},
    };
    const auto element = MakeElement(20, 10, 40, 20, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " cat " << c.category << " side " << c.side);
        const auto slot = MakeSlot(20, 10, 40, 20, 200, 100, c.kind == 3 ? 3 : 4, 1, 1);
        TemplateSpec spec;
        spec.kind = c.kind;
        spec.width = 200;
        spec.height = 100;
        // The specification holds plain pointers, so the slot and the element must stay alive
        // until Write has turned them into bytes.
        spec.slotList = {slot.get()};
        spec.elements = {element.get()};
        auto page = MakePage();
        AddElement(*page, MakeElement(0, 0, 10, 10, 2), -1);
        ASSERT_EQ(Apply(*page, Write(spec), c.category, c.side, false), 1);

        ASSERT_EQ(page->m_elements.size(), 2u);
        const CRendImage& e = *page->m_elements[1];
        EXPECT_NEAR(e.m_frameX, c.frame.x(), 1e-3);
        EXPECT_NEAR(e.m_frameY, c.frame.y(), 1e-3);
        EXPECT_NEAR(e.m_frameWidth, c.frame.width(), 1e-3);
        EXPECT_NEAR(e.m_frameHeight, c.frame.height(), 1e-3);
        // The element's own scale has to follow its frame: 84 / 40 gives 2.1 on the whole page and
        // 42 / 40 gives 1.05 on a half.
        EXPECT_NEAR(e.m_legacyScale, c.frame.width() / 40, 1e-5);
        EXPECT_EQ(ElementOrigin(e), c.origin);
        EXPECT_EQ(e.m_reserved[1], c.elementSide);
        // The template's layer 1 is raised by the page's top layer 2, so its order within the
        // template is kept above the existing content.
        EXPECT_EQ(e.m_reserved[2], 1 + 2) << "layer above the page's";
        EXPECT_EQ(page->m_drawOrder.back(), 1u);

        ASSERT_EQ(page->m_templateSlots.size(), 1u);
        const CModelArea& s = *page->m_templateSlots[0];
        const QRectF onPage = s.ScaleRect(300.0f);
        EXPECT_NEAR(onPage.x(), c.frame.x(), 1e-3);
        EXPECT_NEAR(onPage.y(), c.frame.y(), 1e-3);
        EXPECT_NEAR(onPage.width(), c.frame.width(), 1e-3);
        // The slot was saved with side 1, so the side comes from the call and not from the file.
        EXPECT_EQ(s.m_side, c.side);
        EXPECT_EQ(s.m_reserved1, 1 + 2);
    }
}

TEST_F(PageTemplateApplyTest, BackgroundsBySideAndKind)
{
    struct Case {
        int kind, category, side, splitBefore;
        int32_t templateOrigin; // of the template's first background
        const char* version;
        bool first, second; // which page backgrounds are the template's
        bool keptFirst;     // the page's own first background stays
        int splitAfter;
        float firstWidth;
    };
    // The expected widths are one unit more than the area covered: 421 for the page of 420 and 211
    // for a half of 210.
    const Case cases[] = {
        {3, -1, 2, 0, -1, "Version 3", false, true, false, 2, 0},    // one background over the spread goes
        {3, -1, 2, 1, -1, "Version 3", false, true, true, 2, 211},   // the left half stays
        {3, -1, 1, 2, 0, "Version 3", true, false, false, 1, 211},   // a side-1 template replaces the left one
        {5, -1, 1, 1, 0, "Version 3", true, true, false, 0, 421},    // a cover template takes both
        {5, -1, 1, 1, -1, "Version 3", true, true, false, 0, 211},   // not marked as the whole page's: a half
        {5, -1, 1, 1, -1, "Version 2.1", true, true, false, 0, 421}, // older versions mark nothing
        {1, -1, 1, 0, 0, "Version 3", false, false, false, 0, 0},    // an ordinary one clears a spread's
        {1, -1, 1, 1, 0, "Version 3", false, false, true, 1, 211},   // and keeps the halves'
        {5, 10, 1, 0, 0, "Version 3", false, false, true, 0, 421},   // a general one keeps the page's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " cat " << c.category << " side " << c.side << " split "
                                        << c.splitBefore << " origin " << c.templateOrigin << " " << c.version);
        const auto tb0 = MakeElement(0, 0, 200, 100);
        const auto tb1 = MakeElement(0, 0, 100, 100);
        SetElementOrigin(*tb0, c.templateOrigin);
        auto page = MakePage();
        page->m_backgroundMode = c.splitBefore;
        page->m_backgrounds[0] = MakeElement(0, 0, 420, 300);
        // The name identifies the page's own background. A pointer alone could not prove a
        // replacement, since a new object may get the address of a freed one.
        page->m_backgrounds[0]->m_name = "own";
        // The code matches the mode: 0 for a background over the whole spread, 1 for one that
        // belongs to the left half.
        SetElementOrigin(*page->m_backgrounds[0], c.splitBefore == 0 ? 0 : 1);
        TemplateSpec spec;
        spec.kind = c.kind;
        spec.version = c.version;
        spec.background0 = tb0.get();
        spec.background1 = tb1.get();
        const CRendImage* before = page->m_backgrounds[0].get();
        ASSERT_EQ(Apply(*page, Write(spec), c.category, c.side, false), 1);
        EXPECT_EQ(page->m_backgroundMode, c.splitAfter);
        if (c.keptFirst) {
            EXPECT_EQ(page->m_backgrounds[0].get(), before);
        } else if (c.first) {
            ASSERT_TRUE(page->m_backgrounds[0]);
            EXPECT_NE(page->m_backgrounds[0]->m_name, "own");
        } else {
            EXPECT_FALSE(page->m_backgrounds[0]);
        }
        // A kept background is the same object but not left untouched: it was made 420 wide and
        // ends at 211 or 421, depending on the area it covers afterwards.
        if (page->m_backgrounds[0]) {
            EXPECT_EQ(page->m_backgrounds[0]->m_frameWidth, c.firstWidth);
        }
        EXPECT_EQ(page->m_backgrounds[1] != nullptr, c.second);
        if (c.second) {
            // The right half starts at 210 and is 211 wide, so it ends at 421 like a background
            // over the whole page.
            EXPECT_EQ(page->m_backgrounds[1]->m_frameX, 210.0f);
            EXPECT_EQ(page->m_backgrounds[1]->m_frameWidth, 211.0f);
        }
    }
}

TEST_F(PageTemplateApplyTest, OldVersionSetsSolidSwappedColourAndCrossPage)
{
    TemplateSpec spec;
    spec.version = "Version 2.1";
    // The outer two of the three colour bytes change places on loading, so A0 B0 C0 becomes C0 B0
    // A0.
    spec.colour = 0x00A0B0C0;
    spec.crossPage = 1;
    auto page = MakePage();
    // Starting from -1 makes sure that the 1 checked below was set by the template.
    page->m_pageStyle.m_fillMode = -1;
    ASSERT_EQ(Apply(*page, Write(spec), -1, 1, false), 1);
    EXPECT_EQ(page->m_pageStyle.m_fillMode, 1);
    EXPECT_EQ(page->m_pageStyle.m_fillColor, 0x00C0B0A0u);
    EXPECT_EQ(page->m_crossPageEditing, 1);

    // A general template leaves the page's style and base picture.
    spec.version = "Version 3";
    page->m_basePicture.m_name = "mine.jpg";
    ASSERT_EQ(Apply(*page, Write(spec), 10, 1, false), 1);
    EXPECT_EQ(page->m_basePicture.m_name, "mine.jpg");
    EXPECT_EQ(page->m_pageStyle.m_fillColor, 0x00C0B0A0u);
    // Without a general category the same file does replace both. In a version 3 file the fill
    // colour comes from the stored style, not from spec.colour, which is still set.
    ASSERT_EQ(Apply(*page, Write(spec), -1, 1, false), 1);
    EXPECT_EQ(page->m_basePicture.m_name, "base.jpg");
    EXPECT_EQ(page->m_pageStyle.m_fillColor, 0x00445566u);
}

TEST_F(PageTemplateApplyTest, DamagedOrMissingFileLeavesThePage)
{
    const auto element = MakeElement(20, 10, 40, 20);
    TemplateSpec spec;
    spec.kind = 5;
    spec.elements = {element.get()};
    const QByteArray whole = TemplateBytes(spec);
    const QString path = m_dir.filePath("cut.mbk");
    // Only the last three bytes are missing, so the damage shows up late in reading. The page must
    // not be touched before the whole file has been read.
    WriteBytesTo(path, whole.left(whole.size() - 3));

    auto page = MakePage();
    // Code 0 and the slot over the whole page are content that this template would replace, so
    // their survival shows that removal did not start.
    AddElement(*page, MakeElement(0, 0, 10, 10), 0);
    page->m_templateSlots.push_back(MakeSlot(0, 0, 10, 10, 420, 300, 4));
    page->m_basePicture.m_name = "mine.jpg";
    QString message;
    EXPECT_EQ(Apply(*page, path, -1, 1, false, &message), 0);
    EXPECT_EQ(message, QStringLiteral("文件格式错误!"));
    EXPECT_EQ(page->m_elements.size(), 1u);
    EXPECT_EQ(page->m_elements[0]->m_disabled, 0);
    EXPECT_EQ(page->m_templateSlots.size(), 1u);
    EXPECT_EQ(page->m_basePicture.m_name, "mine.jpg");

    // Cleared so that the next check proves the missing file sets no message, in contrast to the
    // damaged one.
    message.clear();
    EXPECT_EQ(Apply(*page, m_dir.filePath("none.mbk"), -1, 1, false, &message), 0);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(page->m_elements.size(), 1u);
}

TEST_F(PageTemplateApplyTest, ThumbnailIsFittedAndFramed)
{
    TemplateSpec spec;
    // Twice as wide as high, so in a square of 100 the page is scaled by 0.5 to 100 x 50 and
    // leaves white bands of 25 above and below.
    spec.width = 200;
    spec.height = 100;
    spec.baseName.clear();
    spec.styleFill = 0x000000FF; // red as a colour reference
    const QImage thumb = RenderTemplateThumbnail(Write(spec), 100, 100);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(100, 100));
    EXPECT_TRUE(thumb.hasAlphaChannel());
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    // Some points sit just beside the frame to pin its thickness: x = 1 and 3 have the frame's
    // colour while 0 and 4 are red, so the left line is three pixels wide.
    struct Pixel {
        int x, y;
        QRgb colour;
    };
    // The page (0, 25, 100, 50) fitted; the frame's lines at 2, 96, 25, 75.
    for (const Pixel& p : {Pixel{50, 50, red},
                           {50, 10, white},
                           {50, 90, white},
                           {0, 50, red},
                           {1, 50, kTemplateFrameColour},
                           {3, 50, kTemplateFrameColour},
                           {4, 50, red},
                           {96, 50, kTemplateFrameColour},
                           {98, 50, red},
                           {99, 50, red},
                           {50, 25, kTemplateFrameColour},
                           {50, 75, kTemplateFrameColour},
                           {50, 77, white}})
        EXPECT_EQ(thumb.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // A template that cannot be opened gives a null image and no message, so callers have to check
    // the image.
    EXPECT_TRUE(RenderTemplateThumbnail(m_dir.filePath("none.mbk"), 100, 100).isNull());
    EXPECT_TRUE(m_messages.Messages().isEmpty());
}
