/*
 * Checks the brushes and pens that CFontstyle builds from its fill, gradient, texture and line
 * fields. Most tests set up a style, call CreateBrush for an area, then either inspect the QBrush
 * itself (colour, gradient stops, texture image) or paint it on a clear image and read single
 * pixels. Texture fills are also compared pixel by pixel with Qt's own smooth drawing, and
 * FillRect with a plain fill by the same brush. Styles are local to a test, but the texture loader
 * is shared by all styles, so the test that replaces it has to put the old one back.
 */
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/RectFitting.h"
#include "imaging/HatchPatterns.h"
#include "imaging/PathGradient.h"
#include "imaging/StretchedDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Two pure colours in different channels, so a blended result shows its shares directly: 0.7 of
// red with 0.3 of blue reads (179, 0, 77).
constexpr COLORREF kRed = MakeColorRef(255, 0, 0);
constexpr COLORREF kBlue = MakeColorRef(0, 0, 255);

// The colour a brush paints at a point of a width x height area.
QColor paintedAt(const QBrush& brush, int width, int height, QPoint at)
{
    // The image starts clear, so a point the brush leaves alone comes back with alpha 0. The given
    // point must lie inside width x height.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&image);
        p.fillRect(QRect(0, 0, width, height), brush);
    }
    // Converting to plain ARGB32 undoes the premultiplication, so callers compare ordinary colour
    // values. For half-transparent pixels that costs some rounding, one reason for the tolerance
    // in expectNear.
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(at));
}

// Compares channel by channel, alpha included, so a failure names the channel that is off. Callers
// raise the tolerance for path gradients, where a pixel lies slightly beside the exact position of
// a stop.
void expectNear(const QColor& a, const QColor& b, int tolerance = 3)
{
    EXPECT_NEAR(a.red(), b.red(), tolerance);
    EXPECT_NEAR(a.green(), b.green(), tolerance);
    EXPECT_NEAR(a.blue(), b.blue(), tolerance);
    EXPECT_NEAR(a.alpha(), b.alpha(), tolerance);
}

// gradient() is null for a brush of another kind, so such a brush gives an empty list here instead
// of a null access.
QGradientStops stopsOf(const QBrush& brush)
{
    return brush.gradient() ? brush.gradient()->stops() : QGradientStops{};
}

// Sets both colours whatever the kind: one-colour and preset gradients are then also checked to
// take their colours from the shade or the preset and not from the blue second colour.
// Transparencies stay at their defaults, and a test that needs them sets them afterwards.
std::unique_ptr<CFontstyle> gradientStyle(int kind, int shading, int variant)
{
    auto s = std::make_unique<CFontstyle>();
    s->m_fillMode = CFontstyle::kGradientFill;
    s->m_fillColor = kRed;
    s->m_fillColor2 = kBlue;
    s->m_gradientColorKind = kind;
    s->m_shadingStyle = shading;
    s->m_variant = variant;
    return s;
}

// A picture with a gradient in each channel and see-through pixels.
QImage TexturePicture()
{
    // The odd size makes stretching to the tile sizes used below fall between source pixels. Red
    // reaches 60 * 4 = 240 and green 46 * 5 = 230, so neither wraps; the product in blue does and
    // needs the modulo. Where x + y is a multiple of 3 the alpha varies, elsewhere it is 255.
    QImage picture(61, 47, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, (x + y) % 3 ? 255 : (x * 7 + y) % 256));
    return picture;
}

} // namespace

TEST(StyleBrushes, AlphaFromTransparency)
{
    EXPECT_EQ(CFontstyle::AlphaFromTransparency(0), 255);
    // Half of 255 is 127.5 and the fraction is cut off, not rounded up to 128.
    EXPECT_EQ(CFontstyle::AlphaFromTransparency(50), 127);
    EXPECT_EQ(CFontstyle::AlphaFromTransparency(100), 0);

    CFontstyle s;
    s.m_fillColor = MakeColorRef(10, 20, 30);
    s.m_transparency = 50;
    // The first argument tells whether the transparency counts: true gives alpha 127 for 50
    // percent, false below gives 255 from the same style. A style with an untouched fill mode
    // paints a solid colour.
    const auto applied = s.CreateBrush(true, 1.0f, 0, 0, 10, 10);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->color(), QColor(10, 20, 30, 127));
    EXPECT_EQ(s.CreateBrush(false, 1.0f, 0, 0, 10, 10)->color().alpha(), 255);
}

TEST(StyleBrushes, NoFillGivesNoBrush)
{
    CFontstyle s;
    // An unknown mode has to give an empty result, not a default brush, so callers must check the
    // optional before using it.
    for (int mode : {-1, 0, 5, 99}) {
        s.m_fillMode = mode;
        EXPECT_FALSE(s.CreateBrush(true, 1.0f, 0, 0, 10, 10)) << mode;
    }
}

TEST(StyleBrushes, HatchIsOpaqueAndUsesThePattern)
{
    CFontstyle s;
    s.m_fillMode = CFontstyle::kHatchFill;
    s.m_hatchStyle = int(HatchStyle::Horizontal);
    s.m_hatchColor = kRed;
    s.m_hatchBackColor = kBlue;
    // The transparency is set, and true is passed below, to show that a hatch ignores both: the
    // pixels come out with full alpha.
    s.m_transparency = 80;
    const auto brush = s.CreateBrush(true, 1.0f, 0, 0, 16, 16);
    ASSERT_TRUE(brush);
    // Row 8 carries the hatch line and row 9, right below it, the background, which fixes both the
    // direction and the vertical place of the pattern.
    EXPECT_EQ(paintedAt(*brush, 16, 16, {3, 8}), QColor(255, 0, 0));
    EXPECT_EQ(paintedAt(*brush, 16, 16, {3, 9}), QColor(0, 0, 255));
}

TEST(StyleBrushes, ShadeOfAOneColourGradient)
{
    // A shade of 50 keeps the colour, lower values darken it towards black and higher ones lighten
    // it towards white. At 25 the channel is 255 * 25 / 50 = 127.5, cut to 127. The last argument
    // is passed through as the alpha.
    EXPECT_EQ(CFontstyle::ShadeColor(kRed, 50, 255), QColor(255, 0, 0));
    EXPECT_EQ(CFontstyle::ShadeColor(kRed, 0, 255), QColor(0, 0, 0));
    EXPECT_EQ(CFontstyle::ShadeColor(kRed, 25, 255), QColor(127, 0, 0));
    EXPECT_EQ(CFontstyle::ShadeColor(kRed, 100, 255), QColor(255, 255, 255));
    EXPECT_EQ(CFontstyle::ShadeColor(MakeColorRef(128, 128, 128), 100, 40), QColor(255, 255, 255, 40));

    auto s = gradientStyle(CFontstyle::kOneColor, CFontstyle::kTopToBottom, 1);
    s->m_shade = 0;
    const auto brush = s->CreateBrush(true, 1.0f, 0, 0, 10, 100);
    ASSERT_TRUE(brush);
    // With shade 0 the far end is black although the style also holds blue as its second colour: a
    // one-colour gradient derives its end from the first colour.
    EXPECT_EQ(stopsOf(*brush).back().second, QColor(0, 0, 0));
}

TEST(StyleBrushes, PresetStopsForwardReversedAndMirrored)
{
    const QColor c0(0x5E, 0x9E, 0xFF), c1(0xFE, 0xEB, 0xFA);
    const QGradientStops preset = {{0.0, c0}, {1.0, c1}};
    // Variant 1 is the preset as it is and variant 2 reverses it. Variants 3 and 4 squeeze that
    // run into the first half and append its mirror image, so the stop at 0.5 appears twice.
    // Another variant gives an empty list.
    EXPECT_EQ(CFontstyle::PresetStops(preset, 1), preset);
    EXPECT_EQ(CFontstyle::PresetStops(preset, 2), (QGradientStops{{0.0, c1}, {1.0, c0}}));
    EXPECT_EQ(CFontstyle::PresetStops(preset, 3), (QGradientStops{{0.0, c0}, {0.5, c1}, {0.5, c1}, {1.0, c0}}));
    EXPECT_EQ(CFontstyle::PresetStops(preset, 4), (QGradientStops{{0.0, c1}, {0.5, c0}, {0.5, c0}, {1.0, c1}}));
    EXPECT_TRUE(CFontstyle::PresetStops(preset, 5).isEmpty());
    QGradientStops many;
    for (int i = 0; i < 60; ++i)
        many.append({i / 59.0, c0});
    // The result is cut at 50 stops. For variant 4 the limit holds for the mirrored list too,
    // which would otherwise have 120 stops.
    EXPECT_EQ(CFontstyle::PresetStops(many, 1).size(), 50);
    EXPECT_EQ(CFontstyle::PresetStops(many, 4).size(), 50);

    // Preset 2 of the environment, three stops, through a brush.
    auto s = gradientStyle(CFontstyle::kPresetColors, CFontstyle::kLeftToRight, 2);
    s->m_preset = 2;
    const auto brush = s->CreateBrush(true, 1.0f, 0, 0, 100, 10);
    ASSERT_TRUE(brush);
    const QGradientStops stops = stopsOf(*brush);
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0].second, QColor(0x8B, 0x3A, 0x94));
    // Variant 2 reverses the preset, so its middle stop at 0.55 moves to 1 - 0.55 = 0.45. The
    // comparison is made in float because the stored position need not be exact in double.
    EXPECT_FLOAT_EQ(float(stops[1].first), 1.0f - 0.55f);
    EXPECT_EQ(stops[1].second, QColor(0x11, 0x17, 0xAA));
    EXPECT_EQ(stops[2].second, QColor(0, 0, 0));
    const auto* linear = static_cast<const QLinearGradient*>(brush->gradient());
    // Left to right runs over the full width at the top edge, since the height has no influence on
    // a horizontal gradient.
    EXPECT_EQ(linear->start(), QPointF(0, 0));
    EXPECT_EQ(linear->finalStop(), QPointF(100, 0));
    EXPECT_EQ(linear->spread(), QGradient::RepeatSpread);
}

TEST(StyleBrushes, LinearGradientLinesAndBlends)
{
    struct Case {
        int shading;
        QPointF from, to;
    };
    // Shading 1 runs top to bottom, 2 left to right, 3 from the top left to the bottom right
    // corner and 4 from the top right to the bottom left.
    for (const Case c : {Case{1, {10, 20}, {10, 80}}, Case{2, {10, 20}, {60, 20}}, Case{3, {10, 20}, {60, 80}},
                         Case{4, {60, 20}, {10, 80}}}) {
        SCOPED_TRACE(c.shading);
        auto s = gradientStyle(CFontstyle::kTwoColors, c.shading, 1);
        // A mirrored rectangle is normalised first.
        const auto brush = s->CreateBrush(true, 1.0f, 60, 80, -50, -60);
        ASSERT_TRUE(brush);
        const auto* g = static_cast<const QLinearGradient*>(brush->gradient());
        EXPECT_EQ(g->start(), c.from);
        EXPECT_EQ(g->finalStop(), c.to);
    }
    auto s = gradientStyle(CFontstyle::kTwoColors, 1, 1);
    // The end colour is made fully transparent so that the alpha blend can be seen beside the
    // colour blend.
    s->m_endTransparency = 100;
    const QGradientStops v1 = stopsOf(*s->CreateBrush(true, 1.0f, 0, 0, 10, 10));
    // The blend is not linear: half way the first colour still has a share of 0.7. That gives red
    // 0.7 * 255 = 178.5, rounded to 179, blue 76.5, rounded to 77, and alpha 179 between 255 and
    // 0.
    EXPECT_EQ(v1,
              (QGradientStops{{0.0, QColor(255, 0, 0)}, {0.5, QColor(179, 0, 77, 179)}, {1.0, QColor(0, 0, 255, 0)}}));
    s->m_variant = 2;
    const QGradientStops v2 = stopsOf(*s->CreateBrush(false, 1.0f, 0, 0, 10, 10));
    // Variant 2 swaps the ends but keeps the 0.7 share of red in the middle. Because false is
    // passed, the end transparency is ignored and the stops are opaque.
    EXPECT_EQ(v2, (QGradientStops{{0.0, QColor(0, 0, 255)}, {0.5, QColor(179, 0, 77)}, {1.0, QColor(255, 0, 0)}}));
    // Bell shape: the first colour at both ends, the second in the middle.
    s->m_variant = 3;
    const QGradientStops bell = stopsOf(*s->CreateBrush(false, 1.0f, 0, 0, 10, 10));
    EXPECT_EQ(bell.front().second, QColor(255, 0, 0));
    EXPECT_EQ(bell.back().second, QColor(255, 0, 0));
    // Read through ColorOfStops because the bell is described by its value at 0.5, not by how many
    // stops it is made of.
    EXPECT_EQ(ColorOfStops(bell, 0.5), QColor(0, 0, 255));
    s->m_variant = 5;
    EXPECT_FALSE(s->CreateBrush(false, 1.0f, 0, 0, 10, 10));
}

TEST(StyleBrushes, PathGradientFromTheCentre)
{
    auto s = gradientStyle(CFontstyle::kTwoColors, CFontstyle::kFromCentre, 1);
    const auto brush = s->CreateBrush(true, 1.0f, 0, 0, 100, 100);
    ASSERT_TRUE(brush);
    // Red sits at the centre point and blue on the boundary. Pixel (25, 50) lies half way between
    // the left edge and the centre, and this blend is linear, so both colours have a share of
    // about 128.
    expectNear(paintedAt(*brush, 100, 100, {50, 50}), QColor(255, 0, 0), 6);
    expectNear(paintedAt(*brush, 100, 100, {0, 0}), QColor(0, 0, 255), 6);
    expectNear(paintedAt(*brush, 100, 100, {25, 50}), QColor(128, 0, 128), 6);
    // Nothing is painted just outside the area.
    QImage wide(140, 140, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    {
        QPainter p(&wide);
        p.fillRect(QRect(0, 0, 140, 140), *brush);
    }
    // The filled rectangle is larger than the brush's 100 x 100 area, so a repeating brush would
    // colour these two points, one to the right of the area and one below it.
    EXPECT_EQ(qAlpha(wide.pixel(110, 50)), 0);
    EXPECT_EQ(qAlpha(wide.pixel(50, 120)), 0);
    s->m_variant = 2;
    expectNear(paintedAt(*s->CreateBrush(true, 1.0f, 0, 0, 100, 100), 100, 100, {50, 50}), QColor(0, 0, 255), 6);
    // From the centre there are just two variants, colours as given or swapped. Variants 3 and 4
    // exist for corners but are refused here.
    s->m_variant = 3;
    EXPECT_FALSE(s->CreateBrush(true, 1.0f, 0, 0, 100, 100));
    s->m_variant = 4;
    EXPECT_FALSE(s->CreateBrush(true, 1.0f, 0, 0, 100, 100));
}

TEST(StyleBrushes, PathGradientFromACorner)
{
    // Variants 1 to 4 put the centre at TL, TR, BL, BR.
    const QPoint corners[4] = {{0, 0}, {99, 0}, {0, 99}, {99, 99}};
    for (int variant = 1; variant <= 4; ++variant) {
        SCOPED_TRACE(variant);
        auto s = gradientStyle(CFontstyle::kTwoColors, CFontstyle::kFromCorner, variant);
        const auto brush = s->CreateBrush(true, 1.0f, 0, 0, 100, 100);
        ASSERT_TRUE(brush);
        const QPoint centre = corners[variant - 1];
        // The last pixel has index 99, so subtracting from 99 mirrors a corner pixel to the
        // diagonally opposite one.
        const QPoint opposite(99 - centre.x(), 99 - centre.y());
        expectNear(paintedAt(*brush, 100, 100, centre), QColor(255, 0, 0), 8);
        expectNear(paintedAt(*brush, 100, 100, opposite), QColor(0, 0, 255), 8);
        // Half way to the far sides the blend gives 0.3 of the centre colour.
        const QPoint half((centre.x() + opposite.x()) / 2, (centre.y() + opposite.y()) / 2);
        // With the centre colour red, 0.3 * 255 gives 77 of red and the rest, 179, is blue. The
        // linear blend used from the centre would give 128 of both.
        expectNear(paintedAt(*brush, 100, 100, half), QColor(77, 0, 179), 8);
    }
    auto preset = gradientStyle(CFontstyle::kPresetColors, CFontstyle::kFromCorner, 1);
    preset->m_preset = 3; // 5E9EFF at 0, FEEBFA at 1, used reversed
    const auto brush = preset->CreateBrush(true, 1.0f, 0, 0, 100, 100);
    ASSERT_TRUE(brush);
    // The centre point is the end of the path gradient, so reversing the preset puts its first
    // colour in the corner and its last one on the far sides.
    expectNear(paintedAt(*brush, 100, 100, {0, 0}), QColor(0x5E, 0x9E, 0xFF), 8);
    expectNear(paintedAt(*brush, 100, 100, {99, 99}), QColor(0xFE, 0xEB, 0xFA), 8);
}

TEST(StyleBrushes, TextureTileSizes)
{
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(QColor(0, 255, 0));
    // Paints a red band 50 pixels wide on the left and a blue one on the right. A centred 300 x
    // 300 part spans x 50 to 349 and so excludes exactly these bands.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 50; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
            picture.setPixel(399 - x, y, qRgb(0, 0, 255));
        }
    }
    CFontstyle s;
    s.m_fillMode = CFontstyle::kTextureFill;
    struct Case {
        int mode;
        float scale;
        float w, h;
        QSize tile;
    };
    // In mode 1 the picture is scaled, then shrunk further if the area is too small: 0.5 gives 200
    // x 150, which fits 300 x 300 but becomes 100 x 75 in 100 x 100. It keeps its proportions and
    // is not enlarged to fill 500 x 500. In mode 2 the tile has the size of the area.
    for (const Case c :
         {Case{1, 1.0f, 100, 100, {100, 75}}, Case{1, 0.5f, 100, 100, {100, 75}}, Case{1, 0.5f, 300, 300, {200, 150}},
          Case{1, 1.0f, 500, 500, {400, 300}}, Case{2, 1.0f, 100, 100, {100, 100}}, Case{2, 1.0f, 40, 10, {40, 10}}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.scale << " " << c.w);
        s.m_texture.m_mode = c.mode;
        const auto brush = s.CreateBrush(true, c.scale, 0, 0, c.w, c.h, &picture);
        ASSERT_TRUE(brush);
        EXPECT_EQ(brush->textureImage().size(), c.tile);
    }
    // Area fill shows the centred 300 x 300 part: no red or blue at its edges.
    s.m_texture.m_mode = 2;
    const QImage tile = s.CreateBrush(true, 1.0f, 0, 0, 100, 100, &picture)->textureImage();
    expectNear(QColor::fromRgba(tile.pixel(1, 50)), QColor(0, 255, 0));
    expectNear(QColor::fromRgba(tile.pixel(98, 50)), QColor(0, 255, 0));

    // A null pointer and an empty image both give no brush, so a failed load cannot end in a tile
    // of size zero.
    EXPECT_FALSE(s.CreateBrush(true, 1.0f, 0, 0, 100, 100, nullptr));
    const QImage none;
    EXPECT_FALSE(s.CreateBrush(true, 1.0f, 0, 0, 100, 100, &none));
}

// Tiles hold exactly the pixels of Qt's smooth drawing of the picture (or
// its part) on a clear tile, stretched or shrunk, small or large enough to
// be stretched in bands on several threads.
TEST(StyleBrushes, TextureTilesAreQtsSmoothDrawing)
{
    const QImage picture = TexturePicture();
    CFontstyle s;
    s.m_fillMode = CFontstyle::kTextureFill;
    struct Case {
        int mode;
        float scale;
        float w, h;
    };
    for (const Case c : {Case{2, 1.0f, 900, 700}, Case{2, 1.0f, 130, 45}, Case{2, 1.0f, 40, 30}, Case{1, 1.0f, 30, 40},
                         Case{1, 0.7f, 500, 500}, Case{2, 1.0f, 61.5f, 47.2f}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.scale << " " << c.w << "x" << c.h);
        s.m_texture.m_mode = c.mode;
        const auto brush = s.CreateBrush(true, c.scale, 0, 0, c.w, c.h, &picture);
        ASSERT_TRUE(brush);
        const QImage tile = brush->textureImage();
        // Uses the tile's own size, so this test checks the pixels; sizes are covered by
        // TextureTileSizes.
        QImage expected(tile.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QRectF source(picture.rect());
        // Mode 2 draws a part of the picture with the proportions of the area. The part is
        // computed from the unrounded area, 61.5 x 47.2 in the last case, not from the whole-pixel
        // tile.
        if (c.mode == 2)
            source = FitRectFKeepAspect(0.0f, 0.0f, float(picture.width()), float(picture.height()), c.w, c.h);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(tile.size())), picture, source);
        }
        EXPECT_EQ(tile.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
}

// An area texture laid row by row gives the brush's pixels: over a picture
// with see-through parts, moved by whole pixels, with edges off the pixel
// grid, clipped, repeated past the area, on an opaque target; where the
// painter asks for more (a scale, antialiased edges off the grid) the brush
// fills it.
TEST(StyleBrushes, AreaTextureLaidByRowsGivesTheBrushsPixels)
{
    const QImage picture = TexturePicture();
    CFontstyle s;
    s.m_fillMode = CFontstyle::kTextureFill;
    s.m_texture.m_mode = 2;
    struct Case {
        QRectF rect;
        QPoint move;
        QRectF clip; // none when empty
        bool antialias;
        QImage::Format format;
        bool rowsTaken;
    };
    const QImage::Format pm = QImage::Format_ARGB32_Premultiplied;
    // An area of 300.6 x 200.6 has a 300 x 200 tile, so the fill can run past the end of the tile.
    // The 900 x 700 area starting at (-50, -30) overhangs the target on every side. Antialiasing
    // alone does not rule the rows out: the second case lies on whole pixels and is taken, the
    // last one starts at 0.5 and is not.
    for (const Case& c : {
             Case{{0, 0, 700, 500}, {0, 0}, {}, false, pm, true},
             Case{{0, 0, 700, 500}, {0, 0}, {}, true, pm, true},
             Case{{3.4, 7.6, 650.5, 420.5}, {0, 0}, {}, false, pm, true},
             Case{{10, 20, 300, 200}, {37, -15}, {}, false, pm, true},
             Case{{-50, -30, 900, 700}, {0, 0}, {}, false, pm, true},
             Case{{100, 100, 400, 300}, {0, 0}, {}, false, pm, true},
             Case{{0, 0, 700, 500}, {5, 9}, {20.3, 40.7, 301.4, 250.5}, false, pm, true},
             Case{{0, 0, 700, 500}, {0, 0}, {0, 0, 700, 500}, false, pm, true},
             Case{{0, 0, 700, 500}, {-4, 3}, {10, 12, 300, 200}, false, pm, true},
             Case{{0, 0, 300.6, 200.6}, {0, 0}, {0.5, 0.5, 310, 205}, false, pm, true},
             Case{{0, 0, 640, 480}, {0, 0}, {}, false, QImage::Format_RGB32, true},
             Case{{0, 0, 300.6, 200.6}, {0, 0}, {}, false, pm, true},
             Case{{0.5, 0.5, 300, 200}, {0, 0}, {}, true, pm, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                        << c.rect.height() << " moved " << c.move.x() << "," << c.move.y());
        QImage under(720, 520, c.format);
        // The background varies from pixel to pixel, so a row laid at the wrong place or without
        // blending shows up. RGB32 has no alpha, so that target gets 255 throughout.
        for (int y = 0; y < under.height(); ++y)
            for (int x = 0; x < under.width(); ++x)
                under.setPixel(x, y, qRgba(x % 256, 255 - y % 256, 90, c.format == pm ? 255 - (x + y) % 200 : 255));
        // Both ways share the painter's setup, so a difference in the images can come just from
        // how the area is filled. The painter ends with the call, before the images are compared.
        const auto paint = [&](QImage& target, bool byRows) {
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing, c.antialias);
            p.translate(c.move);
            if (!c.clip.isEmpty())
                p.setClipRect(c.clip);
            if (byRows)
                return s.FillRect(p, c.rect, true, 1.0f, &picture);
            const auto brush = s.CreateBrush(true, 1.0f, float(c.rect.x()), float(c.rect.y()),
                                             float(c.rect.width()), float(c.rect.height()), &picture);
            if (brush)
                p.fillRect(c.rect, *brush);
            return brush.has_value();
        };
        QImage expected = under.copy();
        ASSERT_TRUE(paint(expected, false));
        QImage laid = under.copy();
        ASSERT_TRUE(paint(laid, true));
        EXPECT_EQ(laid, expected);
        // Equal images would also result if neither way painted anything; this rules that out.
        EXPECT_NE(laid, under);

        // Whether the rows were laid without the brush.
        const QSizeF size = c.rect.size();
        const QRectF part =
            FitRectFKeepAspect(0, 0, float(picture.width()), float(picture.height()), float(size.width()),
                               float(size.height()));
        // FillRect also succeeds when it falls back to the brush, so its result does not tell
        // which way was used. The row function is therefore called directly, with the same painter
        // state and a tile size cut to whole pixels.
        QImage probe = under.copy();
        QPainter p(&probe);
        p.setRenderHint(QPainter::Antialiasing, c.antialias);
        p.translate(c.move);
        EXPECT_EQ(FillRectWithStretchedTile(p, c.rect, picture.convertToFormat(pm), part,
                                            QSize(int(size.width()), int(size.height()))),
                  c.rowsTaken);
    }
    // A scaled painter: the brush's own path, the same pixels as before.
    QImage expected(400, 300, QImage::Format_ARGB32_Premultiplied), laid;
    expected.fill(Qt::white);
    laid = expected.copy();
    // At scale 1.5 the area covers 300 x 225 device pixels of the 400 x 300 image, so the
    // comparison also includes the untouched white around it.
    for (QImage* target : {&expected, &laid}) {
        QPainter p(target);
        p.scale(1.5, 1.5);
        if (target == &laid)
            ASSERT_TRUE(s.FillRect(p, QRectF(0, 0, 200, 150), true, 1.0f, &picture));
        else
            p.fillRect(QRectF(0, 0, 200, 150), *s.CreateBrush(true, 1.0f, 0, 0, 200, 150, &picture));
    }
    EXPECT_EQ(laid, expected);
}

TEST(StyleBrushes, TextureComesFromTheLoader)
{
    CFontstyle s;
    s.m_fillMode = CFontstyle::kTextureFill;
    s.m_texture.m_name = "paper";
    std::string asked;
    QImage served;
    // The loader is shared by all styles and this one captures local variables by reference, so it
    // must not stay installed after the test ends.
    const CFontstyle::TextureLoader previous = CFontstyle::SetTextureLoader([&](const CResImage& ref) {
        asked = ref.m_name;
        return served;
    });
    EXPECT_FALSE(s.CreateBrush(true, 1.0f, 0, 0, 10, 10)); // the picture does not load
    EXPECT_EQ(asked, "paper");
    // The same name now loads, although it failed a moment ago: a failed load is not remembered.
    served = QImage(8, 4, QImage::Format_ARGB32);
    served.fill(Qt::red);
    const auto brush = s.CreateBrush(true, 1.0f, 0, 0, 100, 100);
    // Restored before the assertion, because a failing ASSERT leaves the function and would keep a
    // loader that refers to dead variables.
    CFontstyle::SetTextureLoader(previous);
    ASSERT_TRUE(brush);
    // A picture smaller than the area keeps its own size and is repeated by the brush.
    EXPECT_EQ(brush->textureImage().size(), QSize(8, 4));
}

TEST(StyleBrushes, Pens)
{
    CFontstyle s;
    s.m_lineColor = MakeColorRef(1, 2, 3);
    // Lines ignore the transparency of the fill: the pen below is compared with an opaque colour.
    s.m_transparency = 90;
    QPen pen = s.CreatePen(4.0f);
    EXPECT_EQ(pen.color(), QColor(1, 2, 3));
    EXPECT_EQ(pen.widthF(), 4.0);
    EXPECT_EQ(pen.style(), Qt::SolidLine);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);

    struct Case {
        int dash;
        QList<qreal> pattern;
    };
    // Qt counts dash lengths in pen widths, so the pattern 3, 1 at width 2 draws 6 units and
    // leaves 2. The lists are therefore independent of the width.
    for (const Case& c : {Case{1, {3, 1}}, Case{2, {1, 1}}, Case{3, {3, 1, 1, 1}}, Case{4, {3, 1, 1, 1, 1, 1}}}) {
        s.m_lineDash = c.dash;
        pen = s.CreatePen(2.0f, nullptr, Qt::RoundJoin);
        EXPECT_EQ(pen.style(), Qt::CustomDashLine);
        EXPECT_EQ(pen.dashPattern(), c.pattern);
        EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    }
    s.m_lineDash = CFontstyle::kNoLine;
    EXPECT_EQ(s.CreatePen(2.0f).style(), Qt::NoPen);

    s.m_lineDash = 0;
    const QBrush fill(Qt::green);
    // A brush passed to CreatePen takes the place of the line colour.
    EXPECT_EQ(s.CreatePen(3.0f, &fill).brush().color(), QColor(Qt::green));
}

// Preset path gradients on preset 2 (black at 0, 1117AA at 0.55, 8B3A94 at
// 1): position 0 lies on the boundary, 1 at the centre point. From the
// centre the stops run as they are (variant 1) or reversed (variant 2);
// from a corner always reversed, the corner being the centre point.
TEST(StyleBrushes, PresetPathGradients)
{
    const QColor black(0, 0, 0), middle(0x11, 0x17, 0xAA), last(0x8B, 0x3A, 0x94);
    struct Probe {
        QPoint at;
        QColor colour;
    };
    struct Case {
        int shading;
        int variant;
        std::vector<Probe> probes;
    };
    // Pixel centres explain the middle probes. From the centre, row 27 is 27.5 / 50 = 0.55 of the
    // way in, right on the middle stop; reversed, that stop is at 0.45, which is row 22. From a
    // corner the larger of the two distances counts: at (54, 54) it is 54.5 of 100, so the
    // position is 0.455, next to the reversed stop at 0.45.
    const Case cases[] = {
        {5, 1, {{{50, 50}, last}, {{50, 0}, black}, {{99, 50}, black}, {{50, 27}, middle}}},
        {5, 2, {{{50, 50}, black}, {{0, 50}, last}, {{50, 99}, last}, {{50, 22}, middle}}},
        {6, 1, {{{0, 0}, black}, {{99, 99}, last}, {{99, 20}, last}, {{54, 54}, middle}}},
        {6, 2, {{{99, 0}, black}, {{0, 99}, last}, {{20, 99}, last}, {{45, 54}, middle}}},
        {6, 3, {{{0, 99}, black}, {{99, 0}, last}, {{99, 80}, last}, {{54, 45}, middle}}},
        {6, 4, {{{99, 99}, black}, {{0, 0}, last}, {{0, 20}, last}, {{45, 45}, middle}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shading " << c.shading << " variant " << c.variant);
        auto s = gradientStyle(CFontstyle::kPresetColors, c.shading, c.variant);
        s->m_preset = 2;
        s->m_transparency = 60; // presets keep their own alpha
        const auto brush = s->CreateBrush(true, 1.0f, 0, 0, 100, 100);
        ASSERT_TRUE(brush);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << p.at.x() << "," << p.at.y());
            expectNear(paintedAt(*brush, 100, 100, p.at), p.colour, 8);
        }
    }
    for (int variant : {3, 4, 5}) {
        auto s = gradientStyle(CFontstyle::kPresetColors, CFontstyle::kFromCentre, variant);
        s->m_preset = 2;
        EXPECT_FALSE(s->CreateBrush(true, 1.0f, 0, 0, 100, 100)) << variant;
    }
    auto s = gradientStyle(CFontstyle::kPresetColors, CFontstyle::kFromCorner, 5);
    EXPECT_FALSE(s->CreateBrush(true, 1.0f, 0, 0, 100, 100));
    // The variant goes back to a valid value, so the unknown shading alone is what makes this call
    // fail.
    s->m_shadingStyle = 7;
    s->m_variant = 1;
    EXPECT_FALSE(s->CreateBrush(true, 1.0f, 0, 0, 100, 100));
}
