/*
 * Lists the font families of the system and works out which sizes and styles one family offers. A
 * FontSystem supplies raw faces and styles, here read from Qt's font database; Initialize folds
 * the faces into one Font per name, and a Font later asks a FontSystem for its own styles. Point
 * sizes are worked out just for raster families, since the other types get a fixed list. The
 * shared instances are built at the first call, and the font database and the screen need a
 * QGuiApplication by then.
 */
#include "app/CWizFontsEnumerator.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

class InstalledFonts : public FontSystem {
public:
    // One face comes out per family and writing system, so a name can repeat. A family that
    // reports no writing system still gives one face with an empty script, or it would be missing
    // from the list.
    std::vector<Face> Faces() const override
    {
        std::vector<Face> faces;
        for (const QString& family : QFontDatabase::families()) {
            const int type = QFontDatabase::isSmoothlyScalable(family) ? TrueType
                             : QFontDatabase::isBitmapScalable(family) ? Device
                                                                       : Raster;
            bool any = false;
            for (QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems(family)) {
                faces.push_back({family, QFontDatabase::writingSystemName(ws), type});
                any = true;
            }
            if (!any)
                faces.push_back({family, QString(), type});
        }
        return faces;
    }

    std::vector<Style> Styles(const QString& face) const override
    {
        std::vector<Style> styles;
        const bool scalable = QFontDatabase::isSmoothlyScalable(face);
        const int dpi = ScreenDpiY();
        for (const QString& name : QFontDatabase::styles(face)) {
            Style s;
            s.type = scalable ? TrueType : Raster;
            s.italic = QFontDatabase::italic(face, name);
            s.weight = QFontDatabase::weight(face, name);
            // A scalable style is pushed once, without a size; a bitmap style once per size, so
            // not at all when it reports none.
            if (scalable) {
                styles.push_back(s);
                continue;
            }
            for (int points : QFontDatabase::pointSizes(face, name)) {
                // Points to pixels: 12 points at 96 dpi are 12 * 96 / 72 = 16. The internal
                // leading stays 0, so EnumSizesAndStyles turns 16 back into 12.
                s.height = int(std::lround(points * dpi / 72.0));
                styles.push_back(s);
            }
        }
        return styles;
    }

    int ScreenDpiY() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    }
};

} // namespace

const FontSystem& FontSystem::Installed()
{
    static const InstalledFonts fonts;
    return fonts;
}

const std::vector<uint16_t>& CWizFontsEnumerator::StandardSizes()
{
    static const std::vector<uint16_t> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

const CWizFontsEnumerator& CWizFontsEnumerator::Installed()
{
    static const CWizFontsEnumerator fonts = [] {
        CWizFontsEnumerator e;
        e.Initialize();
        return e;
    }();
    return fonts;
}

// The first face of a name sets the font type; later ones just add their script. A second call
// rebuilds the list, so references into m_fonts don't outlast it.
void CWizFontsEnumerator::Initialize(QWidget*)
{
    m_fonts.clear();
    for (const FontSystem::Face& face : m_system.Faces()) {
        const auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                                     [&face](const Font& f) { return f.m_name == face.name; });
        if (it == m_fonts.end()) {
            Font f;
            f.m_name = face.name;
            f.m_fontType = face.type;
            if (!face.script.isEmpty())
                f.m_scripts << face.script;
            m_fonts.push_back(std::move(f));
        } else if (!face.script.isEmpty()) {
            it->m_scripts << face.script;
        }
    }
}

void CWizFontsEnumerator::Font::EnumSizesAndStyles(const FontSystem& system)
{
    m_hasRegular = m_hasItalic = m_hasBold = 0;
    // At least 1, as the point sizes below are divided by it.
    const int r = std::max(1, system.ScreenDpiY());
    for (const FontSystem::Style& s : system.Styles(m_name)) {
        if (s.type == FontSystem::TrueType) {
            const bool bold = s.weight >= 700;
            if (!s.italic && !bold)
                m_hasRegular = 1;
            if (s.italic)
                m_hasItalic = 1;
            if (bold)
                m_hasBold = 1;
            continue;
        }
        // Both types must be raster: Styles also marks the styles of a Device family as Raster,
        // and those should set flags but add no sizes.
        if (m_fontType == FontSystem::Raster && s.type == FontSystem::Raster) {
            // Points at the screen's resolution, rounded as a multiply-divide.
            const long points = std::lround(double(s.height - s.internalLeading) * 72.0 / r);
            m_sizes.push_back(uint16_t(std::clamp(points, 0L, 65535L)));
        }
        if (s.weight >= 700 && s.italic) {
            m_hasItalic = m_hasBold = 1;
        } else if (s.weight >= 700) {
            m_hasBold = 1;
        } else if (s.italic) {
            m_hasItalic = 1;
        } else {
            m_hasRegular = 1;
        }
    }
    m_enumerated = 1;
    // A regular style counts as italic and bold too, whatever the styles said. A family with bold
    // alone keeps italic at 0.
    if (m_hasRegular)
        m_hasItalic = m_hasBold = 1;
}

void CWizFontsEnumerator::Font::GetFontSizes(std::vector<uint16_t>& sizes, const FontSystem& system)
{
    if (m_fontType != FontSystem::Raster) {
        sizes = StandardSizes();
        return;
    }
    if (!m_enumerated)
        EnumSizesAndStyles(system);
    sizes = m_sizes;
}
