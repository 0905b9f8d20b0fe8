#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QWidget;

// What the font enumeration reads of the system: each face under each
// script it supports, and the styles of one face.
class FontSystem {
public:
    enum FontType { Raster = 1, Device = 2, TrueType = 4 };
    struct Face {
        QString name;
        QString script;
        int type = TrueType;
    };
    struct Style {
        int type = TrueType;
        bool italic = false;
        int weight = 400;
        // Raster faces: the cell height and internal leading in pixels.
        int height = 0;
        int internalLeading = 0;
    };
    virtual ~FontSystem() = default;
    virtual std::vector<Face> Faces() const = 0;
    virtual std::vector<Style> Styles(const QString& face) const = 0;
    virtual int ScreenDpiY() const = 0;

    // The installed fonts (fontconfig through Qt's font database).
    static const FontSystem& Installed();
};

// The installed font families and, on demand, the sizes and styles of one.
class CWizFontsEnumerator {
public:
    struct Font {
        QString m_name;
        QStringList m_scripts;
        uint8_t m_hasRegular = 0;
        uint8_t m_hasItalic = 0;
        uint8_t m_hasBold = 0;
        uint8_t m_enumerated = 0;
        int m_fontType = FontSystem::TrueType;
        std::vector<uint16_t> m_sizes;

        // Sizes of a raster face in points at the screen's resolution, and
        // the style flags.
        void EnumSizesAndStyles(const FontSystem& system);
        // A raster face's own sizes (enumerated on first use); every other
        // face the 16 standard sizes.
        void GetFontSizes(std::vector<uint16_t>& sizes, const FontSystem& system);
    };
    static const std::vector<uint16_t>& StandardSizes();

    explicit CWizFontsEnumerator(const FontSystem& system = FontSystem::Installed()) : m_system(system) {}
    virtual ~CWizFontsEnumerator() = default;

    // Every family of every script, once per face name.
    void Initialize(QWidget* window = nullptr);
    // The installed fonts, enumerated on first use.
    static const CWizFontsEnumerator& Installed();
    const FontSystem& System() const { return m_system; }

    std::vector<Font> m_fonts;

private:
    const FontSystem& m_system;
};
