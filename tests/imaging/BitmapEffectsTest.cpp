/*
 * Tests effects that change a QImage in place: feathered edges, luminance masks, frames, colour
 * matrices, copied alpha, painting and rotation. Simple cases compare single pixels with values
 * worked out by hand. The harder ones build a slow reference picture, either by Qt's own drawing
 * or by a literal walk over the pixels, run the effect on a separate copy and demand equality of
 * the whole image. Pictures are plain ARGB32, and pixels that drawing or fading leaves fully
 * transparent are expected as 0x00FFFFFF, transparent white.
 */
#include "imaging/BitmapEffects.h"
#include "document/CRendImage.h"
#include "imaging/PictureBufferPool.h"

#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

QImage filled(int w, int h, QRgb argb)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Stores the raw pixel value, so 0x00FFFFFF keeps its white colour bits although its alpha is
    // 0; several tests depend on that.
    image.fill(argb);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The luminance mask as Qt's drawing defines it: the mask drawn smoothly
// over opaque black at the picture's size caps each pixel's alpha at its
// grey level.
QImage maskedAsQtDraws(QImage image, const QImage& mask)
{
    // Works on the by-value copy. Plain ARGB32 is needed because the loop replaces the alpha byte
    // alone, which would be wrong on premultiplied pixels.
    image.convertTo(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    QImage reference(w, h, QImage::Format_ARGB32_Premultiplied);
    // Over opaque black, the transparent parts of a mask darken: white with alpha 0 ends as level
    // 0, white with alpha 128 as about 128.
    reference.fill(0xFF000000u);
    {
        // The inner block ends the painter before the reference is read.
        QPainter p(&reference);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, w, h), mask);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb m = reference.pixel(x, y);
            // Plain mean of the channels, rounded down: 0x30, 0x60, 0x90 give (48 + 96 + 144) / 3
            // = 96 = 0x60.
            const int level = (qRed(m) + qGreen(m) + qBlue(m)) / 3;
            const QRgb p = image.pixel(x, y);
            // The mask only lowers alpha; a pixel already more transparent than the level keeps
            // its own.
            if (level < qAlpha(p))
                image.setPixel(x, y, (p & 0xFFFFFF) | (uint32_t(level) << 24));
        }
    return image;
}

// The frame as QPainter draws it smoothly over the premultiplied picture,
// back to plain pixels, fully transparent ones transparent white.
QImage framedAsQtDraws(const QImage& image, const QImage& frame)
{
    QImage expected = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, image.width(), image.height()), frame);
    }
    // Converting back turns fully transparent pixels into transparent black, so the loop below has
    // to set them to white.
    expected.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qAlpha(expected.pixel(x, y)) == 0)
                expected.setPixel(x, y, 0x00FFFFFF);
    return expected;
}

} // namespace

TEST(BitmapEffects, NothingToWorkOnIsLeftAlone)
{
    QImage empty;
    QImage zeroWidth(0, 5, QImage::Format_ARGB32);
    const QImage some = filled(2, 2, 0xFF102030);
    // No image at all, a null image, and one of zero width, which Qt also makes a null image. Each
    // effect has to return early on all three.
    for (QImage* target : {static_cast<QImage*>(nullptr), &empty, &zeroWidth}) {
        FeatherBitmapEdges(target, 50);
        MaskBitmapByLuminance(target, &some);
        DrawBitmapOnto(target, &some);
        FadeAndShiftBitmap(target, 0.5f, 10);
        AdjustBitmapContrast(target, 10);
        GrayscaleBitmap(target);
        CopyAlphaFromBitmap(target, &some, 0, 0);
        FadeBitmap(target, 10);
        RotateFlipBitmap(0, target);
    }
    // Now the target is good but the second picture is missing, or the rotation number lies just
    // outside 0 to 14. The target must keep its pixels.
    QImage image = some;
    MaskBitmapByLuminance(&image, nullptr);
    MaskBitmapByLuminance(&image, &empty);
    DrawBitmapOnto(&image, nullptr);
    CopyAlphaFromBitmap(&image, nullptr, 0, 0);
    RotateFlipBitmap(15, &image);
    RotateFlipBitmap(-1, &image);
    EXPECT_EQ(image, some);
    EXPECT_TRUE(empty.isNull());
}

TEST(BitmapEffects, FeatherWithRadiusOneDoesNothing)
{
    QImage image = filled(150, 100, 0xFF336699);
    const QImage before = image;
    // One percent of the shorter side, 100, is a radius of 1, and a radius of 1 or less leaves the
    // picture as it is.
    FeatherBitmapEdges(&image, 1);
    EXPECT_EQ(image, before);
}

TEST(BitmapEffects, FeatherRampsAlongEverySideOfAnOpaquePicture)
{
    QImage image = filled(150, 100, 0xFF336699);
    FeatherBitmapEdges(&image, 10); // r = 10, ramp 25, 51, ..., 255
    // Alpha at distance k from the edge, in integer arithmetic: k = 0 gives 25, k = 1 gives 51, k
    // = 9 gives 255.
    auto ramp = [](int k) { return ((k + 1) * 255) / 10; };
    EXPECT_EQ(alphaAt(image, 0, 0), 25);
    // Each probe sits at the middle of its side, at least 50 pixels from the corners, so only one
    // side's ramp of 10 acts on it.
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(alphaAt(image, k, 50), ramp(k));       // left
        EXPECT_EQ(alphaAt(image, 149 - k, 50), ramp(k)); // right
        EXPECT_EQ(alphaAt(image, 75, k), ramp(k));       // top
        EXPECT_EQ(alphaAt(image, 75, 99 - k), ramp(k));  // bottom
    }
    // The first pixel past the ramp keeps full alpha.
    EXPECT_EQ(alphaAt(image, 10, 50), 255);
    EXPECT_EQ(alphaAt(image, 75, 50), 255);
    // Colours never change.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x336699u);
}

TEST(BitmapEffects, FeatherStillWorksWithRadiusAbove255)
{
    QImage image = filled(600, 600, 0xFFFFFFFF);
    FeatherBitmapEdges(&image, 50); // r = 300: the first ramp step would be 0
    EXPECT_EQ(alphaAt(image, 0, 300), 1);
    // Step 150 of the ramp: 151 * 255 / 300 = 128 in integers.
    EXPECT_EQ(alphaAt(image, 150, 300), (151 * 255) / 300);
    EXPECT_EQ(alphaAt(image, 300, 300), 255);
}

TEST(BitmapEffects, FeatherLeavesATransparentPictureAlone)
{
    QImage image = filled(40, 30, 0x00FFFFFF);
    const QImage before = image;
    // The radius is 30 * 30 / 100 = 9, so the effect does run; no pixel is opaque enough to start
    // a ramp.
    FeatherBitmapEdges(&image, 30);
    EXPECT_EQ(image, before);
}

namespace {

// The feathering rule walked literally: row by row, each pixel seeing the
// alphas changed before it.
QImage referenceFeather(QImage image, int percent)
{
    const int w = image.width(), h = image.height();
    // Percent of the shorter side, rounded down: 5 percent of a 97 by 61 picture is 305 / 100 = 3.
    const int r = percent * std::min(w, h) / 100;
    // Also keeps a radius of 0 away from the division in the ramp.
    if (r <= 1)
        return image;
    std::vector<int> ramp(static_cast<size_t>(r));
    // The lower bound of 1 matters once r exceeds 255: 1 * 255 / 300 is 0, which would make t 0 as
    // well, and then no neighbour could count as clear and nothing would be feathered.
    for (int i = 0; i < r; ++i)
        ramp[size_t(i)] = std::max(1, ((i + 1) * 255) / r);
    // A neighbour is clear below the first ramp step, but never from 50 up. With r = 3 the first
    // step is 85 and t is 50, so a neighbour of alpha 60 is neither clear nor a starting point
    // itself.
    const int t = std::min(ramp[0], 50);
    // Everything outside the picture has alpha 0, so the border acts like the edge of a shape.
    auto alpha = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : qAlpha(image.pixel(x, y)); };
    auto clear = [&](int x, int y) { return alpha(x, y) < t; };
    // Caps the alpha at ramp step k and keeps the colour. It never raises alpha, so overlapping
    // discs and runs leave the lowest cap on a pixel.
    auto lower = [&](int x, int y, int k) {
        const QRgb p = image.pixel(x, y);
        image.setPixel(x, y, (p & 0xFFFFFF) | (uint32_t(std::min(qAlpha(p), ramp[size_t(k)])) << 24));
    };
    // Caps a quarter disc that starts at (x, y) and grows in direction (sx, sy), using the
    // distance rounded down as the ramp step.
    auto disc = [&](int x, int y, int sx, int sy, int e) {
        for (int dx = 0; dx < e; ++dx)
            for (int dy = 0; dy < e; ++dy) {
                const int d = int(std::sqrt(double(dx * dx + dy * dy)));
                // The distance grows with dy, so the rest of this column is outside too. It also
                // keeps the ramp index below r. With e = 4, the offset (3, 3) has distance 4 and
                // is left out.
                if (d > e - 1)
                    break;
                lower(x + sx * dx, y + sy * dy, d);
            }
    };
    // Caps e pixels in a straight line, for edges that are clear on one side only.
    auto run = [&](int x, int y, int sx, int sy, int e) {
        for (int k = 0; k < e; ++k)
            lower(x + sx * k, y + sy * k, k);
    };
    // The order is part of the rule: each pixel is judged by alphas that earlier pixels may have
    // lowered, so another scan direction gives another picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only a pixel at least as opaque as the first ramp step can start a disc or a run.
            if (alpha(x, y) < ramp[0])
                continue;
            // All eight neighbours are judged before anything is lowered for this pixel.
            const bool ul = clear(x - 1, y - 1), u = clear(x, y - 1), ur = clear(x + 1, y - 1), l = clear(x - 1, y),
                       rt = clear(x + 1, y), ll = clear(x - 1, y + 1), lo = clear(x, y + 1), lr = clear(x + 1, y + 1);
            // The first match wins, so the order of the branches counts: clear corners come before
            // straight sides, and single clear diagonals come last. The extents stay inside the
            // picture: w - x steps to the right can reach the last column, while x steps to the
            // left end at column 1.
            if (ul && u && l)
                disc(x, y, 1, 1, std::min({r, w - x, h - y}));
            else if (ur && u && rt)
                disc(x, y, -1, 1, std::min({r, x, h - y}));
            else if (lr && rt && lo)
                disc(x, y, -1, -1, std::min({r, x, y}));
            else if ((!ll || !lo) && l)
                run(x, y, 1, 0, std::min(r, w - x));
            else if (ll && lo && l)
                disc(x, y, 1, -1, std::min({r, w - x, y}));
            else if (u)
                run(x, y, 0, 1, std::min(r, h - y));
            else if (rt)
                run(x, y, -1, 0, std::min(r, x));
            else if (lo)
                run(x, y, 0, -1, std::min(r, y));
            else if (ul)
                disc(x, y, 1, 1, std::min({r, w - x, h - y}));
            else if (ur)
                disc(x, y, -1, 1, std::min({r, x, h - y}));
            else if (lr)
                disc(x, y, -1, -1, std::min({r, x, y}));
            else if (ll)
                disc(x, y, 1, -1, std::min({r, w - x, y}));
        }
    return image;
}

} // namespace

// An irregular picture (a disc with a hole, a translucent band and scattered
// clear pixels) feathers exactly as the literal row-by-row walk does.
TEST(BitmapEffects, FeatherMatchesTheLiteralWalkOnAnIrregularPicture)
{
    QImage image(97, 61, QImage::Format_ARGB32);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            // Position relative to an ellipse around (48, 30) with half axes 46 and 28; d below 1
            // is inside, and d below 0.05 is a hole about 10 by 6 pixels in half axes.
            const double dx = (x - 48) / 46.0, dy = (y - 30) / 28.0;
            const double d = dx * dx + dy * dy;
            int a = d < 1.0 ? 255 : 0;
            if (d < 0.05)
                a = 0; // hole
            if (a && y > 40 && y < 45)
                a = 120; // translucent band
            if (a && (x * 7 + y * 13) % 29 == 0)
                a = 10; // specks
            image.setPixel(x, y, qRgba(x * 2, y * 3, 77, a));
        }
    // With a shorter side of 61 the radii are 3, 7, 18 and 61, and the thresholds for clear are
    // 50, 36, 14 and 4. The specks of alpha 10 therefore count as clear in the first three rounds,
    // while at 100 percent they start ramps themselves.
    for (int percent : {5, 12, 30, 100}) {
        SCOPED_TRACE(percent);
        QImage fast = image;
        FeatherBitmapEdges(&fast, percent);
        EXPECT_EQ(fast, referenceFeather(image, percent));
    }
}

// Blobs and specks everywhere, touching every border: sources of every case
// near and far from the borders, so discs cut short by a border and discs of
// the full radius meet on the same pixels.
TEST(BitmapEffects, FeatherMatchesTheLiteralWalkOnBlobsAtTheBorders)
{
    QImage image(83, 64, QImage::Format_ARGB32);
    // A small generator with a fixed seed gives the same picture on every run and with every
    // standard library. The unsigned multiplication wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool blob = ((x / 9 + y / 7) % 3 != 0) || ((x * x + y * 3) % 17 == 0);
            // Inside a blob about one pixel in ten gets a random alpha and the rest 255; outside,
            // about one in 23 gets 200 and the rest 0. The number of draws per pixel varies, so
            // changing a condition changes the rest of the picture.
            const int a = blob ? (next() % 10 == 0 ? int(next() % 256) : 255) : (next() % 23 == 0 ? 200 : 0);
            image.setPixel(x, y, qRgba(x, y, 9, a));
        }
    // The shorter side of 64 gives radii of 2, 5, 16, 38 and 64. Two is the smallest radius that
    // feathers at all, and 64 is as long as the side itself.
    for (int percent : {4, 9, 25, 60, 100}) {
        SCOPED_TRACE(percent);
        QImage fast = image;
        FeatherBitmapEdges(&fast, percent);
        EXPECT_EQ(fast, referenceFeather(image, percent));
    }
}

TEST(BitmapEffects, LuminanceMaskCapsAlpha)
{
    // An alpha of 0xF0, below 255, lets the white mask show that a level above the picture's alpha
    // does not raise it.
    const QImage photo = filled(8, 6, 0xF0804020);
    struct Case {
        QRgb mask;
        QRgb expected;
    };
    // The levels are 255, 128, 0 and 96. The third mask is white but fully transparent, so it
    // counts as black; the fourth is the mean of its three channels.
    for (const Case c : {Case{0xFFFFFFFF, 0xF0804020}, Case{0xFF808080, 0x80804020}, Case{0x00FFFFFF, 0x00804020},
                         Case{0xFF306090, 0x60804020}}) {
        SCOPED_TRACE(c.mask);
        QImage image = photo;
        const QImage mask = filled(3, 2, c.mask); // stretched over the photo
        MaskBitmapByLuminance(&image, &mask);
        EXPECT_EQ(image.pixel(0, 0), c.expected);
        EXPECT_EQ(image.pixel(7, 5), c.expected);
    }
}

TEST(BitmapEffects, ColourMatrices)
{
    struct Case {
        const char* name;
        std::function<void(QImage*)> effect;
        QRgb in;
        QRgb out;
    };
    // Results round to nearest. Fade 50: 255 * 0.5 = 127.5 becomes 0x80. Shift half adds 127.5 to
    // each colour: 0 becomes 0x80, 0x40 becomes 191.5 and so 0xC0, and 0xC0 saturates. Shift down
    // with 20 also takes a fifth of the alpha: 255 * 0.8 = 204 = 0xCC. Grey weights red with
    // 0.299: 76 = 0x4C.
    const Case cases[] = {
        {"fade 50", [](QImage* i) { FadeBitmap(i, 50); }, 0xFF204060, 0x80204060},
        {"fade 0", [](QImage* i) { FadeBitmap(i, 0); }, 0x7F204060, 0x7F204060},
        {"fade 100 leaves transparent white", [](QImage* i) { FadeBitmap(i, 100); }, 0xFF204060, 0x00FFFFFF},
        {"shift half", [](QImage* i) { FadeAndShiftBitmap(i, 0.5f, 0); }, 0xFF0040C0, 0xFF80C0FF},
        {"shift down", [](QImage* i) { FadeAndShiftBitmap(i, -1.0f, 20); }, 0xFF0040C0, 0xCC000000},
        {"contrast 0", [](QImage* i) { AdjustBitmapContrast(i, 0); }, 0xA0123456, 0xA0123456},
        {"contrast -255", [](QImage* i) { AdjustBitmapContrast(i, -255); }, 0xA01234F6, 0xA0808080},
        {"grey", [](QImage* i) { GrayscaleBitmap(i); }, 0x80FF0000, 0x804C4C4C},
        {"grey keeps white", [](QImage* i) { GrayscaleBitmap(i); }, 0x00FFFFFF, 0x00FFFFFF},
        {"transparent pixel stays white", [](QImage* i) { AdjustBitmapContrast(i, 40); }, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = filled(3, 2, c.in);
        c.effect(&image);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        // The last pixel of the 3 by 2 picture, so an effect that stops short of the end is
        // noticed.
        EXPECT_EQ(image.pixel(2, 1), c.out) << std::hex << image.pixel(2, 1);
    }
}

TEST(BitmapEffects, ContrastTwentyDoublesTheDistanceFromMidGrey)
{
    QImage image = filled(2, 2, 0xFF6480C0);
    AdjustBitmapContrast(&image, 20);
    const QRgb p = image.pixel(1, 1);
    EXPECT_EQ(qAlpha(p), 255);
    // Doubling the distance from 127.5 means 127.5 + 2 * (c - 127.5) = 2c - 127.5. Red gives 72.5
    // and green 128.5, halfway between two integers, so the tolerance accepts either. Blue would
    // be 256.5 and saturates to 255.
    EXPECT_NEAR(qRed(p), 2 * 0x64 - 127.5, 0.6);
    EXPECT_NEAR(qGreen(p), 2 * 0x80 - 127.5, 0.6);
    EXPECT_EQ(qBlue(p), 255);
}

TEST(BitmapEffects, CopyAlphaTakesTheLowerAlphaOfTheMovedSource)
{
    QImage image = filled(4, 1, 0xFF112233);
    QImage source(4, 1, QImage::Format_ARGB32);
    // Source alphas 10, 50, 90 and 130. Moved by 1, pixel x takes the alpha of source pixel x + 1:
    // 50 at x = 0 and 130 at x = 2.
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, qRgba(0, 0, 0, 40 * x + 10));
    CopyAlphaFromBitmap(&image, &source, 1.9f, 0.0f); // moved by 1 (truncated)
    EXPECT_EQ(alphaAt(image, 0, 0), 50);
    EXPECT_EQ(alphaAt(image, 2, 0), 130);
    EXPECT_EQ(alphaAt(image, 3, 0), 255); // outside the source
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x112233u);

    // Offsets that leave no overlap must change nothing: past the width, above the only row, and
    // 3e30, which does not fit an int and whose plain conversion is undefined in C++.
    QImage untouched = filled(4, 1, 0xFF112233);
    const QImage before = untouched;
    CopyAlphaFromBitmap(&untouched, &source, 10.0f, 0.0f);
    CopyAlphaFromBitmap(&untouched, &source, 0.0f, -3.0f);
    CopyAlphaFromBitmap(&untouched, &source, 3e30f, 0.0f);
    EXPECT_EQ(untouched, before);
}

TEST(BitmapEffects, DrawOntoKeepsTransparentWhite)
{
    QImage image = filled(4, 4, 0x00FFFFFF);
    QImage frame = filled(2, 2, 0x00000000);
    // One opaque red pixel in an otherwise clear frame. Stretched to 4 by 4 it covers the upper
    // left corner, while the opposite corner gets nothing and must stay transparent white, not
    // turn transparent black.
    frame.setPixel(0, 0, 0xFFFF0000);
    DrawBitmapOnto(&image, &frame);
    EXPECT_GT(qAlpha(image.pixel(0, 0)), 128);
    EXPECT_EQ(image.pixel(3, 3), 0x00FFFFFFu);
}

// The frame lands exactly as QPainter draws it smoothly over the
// premultiplied picture, whether the picture's rows come out opaque or not,
// stretched or shrunk, with fully transparent results left transparent white.
TEST(BitmapEffects, DrawOntoEqualsQPaintersDrawing)
{
    // Row alphas run from 90 to 210, and column 2 is fully clear though it has colours, so smooth
    // stretching has to blend across a transparent gap without picking up those colours.
    QImage frame(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            frame.setPixel(x, y, qRgba(50 * x, 60 * y, 200 - 30 * x, x == 2 ? 0 : 90 + 40 * y));
    struct Case {
        const char* name;
        int w, h;
        QRgb photo;
    };
    // The 5 by 4 frame is enlarged in the first three cases and reduced in the last.
    for (const Case c : {Case{"opaque", 37, 23, 0xFF204060}, Case{"translucent", 37, 23, 0x70A0B0C0},
                         Case{"clear", 37, 23, 0x00FFFFFF}, Case{"shrunk", 3, 2, 0xFF204060}}) {
        SCOPED_TRACE(c.name);
        QImage image = filled(c.w, c.h, c.photo);
        const QImage expected = framedAsQtDraws(image, frame);
        DrawBitmapOnto(&image, &frame);
        EXPECT_EQ(image, expected);
    }
}

// Painting on a plain picture premultiplies it, paints, and turns it back
// into plain pixels with fully transparent ones transparent white: pixel for
// pixel what Qt's own conversions give, every alpha and channel included,
// and in place also on a pooled picture.
TEST(BitmapEffects, PaintOnArgbEqualsQtsConversions)
{
    QImage overlay(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            overlay.setPixel(x, y, qRgba(16 * x, 255 - 16 * y, 90, (x * 16 + y * 5) & 255));
    // Runs twice, on the reference and inside the effect, so it may depend on nothing but the
    // painter. Fractional edges with antialiasing give partly covered pixels.
    const auto paint = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(QRectF(3.5, 2.25, 20, 9), QColor(200, 30, 90, 100));
        p.setBrush(QColor(20, 220, 40, 170));
        p.drawEllipse(QRectF(1, 1, 30, 14));
        p.drawImage(QRectF(10, 4, 25, 11), overlay);
    };
    for (const QSize size : {QSize(256, 256), QSize(37, 23), QSize(700, 400)}) {
        SCOPED_TRACE(size.width());
        // Every alpha with every channel value, then patterns.
        QImage image = PictureBufferPool::Instance().NewImage(size.width(), size.height(), QImage::Format_ARGB32);
        // At 256 by 256, y is the alpha and x the red; green is 255 - x, and blue, x * 7 modulo
        // 256, also takes all 256 values because 7 is odd. Each channel thus meets every pair of
        // value and alpha.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, size.width() == 256 ? qRgba(x, 255 - x, (x * 7) & 255, y)
                                                         : qRgba(x * 3, y * 5, x ^ y, (x * y) % 3 ? 255 : (x + y) & 255));
        // A deep copy is needed: if both images shared one buffer, the first write to image would
        // move it to a new one and the address check below would fail.
        QImage expected = image.copy();
        expected.convertTo(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&expected);
            paint(p);
        }
        expected.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (qAlpha(expected.pixel(x, y)) == 0)
                    expected.setPixel(x, y, 0x00FFFFFF);
        // constBits does not detach, so reading the address does not itself move the pixels.
        const uchar* before = image.constBits();
        effects::PaintOnArgb(&image, paint);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(image, expected);
        EXPECT_EQ(image.constBits(), before);
    }
}

// A new element picture painted on gives what painting on a clear one gives,
// also over pooled memory that held other pixels; sizes that make no
// picture make none and paint nothing.
TEST(BitmapEffects, PaintingANewElementPictureEqualsPaintingOnAClearOne)
{
    QImage photo(90, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            photo.setPixel(x, y, qRgba(x * 2, 255 - y * 3, (x * y) & 255, x < 10 ? 120 : 255));
    const auto paint = [&](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(2.5, 1.25, 600.4, 380.7), photo, QRectF(3, 2, 80, 50.5));
        p.fillRect(QRectF(30, 20, 40, 10), QColor(10, 200, 30, 90));
    };
    for (const QSize size : {QSize(700, 400), QSize(37, 23)}) {
        SCOPED_TRACE(size.width());
        // The reference takes the longer way: a new clear picture, then PaintOnArgb on it.
        QImage expected = CRendImage::NewElementPicture(size.width(), size.height());
        effects::PaintOnArgb(&expected, paint);
        {
            // The inner block destroys this picture before the next call asks for the same size,
            // so that its buffer, filled with a visible colour, can be handed out again. Painting
            // that relied on clean memory would then show it.
            QImage dirty = PictureBufferPool::Instance().NewImage(size.width(), size.height(),
                                                                  QImage::Format_ARGB32_Premultiplied);
            dirty.fill(0x80402010u);
        }
        const QImage painted = CRendImage::PaintNewElementPicture(size.width(), size.height(), paint);
        EXPECT_EQ(painted.format(), QImage::Format_ARGB32);
        EXPECT_EQ(painted, expected);
    }
    // Set only if the callback runs. Widths of half a pixel, not a number and 40000 must give a
    // null image without calling it.
    bool painted = false;
    for (const double side : {0.5, std::nan(""), 40000.0}) {
        EXPECT_TRUE(CRendImage::PaintNewElementPicture(side, 10, [&](QPainter&) { painted = true; }).isNull());
    }
    EXPECT_FALSE(painted);
}

// Every orientation code (0 none, 1..15 through RotateFlipBitmap(code - 1))
// against the explicit transform: quarter turns clockwise, then the mirror
// left-right (flip bit 0) and top-bottom (flip bit 1).
TEST(BitmapEffects, RotateFlipMatchesEveryOrientationCode)
{
    // All six pixels differ and the sides are unequal, so a misplaced pixel or swapped dimensions
    // cannot go unnoticed.
    QImage source(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgba(10 * x, 100 + y, 7, 255));
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        // The low two bits count quarter turns and the next two hold the flips: code 6 is a half
        // turn followed by the left-right mirror.
        const int turns = code & 3;
        const int flips = code >> 2;
        QTransform t;
        // QTransform applies the operation added last to the point first, so the scale has to be
        // set before the rotation for the mirror to act on the turned picture.
        t.scale(flips & 1 ? -1 : 1, flips & 2 ? -1 : 1);
        t.rotate(90.0 * turns);
        const QRectF bounds = t.mapRect(QRectF(0, 0, 3, 2));
        QImage expected(int(bounds.width()), int(bounds.height()), QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Maps pixel centres, so rounding cannot push a point over a pixel edge, and
                // shifts the result back to the origin. For one turn, (0.5, 0.5) becomes (-0.5,
                // 0.5); the bounds start at x = -2, so it lands at (1.5, 0.5), which is pixel (1,
                // 0).
                const QPointF p = t.map(QPointF(x + 0.5, y + 0.5)) - bounds.topLeft();
                expected.setPixel(int(std::floor(p.x())), int(std::floor(p.y())), source.pixel(x, y));
            }
        }
        QImage image = source;
        if (code > 0)
            RotateFlipBitmap(code - 1, &image);
        EXPECT_EQ(image, expected);
    }
}

// Factors far outside what the dialogs give (a damaged album's transparency,
// say) still follow the matrix exactly: every channel saturates or clears.
TEST(BitmapEffects, ColourMatricesWithExtremeFactorsSaturate)
{
    struct Case {
        const char* name;
        std::function<void(QImage*)> effect;
        QRgb in;
        QRgb out;
    };
    // With contrast 100000, 0x7F gives 127 * 5001 - 637500 = -2373 and clears, while 0x80 gives
    // 2628 and saturates. The strongest negative contrast turns this round. Fading by -1000000
    // multiplies alpha by 10001, so even alpha 1 becomes 255.
    const Case cases[] = {
        // c = 5001, translation -637500: channels from 128 up saturate, below clear
        {"contrast 100000", [](QImage* i) { AdjustBitmapContrast(i, 100000); }, 0xC07F80FF, 0xC000FFFF},
        {"contrast at int max", [](QImage* i) { AdjustBitmapContrast(i, 2147483647); }, 0xC07F80FF, 0xC000FFFF},
        {"contrast at int min", [](QImage* i) { AdjustBitmapContrast(i, -2147483647); }, 0xC07F80FF, 0xC0FF0000},
        {"fade far beyond 100", [](QImage* i) { FadeBitmap(i, 1000000); }, 0xC0123456, 0x00FFFFFF},
        {"fade far below 0", [](QImage* i) { FadeBitmap(i, -1000000); }, 0x01123456, 0xFF123456},
        {"shift far up", [](QImage* i) { FadeAndShiftBitmap(i, 1e6f, 0); }, 0xC0123456, 0xC0FFFFFF},
        {"shift far down", [](QImage* i) { FadeAndShiftBitmap(i, -3e30f, 0); }, 0xC0123456, 0xC0000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = filled(3, 2, c.in);
        c.effect(&image);
        EXPECT_EQ(image.pixel(2, 1), c.out) << std::hex << image.pixel(2, 1);
    }
}

// A mask that varies is stretched smoothly over the whole picture, rows far
// apart included, exactly as when it is drawn over opaque black at full size.
TEST(BitmapEffects, LuminanceMaskFollowsTheStretchedMask)
{
    QImage mask(5, 9, QImage::Format_ARGB32);
    // The channels change in opposite directions, and row 4 is half transparent, so the level
    // varies along both axes and also depends on the mask's alpha.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            mask.setPixel(x, y, qRgba(30 * y, 50 * x, 255 - 25 * y, y == 4 ? 128 : 255));
    QImage image = filled(37, 150, 0xFF204060);
    image.setPixel(3, 3, 0x20204060); // already lower than the mask
    const QImage expected = maskedAsQtDraws(image, mask);
    MaskBitmapByLuminance(&image, &mask);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(image.pixel(3, 3), 0x20204060u);
}

// Random pictures, masks and frames of every source format, stretched,
// shrunk, kept in one direction or at the same size, on rows wider than Qt's
// 2,048-pixel pieces too: the effects give exactly what Qt's drawing gives.
TEST(BitmapEffects, MaskAndFrameEqualQtsDrawingOnRandomPictures)
{
    // The fixed seed repeats the same pictures from run to run with a given standard library; the
    // distribution's mapping may differ between libraries.
    std::mt19937 rng(13);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto randomPicture = [&](int w, int h, QImage::Format format) {
        QImage picture(w, h, QImage::Format_ARGB32);
        const int kind = pick(0, 2); // opaque, any, mostly clear
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = rng();
                // The last kind keeps only four bits of alpha, so its values lie between 0 and 15,
                // where rounding in premultiplied form is coarsest.
                picture.setPixel(x, y, kind == 0 ? (v | 0xFF000000u) : kind == 1 ? v : (v & 0x0FFFFFFFu));
            }
        return picture.convertToFormat(format);
    };
    // The last two formats have no alpha, so masks and frames in them are opaque whichever kind
    // was drawn.
    const QImage::Format formats[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                      QImage::Format_RGB888};
    for (int round = 0; round < 80; ++round) {
        // Every twentieth round has a row wider than 2,048 pixels but at most six rows, which
        // keeps the comparison quick.
        const int w = round % 20 == 0 ? pick(2049, 2600) : pick(1, 90);
        const int h = pick(1, round % 20 == 0 ? 6 : 60);
        const int scale = pick(0, 3); // larger, smaller, one side kept, mixed
        // At scale 0 the picture is at most as large as the target and as small as a 200th of it,
        // but never below one pixel. Scale 1 makes it at least as wide, and 2 and 3 keep the width
        // and vary the height.
        const int pw = scale == 0 ? pick(std::max(1, w / 200), w) : scale == 1 ? pick(w, w + 40) : w;
        const int ph = scale == 0 ? pick(std::max(1, h / 200), h) : scale == 2 ? pick(1, h) : pick(1, h + 20);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << pw << "x" << ph << " over " << w << "x" << h);
        const QImage image = randomPicture(w, h, QImage::Format_ARGB32);
        const QImage picture = randomPicture(pw, ph, formats[pick(0, 3)]);
        QImage masked = image;
        MaskBitmapByLuminance(&masked, &picture);
        // Stops at the first difference; the trace then names the round and both sizes.
        ASSERT_EQ(masked, maskedAsQtDraws(image, picture));
        QImage framed = image;
        DrawBitmapOnto(&framed, &picture);
        ASSERT_EQ(framed, framedAsQtDraws(image, picture));
    }
}
