/*
 * Checks that a print page composed and compressed in bands of rows gives the same JPEG bytes as
 * the page rendered whole. The fixture holds one page record; a case adds photos and styles to it,
 * content() turns it into a PageContent, and wholePageJpeg and writtenJpeg write that by the two
 * routes. The page tests also ask ComposesInBands which route applies, since equal bytes alone
 * would not show that bands were used. The last test leaves pages out and feeds the JPEG writer
 * bands cut from a picture.
 */
#include "MessageRecorder.h"

#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/PageRenderer.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/JpegWriter.h"
#include "platform/Gbk.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A print page of 8 x 6 inches at 300 dpi (2400 x 1800 pixels, bands of 256
// rows, the last one of 8) drawn over 600 x 450 page units: 4 pixels a unit.
class BandedPageOutput : public ::testing::Test {
public:
    // Leaves a blank page and the photo file ready. The first test calls it again for each case
    // after replacing record, so it has to fill in what a new record needs. 203.2 x 152.4 mm are 8
    // x 6 inches. The irregular picture makes a shifted or repeated row change the bytes.
    void SetUp() override
    {
        QImage noise(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 3) & 255, (x * y) & 255));
        const QString path = folder.path() + QStringLiteral("/noise.jpg");
        ASSERT_TRUE(noise.save(path, "JPG", 90));
        photoName = platform::LocalPathToStored(path);
        record->m_pageRect = IntRect{0, 0, 600, 450};
        record->m_pageWidth = 203.2f;
        record->m_pageHeight = 152.4f;
        record->m_slotNumber = 1;
    }

    // Gives a photo at a place in page units with its whole picture filling the frame: equal
    // photo, crop and fit sizes mean that nothing is cut.
    std::unique_ptr<CRendImage> photo(float x, float y, float w, float h) const
    {
        auto e = std::make_unique<CRendImage>();
        e->m_kind = kElementPhoto;
        e->m_name = photoName;
        e->m_pixelWidth = 400;
        e->m_pixelHeight = 300;
        e->m_frameX = x;
        e->m_frameY = y;
        e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = w;
        e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = h;
        e->m_reRender = 1;
        return e;
    }

    void add(std::unique_ptr<CRendImage> e)
    {
        // The index is taken before the push, so it is the position the element is about to get.
        record->m_drawOrder.push_back(uint32_t(record->m_elements.size()));
        record->m_elements.push_back(std::move(e));
    }

    // Reads record as it is now, so elements and styles must be added before the call.
    PageContent content()
    {
        PageContent c = PageContentOf(*record, nullptr);
        c.dpiX = c.dpiY = 300;
        return c;
    }

    QTemporaryDir folder;
    std::string photoName;
    std::unique_ptr<CCanvasUndo> record = std::make_unique<CCanvasUndo>();
    velmora::test::MessageRecorder messages;
};

// Renders the whole page and then compresses it, as the reference. The cache of decoded pictures
// is emptied first, here and in writtenJpeg, so neither route starts from pictures the other one
// decoded.
QByteArray wholePageJpeg(PageContent page, const OutputRenderOptions& o)
{
    DecodedPictureCache::Instance().Clear();
    const QImage picture = PageRenderer::RenderPageBitmap(page, o);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteJpeg(picture, out));
    return bytes;
}

QByteArray writtenJpeg(PageContent page, const OutputRenderOptions& o)
{
    DecodedPictureCache::Instance().Clear();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(PageRenderer::WritePageJpeg(page, o, out));
    return bytes;
}

} // namespace

// A page of photos written band by band has the bytes of the whole page
// rendered and then written: photos across band edges, at the page's edges
// and past them, turned, shadowed, bordered and faded, missing, over a photo
// background, on a coloured or shaded page, on one half of a spread.
TEST_F(BandedPageOutput, BytesAreThoseOfTheWholePageWritten)
{
    const struct Case {
        const char* name;
        std::function<void(BandedPageOutput&)> make;
        int pageKind;
    } cases[] = {
        {"photos across band edges and at the page's edges",
         [](BandedPageOutput& t) {
             t.add(t.photo(10.3f, 55.7f, 280.2f, 210.1f));   // rows 222..1063: over the edges at 256, 512, 768, 1024
             t.add(t.photo(300.0f, 0.3f, 299.6f, 100.1f));   // within a pixel of the top and right edges
             t.add(t.photo(420.5f, 380.25f, 200.0f, 150.0f)); // past the right and bottom edges
             // Runs from row 383.9 * 4 = 1535.6, just above the band edge at 1536, to the page's
             // end, and so reaches the last band, rows 1792 to 1799.
             t.add(t.photo(100.0f, 383.9f, 120.0f, 66.1f));  // the short last band
         },
         0},
        {"a turned photo over another",
         [](BandedPageOutput& t) {
             t.add(t.photo(40.0f, 40.0f, 300.0f, 225.0f));
             auto turned = t.photo(200.0f, 120.0f, 240.0f, 180.0f);
             turned->m_rotation = 17;
             t.add(std::move(turned));
         },
         0},
        {"shadow, border line and fade",
         [](BandedPageOutput& t) {
             // The photo covers rows 200 to 1160, so its shadow, border and fade cross the band
             // edges at 256, 512, 768 and 1024.
             auto e = t.photo(60.0f, 50.0f, 320.0f, 240.0f);
             auto style = std::make_unique<CFontstyle>();
             style->m_fillMode = 1;
             style->m_fillColor = MakeColorRef(255, 0, 0);
             style->m_lineWidth = 4;
             style->m_shadowOn = 1;
             style->m_shadowSoftness = 3;
             style->m_shadowColor = MakeColorRef(0, 0, 0x80);
             e->m_styles.push_back(std::move(style));
             e->m_transparency = 30;
             t.add(std::move(e));
         },
         0},
        {"see-through photos across band edges",
         [](BandedPageOutput& t) {
             t.add(t.photo(10.3f, 55.7f, 280.2f, 210.1f));
             // Both photos cover rows 223 to 1061, so the upper one has to be blended over the
             // lower one's pixels within each band there.
             auto e = t.photo(150.5f, 40.25f, 300.0f, 225.0f);
             e->m_transparency = 40;
             t.add(std::move(e));
         },
         0},
        {"a missing photo",
         [](BandedPageOutput& t) {
             auto e = t.photo(100.0f, 100.0f, 200.0f, 150.0f);
             // No file of this name is written to the folder; both routes must draw its absence
             // alike.
             e->m_name = platform::LocalPathToStored(t.folder.path() + QStringLiteral("/gone.jpg"));
             t.add(std::move(e));
             t.add(t.photo(250.0f, 200.0f, 200.0f, 150.0f));
         },
         0},
        {"over a photo background",
         [](BandedPageOutput& t) {
             auto b = t.photo(0, 0, 600.0f, 450.0f);
             // The picture is 800 units wide and 600 of them are shown, so the background is
             // cropped.
             b->m_photoWidth = 800;
             b->m_cropWidth = b->m_fitWidth = 600;
             t.record->m_backgrounds[0] = std::move(b);
             t.add(t.photo(30.0f, 30.0f, 200.0f, 150.0f));
         },
         0},
        {"a coloured page",
         [](BandedPageOutput& t) {
             t.record->m_pageStyle.m_fillMode = CFontstyle::kSolidFill;
             t.record->m_pageStyle.m_fillColor = MakeColorRef(30, 120, 200);
             t.add(t.photo(30.0f, 30.0f, 200.0f, 150.0f));
         },
         0},
        {"a shaded page",
         [](BandedPageOutput& t) {
             // The shade varies over the page, so a band must take up its part of the whole page's
             // shading and not begin it anew.
             t.record->m_pageStyle.m_fillMode = CFontstyle::kGradientFill;
             t.record->m_pageStyle.m_fillColor = MakeColorRef(200, 30, 30);
             t.add(t.photo(30.0f, 300.0f, 200.0f, 150.0f));
         },
         0},
        {"the right half of a spread",
         [](BandedPageOutput& t) {
             // Straddles the middle of the spread at 300 units, so the half page shows a part of
             // it.
             t.add(t.photo(150.0f, 100.0f, 300.0f, 225.0f));
         },
         3},
    };
    OutputRenderOptions o;
    o.albumSize = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new record, so that nothing of the case before stays; SetUp then
        // gives it the page size again.
        record = std::make_unique<CCanvasUndo>();
        SetUp();
        c.make(*this);
        PageContent page = content();
        page.geometry.m_pageKind = c.pageKind;
        EXPECT_TRUE(PageRenderer::ComposesInBands(page, o));
        const QByteArray expected = wholePageJpeg(page, o);
        // Guards against two outputs that are equal because both are nearly empty.
        ASSERT_GT(expected.size(), 1000);
        EXPECT_TRUE(writtenJpeg(page, o) == expected);
    }
}

// Pages that cannot be composed band by band are written whole: the same
// bytes again. A page too small for bands, one scaled down to a size and one
// whose photo lies over the background's copy.
TEST_F(BandedPageOutput, OtherPagesAreWrittenWhole)
{
    add(photo(30.0f, 30.0f, 200.0f, 150.0f));
    OutputRenderOptions small;
    small.width = 1200;
    small.height = 900;
    OutputRenderOptions scaled = small;
    scaled.albumSize = true;
    OutputRenderOptions print;
    print.albumSize = true;
    auto over = photo(100.0f, 100.0f, 200.0f, 150.0f);
    over->m_backgroundOverlay = 1;
    // The overlay row must stay last: it changes record for good and gives the photo in over away.
    for (const auto& [name, o, overlay] : {std::tuple{"small", small, false}, std::tuple{"scaled", scaled, false},
                                            std::tuple{"over the background", print, true}}) {
        SCOPED_TRACE(name);
        if (overlay) {
            record->m_backgrounds[0] = photo(0, 0, 600.0f, 450.0f);
            add(std::move(over));
        }
        PageContent page = content();
        EXPECT_FALSE(PageRenderer::ComposesInBands(page, o));
        const QByteArray expected = wholePageJpeg(page, o);
        ASSERT_GT(expected.size(), 1000);
        EXPECT_TRUE(writtenJpeg(page, o) == expected);
    }
}

// The writer's bands, made by the caller, give the bytes of the picture
// written whole.
TEST(JpegWriterBands, BandsGiveTheBytesOfTheWholePicture)
{
    // The odd height leaves a short last band.
    QImage picture(2100, 2001, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255));
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(11811);
    ASSERT_TRUE(JpegWritesInBands(picture.size()));
    QByteArray whole, banded;
    {
        QBuffer out(&whole);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteJpeg(picture, out, 90));
    }
    QBuffer out(&banded);
    out.open(QIODevice::WriteOnly);
    // The density is passed separately and must equal the picture's, as the two streams are
    // compared byte for byte. 11811 dots a metre are 300 dpi.
    ASSERT_TRUE(WriteJpegInBands(picture.size(), 11811, 11811, out, 90, [&](int first, int count) {
        return picture.copy(0, first, picture.width(), count);
    }));
    EXPECT_TRUE(banded == whole);
    // A band that cannot be made fails the writing.
    QByteArray failed;
    QBuffer failing(&failed);
    failing.open(QIODevice::WriteOnly);
    // The failure needs a band that begins exactly at row 512, as happens with bands of 256 rows.
    EXPECT_FALSE(WriteJpegInBands(picture.size(), 11811, 11811, failing, 90, [&](int first, int count) {
        return first == 512 ? QImage() : picture.copy(0, first, picture.width(), count);
    }));
    EXPECT_FALSE(JpegWritesInBands(QSize(1000, 1000)));
}
