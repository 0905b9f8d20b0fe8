#pragma once

#include "document/CResImage.h"
#include "platform/Serializable.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFontElement;
class CFontstyle;
class QPainter;
class QPainterPath;
struct tagRESPARAM;

// Element kinds as stored.
enum ElementKind : int32_t {
    kElementPhoto = 1,
    kElementPhoto2 = 2, // old records that kept the photo in the mask reference
    kElementSimpleText = 7,
    kElementArtFont = 10,
    kElementShape = 11,
    kElementPictureGroup = 12,
    kElementBalloon = 15,
    kElementCombinedShape = 16,
    kElementCalendar = 17,
};

// The kinds that a subclass of their own draws: art fonts, shapes, picture
// groups, balloons, combined shapes and calendars (not photos, nor the old
// simple texts that become art fonts when read).
[[nodiscard]] constexpr bool HasOwnElementClass(int kind)
{
    switch (kind) {
    case kElementArtFont:
    case kElementShape:
    case kElementPictureGroup:
    case kElementBalloon:
    case kElementCombinedShape:
    case kElementCalendar:
        return true;
    default:
        return false;
    }
}

// Margins relative to an element's frame (left and top usually negative).
struct ElementMargins {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The common base of every page element, and itself the photo element.
// Geometry is in page units; angles in degrees. The element owns its cached
// picture (the last render), its styles, its outline and its matrix.
class CRendImage : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CRendImage)
public:
    CRendImage();
    ~CRendImage() override;
    CRendImage(const CRendImage&) = delete;
    CRendImage& operator=(const CRendImage&) = delete;

    // ---- record (CRendImage.cpp)
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    virtual int IsEditable() const;
    // The cached picture, still owned by the element, or nullptr. The
    // rectangle is used only when a refit is pending.
    virtual const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                                 int flat);
    virtual QRegion CreateHitRegion(float zoom, int originX, int originY) const;
    virtual void UpgradeOldVersion();
    virtual void CopyTo(CRendImage& target) const;
    virtual std::unique_ptr<CRendImage> Clone() const;
    virtual void Draw(QPainter& painter, float zoom, const QImage* background, int reRender, int flat);
    // The photo's file could not be read at the last render: the element is
    // kept (and saved) as it is and drawn as a grey stand-in until it loads.
    [[nodiscard]] bool IsPhotoMissing() const { return !m_failedSource.empty() && m_failedSource == m_name; }
    virtual void CopyStyleToCurrent();
    virtual void ApplyCurrentStyle(int reshape);
    virtual ElementMargins GetBounds(ElementMargins margins) const;

    // Outline editing (CRendImageOutline.cpp).
    virtual int SetArtShape(int shapeId);
    virtual int HitTestHandle(float x, float y);
    virtual void UpdateHandle();
    virtual void DrawOutline(QPainter& painter, float x, float y, float w, float h, int withHandles);
    // A picture title whose text is empty: the canvas marks its box.
    [[nodiscard]] virtual bool IsEmptyTitleBox() const { return false; }
    virtual void DrawNewPath(QPainter& painter, float mx, float my, float bx, float by, float bw, float bh, float zoom,
                             int originX, int originY);
    virtual void DrawAdjustPreview(QPainter& painter, float x, float y, float w, float h);
    virtual void ApplyHandleDrag();
    virtual void FinishNewPath(int left, int top, int right, int bottom, float unused, int closedFlag);
    virtual void ClearNewPath();

    // Whether the element, enabled, shows the picture or library resource of
    // that name, or is a photo copied into the album from that file (a group
    // also looks at its members).
    [[nodiscard]] virtual bool UsesPictureName(const std::string& name) const;

    virtual void CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const;
    virtual void RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames);
    virtual void RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder);

    // Style run 0 as style copy first makes it: no fill, no line.
    void EnsureStyleRun();
    void ClearMask();
    void ClearFrame();
    int HasMask() const;
    int HasFrame() const;
    void FitImageRect(int reset, float x, float y, float width, float height);

    // ---- geometry (CRendImageDraw.cpp)
    QRectF RotateRectAboutPoint(float x, float y, float w, float h, float cx, float cy) const;
    // Page point to the element's unturned frame.
    void UnrotatePoint(QPointF& point) const;
    void GetElementRotatedPoint(QPointF& point) const { UnrotatePoint(point); }
    // The three destination corners (upper-left, upper-right, lower-left) of
    // the cached picture at this zoom under the 3-D effect angles.
    std::array<QPointF, 3> Project3D(float zoom) const;
    QPointF FrameCentre() const;

    // The full-size (or width x height) source photo, orientation applied,
    // or a null image. format receives the decoder's format name.
    static QImage CreateSourceBitmap(const CRendImage& element, QByteArray* format, int fullSize, int width,
                                     int height);

    // Orientation code: quarter turns + 4 x flip state.
    int OrientationCode() const { return (m_quarterTurns & 3) + 4 * (m_flipState & 3); }
    // Anchor (source pixels, stored orientation) to the displayed photo, in page units, and back.
    QPointF AnchorToDisplayed(float a, float b) const;
    QPointF DisplayedToAnchor(float x, float y) const;

    // A new element picture (32-bit ARGB, transparent white) of the size,
    // truncated to whole pixels; a null image when the size is not finite,
    // below one pixel or beyond the bounds below.
    static QImage NewElementPicture(double width, double height);
    // A new element picture painted on: as PaintOnArgb on NewElementPicture,
    // without converting the clear picture before painting.
    static QImage PaintNewElementPicture(double width, double height, const std::function<void(QPainter&)>& paint);
    static constexpr double kMaxPictureSide = 32767;
    static constexpr double kMaxPicturePixels = 120.0 * 1000 * 1000;
    // The grey of a slot's plain placeholder; a photo whose file can't be
    // read stands in that grey, crossed by a darker line.
    static constexpr QRgb kPlaceholderGrey = 0xFFC0C0C0;
    static constexpr QRgb kMissingPhotoMark = 0xFF808080;
    // Clips to the path as the stored combine mode says (0 keep the inside,
    // 4 the outside); area covers what may be drawn. Slots clip alike.
    static void ClipWithCombineMode(QPainter& painter, const QPainterPath& path, int combineMode, const QRectF& area);
    // What the border line of width lineWidth along the path may cover,
    // with the path itself (photos and slots alike).
    static QRectF StrokedBounds(const QPainterPath& path, float lineWidth);

    // Draws the picture so that its rectangle lands on the parallelogram of
    // upper-left p0, upper-right p1 and lower-left p2 (mirrored when they say so).
    static void DrawPictureOnto(QPainter& painter, const QImage& picture, QPointF p0, QPointF p1, QPointF p2);

    [[nodiscard]] bool HasCachedPicture() const { return !m_cachedPicture.isNull(); }
    const QImage& CachedPicture() const { return m_cachedPicture; }
    // Whether the cached picture shows the element as it is now, made at
    // this zoom or a larger one, so that a drawing at this zoom may scale it
    // down instead of rendering again.
    [[nodiscard]] bool HasCachedPictureFor(float zoom) const;
    // Draws the cached picture at the zoom without rendering (nothing when
    // there is none); Draw renders first.
    void DrawCachedPicture(QPainter& painter, float zoom, int flat) const;
    // What Draw(painter, zoom, background, 0, 0) draws right after a Render
    // at that zoom, without touching the element: several threads may draw
    // it at once (parts of one page).
    void DrawRendered(QPainter& painter, float zoom) const;

    // ---- members, in declaration order of the stored design
    QImage m_cachedPicture;
    float m_cachedZoom = 0; // the zoom the cached picture was made at (0 unknown); not stored
    std::string m_name;          // photo: file path (storage kind 1) or stream name (2), GBK
    std::string m_previousName;  // the name before the last read or rename
    std::string m_auxText;       // a library resource name carried by the element
    CResImage m_mask;
    CResImage m_frame;
    float m_photoWidth = 0, m_photoHeight = 0;
    float m_frameX = 0, m_frameY = 0, m_frameWidth = 0, m_frameHeight = 0;
    float m_cropX = 0, m_cropY = 0, m_cropWidth = 0, m_cropHeight = 0;
    float m_fitX = 0, m_fitY = 0, m_fitWidth = 0, m_fitHeight = 0;
    float m_pixelWidth = 0, m_pixelHeight = 0;
    float m_renderX = 0, m_renderY = 0, m_renderWidth = 0, m_renderHeight = 0;
    float m_anchorX = 0, m_anchorY = 0;
    int32_t m_recentreRequest = -1;
    double m_rotation = 0;
    double m_angleX = 0, m_angleY = 0, m_angleZ = 0;
    double m_angle4 = 0; // only the "3-D effect on" test reads it
    float m_legacyScale = 1.0f;
    int32_t m_templateSlot = -1;
    int32_t m_kind = kElementPhoto;
    int32_t m_disabled = 0;
    int32_t m_flipState = 0;
    int32_t m_quarterTurns = 0;
    int32_t m_clipCombineMode = 0; // 0 keep the inside of the outline, 4 the outside
    int32_t m_styleMemo = 0;
    int32_t m_transparency = 0;
    int32_t m_storageKind = kImageFromFile;
    int32_t m_refitPending = 0;
    int32_t m_reRender = 0;
    int32_t m_backgroundOverlay = 0;
    // The first is the background half marker of a page background element.
    std::array<int32_t, 3> m_reserved{-1, 1, -1};
    std::vector<std::unique_ptr<CFontstyle>> m_styles;
    int32_t m_shapeId = -1;
    std::vector<std::unique_ptr<CFontElement>> m_outline;
    std::vector<QPointF> m_enteredPoints;
    // Outline editing state: neither stored nor copied.
    int32_t m_activeHandle = -1;
    int32_t m_activeOutline = -1;
    int32_t m_outlineMode = 0;
    QPointF m_handleStart;
    QPointF m_dragFrom;
    QPointF m_dragTo;
    std::unique_ptr<QTransform> m_matrix;
    int32_t m_recordVersion = 0;
    int32_t m_busy = 0;

protected:
    // The handle that DrawOutline highlights (a shape's selected node), -1 none.
    virtual int HighlightedHandle() const { return -1; }
    // Whether outline editing works in the turned frame (the transform
    // matrix); an art font without a fixed design size works unturned.
    [[nodiscard]] virtual bool OutlineFollowsMatrix() const { return true; }
    // Applies the flagged attributes of the current style to style run 0
    // (flags 2 to 16, and with all set also 17 and 19).
    void applyCurrentStyleAttributes(bool all);

    // Copies every attribute into target; the matrix only when asked.
    void copyBaseTo(CRendImage& target, bool withMatrix) const;
public:
    // The outline (or, without one, the rectangle) laid over the rectangle,
    // its figure closed.
    QPainterPath OutlinePath(float x, float y, float w, float h) const;

protected:

private:
    // Outline editing: the matrix it works under (none for an unturned art
    // font), the frame as a rectangle, and frame units to the view rectangle
    // (valid false when the frame has no size).
    const QTransform* outlineMatrix() const;
    QRectF frameRect() const;
    QTransform outlineViewMatrix(float x, float y, float w, float h, bool* valid) const;

    void readRecord(platform::ArchiveReader& ar, int schema);
    void readEmbeddedPhoto(platform::ArchiveReader& ar, bool embedded);
    // The source photo with the orientation code applied, decoded reduced
    // by the factor when it is a JPEG; fullSize receives its size before
    // reduction, in the displayed orientation.
    [[nodiscard]] bool loadSource(QImage& source, QByteArray* format, int reduction, QSize* fullSize) const;
    void renderPicture(float zoom, const QImage* background, float sx, float sy);
    // Whether the picture is the photo's part alone, nothing laid over or cut.
    [[nodiscard]] bool isPlainPhoto(const QImage* background) const;
    // renderPicture's end for such a photo: stretch fills the picture's
    // top-left photo-sized device; false, nothing kept, when it fails or the
    // sizes do not fit.
    [[nodiscard]] bool renderPlainPhoto(float zoom, float sx, float sy,
                                        const std::function<bool(QImage*, QSize)>& stretch);
    // renderPicture for a plain photo of output decoded row by row into the
    // stretch; false, for renderPicture to do, when it cannot be.
    [[nodiscard]] bool renderStreamedPhoto(float zoom, const QImage* background, float sx, float sy);
    // Steps of renderPicture: the crop scaled to the frame's size, the
    // photo's pixel size taken from the decoded file, the crop kept inside
    // the photo (and recentred when asked), the background laid over the
    // picture in the element's turn.
    void normaliseCropScale();
    void takePixelSize(QSize full);
    void keepCropInPhoto();
    void overlayBackground(QPainter& p, const QImage& background, float zoom, float sx, float sy,
                           QPointF offset) const;
    // Draws a picture of the element (its render rectangle at the zoom).
    void drawPicture(QPainter& painter, const QImage& picture, float zoom, int flat) const;
    // The shadow picture and where it goes in the cached picture.
    QImage makeShadow(const QImage& photo, const QPainterPath& clip, const QRectF& photoRect, const CFontstyle& style,
                      bool hasLine, float zoom, QRectF& where) const;
    void storeAnchor();
    void drawMissingPhoto(QPainter& painter, float zoom, int flat) const;
    // Whether Render makes or hands back a picture at all.
    [[nodiscard]] bool rendersPicture() const;
    // How far the decoder may reduce the photo for a render at this zoom.
    int sourceReduction(float zoom) const;

    // The photo name that last failed to load (not stored).
    std::string m_failedSource;
};

// Whether a stored text is a record tag ("ver" and its decimal number).
[[nodiscard]] bool ParseElementRecordTag(const std::string& text, int32_t* version);
