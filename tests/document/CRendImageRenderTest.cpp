/*
 * Renders and draws CRendImage elements and checks the result by pixel. The fixture saves small
 * pictures into a temporary folder, and photo() wraps one in an element whose photo, crop and
 * frame sizes agree. A test then sets the fields it is about and calls Render(), which gives the
 * element's own picture, or Draw(), which puts that picture on a canvas, turned or projected.
 * Render also corrects fields such as the crop and the pixel size, so these are checked beside the
 * pixels, the render rectangle and the recorded messages.
 */
#include "MessageRecorder.h"

#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontEllipse.h"
#include "imaging/DecodedPictureCache.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// 8 x 4 pixels: quadrants red, green (top), blue, yellow (bottom).
QImage quadrants()
{
    // Unequal sides and four colours make a wrong turn, a wrong mirror or exchanged sides show in
    // the corners.
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, y < 2 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kYellow));
    return image;
}

// The turn and mirror each orientation code stands for, spelled out.
QImage orientedByCode(const QImage& source, int code)
{
    // The low two bits of a type are the clockwise quarter turns, and a type of 4 or more is
    // mirrored left to right after the turn. Code 5 looks up index 4, type 5: one quarter turn,
    // then the mirror. Code 14 gives type 0, the picture unchanged. Code 0 has no entry, so it
    // must return before the table is used.
    static const int types[15] = {1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
    if (code == 0)
        return source;
    const int type = types[code - 1];
    QImage turned = source.transformed(QTransform().rotate(90.0 * (type & 3)));
    return type >= 4 ? turned.mirrored(true, false) : turned;
}

class RenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Textures are written to the working storage as streams and loaded from there, so it has
        // to be installed before an element or style is used.
        storage = platform::NamedStorage::CreateTemporary();
        SetDocumentWorkingStorage(storage.get());
    }
    void TearDown() override
    {
        // Withdrawn while the storage still exists; the member itself is destroyed after TearDown.
        SetDocumentWorkingStorage(nullptr);
        Env().ResetToConstructed();
    }

    // PNG keeps the pixels exactly, which the comparisons rely on. The path is returned in the
    // form that m_name stores.
    std::string saved(const QImage& image, const QString& name)
    {
        const QString path = folder.path() + '/' + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return platform::LocalPathToStored(path);
    }

    // A photo element showing the whole picture in a frame at (x, y) of
    // the displayed size times scale.
    std::unique_ptr<CRendImage> photo(const std::string& name, QSize displayed, float scale, float x = 0, float y = 0)
    {
        // displayed is the size after turning, so an 8 x 4 picture with one quarter turn is passed
        // as 4 x 8. scale is page units per pixel: 8 x 4 at 10 gives a frame of 80 x 40. The crop
        // starts at 0, 0 and covers the whole photo.
        auto e = std::make_unique<CRendImage>();
        e->m_name = name;
        e->m_pixelWidth = float(displayed.width());
        e->m_pixelHeight = float(displayed.height());
        e->m_photoWidth = e->m_cropWidth = e->m_frameWidth = displayed.width() * scale;
        e->m_photoHeight = e->m_cropHeight = e->m_frameHeight = displayed.height() * scale;
        e->m_frameX = x;
        e->m_frameY = y;
        // Asks for a picture to be made. A test that changes the element and calls Render a second
        // time has to set it again.
        e->m_reRender = 1;
        return e;
    }

    QTemporaryDir folder;
    std::unique_ptr<platform::NamedStorage> storage;
    velmora::test::MessageRecorder messages;
};

TEST_F(RenderTest, AllSixteenOrientationCodes)
{
    const QImage source = quadrants();
    const std::string name = saved(source, "q.png");
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        const QImage expected = orientedByCode(source, code);
        auto e = photo(name, expected.size(), 10);
        // The low two bits of the code are the quarter turns and the rest is the flip state, so
        // code 6 means two turns with flip state 1.
        e->m_quarterTurns = code & 3;
        e->m_flipState = code >> 2;
        const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width(), expected.width() * 10 + 1);
        // The four corners, each a different colour of the source.
        const int w = expected.width(), h = expected.height();
        // Pixel p is enlarged to a 10 x 10 block, and adding 5 reads the middle of it, away from
        // the blending at the block's edges.
        for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(picture->pixel(p.x() * 10 + 5, p.y() * 10 + 5), expected.pixel(p)) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(picture->pixel(picture->width() - 1, 0)), 0); // the extra column stays clear
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(RenderTest, AnchorMapsBackForEveryCodeAndSurvivesAFurtherTurn)
{
    CRendImage e;
    e.m_photoWidth = 40, e.m_photoHeight = 80, e.m_pixelWidth = 4, e.m_pixelHeight = 8;
    for (int code = 0; code < 16; ++code) {
        e.m_quarterTurns = code & 3;
        e.m_flipState = code >> 2;
        // Converting there and back shows an error made in one direction. An error made alike in
        // both would cancel out here, and the pixel check below covers that.
        const QPointF shown = e.AnchorToDisplayed(1.5f, 2.5f);
        const QPointF back = e.DisplayedToAnchor(float(shown.x()), float(shown.y()));
        EXPECT_NEAR(back.x(), 1.5, 1e-5) << code;
        EXPECT_NEAR(back.y(), 2.5, 1e-5) << code;
    }

    // Code 5 (turned and mirrored): crop a part of the shown photo, turn
    // once more and recentre: the same source pixel stays in the middle.
    QImage source(8, 4, QImage::Format_RGB32);
    // Red tells the column and green the row of the source, so about 60 in both means pixel (2,
    // 1).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source.setPixel(x, y, qRgb(x * 30, y * 60, 100));
    auto p = photo(saved(source, "u.png"), QSize(4, 8), 10);
    p->m_quarterTurns = 1, p->m_flipState = 1;
    // With width 20 and height 40 the middle of the crop is (15, 25), which is displayed pixel (1,
    // 2). Undoing the mirror and the quarter turn exchanges the two numbers and gives source pixel
    // (2, 1).
    p->m_cropX = 5, p->m_cropY = 5;
    p->m_cropWidth = p->m_frameWidth = 20, p->m_cropHeight = p->m_frameHeight = 40;
    const QImage* first = p->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(first);
    const QRgb shownBefore = first->pixel(10, 20);
    EXPECT_NEAR(qRed(shownBefore), 2 * 30, 8); // source pixel (2, 1)
    EXPECT_NEAR(qGreen(shownBefore), 1 * 60, 8);
    // Going from code 5 to code 6 exchanges width and height, so the sizes are swapped by hand.
    // Crop x and y are left alone: the recentre request makes Render work them out from the anchor
    // that the first render left. The middle of the picture moves from (10, 20) to (20, 10).
    p->m_quarterTurns = 2;
    p->m_recentreRequest = 1;
    std::swap(p->m_photoWidth, p->m_photoHeight);
    std::swap(p->m_pixelWidth, p->m_pixelHeight);
    std::swap(p->m_cropWidth, p->m_cropHeight);
    std::swap(p->m_frameWidth, p->m_frameHeight);
    p->m_reRender = 1;
    const QImage* second = p->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(second);
    const QRgb shownAfter = second->pixel(20, 10);
    EXPECT_NEAR(qRed(shownAfter), qRed(shownBefore), 8);
    EXPECT_NEAR(qGreen(shownAfter), qGreen(shownBefore), 8);
    EXPECT_EQ(p->m_recentreRequest, -1);
}

TEST_F(RenderTest, CropWiderThanThePhotoShrinksKeepingItsAspect)
{
    auto e = photo(saved(quadrants(), "q.png"), QSize(8, 4), 10); // photo 80 x 40
    // The crop is twice as wide as the photo, so both of its sides are halved, 160 x 40 to 80 x
    // 20, and its left edge moves from -10 to 0.
    e->m_cropX = -10;
    e->m_cropWidth = e->m_frameWidth = 160;
    e->m_cropHeight = e->m_frameHeight = 40;
    ASSERT_TRUE(e->Render(0, 0, 0, 0, 1.0f, nullptr, 0));
    EXPECT_FLOAT_EQ(e->m_cropX, 0);
    EXPECT_FLOAT_EQ(e->m_cropWidth, 80);
    EXPECT_FLOAT_EQ(e->m_cropHeight, 20);
    EXPECT_EQ(e->m_fitWidth, e->m_cropWidth);

    // A crop beyond the right edge moves back inside.
    auto f = photo(saved(quadrants(), "q2.png"), QSize(8, 4), 10);
    // 70 + 40 ends at 110, past the photo's 80, so x falls back to 80 - 40 = 40. In the same way
    // 30 + 20 ends at 50, past 40, and y falls back to 20.
    f->m_cropX = 70;
    f->m_cropWidth = f->m_frameWidth = 40;
    f->m_cropHeight = f->m_frameHeight = 20;
    f->m_cropY = 30;
    ASSERT_TRUE(f->Render(0, 0, 0, 0, 1.0f, nullptr, 0));
    EXPECT_FLOAT_EQ(f->m_cropX, 40);
    EXPECT_FLOAT_EQ(f->m_cropY, 20);
}

TEST_F(RenderTest, ClipOutlineKeepsTheInsideOrTheOutside)
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(kRed);
    const std::string name = saved(red, "red.png");
    for (int mode : {0, 4}) {
        SCOPED_TRACE(mode);
        auto e = photo(name, QSize(10, 10), 10);
        // The circle of radius 150 fills its 300 x 300 design box, and the box is stretched over
        // the 100 x 100 frame. So the outline holds the middle of the picture and misses (3, 3).
        // Mode 0 keeps what lies inside it, mode 4 what lies outside.
        auto ellipse = std::make_unique<CFontEllipse>(150.0f, 150.0f, 150.0, 150.0, 0.0, 6.28318530718, 1);
        ellipse->m_designBox = QRectF(0, 0, 300, 300);
        e->m_outline.push_back(std::move(ellipse));
        e->m_clipCombineMode = mode;
        const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_TRUE(picture);
        const QRgb centre = picture->pixel(50, 50), corner = picture->pixel(3, 3);
        // Pixels cut away are transparent white, and the comparison is exact, so a different
        // clearing colour would fail here.
        EXPECT_EQ(centre, mode == 0 ? kRed : 0x00FFFFFFu);
        EXPECT_EQ(corner, mode == 0 ? 0x00FFFFFFu : kRed);
    }
}

TEST_F(RenderTest, RefitPlacesTheFrameInTheGivenRectangle)
{
    auto e = photo(saved(quadrants(), "q.png"), QSize(8, 4), 1);
    // With a refit pending, the first four arguments of Render are the rectangle to fill. The 2:1
    // photo takes 400 x 200 of the 400 x 400, and half of the remaining 200 puts it at y = 100.
    // The flag goes back to 0, so the refit happens once.
    e->m_refitPending = 1;
    ASSERT_TRUE(e->Render(0, 0, 400, 400, 1.0f, nullptr, 0));
    EXPECT_FLOAT_EQ(e->m_frameWidth, 400);
    EXPECT_FLOAT_EQ(e->m_frameHeight, 200);
    EXPECT_FLOAT_EQ(e->m_frameY, 100);
    EXPECT_FLOAT_EQ(e->m_photoWidth, 400);
    EXPECT_EQ(e->m_refitPending, 0);
}

TEST_F(RenderTest, ShadowAndMaskShapeThePicture)
{
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    auto e = photo(saved(white, "w.png"), QSize(20, 20), 10);
    // A mask black on its left half: that half of the photo disappears.
    QImage mask(2, 1, QImage::Format_RGB32);
    // Two pixels are stretched over the whole photo, where black hides and white shows. The
    // samples at x = 20 and x = 180 stay far from the blended zone in the middle.
    mask.setPixel(0, 0, 0xFF000000);
    mask.setPixel(1, 0, 0xFFFFFFFF);
    e->m_mask.m_name = saved(mask, "mask.png");
    e->m_mask.m_mode = 2;
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = -1; // no border line
    style->m_shadowOn = 1;
    // Without softness and transparency the shadow has hard edges and its plain colour, so its
    // pixels can be compared exactly.
    style->m_shadowSoftness = 0;
    style->m_shadowTransparency = 0;
    style->m_shadowColor = MakeColorRef(0, 0, 0x80);
    e->m_styles.push_back(std::move(style));
    const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_GT(e->m_renderWidth, 200.0f); // widened by the shadow offset
    EXPECT_EQ(e->m_renderX, 0.0f);
    EXPECT_EQ(qAlpha(picture->pixel(20, 100)), 0);       // masked away, and so is its shadow
    EXPECT_EQ(picture->pixel(180, 100), 0xFFFFFFFFu);    // the photo
    EXPECT_EQ(picture->pixel(int(e->m_renderWidth) - 2, 100), 0xFF000080u); // the shadow beyond it
}

TEST_F(RenderTest, MissingPhotoIsReportedOnce)
{
    auto e = photo("/nonexistent/photo.jpg", QSize(8, 4), 10);
    EXPECT_EQ(e->Render(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(e->IsPhotoMissing());
    // The request is cleared although nothing was rendered. If it stayed set, a repaint would try
    // the missing file and report it again.
    EXPECT_EQ(e->m_reRender, 0);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("照片文件出现异常，本画册将有部分照片未载入")});

    // Repainting does not try, nor report, again.
    QImage canvas(100, 100, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    e->Draw(painter, 1.0f, nullptr, 0, 0);
    EXPECT_EQ(messages.Messages().size(), 1);

    // Many failing photos rendered on a worker: one message, on the GUI thread.
    messages.Clear();
    // On the worker the message is passed to the GUI thread, so after join() there is none yet; it
    // appears when processEvents() runs. The five failures share one message.
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            auto f = photo("/nonexistent/" + std::to_string(i) + ".jpg", QSize(8, 4), 10);
            f->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        }
    });
    worker.join();
    EXPECT_TRUE(messages.Messages().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(RenderTest, PhotoThatCannotBeReadForAMomentStaysInThePageAndIsShownMissing)
{
    const QString path = folder.path() + "/later.png";
    const std::string name = platform::LocalPathToStored(path);
    // The file does not exist yet. The frame covers x 60 to 140 and y 80 to 120, so the canvas
    // sample at x = 70 lies inside it and the one at x = 40 outside.
    auto e = photo(name, QSize(8, 4), 10, 60, 80);
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(0);
    {
        QPainter painter(&canvas);
        e->Draw(painter, 1.0f, nullptr, 1, 0);
    }
    // A failed load leaves the element enabled and editable, as the file may come back later.
    EXPECT_EQ(e->m_disabled, 0);
    EXPECT_EQ(e->IsEditable(), 1);
    EXPECT_EQ(canvas.pixel(70, 100), CRendImage::kPlaceholderGrey); // the stand-in fills the frame
    EXPECT_EQ(canvas.pixel(40, 100), 0u);

    // The next save keeps the photo and its reference.
    CCanvasUndo page;
    // The page takes the ownership, so e is empty from here on and the element is reached through
    // the page. The draw order holds its index, 0.
    page.m_elements.push_back(std::move(e));
    page.m_drawOrder = {0};
    QBuffer bytes;
    bytes.open(QIODevice::ReadWrite);
    {
        // The writer ends with this block, before the buffer is rewound for the reader.
        platform::ArchiveWriter ar(bytes);
        page.WriteRecord(ar);
    }
    bytes.seek(0);
    CCanvasUndo read;
    platform::ArchiveReader ar(bytes);
    read.ReadRecord(ar, 1);
    ASSERT_EQ(read.m_elements.size(), 1u);
    EXPECT_EQ(read.m_elements[0]->m_name, name);

    // Once the file is back, a re-render draws the photo.
    ASSERT_TRUE(quadrants().save(path, "PNG"));
    CRendImage& back = *page.m_elements[0];
    canvas.fill(0);
    QPainter painter(&canvas);
    // With 1 as the fourth argument, Draw tries the photo again, whereas the 0 used in the test
    // before this one leaves a failed photo alone. Canvas point (70, 90) is photo pixel (1, 1), in
    // the red quadrant.
    back.Draw(painter, 1.0f, nullptr, 1, 0);
    EXPECT_FALSE(back.IsPhotoMissing());
    EXPECT_EQ(canvas.pixel(70, 90), kRed);
}

TEST_F(RenderTest, NothingToRenderGivesNoPictureWithoutAMessage)
{
    // "x" names no picture, yet no message is expected, so the sizes have to be refused before the
    // photo is loaded.
    auto zeroCrop = photo("x", QSize(8, 4), 10);
    zeroCrop->m_cropWidth = 0;
    auto noSize = photo("x", QSize(8, 4), 10);
    noSize->m_photoWidth = noSize->m_photoHeight = 0;
    auto huge = photo(saved(quadrants(), "q.png"), QSize(8, 4), 10);
    // This width does not fit an int, so it has to be refused before a picture of that size is
    // made.
    huge->m_cropWidth = huge->m_frameWidth = huge->m_photoWidth = 3e30f; // a damaged record
    for (auto* e : {zeroCrop.get(), noSize.get(), huge.get()})
        EXPECT_EQ(e->Render(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(messages.Messages().isEmpty());
    // The busy mark has to be released on this way out too; while it is set, CreateSourceBitmap
    // gives a null picture.
    EXPECT_EQ(huge->m_busy, 0);
}

// ---------------------------------------------------------------- drawing

QImage drawn(CRendImage& e, int flat = 0)
{
    // The canvas starts fully transparent, so places the element does not cover can be told by an
    // alpha of 0.
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(0);
    QPainter painter(&canvas);
    e.Draw(painter, 1.0f, nullptr, 0, flat);
    return canvas;
}

TEST_F(RenderTest, DrawFlatRotatesByRotationLessZ)
{
    const std::string name = saved(quadrants(), "q.png");
    auto a = photo(name, QSize(8, 4), 10, 60, 80); // centre (100, 100)
    // 30 - 120 = -90, so this element has to look exactly like the second one, which is turned by
    // -90 and has no other angle.
    a->m_rotation = 30, a->m_angleZ = 120, a->m_angleX = 0.5; // X below 1: still flat
    auto b = photo(name, QSize(8, 4), 10, 60, 80);
    b->m_rotation = -90;
    const QImage ia = drawn(*a), ib = drawn(*b);
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(ib.pixel(90, 120), kRed); // a quarter turn to the left: red below the centre
    // The flat argument uses the rotation alone.
    auto c = photo(name, QSize(8, 4), 10, 60, 80);
    // An X angle of 45 would bring in the projection, but a last argument of 1 makes Draw ignore X
    // and Z, which leaves the plain 30 degrees of the second element.
    c->m_rotation = 30, c->m_angleZ = 120, c->m_angleX = 45;
    auto d = photo(name, QSize(8, 4), 10, 60, 80);
    d->m_rotation = 30;
    EXPECT_EQ(drawn(*c, 1), drawn(*d, 1));
}

TEST_F(RenderTest, ProjectionNormalisesAnglesOnce)
{
    CRendImage e;
    e.m_frameWidth = e.m_renderWidth = 100;
    e.m_frameHeight = e.m_renderHeight = 50;
    auto projected = [&](double x, double y) {
        e.m_angleX = x;
        e.m_angleY = y;
        return e.Project3D(1.0f);
    };
    // One full turn is taken off or added to bring an angle into range: 370 acts as 10, and below
    // -10 acts as 350.
    EXPECT_EQ(projected(370, 0), projected(10, 0));
    EXPECT_EQ(projected(-10, 0), projected(350, 0));
    const auto flat = projected(0, 0);
    // The points are the top-left, top-right and bottom-left corners, in that order. Without
    // perspective the shape stays a parallelogram, so the fourth corner follows from these three.
    EXPECT_EQ(flat[0], QPointF(0, 0));
    EXPECT_EQ(flat[1], QPointF(100, 0));
    EXPECT_EQ(flat[2], QPointF(0, 50));
    const auto tilted = projected(0, 60); // turned about the vertical axis
    // The cosine of 60 degrees is 0.5, so the top edge shrinks from 100 to 50 while the height
    // stays 50.
    EXPECT_NEAR(tilted[1].x() - tilted[0].x(), 50, 1e-3);
    EXPECT_NEAR(tilted[2].y(), 50, 1e-4);

    // A negative X angle alone does not switch the projection on.
    const std::string name = saved(quadrants(), "q.png");
    auto neg = photo(name, QSize(8, 4), 10, 60, 80);
    neg->m_angleX = -10;
    auto none = photo(name, QSize(8, 4), 10, 60, 80);
    EXPECT_EQ(drawn(*neg), drawn(*none));
}

TEST_F(RenderTest, HitRegionAndRotatedRectangles)
{
    CRendImage e;
    e.m_frameX = e.m_renderX = 0, e.m_frameY = e.m_renderY = 0;
    e.m_frameWidth = e.m_renderWidth = 100, e.m_frameHeight = e.m_renderHeight = 20;
    // With the origin at (10, 10) the region covers x 10 to 110 and y 10 to 30.
    const QRegion flat = e.CreateHitRegion(1.0f, 10, 10);
    EXPECT_TRUE(flat.contains(QPoint(105, 25)));
    EXPECT_FALSE(flat.contains(QPoint(60, 50)));
    // The origin is added after the zoom.
    const QRegion zoomed = e.CreateHitRegion(2.0f, 10, 10);
    EXPECT_TRUE(zoomed.contains(QPoint(12, 12)));
    EXPECT_TRUE(zoomed.contains(QPoint(208, 48)));
    EXPECT_FALSE(zoomed.contains(QPoint(212, 48)));
    EXPECT_FALSE(zoomed.contains(QPoint(100, 52)));
    e.m_rotation = 90;
    // The turn is about the centre, which is (60, 20) with the origin added. The strip now stands
    // upright, from x 50 to 70 and from y -30 to 70.
    const QRegion turned = e.CreateHitRegion(1.0f, 10, 10);
    EXPECT_TRUE(turned.contains(QPoint(60, 50)));
    EXPECT_FALSE(turned.contains(QPoint(105, 25)));

    QPointF p(50, 60); // below the centre (50, 10) after a 90 degree turn
    // Undoing the turn about the frame's centre takes the point from 50 below it to 50 on its
    // right, (100, 10).
    e.UnrotatePoint(p);
    EXPECT_NEAR(p.x(), 100, 1e-3);
    EXPECT_NEAR(p.y(), 10, 1e-3);

    // m_rotation is still 90. The rectangle's centre (5, 10) turns about (0, 0) to (-10, 5), and
    // the size stays 10 x 20, so the corner comes to (-10 - 5, 5 - 10) = (-15, -5).
    const QRectF r = e.RotateRectAboutPoint(0, 0, 10, 20, 0, 0);
    EXPECT_NEAR(r.x(), -15, 1e-4);
    EXPECT_NEAR(r.y(), -5, 1e-4);
    EXPECT_NEAR(r.width(), 10, 1e-4);
    EXPECT_NEAR(r.height(), 20, 1e-4);
}

TEST_F(RenderTest, SourceBitmapIsTurnedAndSized)
{
    auto e = photo(saved(quadrants(), "q.png"), QSize(4, 8), 10);
    e->m_quarterTurns = 1;
    QByteArray format;
    // With 1 as the third argument the turned picture keeps its own size; with 0, further down, it
    // is scaled to the last two arguments, 40 x 80.
    const QImage full = CRendImage::CreateSourceBitmap(*e, &format, 1, 0, 0);
    ASSERT_EQ(full.size(), QSize(4, 8));
    EXPECT_EQ(format, "png");
    EXPECT_EQ(full.pixel(3, 0), kRed); // turned clockwise: red top-right
    EXPECT_EQ(full.format(), QImage::Format_ARGB32);
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded to 3780.
    EXPECT_EQ(full.dotsPerMeterX(), 3780); // the environment's 96 dpi
    EXPECT_EQ(full.dotsPerMeterY(), 3780);
    EXPECT_EQ(CRendImage::CreateSourceBitmap(*e, nullptr, 0, 40, 80).size(), QSize(40, 80));
    // An element marked busy is not turned into a picture, so a caller has to be ready for a null
    // result.
    e->m_busy = 1;
    EXPECT_TRUE(CRendImage::CreateSourceBitmap(*e, nullptr, 1, 0, 0).isNull());
}

} // namespace

namespace {

TEST_F(RenderTest, BorderLineFramePictureAndFade)
{
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    auto e = photo(saved(white, "w.png"), QSize(10, 10), 10);
    // A frame picture: blue edge, see-through inside.
    QImage frame(10, 10, QImage::Format_ARGB32);
    // The opaque rim is 2 of 10 pixels wide, which is 20 units of the 100 unit frame. The sample
    // 10 units in therefore hits the rim, and the one 50 units in hits the open middle.
    frame.fill(0xFF0000FF);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            frame.setPixel(x, y, 0x00000000);
    e->m_frame.m_name = saved(frame, "frame.png");
    e->m_frame.m_mode = 2;
    // Half transparency takes the photo and its frame picture down to an alpha of about 127, while
    // the border line has to stay at 255.
    e->m_transparency = 50;
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = 1;
    style->m_fillColor = MakeColorRef(255, 0, 0); // a photo's border takes the fill
    style->m_lineWidth = 4;
    e->m_styles.push_back(std::move(style));
    EXPECT_EQ(e->HasFrame(), 1);
    EXPECT_EQ(e->HasMask(), 0);

    const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // The border sticks out of the frame, so the render rectangle starts at negative x and y.
    // Negated, that corner is where the frame begins inside the picture.
    const QPointF at(-e->m_renderX, -e->m_renderY); // the frame's corner in the picture
    EXPECT_LT(e->m_renderX, 0.0f);
    const QRgb border = picture->pixel(int(at.x()) + 50, int(at.y()));
    EXPECT_EQ(qRed(border), 255);
    EXPECT_EQ(qBlue(border), 0);
    EXPECT_EQ(qAlpha(border), 255);
    const QRgb edge = picture->pixel(int(at.x()) + 50, int(at.y()) + 10);
    EXPECT_EQ(qBlue(edge), 255); // the frame picture
    EXPECT_NEAR(qAlpha(edge), 127, 1); // faded by half
    const QRgb inside = picture->pixel(int(at.x()) + 50, int(at.y()) + 50);
    EXPECT_EQ(qRgb(qRed(inside), qGreen(inside), qBlue(inside)), qRgb(255, 255, 255));
    EXPECT_NEAR(qAlpha(inside), 127, 1);

    // ClearFrame has to ask for a new render itself, or the cached picture would go on showing the
    // old frame.
    e->ClearFrame();
    EXPECT_TRUE(e->m_frame.m_name.empty());
    EXPECT_EQ(e->m_reRender, 1);
    EXPECT_EQ(e->HasFrame(), 0);
}

TEST_F(RenderTest, BackgroundOverlayLinesUpWithThePage)
{
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    auto e = photo(saved(white, "w.png"), QSize(10, 10), 10, 20, 30);
    e->m_backgroundOverlay = 1;
    // The page's background at zoom 1: red left of x = 50, green right of it.
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(kGreen);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 50; ++x)
            page.setPixel(x, y, kRed);
    const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, &page, 0);
    ASSERT_TRUE(picture);
    // Adding the element's corner (20, 30) to a picture pixel gives its page position: x 10 + 20 =
    // 30 lies left of the border at 50, and 60 + 20 = 80 lies right of it. The photo is white, so
    // the colours come from the page.
    EXPECT_EQ(picture->pixel(10, 50), kRed);   // page x 30
    EXPECT_EQ(picture->pixel(60, 50), kGreen); // page x 80

    // Other kinds and elements without the flag keep their own picture.
    e->m_kind = kElementArtFont;
    // Changing the kind asks for nothing by itself. Without this request the picture made before,
    // with the overlay, could come back.
    e->m_reRender = 1;
    EXPECT_EQ(e->Render(0, 0, 0, 0, 1.0f, &page, 0)->pixel(10, 50), 0xFFFFFFFFu);
}

TEST_F(RenderTest, StyleTexturesLoadThroughTheCurrentWorkingStorage)
{
    CFontstyle style;
    style.m_fillMode = CFontstyle::kTextureFill;
    // A built-in texture is chosen by its number. Making the brush writes the texture to the
    // working storage under a name that ends in that number, and a number without a texture, such
    // as 99, gives no brush.
    style.m_texture.m_sourceKind = kImageBuiltInTexture;
    style.m_texture.m_number = 13;
    EXPECT_TRUE(style.CreateBrush(true, 1.0f, 0, 0, 100, 100).has_value());
    EXPECT_TRUE(storage->StreamExists("texture_resource13"));
    style.m_texture.m_number = 99;
    EXPECT_FALSE(style.CreateBrush(true, 1.0f, 0, 0, 100, 100).has_value());
}

} // namespace

namespace {

TEST_F(RenderTest, SmallRendersOfLargeJpegsDecodeReducedButKeepTheFullSize)
{
    // Shown at a tenth of its size, this photo can be decoded reduced. The element's pixel size
    // must still be that of the whole photo, 400 x 800 once turned; a smaller one would look like
    // a replaced picture and rescale photo and crop.
    QImage big(800, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            big.setPixel(x, y, y < 200 ? (x < 400 ? kRed : kGreen) : (x < 400 ? kBlue : kYellow));
    const QString path = folder.path() + "/big.jpg";
    ASSERT_TRUE(big.save(path, "JPG", 95));
    auto e = photo(platform::LocalPathToStored(path), QSize(400, 800), 0.1f); // turned: 40 x 80 page units
    e->m_quarterTurns = 1;
    const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // 40 x 80 units at zoom 1, plus the one extra column and row.
    EXPECT_EQ(picture->size(), QSize(41, 81));
    EXPECT_EQ(e->m_pixelWidth, 400.0f);
    EXPECT_EQ(e->m_pixelHeight, 800.0f);
    EXPECT_FLOAT_EQ(e->m_photoWidth, 40.0f);
    // Turned clockwise: blue top-left, red top-right, yellow bottom-left, green bottom-right.
    const std::pair<QPoint, QRgb> corners[] = {
        {{5, 5}, kBlue}, {{35, 5}, kRed}, {{5, 75}, kYellow}, {{35, 75}, kGreen}};
    for (const auto& [p, colour] : corners) {
        const QRgb got = picture->pixel(p);
        // JPEG does not keep colours exactly, so a difference of up to 12 in a channel is allowed.
        EXPECT_NEAR(qRed(got), qRed(colour), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(qGreen(got), qGreen(colour), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(qBlue(got), qBlue(colour), 12) << p.x() << "," << p.y();
    }
}

} // namespace

namespace {

TEST_F(RenderTest, RecentreShowsTheAnchorPixelAtEveryCode)
{
    // Every source pixel its own colour.
    QImage source(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source.setPixel(x, y, qRgb(x * 30, y * 60, 100));
    const std::string name = saved(source, "unique.png");
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        auto e = photo(name, orientedByCode(source, code).size(), 10);
        e->m_quarterTurns = code & 3;
        e->m_flipState = code >> 2;
        // A one-pixel crop centred on source pixel (5, 1), stored orientation.
        e->m_cropWidth = e->m_frameWidth = 10;
        e->m_cropHeight = e->m_frameHeight = 10;
        // The anchor counts source pixels before the turn and the mirror, and .5 is the middle of
        // a pixel. It is the same for the sixteen codes, while its displayed place changes with
        // the code.
        e->m_anchorX = 5.5f;
        e->m_anchorY = 1.5f;
        e->m_recentreRequest = 1;
        const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_TRUE(picture);
        const QRgb shown = picture->pixel(5, 5);
        EXPECT_NEAR(qRed(shown), 5 * 30, 4);
        EXPECT_NEAR(qGreen(shown), 1 * 60, 4);
        EXPECT_EQ(e->m_recentreRequest, -1);
        // The anchor has to come through the render unchanged, or the shown point would wander
        // with repeated turns.
        EXPECT_NEAR(e->m_anchorX, 5.5f, 1e-4);
        EXPECT_NEAR(e->m_anchorY, 1.5f, 1e-4);
    }
}

TEST_F(RenderTest, ShadowOffsetsAreTenthsOfTheShadowUnitTimesHeightAndZoom)
{
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    auto e = photo(saved(white, "w.png"), QSize(20, 20), 10); // 200 x 200
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = -1;
    style->m_shadowOn = 1;
    style->m_shadowOffsetX = 30;
    style->m_shadowOffsetY = -10;
    style->m_shadowSoftness = 0;
    style->m_shadowTransparency = 0;
    style->m_shadowColor = MakeColorRef(0, 0, 0x80);
    e->m_styles.push_back(std::move(style));
    // The offsets are given in tenths of the shadow unit and grow with the frame's height, 200
    // here. These are page units, as in the render rectangle; the picture has zoom times as many
    // pixels. dy is a third of dx and points upwards.
    const float dx = 30 * 200 / ShadowUnitHeight() / 10, dy = -10 * 200 / ShadowUnitHeight() / 10;
    // The samples lie 3 pixels from the shadow's edges, so the shift has to be wide enough to
    // leave room for them.
    ASSERT_GT(dx, 5.0f);

    const float zoom = 2.0f;
    const QImage* picture = e->Render(0, 0, 0, 0, zoom, nullptr, 0);
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ(e->m_renderX, 0);
    // An upward shadow moves the top of the render rectangle to dy and adds the same amount to its
    // height. A shadow to the right leaves x at 0 and adds to the width.
    EXPECT_FLOAT_EQ(e->m_renderY, dy);
    EXPECT_FLOAT_EQ(e->m_renderWidth, 200 + dx);
    EXPECT_FLOAT_EQ(e->m_renderHeight, 200 - dy);
    EXPECT_EQ(picture->width(), int(zoom * (200 + dx)) + 1);

    // The photo lies below the shadow's top strip; the shadow starts zoom x dx to the right.
    const int top = int(-zoom * dy);
    EXPECT_EQ(picture->pixel(10, top + 5), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(picture->pixel(int(zoom * dx) - 3, top / 2)), 0);
    EXPECT_EQ(picture->pixel(int(zoom * dx) + 3, top / 2), 0xFF000080u);
    EXPECT_EQ(picture->pixel(int(zoom * (200 + dx)) - 3, top / 2), 0xFF000080u);
    // The bottom right corner is clear, because the shadow has moved up from there and the photo
    // ends to the left of it.
    EXPECT_EQ(qAlpha(picture->pixel(int(zoom * (200 + dx)) - 3, int(zoom * (200 - dy)) - 3)), 0);
}

TEST_F(RenderTest, ProjectionTable)
{
    // Frame and render rectangle (0, 0, 100, 50): corners relative to the
    // centre (50, 25) are (-50, -25), (50, -25) and (-50, 25).
    struct Case {
        double x, y, rotation, z;
        QPointF p0, p1, p2;
    };
    // The y turn comes first, then x, then the rotation less Z about the centre. In the third row
    // y = 60 takes the corner (-50, -25) to x = -25 with a depth of 43.3. The x turn of 90 makes
    // that depth the height, 25 - 43.3 = -18.3, and the corner's own height vanishes, so the first
    // and third points coincide. An x of 360 acts as no tilt.
    const Case cases[] = {
        {60, 0, 0, 0, {0, 12.5}, {100, 12.5}, {0, 37.5}},            // tilted about x: half the height
        {0, 60, 0, 0, {25, 0}, {75, 0}, {25, 50}},                   // tilted about y: half the width
        {90, 60, 0, 0, {25, -18.30127}, {75, 68.30127}, {25, -18.30127}}, // depth from y feeds x's turn
        {360, 0, 90, 0, {75, -25}, {75, 75}, {25, -25}},             // then turned by the rotation
        {360, 0, 30, 120, {25, 75}, {25, -25}, {75, 75}},            // rotation less Z: -90 acts as 270
    };
    CRendImage e;
    e.m_frameWidth = e.m_renderWidth = 100;
    e.m_frameHeight = e.m_renderHeight = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.rotation << " " << c.z);
        e.m_angleX = c.x, e.m_angleY = c.y, e.m_rotation = c.rotation, e.m_angleZ = c.z;
        const auto p = e.Project3D(1.0f);
        const QPointF expected[3] = {c.p0, c.p1, c.p2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i].x(), expected[i].x(), 1e-3) << i;
            EXPECT_NEAR(p[i].y(), expected[i].y(), 1e-3) << i;
        }
    }
}

TEST_F(RenderTest, ThreeDimensionalDrawAtTheFlatAngleMatchesTheFlatDraw)
{
    const std::string name = saved(quadrants(), "q.png");
    auto turned = photo(name, QSize(8, 4), 10, 60, 80);
    turned->m_angleX = 360; // at least 1: the projection draws it
    auto flat = photo(name, QSize(8, 4), 10, 60, 80);
    const QImage a = drawn(*turned), b = drawn(*flat);
    // The two ways of drawing have to agree to the pixel, so that an angle passing the limit of 1
    // does not make the picture jump.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.pixel(65, 85), kRed);

    auto tilted = photo(name, QSize(8, 4), 10, 60, 80);
    tilted->m_angleX = 60; // half the height about the centre line y = 100
    const QImage t = drawn(*tilted);
    // The 40 high photo now covers y 90 to 110. So 92 is in the red half and 108 in the blue one,
    // while 85 and 115, inside the frame without the tilt, are clear.
    EXPECT_EQ(t.pixel(65, 92), kRed);
    EXPECT_EQ(t.pixel(65, 108), kBlue);
    EXPECT_EQ(qAlpha(t.pixel(65, 85)), 0);
    EXPECT_EQ(qAlpha(t.pixel(65, 115)), 0);
}

TEST_F(RenderTest, NegativeFrameWidthDrawsMirroredFromTheRightEdge)
{
    auto e = photo(saved(quadrants(), "q.png"), QSize(8, 4), 10, 140, 80);
    // The frame still covers x 60 to 140, but the picture runs from right to left, which puts its
    // red corner at the right.
    e->m_frameWidth = -80; // x is now the right edge
    const QImage canvas = drawn(*e);
    EXPECT_EQ(canvas.pixel(135, 85), kRed);
    EXPECT_EQ(canvas.pixel(65, 85), kGreen);
    EXPECT_EQ(canvas.pixel(135, 115), kBlue);
    EXPECT_EQ(canvas.pixel(65, 115), kYellow);
    EXPECT_EQ(qAlpha(canvas.pixel(145, 100)), 0);
}

} // namespace

namespace {

TEST_F(RenderTest, BackgroundOverlayLinesUpWithThePageWhenTurnedOrMirrored)
{
    QImage white(10, 6, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    const std::string name = saved(white, "w.png");
    // The page's background: four quadrants about (100, 100).
    QImage page(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            page.setPixel(x, y, y < 100 ? (x < 100 ? kRed : kGreen) : (x < 100 ? kBlue : kYellow));
    struct Case {
        double rotation;
        bool mirrorX, mirrorY;
    };
    const Case cases[] = {{0, false, false}, {90, false, false}, {30, false, false},
                          {0, true, false},  {90, true, false},  {-40, false, true}};
    for (const int zoom : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rotation << " " << c.mirrorX << " " << c.mirrorY << " zoom " << zoom);
            // The background comes at the zoom of the render.
            const QImage zoomed = page.scaled(page.size() * zoom);
            // Frame 100 x 60 about the centre (90, 95), off the quadrants' corner.
            auto e = photo(name, QSize(10, 6), 10, 40, 65);
            if (c.mirrorX)
                e->m_frameX = 140, e->m_frameWidth = -100;
            if (c.mirrorY)
                e->m_frameY = 125, e->m_frameHeight = -60;
            e->m_rotation = c.rotation;
            // The overlay becomes part of the element's picture, which Draw then turns or mirrors.
            // It therefore has to be taken from the page turned the opposite way; otherwise the
            // page's quadrants would turn along with the element.
            e->m_backgroundOverlay = 1;
            QImage canvas(zoomed.size(), QImage::Format_ARGB32);
            canvas.fill(0);
            {
                QPainter painter(&canvas);
                e->Draw(painter, float(zoom), &zoomed, 1, 0);
            }
            // Under the element the page shows through unchanged.
            for (const QPoint& p : {QPoint(75, 80), QPoint(112, 80), QPoint(75, 112), QPoint(112, 112)})
                EXPECT_EQ(canvas.pixel(p * zoom), page.pixel(p)) << p.x() << "," << p.y();
        }
}

TEST_F(RenderTest, PictureOfAnotherSizeRescalesThePhotoAndClampsTheCrop)
{
    // The record says 16 x 8 pixels shown as 160 x 80; the picture is 8 x 4.
    auto e = photo(saved(quadrants(), "q.png"), QSize(16, 8), 10);
    // The 10 page units per pixel are kept, so 8 x 4 pixels make a photo of 80 x 40. The crop of
    // 160 x 80 is then larger than the photo and is brought down to it.
    ASSERT_TRUE(e->Render(0, 0, 0, 0, 1.0f, nullptr, 0));
    EXPECT_EQ(e->m_pixelWidth, 8.0f);
    EXPECT_EQ(e->m_pixelHeight, 4.0f);
    EXPECT_FLOAT_EQ(e->m_photoWidth, 80);
    EXPECT_FLOAT_EQ(e->m_photoHeight, 40);
    EXPECT_FLOAT_EQ(e->m_cropWidth, 80);
    EXPECT_FLOAT_EQ(e->m_cropHeight, 40);
    EXPECT_EQ(e->m_fitHeight, e->m_cropHeight);
}

} // namespace

namespace {

TEST_F(RenderTest, ShadowOfAPhotoWithALineTakesTheStrokeToo)
{
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(0xFFFFFFFF);
    auto e = photo(saved(white, "w.png"), QSize(20, 20), 10); // 200 x 200
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = CFontstyle::kSolidFill;
    style->m_fillColor = MakeColorRef(255, 0, 0); // paints the border line
    style->m_lineWidth = 10;
    style->m_shadowOn = 1;
    style->m_shadowOffsetX = 20;
    style->m_shadowOffsetY = 20;
    style->m_shadowSoftness = 0;
    style->m_shadowTransparency = 0;
    style->m_shadowColor = MakeColorRef(0, 0, 0x80);
    e->m_styles.push_back(std::move(style));
    // The shadow's shift, worked out as in the offset test. At more than 12 units, the shadow
    // sample at 208 + d is well clear of the border line, whose outer edge is at 5.5 + 200 + 5.5 =
    // 211.
    const float d = 20 * 200 / ShadowUnitHeight() / 10;
    ASSERT_GT(d, 12.0f);

    const QImage* picture = e->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(picture);
    // The frame sits half the widened pen (11 / 2) inside the picture.
    EXPECT_FLOAT_EQ(e->m_renderX, -5.5f);
    // Half the pen on both sides of the 200 wide frame, plus the shadow's shift on the right.
    EXPECT_FLOAT_EQ(e->m_renderWidth, 200 + 5.5f + 5.5f + d);
    const int mid = 100;
    EXPECT_EQ(picture->pixel(5 + 100, mid), 0xFFFFFFFFu);  // the photo
    EXPECT_EQ(picture->pixel(5 + 200, mid), 0xFFFF0000u);  // its border line
    // Beyond the border: the shadow of the stroke, which the photo's shape alone would not give.
    EXPECT_EQ(picture->pixel(int(208 + d), mid + 20), 0xFF000080u);
    EXPECT_EQ(qAlpha(picture->pixel(int(213 + d), mid + 20)), 0);
}

} // namespace

// The shown part of a photo, shrunk or enlarged by a fractional zoom, is the
// smooth drawing of that part: the same pixels as Qt's drawing of it.
TEST_F(RenderTest, ShownPartIsTheSmoothDrawingOfThePart)
{
    // Neighbouring pixels differ strongly, so a small error in the sampling position or another
    // filter changes the result.
    QImage noise(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 3) & 255, (x * y) & 255));
    const std::string name = saved(noise, "noise.png");
    for (const float zoom : {0.63f, 1.0f, 2.37f}) {
        SCOPED_TRACE(zoom);
        auto e = photo(name, noise.size(), 1.0f); // one unit per pixel
        e->m_cropX = 13.5f;
        e->m_cropY = 7.25f;
        e->m_cropWidth = e->m_frameWidth = 71.3f;
        e->m_cropHeight = e->m_frameHeight = 52.6f;
        ASSERT_TRUE(e->Render(0, 0, 0, 0, zoom, nullptr, 0));
        const QRectF target(0, 0, zoom * e->m_cropWidth, zoom * e->m_cropHeight);
        // At zoom 0.63 the target is 44.919 wide and is cut to 44 whole columns, of which the loop
        // below compares 43.
        QImage expected(int(target.width()), int(target.height()), QImage::Format_ARGB32_Premultiplied);
        expected.fill(0);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, noise, QRectF(e->m_cropX, e->m_cropY, e->m_cropWidth, e->m_cropHeight));
        }
        const QImage& picture = e->CachedPicture();
        ASSERT_GE(picture.width(), expected.width());
        ASSERT_GE(picture.height(), expected.height());
        // The outline clips the last, partly covered column and row.
        for (int y = 0; y + 1 < expected.height(); ++y)
            for (int x = 0; x + 1 < expected.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

// A plain photo's picture, stretched straight into place, has every pixel,
// edges included, of the picture painted in two steps: the shown part drawn
// smoothly on a picture of its own, then that picture drawn through the
// frame's outline on a clear picture one pixel larger.
TEST_F(RenderTest, PlainPhotoPictureEqualsThePaintedOneToTheLastPixel)
{
    QImage noise(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 3) & 255, (x * y) & 255));
    const std::string name = saved(noise, "noise.png");
    struct Case {
        float zoom, cropX, cropY, cropWidth, cropHeight;
    };
    // The cases take the whole photo at a whole and at a fractional zoom, crops from its inside at
    // several zooms, and a crop that reaches its right and bottom edges, 60 + 60 = 120 and 45 + 45
    // = 90.
    for (const Case c : {Case{2.0f, 0, 0, 120, 90}, Case{1.4f, 0, 0, 120, 90}, Case{2.37f, 13.5f, 7.25f, 71.3f, 52.6f},
                         Case{1.13f, 3.3f, 1.7f, 100.9f, 80.45f}, Case{3.0f, 60, 45, 60, 45}, Case{1.0f, 0.5f, 0.5f, 119, 89}}) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.cropWidth << "x" << c.cropHeight);
        auto e = photo(name, noise.size(), 1.0f);
        e->m_cropX = c.cropX;
        e->m_cropY = c.cropY;
        e->m_cropWidth = e->m_frameWidth = c.cropWidth;
        e->m_cropHeight = e->m_frameHeight = c.cropHeight;
        ASSERT_TRUE(e->Render(0, 0, 0, 0, c.zoom, nullptr, 0));
        const QRectF target(0, 0, c.zoom * c.cropWidth, c.zoom * c.cropHeight);
        // Sizes as the element takes them: in double from its float values.
        const double width = double(c.zoom) * c.cropWidth, height = double(c.zoom) * c.cropHeight;
        QImage shown(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        shown.fill(0);
        {
            QPainter p(&shown);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, noise, QRectF(c.cropX, c.cropY, c.cropWidth, c.cropHeight));
        }
        // One pixel larger than the shown part: at zoom 2 that part is 240 wide and this picture
        // 241, with a last column that stays clear.
        QImage expected(int(width + 1), int(height + 1), QImage::Format_ARGB32_Premultiplied);
        expected.fill(0);
        {
            QPainter p(&expected);
            QPainterPath outline;
            outline.addRect(target);
            p.setClipPath(outline);
            p.drawImage(QPointF(0, 0), shown.convertToFormat(QImage::Format_ARGB32));
        }
        // The element's picture is ARGB32, so the painted one goes through the same conversion
        // before the comparison.
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        const QImage& picture = e->CachedPicture();
        ASSERT_EQ(picture.size(), expected.size());
        ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                // Where this is clear, the picture's pixel is compared with itself stripped of its
                // alpha, which matches just when its own alpha is 0. Elsewhere colour and alpha
                // have to match exactly.
                const QRgb want = expected.pixel(x, y);
                // Clear is clear whatever its colour.
                ASSERT_EQ(picture.pixel(x, y), qAlpha(want) == 0 ? picture.pixel(x, y) & 0x00FFFFFFu : want)
                    << x << "," << y;
            }
    }
}

// For output the photos go without keeping: a plain JPEG photo is then
// stretched as its rows decode. Its picture is the one rendered from the
// photo decoded whole, reduced or not, cropped or not; a JPEG cut short is
// read again by Qt's reader, and gives that reader's picture.
TEST_F(RenderTest, OutputPhotoStretchedAsItDecodesEqualsTheOneFromTheWholePhoto)
{
    QImage noise(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * x + y * 3) & 255, (x * y) & 255));
    // Kept in memory, so that the same encoded bytes can be written once whole and once cut.
    QByteArray jpeg;
    {
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(noise.save(&out, "JPG", 90));
    }
    // Writes the bytes as they are, which allows a file that ends too early. The file is closed
    // when the lambda returns, before Render opens it.
    const auto written = [&](const QByteArray& bytes, const QString& file) {
        const QString path = folder.path() + '/' + file;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return platform::LocalPathToStored(path);
    };
    const std::string whole = written(jpeg, "noise.jpg");
    // The bytes come off the end, so the header stays and the picture's rows run out while they
    // are being decoded.
    const std::string cut = written(jpeg.left(jpeg.size() - 3000), "cut.jpg");
    struct Case {
        std::string name;
        float zoom, cropX, cropY, cropWidth, cropHeight;
    };
    for (const Case& c : {Case{whole, 0.3f, 0, 0, 320, 240}, Case{whole, 0.7f, 40.5f, 20.25f, 200.3f, 150.7f},
                          Case{whole, 1.9f, 100, 80, 90, 60}, Case{cut, 0.8f, 0, 0, 320, 240}}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.zoom);
        const auto rendered = [&](bool output) {
            auto e = photo(c.name, noise.size(), 1.0f);
            e->m_cropX = c.cropX;
            e->m_cropY = c.cropY;
            e->m_cropWidth = e->m_frameWidth = c.cropWidth;
            e->m_cropHeight = e->m_frameHeight = c.cropHeight;
            // Emptied before either render. Otherwise the output render could take the photo
            // already decoded for the first one, and the two ways would not be compared.
            DecodedPictureCache::Instance().Clear();
            // NotKeptHere works through its lifetime: while it exists, decoded photos are not
            // kept. The optional builds it for the output render alone, and it lasts until the
            // lambda ends.
            std::optional<DecodedPictureCache::NotKeptHere> notKept;
            if (output)
                notKept.emplace();
            EXPECT_TRUE(e->Render(0, 0, 0, 0, c.zoom, nullptr, 0));
            // Handed back by value, since the element that holds the picture ends with the lambda.
            return e->CachedPicture();
        };
        const QImage expected = rendered(false);
        // Two failed renders would give equal null pictures, so the first is checked before the
        // comparison.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(rendered(true), expected);
    }
    // The cut photo counts as readable, so it must not bring up the message for missing photos
    // either.
    EXPECT_TRUE(messages.Messages().isEmpty());
}
