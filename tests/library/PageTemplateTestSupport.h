/*
 * Builds page-template files in memory and on disk for tests that read them. A test fills a
 * TemplateSpec, with elements from MakeElement and slots from MakeSlot, TemplateBytes lays it out
 * for the chosen version, and WriteBytesTo saves the result. Fields that the version does not have
 * are left out of the bytes without notice.
 */
#pragma once

#include "document/CCanvasUndo.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "library/PageTemplateApply.h"
#include "platform/Archive.h"

#include "ArchiveBytes.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// What a hand-made page-template file holds; the writer below lays it out
// by the version as the reader expects.
struct TemplateSpec {
    int32_t kind = 1;
    float width = 100.0f;
    float height = 50.0f;
    std::string version = "Version 3"; // "" writes the form without version
    std::string albumType = "T";
    uint32_t colour = 0x00112233; // versions 2.0 to 2.2
    int32_t crossPage = 1;
    int32_t baseMode = 2;
    std::string baseName = "base.jpg";
    uint32_t styleFill = 0x00445566;
    // The spec does not own the slots, elements or backgrounds, so they must live until
    // TemplateBytes has returned.
    std::vector<const CModelArea*> slotList;
    std::vector<const CRendImage*> elements;
    const CRendImage* background0 = nullptr;
    const CRendImage* background1 = nullptr;
    // Embedded pictures of "Version 3": name, kind, bytes.
    struct Picture {
        std::string name;
        int32_t kind = 2;
        QByteArray bytes;
    };
    std::vector<Picture> pictures;
};

// Field order is the file format, so a block may not be moved. Version names are compared exactly:
// an unlisted name such as "Version 2.4" gets the album type and backgrounds but none of the
// blocks tied to a version.
inline QByteArray TemplateBytes(const TemplateSpec& s)
{
    return WrittenBytes([&](platform::ArchiveWriter& ar) {
        ar.WriteI32(s.kind);
        ar.WriteFloat(s.width);
        ar.WriteFloat(s.height);
        const std::string& v = s.version;
        const bool versioned = !v.empty();
        if (versioned) {
            ar.WriteString(v);
            ar.WriteString(s.albumType);
        }
        if (v == "Version 2.0" || v == "Version 2.1" || v == "Version 2.2") {
            // This string must be present to put the colour at its right place; its text does not
            // matter to the tests.
            ar.WriteString("ignored");
            ar.WriteU32(s.colour);
        }
        if (v == "Version 2.1" || v == "Version 2.2" || v == "Version 2.3" || v == "Version 3")
            ar.WriteI32(s.crossPage);
        if (v == "Version 2.3" || v == "Version 3") {
            ar.WriteI32(s.baseMode);
            CResImage base;
            base.m_name = s.baseName;
            base.m_sourceKind = kImageFromStorage;
            base.m_mode = 0;
            base.WriteRecord(ar);
            CFontstyle style;
            style.m_fillMode = 1;
            style.m_fillColor = s.styleFill;
            style.WriteRecord(ar);
        }
        ar.WriteObjectArray(s.slotList);
        ar.WriteI32(0);
        ar.WriteObjectArray(s.elements);
        if (versioned) {
            // The count is 2 even when both backgrounds are null. Each null then takes two zero
            // bytes, which gives 02 00 00 00 00 00 for the pair.
            ar.WriteCount(2);
            ar.WriteObject(s.background0);
            ar.WriteObject(s.background1);
        }
        if (v == "Version 3") {
            // The count is written even without pictures, so a "Version 3" file then ends in four
            // zero bytes. The size goes before the raw bytes, as they carry no end mark.
            ar.WriteI32(static_cast<int32_t>(s.pictures.size()));
            for (const auto& p : s.pictures) {
                ar.WriteString(p.name);
                ar.WriteI32(p.kind);
                ar.WriteI32(static_cast<int32_t>(p.bytes.size()));
                ar.WriteRaw(p.bytes.constData(), p.bytes.size());
            }
        }
    });
}

inline void WriteBytesTo(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE works only in a function returning void and leaves just this one. After a failed
    // open the test is marked failed, but the caller goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Frame, crop and photo get the same size. The layer is kept in m_reserved[2], whereas MakeSlot
// keeps a slot's layer in m_reserved1.
inline std::unique_ptr<CRendImage> MakeElement(float x, float y, float w, float h, int32_t layer = 0)
{
    auto e = std::make_unique<CRendImage>();
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = w;
    e->m_frameHeight = h;
    e->m_cropWidth = w;
    e->m_cropHeight = h;
    e->m_photoWidth = w;
    e->m_photoHeight = h;
    e->m_reserved[2] = layer;
    return e;
}

inline std::unique_ptr<CModelArea> MakeSlot(float x, float y, float w, float h, float designW, float designH,
                                            int32_t layoutCode, int32_t side = 1, int32_t layer = 0)
{
    auto s = std::make_unique<CModelArea>();
    s->m_x = x;
    s->m_y = y;
    s->m_width = w;
    s->m_height = h;
    s->m_designWidth = designW;
    s->m_designHeight = designH;
    s->m_layoutCode = layoutCode;
    s->m_side = side;
    s->m_reserved1 = layer;
    return s;
}

// Where the template elements of a page came from (ElementOrigin: 0 a
// cover, 1 the left side, 2 the right side); empty for no page.
inline std::vector<int32_t> TemplateOrigins(const CCanvasUndo* page)
{
    std::vector<int32_t> out;
    // A null page and a page without elements give the same empty list, so a test that must tell
    // them apart has to check the page itself.
    if (page) {
        for (const auto& e : page->m_elements)
            out.push_back(ElementOrigin(*e));
    }
    return out;
}

// A photo list's templates in folder, one element each: "cover.mbk" (a
// cover), pageName (a page) and "cut.mbk" (a page cut short, unreadable).
inline void WritePhotoListTemplates(const QString& folder, const QString& pageName)
{
    const auto element = MakeElement(10, 10, 20, 20);
    TemplateSpec spec;
    spec.baseName.clear();
    spec.elements = {element.get()};
    spec.kind = 5;
    WriteBytesTo(folder + QStringLiteral("/cover.mbk"), TemplateBytes(spec));
    spec.kind = 3;
    const QByteArray page = TemplateBytes(spec);
    WriteBytesTo(folder + QLatin1Char('/') + pageName, page);
    // The spec has no pictures, so the last 4 bytes are the picture count. The cut file is
    // complete up to there and fails only at its very end.
    WriteBytesTo(folder + QStringLiteral("/cut.mbk"), page.left(page.size() - 4));
}

} // namespace velmora::test
