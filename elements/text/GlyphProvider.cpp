/*
 * Turns a stored font description and a GBK face name into Qt fonts, text metrics and glyph
 * outlines, and remembers the results. The stored height first becomes an em size, which for cell
 * heights depends on the face's proportions, and fonts, metrics and glyphs are all built on that
 * size. The cached lookups share one set of maps and one mutex: they look under the lock, compute
 * with it released and lock again to store. Two threads may therefore compute the same entry, and
 * the first one stored is kept. CodePoint turns GBK bytes into the character that Glyph expects.
 */
#include "elements/text/GlyphProvider.h"

#include "document/GlyphOutline.h"
#include "platform/Gbk.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace artfont {

namespace {

constexpr int kNewStyleCellHeight = 20;
constexpr double kRatioProbeSize = 100.0;
// Enough for the characters of many albums; the cache starts again beyond it.
constexpr size_t kMaxCachedGlyphs = 50000;

using FontKey = std::tuple<std::string, int32_t, int32_t, uint8_t>;

// The mutex guards all the maps and is not recursive. Code holding it must not call another cached
// function: TextMetrics, for example, reaches cellRatio, which takes the same lock.
struct Caches {
    std::mutex mutex;
    std::map<std::string, bool> installed;
    // The key has no height, because the ratio is measured at one probe size and used for all
    // sizes.
    std::map<std::tuple<std::string, int32_t, uint8_t>, double> cellRatio;
    std::map<FontKey, CFontstyle::TextMetric> textMetrics;
    // Shared ownership lets a caller go on using a glyph after the cache has been emptied.
    std::map<std::tuple<std::string, int32_t, int32_t, uint8_t, char32_t>, std::shared_ptr<const GlyphData>> glyphs;
    std::unordered_map<uint16_t, char32_t> codePoints;
};

Caches& caches()
{
    static Caches c;
    return c;
}

QFont baseFont(const CFontstyle::LogFont& font, const std::string& faceGbk)
{
    QFont f(platform::FromGbk(faceGbk));
    // A weight of 0 means no preference in a stored font and is taken as 400. The clamp keeps
    // other values within the 1 to 1000 that QFont accepts.
    f.setWeight(QFont::Weight(std::clamp<int32_t>(font.lfWeight == 0 ? 400 : font.lfWeight, 1, 1000)));
    f.setItalic(font.lfItalic != 0);
    // Unhinted outlines scale evenly, which queryGlyph relies on when it enlarges a glyph taken at
    // a smaller size.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setKerning(false);
    return f;
}

// Ascent plus descent of the face per pixel of em size.
double cellRatio(const CFontstyle::LogFont& font, const std::string& faceGbk)
{
    Caches& c = caches();
    const auto key = std::make_tuple(faceGbk, font.lfWeight, font.lfItalic);
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.cellRatio.find(key); it != c.cellRatio.end())
            return it->second;
    }
    QFont f = baseFont(font, faceGbk);
    f.setPixelSize(int(kRatioProbeSize));
    const QRawFont raw = QRawFont::fromFont(f);
    double ratio = raw.isValid() ? (raw.ascent() + raw.descent()) / kRatioProbeSize : 1.0;
    // Written as a negated comparison so that NaN is caught too. PixelSizeFromLogFont divides by
    // this ratio, so it must be finite and clearly above zero.
    if (!(ratio > 0.01) || !std::isfinite(ratio))
        ratio = 1.0;
    std::lock_guard lock(c.mutex);
    c.cellRatio.emplace(key, ratio);
    return ratio;
}

CFontstyle::GlyphMetrics metricsOf(const QRectF& bounds, double advance, bool flipped)
{
    CFontstyle::GlyphMetrics m;
    m.gmCellIncX = int16_t(std::clamp<long>(std::lround(advance), INT16_MIN, INT16_MAX));
    m.gmCellIncY = 0;
    if (bounds.isEmpty()) {
        // A blank glyph still has a black box of one pixel.
        m.gmBlackBoxX = 1;
        m.gmBlackBoxY = 1;
        return m;
    }
    // Edges are rounded outwards so that the whole-pixel box covers the entire glyph.
    const double left = std::floor(bounds.left());
    const double right = std::ceil(bounds.right());
    // Qt's y grows downwards; the upright form has y growing upwards.
    const double top = flipped ? std::floor(bounds.top()) : std::floor(-bounds.bottom());
    const double bottom = flipped ? std::ceil(bounds.bottom()) : std::ceil(-bounds.top());
    m.gmBlackBoxX = uint32_t(std::max(1.0, right - left));
    m.gmBlackBoxY = uint32_t(std::max(1.0, bottom - top));
    m.gmGlyphOriginX = int32_t(left);
    // The origin is the box corner with the greatest y of the output space.
    m.gmGlyphOriginY = int32_t(bottom);
    return m;
}

// Joins neighbouring path elements of one kind into a run and writes each run as one curve record.
// The points keep Qt's downward y, which matches the flipped metrics.
std::vector<uint8_t> outlineOf(const QPainterPath& path)
{
    glyph::Builder builder;
    auto fixed = [](QPointF p) { return glyph::FixedPoint{glyph::NumberToFixed(p.x()), glyph::NumberToFixed(p.y())}; };
    bool any = false;
    uint16_t runType = 0;
    std::vector<glyph::FixedPoint> run;
    auto flush = [&] {
        if (!run.empty())
            builder.AddCurve(runType, run);
        run.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The pending run belongs to the polygon before this one, so it must be written before
            // the new polygon begins.
            flush();
            builder.BeginPolygon(fixed(e));
            any = true;
            break;
        case QPainterPath::LineToElement:
            if (runType != glyph::kLine)
                flush();
            runType = glyph::kLine;
            run.push_back(fixed(e));
            break;
        case QPainterPath::CurveToElement:
            if (runType != glyph::kCubicSpline)
                flush();
            runType = glyph::kCubicSpline;
            run.push_back(fixed(e));
            break;
        // Qt stores a cubic as one CurveTo element and two data elements, so each curve adds three
        // points to its run.
        case QPainterPath::CurveToDataElement:
            run.push_back(fixed(e));
            break;
        }
    }
    // No further element follows to push out the last run.
    flush();
    return any ? builder.Bytes() : std::vector<uint8_t>();
}

constexpr double kLargestQueriedPixelSize = 2048.0;

std::shared_ptr<const GlyphData> queryGlyph(const CFontstyle::LogFont& font, const std::string& faceGbk, char32_t code)
{
    auto data = std::make_shared<GlyphData>();
    // 0 is what CodePoint returns for bytes that are no character; the result then keeps ok false.
    if (code == 0)
        return data;
    const double pixels = GlyphProvider::PixelSizeFromLogFont(font, faceGbk);
    // Outlines are taken at a bounded size and scaled: a face without
    // outlines is drawn into a bitmap of the size asked, and a damaged file
    // can ask for any size.
    const double queried = std::min(pixels, kLargestQueriedPixelSize);
    // A size of 5000 pixels is queried at 2048 and enlarged by about 2.44; sizes up to 2048 keep a
    // scale of 1.
    const double scale = queried > 0.0 ? pixels / queried : 1.0;
    QFont f = baseFont(font, faceGbk);
    f.setPixelSize(std::max(1, int(std::lround(queried))));
    const QString text = QString::fromUcs4(&code, 1);
    QTextLayout layout(text, f);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty() || runs.first().glyphIndexes().isEmpty())
        return data;
    // The index is only meaningful in the raw font of its own run, which may be a fallback face
    // and not the one asked for.
    QRawFont raw = runs.first().rawFont();
    const quint32 index = runs.first().glyphIndexes().first();
    // QFont takes whole pixels only; the raw font gets the exact, possibly fractional size.
    raw.setPixelSize(queried);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index}, QRawFont::UseDesignMetrics);
    const double advance = advances.isEmpty() ? 0.0 : advances.first().x() * scale;
    const QPainterPath path = QTransform::fromScale(scale, scale).map(raw.pathForGlyph(index));
    const QRectF bounds = path.boundingRect();
    // A space also counts as a glyph: it has an advance and a one-pixel box, but an empty outline.
    data->ok = true;
    data->upright = metricsOf(bounds, advance, false);
    data->flipped = metricsOf(bounds, advance, true);
    data->outline = outlineOf(path);
    return data;
}

} // namespace

bool GlyphProvider::IsFaceInstalled(const std::string& faceGbk)
{
    if (faceGbk.empty())
        return false;
    Caches& c = caches();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.installed.find(faceGbk); it != c.installed.end())
            return it->second;
    }
    const bool installed = QFontDatabase::hasFamily(platform::FromGbk(faceGbk));
    std::lock_guard lock(c.mutex);
    c.installed.emplace(faceGbk, installed);
    return installed;
}

double GlyphProvider::PixelSizeFromLogFont(const CFontstyle::LogFont& font, const std::string& faceGbk)
{
    if (font.lfHeight < 0)
        return -double(font.lfHeight);
    const int cell = font.lfHeight == 0 ? kNewStyleCellHeight : font.lfHeight;
    // A cell height of 24 in a face with ratio 1.2 gives an em size of 20.
    return cell / cellRatio(font, faceGbk);
}

QFont GlyphProvider::FontFromLogFont(const CFontstyle::LogFont& font, const std::string& faceGbk)
{
    QFont f = baseFont(font, faceGbk);
    // Rounded to at least one whole pixel; code that needs the exact size asks
    // PixelSizeFromLogFont itself, as TextMetrics does.
    f.setPixelSize(std::max(1, int(std::lround(PixelSizeFromLogFont(font, faceGbk)))));
    return f;
}

CFontstyle::TextMetric GlyphProvider::TextMetrics(const CFontstyle::LogFont& font, const std::string& faceGbk)
{
    Caches& c = caches();
    const FontKey key{faceGbk, font.lfHeight, font.lfWeight, font.lfItalic};
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.textMetrics.find(key); it != c.textMetrics.end())
            return it->second;
    }
    const double pixels = PixelSizeFromLogFont(font, faceGbk);
    QRawFont raw = QRawFont::fromFont(FontFromLogFont(font, faceGbk));
    CFontstyle::TextMetric tm;
    if (raw.isValid()) {
        raw.setPixelSize(pixels);
        tm.tmAscent = int32_t(std::lround(raw.ascent()));
        tm.tmDescent = int32_t(std::lround(raw.descent()));
        // Summed from the rounded parts, so that ascent and descent add up to the height exactly.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        // What the cell has beyond the em size: a height of 24 at 20 pixels leaves 4. A face lower
        // than its em size gives 0.
        tm.tmInternalLeading = std::max(0, tm.tmHeight - int32_t(std::lround(pixels)));
        tm.tmExternalLeading = int32_t(std::lround(raw.leading()));
        tm.tmAveCharWidth = int32_t(std::lround(raw.averageCharWidth()));
        tm.tmMaxCharWidth = int32_t(std::lround(raw.maxCharWidth()));
    }
    // The stored weight is reported as it is, so 0 stays 0 although the font is drawn at 400.
    tm.tmWeight = font.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    std::lock_guard lock(c.mutex);
    c.textMetrics.emplace(key, tm);
    return tm;
}

std::shared_ptr<const GlyphData> GlyphProvider::Glyph(const CFontstyle::LogFont& font, const std::string& faceGbk,
                                                      char32_t code)
{
    Caches& c = caches();
    const auto key = std::make_tuple(faceGbk, font.lfHeight, font.lfWeight, font.lfItalic, code);
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.glyphs.find(key); it != c.glyphs.end())
            return it->second;
    }
    // The result is never null. Failed lookups are cached like the others, with ok false.
    std::shared_ptr<const GlyphData> data = queryGlyph(font, faceGbk, code);
    std::lock_guard lock(c.mutex);
    // Emptied before the new entry goes in, so the map never exceeds the limit.
    if (c.glyphs.size() >= kMaxCachedGlyphs)
        c.glyphs.clear();
    c.glyphs.emplace(key, data);
    return data;
}

char32_t GlyphProvider::CodePoint(unsigned char lead, unsigned char trail)
{
    // A single-byte character ignores trail, so the caller may pass anything there.
    if (lead < 0x80)
        return lead;
    if (!platform::IsGbkLeadByte(lead) || trail < 0x40)
        return 0;
    Caches& c = caches();
    const uint16_t key = uint16_t(lead << 8 | trail);
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.codePoints.find(key); it != c.codePoints.end())
            return it->second;
    }
    const char bytes[2] = {char(lead), char(trail)};
    const QString text = platform::FromGbk(std::string_view(bytes, 2));
    const QList<uint> ucs = text.toUcs4();
    // Exactly one code point is accepted, and U+FFFD marks bytes the decoder could not read.
    // Failures are stored as 0 too, so they are not decoded again.
    char32_t code = ucs.size() == 1 && ucs.first() != 0xFFFD ? char32_t(ucs.first()) : 0;
    std::lock_guard lock(c.mutex);
    c.codePoints.emplace(key, code);
    return code;
}

void GlyphProvider::ClearCache()
{
    // The GBK code points are kept, since they do not depend on the installed fonts.
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    c.installed.clear();
    c.cellRatio.clear();
    c.textMetrics.clear();
    c.glyphs.clear();
}

} // namespace artfont
