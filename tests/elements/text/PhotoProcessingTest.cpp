/*
 * Drives the photo dialog's logic without a window: start on a photo element, change the picture
 * or the crop, finish into a result. Three coordinate systems meet here: photo units (400 x 200),
 * photo pixels (200 x 100) and preview pixels in the dialog. Start() maps the element's fit
 * rectangle to the preview, the editing calls work there, and Finish() maps the crop back to units
 * and writes a new stream if the picture itself changed. The coloured quarters show whether the
 * crop still covers the same part.
 */
#include "PhotoTestUtil.h"

#include "elements/text/PhotoProcessing.h"

#include <functional>

using velmora::test::PhotoTest;

namespace {

class PhotoProcessingTest : public PhotoTest {
protected:
    // The photo (400 x 200 units, 200 x 100 pixels) fills the preview area
    // (35, 110, 760, 450) at (35, 145, 760, 380): 1.9 preview pixels a unit.
    PhotoProcessing started(QRectF fit = QRectF(20, 20, 100, 50), int transparency = 0)
    {
        element->m_fitX = float(fit.x());
        element->m_fitY = float(fit.y());
        element->m_fitWidth = float(fit.width());
        element->m_fitHeight = float(fit.height());
        PhotoProcessing p(element.get(), transparency);
        EXPECT_TRUE(p.Start());
        return p;
    }
    // The colour of the processed preview under a point of the dialog.
    static QRgb colourAt(const PhotoProcessing& p, QPointF at)
    {
        // The processed preview starts at the corner of the image rectangle, so the dialog point
        // is made relative to it. The alpha is forced to opaque to let the result compare equal to
        // the colour constants.
        const QPointF local = at - p.ImageRect().topLeft();
        return p.Processed().pixel(int(local.x()), int(local.y())) | 0xFF000000;
    }
    static void expectNear(const QRectF& a, const QRectF& b, double tolerance = 0.01)
    {
        EXPECT_NEAR(a.x(), b.x(), tolerance);
        EXPECT_NEAR(a.y(), b.y(), tolerance);
        EXPECT_NEAR(a.width(), b.width(), tolerance);
        EXPECT_NEAR(a.height(), b.height(), tolerance);
    }
};

// Units become preview pixels as 35 + 1.9 * x and 145 + 1.9 * y, so (20, 20) lands at (73, 183).
// In the fourth case the width 399 * 1.9 = 758.1 is kept and moved to end at 795, hence x 36.9,
// while the height grows to the full 380. In the last, x would be 16 and the bottom 544; both are
// pushed back to the image edges 35 and 525.
TEST_F(PhotoProcessingTest, StartShowsTheFitRectangleSnappedToTheImageEdges)
{
    const struct {
        QRectF fit;
        QRectF crop;
    } cases[] = {
        {{0, 0, 400, 200}, {35, 145, 760, 380}},
        {{1, 1, 100, 50}, {35, 145, 190, 95}},            // within 4 pixels of the top-left corner
        {{20, 20, 100, 50}, {73, 183, 190, 95}},          // left as it is
        {{0, 0, 399, 199}, {36.9, 145, 758.1, 380}},      // nearly the whole width: flush right
        {{-10, 150, 100, 60}, {35, 525 - 114, 190, 114}}, // left of and below the photo
    };
    for (const auto& c : cases) {
        const PhotoProcessing p = started(c.fit);
        SCOPED_TRACE(testing::Message() << "fit " << c.fit.x() << "," << c.fit.y());
        expectNear(p.ImageRect(), QRectF(35, 145, 760, 380));
        expectNear(p.Crop(), c.crop);
    }
    const PhotoProcessing p = started({20, 20, 100, 50});
    // Two units make one photo pixel, so the crop of 100 x 50 units counts 50 x 25.
    EXPECT_EQ(p.CropPixelWidth(), 50);
    EXPECT_EQ(p.CropPixelHeight(), 25);
    // One pixel more than the 760 x 380 rectangle each way, so a point on its right or bottom edge
    // still has a pixel.
    EXPECT_EQ(p.Processed().size(), QSize(761, 381));
    EXPECT_EQ(colourAt(p, p.Crop().center()), kGreen);
}

// Whatever the flips and turns, the crop stays on the part of the picture it
// was drawn on, and keeps its shape (turned with the picture).
TEST_F(PhotoProcessingTest, CropFollowsThePictureThroughFlipsAndTurns)
{
    using Op = void (PhotoProcessing::*)();
    const Op LR = &PhotoProcessing::FlipLeftRight, UD = &PhotoProcessing::FlipUpDown, T = &PhotoProcessing::Turn;
    const std::vector<std::vector<Op>> sequences = {
        {LR}, {UD}, {T}, {T, T}, {T, T, T}, {T, LR}, {LR, T}, {UD, T, T, T}, {LR, UD, T}, {T, UD, T, LR},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "sequence " << i);
        PhotoProcessing p = started();
        const QRectF before = p.Crop();
        int turns = 0;
        for (Op op : sequences[i]) {
            (p.*op)();
            turns += op == T ? 1 : 0;
            // The default crop lies wholly in the green quarter. Checking after each step, not
            // just at the end, catches two errors that would cancel out.
            EXPECT_EQ(colourAt(p, p.Crop().center()), kGreen);
        }
        const bool odd = turns % 2 == 1;
        // The photo is twice as wide as high, so an odd number of quarter turns must leave it
        // upright.
        EXPECT_EQ(p.ImageRect().width() < p.ImageRect().height(), odd);
        const double ratio = p.Crop().width() / p.Crop().height();
        // The crop is 190 x 95, a ratio of 2, which becomes 0.5 after an odd number of turns; the
        // tolerance leaves room for rounding.
        EXPECT_NEAR(ratio, odd ? before.height() / before.width() : before.width() / before.height(), 0.05);
        EXPECT_TRUE(p.ImageRect().contains(p.Crop()));
        EXPECT_NEAR(p.CropPixelWidth(), odd ? 25 : 50, 1) << "the size in the turned photo's pixels";
    }
}

TEST_F(PhotoProcessingTest, TwoFlipsAndFourTurnsComeBackToTheStart)
{
    PhotoProcessing p = started();
    const QRectF start = p.Crop();
    p.FlipLeftRight();
    EXPECT_EQ(p.Flips(), 1);
    // Mirrored about the image centre 415 = 35 + 760 / 2, the old right edge 73 + 190 = 263
    // becomes the new left edge 830 - 263 = 567.
    expectNear(p.Crop(), QRectF(2 * 415 - 263, 183, 190, 95));
    p.FlipLeftRight();
    EXPECT_EQ(p.Flips(), 0);
    expectNear(p.Crop(), start);
    for (int i = 0; i < 4; ++i)
        p.Turn();
    // The turn count wraps to 0 after the fourth, so the picture counts as unchanged.
    EXPECT_EQ(p.Turns(), 0);
    EXPECT_FALSE(p.ChangesPicture());
    // The looser tolerance allows for small shifts that add up over four turns.
    expectNear(p.Crop(), start, 3.0);
}

// One photo pixel is 3.8 preview pixels, so 100 x 50 gives 380 x 190. In the last case 150 x 80
// gives 570 x 304, which from its old corner (605, 430) would overrun the photo; it moves to 795 -
// 570 = 225 and 525 - 304 = 221 and keeps its size.
TEST_F(PhotoProcessingTest, TypedCropSizeInPhotoPixels)
{
    const struct {
        QRectF fit;
        int width, height;
        QRectF crop;
        int shownWidth, shownHeight;
    } cases[] = {
        {{0, 0, 400, 200}, 100, 50, {35, 145, 380, 190}, 100, 50},
        {{0, 0, 400, 200}, 300, 40, {35, 145, 760, 152}, 200, 40},     // wider than the photo: the whole width
        {{20, 20, 100, 50}, 3, 4, {73, 183, 190, 95}, 50, 25},         // below 5: ignored
        {{300, 150, 100, 50}, 150, 80, {225, 221, 570, 304}, 150, 80}, // kept inside by moving left and up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PhotoProcessing p = started(c.fit);
        p.SetCropSize(c.width, c.height);
        expectNear(p.Crop(), c.crop);
        EXPECT_EQ(p.CropPixelWidth(), c.shownWidth);
        EXPECT_EQ(p.CropPixelHeight(), c.shownHeight);
    }
}

// The crop (73, 183, 190, 95) dragged by its edges and moved.
TEST_F(PhotoProcessingTest, DraggingEdgesAndMovingKeepTheCropInsideTheImage)
{
    // A dragged edge leaves the opposite one in place and stops at the image: left goes to 35, so
    // the width is 263 - 35 = 228. A move keeps the size and is held inside on each axis by
    // itself: far left but 10 down gives (35, 193). The press at 76 shows that an edge can be
    // grabbed a few pixels off.
    const struct {
        QPoint press;
        int mode;
        int cursor;
        QPoint release;
        QRectF crop;
    } cases[] = {
        {{73, 230}, PhotoProcessing::DragLeft, 134, {20, 230}, {35, 183, 228, 95}},
        {{76, 230}, PhotoProcessing::DragLeft, 134, {260, 230}, {257, 183, 6, 95}},
        {{263, 200}, PhotoProcessing::DragRight, 134, {900, 200}, {73, 183, 722, 95}},
        {{150, 183}, PhotoProcessing::DragTop, 135, {150, 100}, {73, 145, 190, 133}},
        {{150, 278}, PhotoProcessing::DragBottom, 135, {150, 190}, {73, 183, 190, 7}},
        {{150, 230}, PhotoProcessing::DragMove, 382, {150, 230}, {73, 183, 190, 95}},
        {{150, 230}, PhotoProcessing::DragMove, 382, {-1000, 240}, {35, 193, 190, 95}},
        {{150, 230}, PhotoProcessing::DragMove, 382, {2000, 2000}, {605, 430, 190, 95}},
        {{10, 10}, PhotoProcessing::DragNone, 0, {300, 300}, {73, 183, 190, 95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.press.x() << "," << c.press.y());
        PhotoProcessing p = started();
        // Before a press, Move() just reports the cursor for the part under the point.
        EXPECT_EQ(p.Move(c.press), c.cursor);
        p.Press(c.press);
        // A press outside the crop also starts a drag, in mode DragNone, which changes nothing
        // until the release.
        EXPECT_TRUE(p.Dragging());
        EXPECT_EQ(p.DragMode(), c.mode);
        p.Release(c.release);
        EXPECT_FALSE(p.Dragging());
        expectNear(p.Crop(), c.crop);
    }
}

TEST_F(PhotoProcessingTest, OkWithoutPictureChangesWritesNoStream)
{
    PhotoProcessing p = started({20, 20, 100, 50}, 30);
    // Transparency is returned as a number and is not a picture change, so no stream is needed for
    // it.
    p.SetTransparency(45);
    PhotoProcessing::Result r;
    ASSERT_TRUE(p.Finish(storage.get(), r));
    EXPECT_FALSE(r.replaced);
    EXPECT_TRUE(r.newPicture.empty());
    // The crop comes back in photo units: (73 - 35) / 1.9 = 20.
    expectNear(r.crop, QRectF(20, 20, 100, 50));
    EXPECT_EQ(r.transparency, 45);
    EXPECT_TRUE(storage->StreamNames().empty());
}

TEST_F(PhotoProcessingTest, OkBurnsGreyAndTurnIntoANewStreamEachTime)
{
    std::vector<std::string> names;
    // Both runs share one storage, so the second finds the first stream's name taken and has to
    // pick another.
    for (int run = 0; run < 2; ++run) {
        PhotoProcessing p = started({0, 0, 400, 200});
        p.Grayscale();
        p.Turn();
        EXPECT_TRUE(p.ChangesPicture());
        PhotoProcessing::Result r;
        ASSERT_TRUE(p.Finish(storage.get(), r));
        ASSERT_TRUE(r.replaced);
        EXPECT_TRUE(r.quarterTurned);
        // The crop in the turned photo's units: 200 wide, 400 high.
        expectNear(r.crop, QRectF(0, 0, 200, 400), 0.5);
        names.push_back(r.newPicture);
        auto stream = storage->OpenStream(r.newPicture);
        ASSERT_NE(stream, nullptr);
        const QImage written = QImage::fromData(stream->readAll());
        // The stream has the photo's own resolution with the sides swapped, not the size of the
        // preview.
        ASSERT_EQ(written.size(), QSize(100, 200));
        // Turned clockwise: the green quarter is now at the top right.
        const QRgb topRight = written.pixel(75, 25);
        EXPECT_EQ(qRed(topRight), qGreen(topRight));
        EXPECT_EQ(qGreen(topRight), qBlue(topRight));
        EXPECT_NEAR(qRed(topRight), 150, 2) << "0.587 of the green";
        // The red quarter, at the top right before the turn, is now at the bottom right: 0.299 *
        // 255 is about 76.
        EXPECT_NEAR(qRed(written.pixel(75, 175)), 76, 2) << "0.299 of the red";
    }
    EXPECT_EQ(names[0], "diskfile");
    EXPECT_NE(names[1], names[0]) << "the first picture stays for the undo step";
    EXPECT_TRUE(storage->StreamExists(names[0]));
}

TEST_F(PhotoProcessingTest, BrightnessAndContrastAreClampedAndBrightnessIsNotRoundedAway)
{
    PhotoProcessing p = started();
    // The setters return the value really stored, held within -100 to 100.
    EXPECT_EQ(p.SetBrightness(250), 100);
    EXPECT_EQ(p.SetContrast(-300), -100);
    p.Original();
    EXPECT_EQ(p.Brightness(), 0);
    EXPECT_EQ(p.Contrast(), 0);
    p.SetBrightness(50);
    const QRgb lighter = colourAt(p, p.Crop().center());
    EXPECT_NEAR(qRed(lighter), 50, 2) << "50 / 255 of a full channel added";
    // Green was full already and stays at 255 instead of wrapping round.
    EXPECT_EQ(qGreen(lighter), 255);
}

TEST_F(PhotoProcessingTest, FailuresEndOrKeepTheDialog)
{
    PhotoProcessing none(nullptr, 0);
    EXPECT_FALSE(none.Start());
    PhotoProcessing p = started();
    // The flip makes this a picture change, which has to be written as a stream; Finish() reports
    // failure when it has nowhere to put it.
    p.FlipUpDown();
    PhotoProcessing::Result r;
    EXPECT_FALSE(p.Finish(nullptr, r)) << "no storage to write to";
    element->m_name = platform::LocalPathToStored(folder.path() + QStringLiteral("/missing.png"));
    PhotoProcessing missing(element.get(), 0);
    EXPECT_FALSE(missing.Start());
}

// A format kept for writing maps to its own type, while gif is written as png.
TEST_F(PhotoProcessingTest, WrittenPictureKeepsAWritableFormat)
{
    const struct {
        const char* format;
        const char* mime;
    } cases[] = {
        {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"bmp", "image/bmp"},
        {"tiff", "image/tiff"}, {"gif", "image/png"}, {"", "image/jpeg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(PhotoProcessing::MimeTypeFor(c.format), c.mime) << c.format;
}

} // namespace
