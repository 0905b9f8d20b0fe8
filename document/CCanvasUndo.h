#pragma once

#include "document/CFontstyle.h"
#include "document/CResImage.h"
#include "geometry/GeometryHelpers.h"
#include "platform/Serializable.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CModelArea;
class CRendImage;
struct tagRESPARAM;

// One page of the album (a spread or a single page) with its base picture,
// template slots, elements, backgrounds, page style and the canvas's view
// state. The same record is one undo step: a page slot of the album keeps a
// ring of them whose last entry is the page itself.
class CCanvasUndo : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CCanvasUndo)

public:
    CCanvasUndo();
    ~CCanvasUndo() override;
    CCanvasUndo(const CCanvasUndo&) = delete;
    CCanvasUndo& operator=(const CCanvasUndo&) = delete;

    // The current form "$$V3": only the enabled elements, in drawing order.
    // Writing also links the photos to their slots. Errors are shown and
    // recorded in the environment's load-failed flag; nothing is thrown.
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // Every stored form.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    QImage m_cachedBasePicture; // decoded base picture, null when none (not stored)
    QImage m_pageBitmap;        // the canvas's composed page when the step was taken (not stored)
    CResImage m_basePicture;
    int32_t m_basePictureLayout = 3; // 1 centred, 2 stretched, 3 tiled
    std::vector<std::unique_ptr<CModelArea>> m_templateSlots;
    std::vector<std::unique_ptr<CRendImage>> m_elements;
    // 0 the whole spread or its left half, 1 its right half; may be empty.
    std::array<std::unique_ptr<CRendImage>, 2> m_backgrounds;
    int32_t m_selected = -1;
    std::vector<uint32_t> m_multiSelection; // not stored
    int32_t m_zoomIndex = 1;
    // The custom zoom's factor the page was stored with (0 when it has none):
    // the canvas takes it into its zoom table when it shows the page.
    float m_customZoomFactor = 0.0f;
    float m_viewCentreX = 0.0f;
    float m_viewCentreY = 0.0f;
    int32_t m_backgroundMode = 0;
    CFontstyle m_pageStyle;
    std::vector<uint32_t> m_drawOrder; // element indexes, first drawn first
    IntRect m_pageRect;                // canvas units
    IntRect m_pageExtent;              // the canvas window's place in the main view (not stored)
    float m_pageWidth = 0.0f;          // spread size in millimetres
    float m_pageHeight = 0.0f;
    int32_t m_slotNumber = 0;       // not stored
    int32_t m_outputResolution = 1; // 0..3: 400, 300, 200, 150 dpi
    int32_t m_pageOption = 3;       // carried for the canvas unchanged (not stored)
    // In-place text editing state taken over from the canvas (not stored).
    int32_t m_glyphEditing = 0;
    int32_t m_textEditState = 0;
    int32_t m_editedElement = -1;
    std::array<int32_t, 14> m_caret{}; // the 14 words of the caret record
    float m_guideX = 10.0f;            // not stored
    float m_guideY = 10.0f;
    int32_t m_crossPageEditing = 0;

private:
    void writeRecord(platform::ArchiveWriter& ar) const;
    void readRecord(platform::ArchiveReader& ar);
    void setOldBackground(const std::string& oldName, std::vector<tagRESPARAM>* missing);
};

// A deep copy of every member, stored or not (an undo step).
std::unique_ptr<CCanvasUndo> ClonePageRecord(const CCanvasUndo& page);
// Links every photo to the template slot whose centre it sits on.
void LinkPhotosToSlots(CCanvasUndo& page);
void ListUsedFiles(const CCanvasUndo& page, std::vector<std::string>& names, std::vector<uint32_t>& kinds);
void RenameUsedFiles(CCanvasUndo& page, const std::vector<std::string>& oldNames,
                     const std::vector<std::string>& newNames);
// Relocates library pictures against the program folder and lists the ones
// that are not installed.
void RebasePaths(CCanvasUndo& page, std::vector<tagRESPARAM>& missing, const QString& programFolder);
// A page background over the area (left, 0, width, height) of the page:
// its frame is the area, its picture fitted into it.
void FitBackgroundInto(CRendImage& background, float left, float width, float height);
// Fits the page into the target rectangle (canvas units) and the new spread
// size (millimetres). doublePages: the album has spreads of two pages.
void ScalePageRecord(CCanvasUndo& page, float x, float y, float width, float height, float spreadWidth,
                     float spreadHeight, bool doublePages);
