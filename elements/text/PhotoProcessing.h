#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>

#include <cmath>
#include <optional>
#include <string>

class CRendImage;

namespace platform {
class NamedStorage;
}

// The photo processing dialog without its window: the preview of one photo
// element with its colour mode, brightness, contrast, transparency, flips,
// quarter turns and crop rectangle (in preview pixels), the crop drags, and
// OK, which burns the picture changes into a new stream.
class PhotoProcessing {
public:
    // Drag modes.
    enum : int { DragNone = 0, DragMove = 1, DragLeft = 2, DragRight = 3, DragTop = 4, DragBottom = 5 };
    // Pending changes the next reprocessing moves the crop for.
    enum : int { PendingNone = -1, PendingTurn = 1, PendingFlipLeftRight = 3, PendingFlipUpDown = 4 };
    // Cursors of the preview.
    enum : int { CursorArrow = 0, CursorSizeWE = 134, CursorSizeNS = 135, CursorMove = 382 };

    static constexpr float kSnap = 4.0f;
    static constexpr float kMinCrop = 6.0f;

    // What OK gives the caller.
    struct Result {
        QRectF crop;                // in the element's photo units (after the turns)
        int transparency = 0;       // percent
        bool replaced = false;      // a new picture stream was written
        std::string newPicture;     // its name
        bool quarterTurned = false; // the picture turned by an odd number of quarters
    };

    explicit PhotoProcessing(CRendImage* element, int transparency);

    // Dialog start: false when there is no element or its photo can't be
    // drawn (the dialog then ends with Cancel).
    [[nodiscard]] bool Start();

    // ---- commands
    void Grayscale();
    void Original();
    // Brightness and contrast are clamped to -100..100; returns the value kept.
    int SetBrightness(int value);
    int SetContrast(int value);
    void SetTransparency(int percent);
    void FlipLeftRight();
    void FlipUpDown();
    void Turn();
    // "设置": a width or height in photo pixels (below 5 ignored); a size
    // from the photo's own size on selects the whole side.
    void SetCropSize(int width, int height);

    // ---- mouse in the preview
    void Press(QPoint p);
    // The cursor for the point; while dragging, also the candidate crop.
    int Move(QPoint p);
    void Release(QPoint p);
    // The crop a drag would give now, or nothing (a move by zero).
    std::optional<QRectF> Candidate(QPoint p) const;
    int HitTest(QPoint p) const;

    // The preview picture: the processed photo on white with the crop (or
    // the candidate while dragging) outlined in red; drawn at ImageRect().
    QImage Compose(const QRectF& crop) const;

    // OK: the result; false when the new picture could not be written
    // (nothing changed then; the caller keeps the dialog open).
    [[nodiscard]] bool Finish(platform::NamedStorage* storage, Result& result);

    // ---- state, as the dialog shows it
    int Brightness() const { return m_brightness; }
    int Contrast() const { return m_contrast; }
    int ColorMode() const { return m_colorMode; }
    int Transparency() const { return m_transparency; }
    int Flips() const { return m_flips; }
    int Turns() const { return m_turns; }
    [[nodiscard]] bool Dragging() const { return m_dragging; }
    int DragMode() const { return m_dragMode; }
    const QRectF& Crop() const { return m_crop; }
    const QRectF& ImageRect() const { return m_image; }
    const QRectF& PreviewArea() const { return m_area; }
    const QImage& Processed() const { return m_processed; }
    // The crop size in whole photo pixels, as shown.
    int CropPixelWidth() const { return int(std::lround(m_cropPixelWidth)); }
    int CropPixelHeight() const { return int(std::lround(m_cropPixelHeight)); }
    // The photo's pixel size as the preview shows it (after the turns).
    float PixelWidth() const;
    float PixelHeight() const;
    // Whether OK writes a new picture.
    [[nodiscard]] bool ChangesPicture() const;

    // MIME type of the picture written for a decoder format name (formats
    // that can't be written become PNG).
    static const char* MimeTypeFor(const QByteArray& format);

private:
    [[nodiscard]] bool reloadSource();
    void reprocess();
    void moveCropForPending(const QRectF& oldImage);
    void snapCrop();
    void updateCropSize();

    CRendImage* m_element;
    QRectF m_area{35, 110, 760, 450};
    int m_brightness = 0;
    int m_contrast = 0;
    int m_colorMode = 1;
    int m_transparency = 0;
    float m_cropPixelWidth = 0;
    float m_cropPixelHeight = 0;
    bool m_dragging = false;
    int m_dragMode = DragNone;
    int m_flips = 0;
    int m_turns = 0;
    int m_pending = PendingNone;
    QRectF m_crop;
    QRectF m_image;
    QImage m_processed;
    QImage m_source;
    QPoint m_last;
};
