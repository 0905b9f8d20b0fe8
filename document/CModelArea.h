#pragma once

#include "document/CResImage.h"
#include "platform/Serializable.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFontElement;
class CFontstyle;
class QPainter;
struct tagRESPARAM;

namespace platform {
class NamedStorage;
}

// A photo slot of a page layout or page template: where a photo is meant to
// go on a page of the design size, with its own outline, mask and frame,
// style (line and shadow) and rotation. Empty slots are drawn as a checkered
// or grey placeholder shaped like the photo that will fill them.
class CModelArea : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CModelArea)

public:
    CModelArea();
    ~CModelArea() override;
    CModelArea(const CModelArea&) = delete;
    CModelArea& operator=(const CModelArea&) = delete;

    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    std::unique_ptr<CModelArea> Clone() const;

    void CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const;
    void RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames);
    void RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder);

    // The slot scaled from its design page to a page of targetPageHeight.
    QRectF ScaleRect(float targetPageHeight) const;
    // The slot mapped from its design page onto the target rectangle.
    QRectF MapRectInto(float x, float y, float width, float height) const;

    int32_t m_reserved1 = 0;
    int32_t m_backgroundOverlay = 0;
    int32_t m_reserved2 = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    // Where the cached picture lies relative to the slot's top-left corner,
    // in cache pixels (not stored).
    float m_renderX = 0.0f;
    float m_renderY = 0.0f;
    float m_renderWidth = 0.0f;
    float m_renderHeight = 0.0f;
    double m_rotation = 0.0;
    double m_angleX = 0.0;
    double m_angleY = 0.0;
    double m_angleZ = 0.0;
    double m_angle4 = 0.0;
    float m_cacheScale = 1.0f;
    float m_designWidth = 0.0f;
    float m_designHeight = 0.0f;
    int32_t m_layoutCode = 3; // 3 one page of a spread, 4 the whole spread or page
    int32_t m_side = 0;       // with layout code 3: 1 left, 2 right
    int32_t m_placeholderStyle = 0;
    int32_t m_disabled = 0;
    CResImage m_mask;
    CResImage m_frame;
    QImage m_cachedPicture;                            // the slot's last drawing, null when none (not stored)
    std::vector<std::unique_ptr<CFontstyle>> m_styles; // entries may be empty
    std::vector<std::unique_ptr<CFontElement>> m_outline;
    int32_t m_clipCombineMode = 0; // 0 keep the inside, 4 keep the outside

private:
    void readRecord(platform::ArchiveReader& ar, int schema);
};

// Draws the empty slot as a placeholder shaped, framed, masked and shadowed
// like the photo that will fill it, fitted into (left, top, right, bottom)
// of a page drawn at zoom. The picture is made once at zoom 1 and kept in the
// slot (one-shot drops it after drawing). background: the page's template
// background, drawn over the slot when the slot asks for it.
void DrawModelArea(CModelArea& slot, QPainter& graphics, float zoom, const QImage* background, int oneShot, int left,
                   int top, int right, int bottom, bool singlePageAlbum);
