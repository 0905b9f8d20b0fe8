// CRendImage: members, record, copying, style transfer, bounds and the
// bookkeeping of the pictures it refers to.
#include "document/CRendImage.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/PhotoFailureNotice.h"
#include "document/RectFitting.h"
#include "document/ShadowUnit.h"
#include "document/StorageBlobs.h"
#include "document/StorageNameHelpers.h"
#include "document/TimeStampedName.h"
#include "geometry/CFontElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <charconv>
#include <cmath>

using platform::ArchiveError;
using platform::ArchiveReader;
using platform::ArchiveWriter;

VELMORA_IMPLEMENT_SERIAL(CRendImage, 7, true)

namespace {
constexpr char kPictureFormatError[] = "图片格式错误!";
}

CRendImage::CRendImage() = default;
CRendImage::~CRendImage() = default;

// ------------------------------------------------------------------ record

bool ParseElementRecordTag(const std::string& text, int32_t* version)
{
    // Only "ver" followed by digits is a tag, so that a photo named
    // "cover.jpg" or "verona.jpg" in an untagged record stays a name.
    if (text.size() < 4 || text.compare(0, 3, "ver") != 0)
        return false;
    // The length test above ensures at least one digit. So "ver22" gives version 22, while "ver2a"
    // is refused and the caller takes it as a name.
    if (!std::all_of(text.begin() + 3, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + 3, text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc() || value > INT32_MAX)
        value = INT32_MAX; // a far newer record reads like the newest form
    *version = static_cast<int32_t>(value);
    return true;
}

void CRendImage::WriteRecord(ArchiveWriter& ar) const
{
    // Mask and frame stand in front of the version tag, and ReadRecord takes them first as well;
    // moving them would make readRecord find the wrong string.
    m_mask.WriteRecord(ar);
    m_frame.WriteRecord(ar);
    try {
        // The tag sends readRecord into its branch for version 12 and up. Everything written after
        // it must match that branch field by field.
        ar.WriteString("ver22");
        ar.WriteString(m_name);
        // FloatBlock::read lists the same members in the same order; the two lists must be changed
        // together.
        for (float v :
             {m_photoWidth, m_photoHeight, m_frameX, m_frameY, m_frameWidth, m_frameHeight, m_cropX, m_cropY,
              m_cropWidth, m_cropHeight, m_fitX, m_fitY, m_fitWidth, m_fitHeight, m_pixelWidth, m_pixelHeight})
            ar.WriteFloat(v);
        for (double v : {m_rotation, m_angleX, m_angleY, m_angleZ, m_angle4})
            ar.WriteDouble(v);
        ar.WriteFloat(m_legacyScale);
        // readElevenInts is the counterpart of this list and depends on the same order.
        for (int32_t v : {m_transparency, m_backgroundOverlay, m_templateSlot, m_kind, m_disabled, m_flipState,
                          m_styleMemo, m_reserved[0], m_reserved[1], m_reserved[2], m_storageKind})
            ar.WriteI32(v);
        ar.WriteString(m_auxText);
        ar.WriteI32(m_quarterTurns);
        ar.WriteI32(m_shapeId);
        ar.WriteI32(m_clipCombineMode);
        ar.WriteObjectArray(m_styles);
        CFontElement::WriteArray(ar, m_outline);
    } catch (const ArchiveError& e) {
        ar.Context().MarkFailed(kPictureFormatError, e.cause());
    }
}

void CRendImage::ReadRecord(ArchiveReader& ar, int schema)
{
    m_mask.ReadRecord(ar, 1);
    m_frame.ReadRecord(ar, 1);
    try {
        readRecord(ar, schema);
    } catch (const ArchiveError& e) {
        ar.Context().MarkFailed(kPictureFormatError, e.cause());
    }
}

namespace {

struct FloatBlock {
    static void read(ArchiveReader& ar, CRendImage& e)
    {
        for (float* v : {&e.m_photoWidth, &e.m_photoHeight, &e.m_frameX, &e.m_frameY, &e.m_frameWidth, &e.m_frameHeight,
                         &e.m_cropX, &e.m_cropY, &e.m_cropWidth, &e.m_cropHeight, &e.m_fitX, &e.m_fitY, &e.m_fitWidth,
                         &e.m_fitHeight, &e.m_pixelWidth, &e.m_pixelHeight})
            *v = ar.ReadFloat();
    }
};

// Serves the records from version 12 on. The older ones have an extra flag in front and a
// different set of integers, so readRecord takes those one by one.
void readElevenInts(ArchiveReader& ar, CRendImage& e)
{
    for (int32_t* v :
         {&e.m_transparency, &e.m_backgroundOverlay, &e.m_templateSlot, &e.m_kind, &e.m_disabled, &e.m_flipState,
          &e.m_styleMemo, &e.m_reserved[0], &e.m_reserved[1], &e.m_reserved[2], &e.m_storageKind})
        *v = ar.ReadI32();
}

} // namespace

// Reads three families of records: version 12 and up with a fixed layout and a few version tests,
// versions 7 to 11 with their own tails, and versions 0 to 6, where the stored schema decides what
// follows. Members that a form does not store keep the values they had before the call.
void CRendImage::readRecord(ArchiveReader& ar, int schema)
{
    // An untagged record counts as version 0. The picture is dropped and a new render requested
    // because the loaded contents replace what it showed.
    m_recordVersion = 0;
    m_cachedPicture = QImage();
    m_reRender = 1;

    const std::string first = ar.ReadString();
    int32_t version = 0;
    const bool tagged = ParseElementRecordTag(first, &version);
    if (tagged)
        m_recordVersion = version;
    else
        m_name = first;

    // Removing the nulls lets the other methods use entries of both lists without a test, as
    // OutlinePath and GetBounds do.
    auto readStylesAndOutline = [&] {
        // A stored array may hold null entries; the element never does.
        m_styles = ar.ReadOwnedArray<CFontstyle>();
        std::erase(m_styles, nullptr);
        m_outline = CFontElement::ReadArray(ar);
        std::erase(m_outline, nullptr);
    };

    if (m_recordVersion >= 12) {
        m_name = ar.ReadString();
        FloatBlock::read(ar, *this);
        m_rotation = ar.ReadDouble();
        // The angles came with version 13 and the clip mode with version 16, so a version 12
        // record goes straight from the rotation to the scale.
        if (m_recordVersion >= 13) {
            m_angleX = ar.ReadDouble();
            m_angleY = ar.ReadDouble();
            m_angleZ = ar.ReadDouble();
            m_angle4 = ar.ReadDouble();
        }
        m_legacyScale = ar.ReadFloat();
        readElevenInts(ar, *this);
        m_auxText = ar.ReadString();
        m_quarterTurns = ar.ReadI32();
        m_shapeId = ar.ReadI32();
        if (m_recordVersion >= 16)
            m_clipCombineMode = ar.ReadI32();
        readStylesAndOutline();
    } else {
        // An untagged record already gave its name as the first string; reading another one here
        // would shift every field after it.
        if (m_recordVersion != 0)
            m_name = ar.ReadString();
        FloatBlock::read(ar, *this);
        m_rotation = ar.ReadDouble();
        m_legacyScale = ar.ReadFloat();
        // Tells whether the photo's bytes follow in the archive. It is used further down, once
        // name, kind and storage kind are known.
        const int32_t embedded = ar.ReadI32();
        m_transparency = ar.ReadI32();
        m_backgroundOverlay = ar.ReadI32();
        m_templateSlot = ar.ReadI32();
        m_kind = ar.ReadI32();
        m_disabled = ar.ReadI32();
        m_flipState = ar.ReadI32();
        // The two values are read and thrown away to keep the stream in step; versions 10 and 11
        // have the style memo at this place.
        if (m_recordVersion < 10) {
            ar.ReadI32(); // two values of the oldest forms that nothing reads
            ar.ReadFloat();
        } else {
            m_styleMemo = ar.ReadI32();
        }

        auto readReserved = [&](int n) {
            for (int i = 0; i < n; ++i)
                m_reserved[i] = ar.ReadI32();
        };
        switch (m_recordVersion) {
        case 7:
        case 8:
        case 9:
        // These versions share one tail that grows: 7 ends with the auxiliary text, 8 adds the
        // quarter turns, and 9 and 11 also have the shape id.
        case 11:
            readReserved(3);
            m_storageKind = ar.ReadI32();
            m_auxText = ar.ReadString();
            if (m_recordVersion >= 8)
                m_quarterTurns = ar.ReadI32();
            if (m_recordVersion >= 9)
                m_shapeId = ar.ReadI32();
            break;
        // Version 10 has no auxiliary text, so it cannot share the tail above.
        case 10:
            readReserved(3);
            m_storageKind = ar.ReadI32();
            m_quarterTurns = ar.ReadI32();
            m_shapeId = ar.ReadI32();
            break;
        default: // 0 to 6: the stored schema tells what follows
            switch (schema) {
            case 1: {
                // Schema 1 gets its frame size from crop and scale, keeping the centre. A frame at
                // 100 with width 50 has its centre at 125; a crop width of 40 at scale 2 makes the
                // frame 80 wide, and it then starts at 85.
                const float cx = m_frameX + m_frameWidth / 2;
                const float cy = m_frameY + m_frameHeight / 2;
                m_frameWidth = m_cropWidth * m_legacyScale;
                m_frameHeight = m_cropHeight * m_legacyScale;
                m_frameX = cx - m_frameWidth / 2;
                m_frameY = cy - m_frameHeight / 2;
                break;
            }
            case 2:
                break;
            case 3:
                readReserved(1);
                break;
            case 4:
                readReserved(2);
                break;
            case 5:
            case 6:
                readReserved(3);
                break;
            case 7:
                readReserved(3);
                m_storageKind = ar.ReadI32();
                break;
            default:
                // Reading goes on, but the refusal says why.
                ar.Context().MarkFailed(kPictureFormatError);
                break;
            }
            break;
        }

        // In these old records a kElementPhoto2 element has no photo of its own to read here;
        // UpgradeOldVersion takes its name from the mask instead.
        const bool oldSchema = m_recordVersion < 7 && schema >= 1 && schema <= 5;
        if (m_kind == kElementPhoto || (m_kind == kElementPhoto2 && !oldSchema))
            readEmbeddedPhoto(ar, embedded != 0);

        // Styles and outline are stored from version 9 on. Versions 7 and 8, and older records
        // with schema 6 or higher, need neither step.
        if (m_recordVersion < 7 && schema < 6)
            UpgradeOldVersion();
        else if (m_recordVersion >= 9)
            readStylesAndOutline();
    }
    // Set after the photo was read, so it holds the name under which the photo was stored;
    // ApplyCurrentStyle goes back to it on a colour reset.
    m_previousName = m_name;
}

// Copies a photo carried in the archive into the working storage, giving it a new name where
// needed, and records the change. An element without bytes of its own looks its name up among
// those records, so it depends on the element that carried the photo being read first.
void CRendImage::readEmbeddedPhoto(ArchiveReader& ar, bool embedded)
{
    if (!embedded) {
        const std::string renamed = ar.Context().FindImageRename(m_name);
        if (!renamed.empty()) {
            m_name = renamed;
            m_storageKind = kImageFromStorage;
        }
        return;
    }
    platform::NamedStorage* storage = CurrentWorkingStorage();
    // Name and storage kind are kept because both may change before the copy is known to have
    // worked.
    const std::string oldName = m_name;
    const int32_t oldKind = m_storageKind;
    // An element of that name may already be in the storage, and writing under the same name would
    // clash with it. A photo that came from a file gets a stream name, while a storage photo whose
    // name is free keeps it.
    if (storage && StorageElementExists(*storage, m_name)) {
        m_name = MakeUniqueStorageName(*storage, "overlapfile");
    } else if (m_storageKind == kImageFromFile && storage) {
        m_name = MakeTimeStampedStreamName(*storage);
        m_storageKind = kImageFromStorage;
    }
    if (!CopyArchiveBlobToStream(m_name, storage, ar)) {
        // The element keeps its old reference and shows as missing.
        m_name = oldName;
        m_storageKind = oldKind;
        NotifyPhotoLoadFailure();
        return;
    }
    // Recorded after the copy succeeded, so no later element is pointed at a photo that was not
    // stored.
    ar.Context().AddImageRename(m_name, oldName);
}

// Brings elements from before version 7 and schema 6 to the present form. A kElementPhoto2 element
// there kept its picture in the mask: mode 1 hands over the name alone, mode 2 also marks it as
// lying in the storage.
void CRendImage::UpgradeOldVersion()
{
    if (m_kind == kElementPhoto) {
        m_reRender = 1;
    } else if (m_kind == kElementPhoto2) {
        m_reRender = 1;
        if (m_mask.m_mode == 1) {
            m_name = m_mask.m_name;
        } else if (m_mask.m_mode == 2) {
            m_name = m_mask.m_name;
            m_storageKind = kImageFromStorage;
        }
        // The name is cleared in every mode, so the picture is not used as a mask as well.
        m_mask.m_name.clear();
    }
}

// ------------------------------------------------------------------ state

int CRendImage::IsEditable() const
{
    return m_disabled || m_busy ? 0 : 1;
}

// Shared by CopyTo and Clone. Outlines and styles are cloned, so the two elements do not share
// them. m_busy and m_recordVersion are not passed on and stay the target's own.
void CRendImage::copyBaseTo(CRendImage& t, bool withMatrix) const
{
    t.m_disabled = m_disabled;
    t.m_cropX = m_cropX;
    t.m_cropY = m_cropY;
    t.m_cropWidth = m_cropWidth;
    t.m_cropHeight = m_cropHeight;
    t.m_fitX = m_fitX;
    t.m_fitY = m_fitY;
    t.m_fitWidth = m_fitWidth;
    t.m_fitHeight = m_fitHeight;
    t.m_frameX = m_frameX;
    t.m_frameY = m_frameY;
    t.m_frameWidth = m_frameWidth;
    t.m_frameHeight = m_frameHeight;
    t.m_anchorX = m_anchorX;
    t.m_anchorY = m_anchorY;
    t.m_rotation = m_rotation;
    t.m_angleX = m_angleX;
    t.m_angleY = m_angleY;
    t.m_angleZ = m_angleZ;
    t.m_angle4 = m_angle4;
    t.m_flipState = m_flipState;
    t.m_quarterTurns = m_quarterTurns;
    t.m_recentreRequest = m_recentreRequest;
    t.m_styleMemo = m_styleMemo;
    t.m_pixelWidth = m_pixelWidth;
    t.m_pixelHeight = m_pixelHeight;
    t.m_legacyScale = m_legacyScale;
    t.m_templateSlot = m_templateSlot;
    t.m_name = m_name;
    t.m_auxText = m_auxText;
    t.m_previousName = m_previousName;
    CopyResImage(m_mask, t.m_mask);
    CopyResImage(m_frame, t.m_frame);
    t.m_kind = m_kind;
    t.m_photoWidth = m_photoWidth;
    t.m_photoHeight = m_photoHeight;
    t.m_storageKind = m_storageKind;
    t.m_refitPending = m_refitPending;
    t.m_transparency = m_transparency;
    t.m_reRender = m_reRender;
    t.m_backgroundOverlay = m_backgroundOverlay;
    t.m_reserved = m_reserved;
    t.m_clipCombineMode = m_clipCombineMode;
    t.m_renderX = m_renderX;
    t.m_renderY = m_renderY;
    t.m_renderWidth = m_renderWidth;
    t.m_renderHeight = m_renderHeight;
    t.m_shapeId = m_shapeId;
    for (const auto& o : m_outline) {
        // An outline whose clone comes back null is left out, which keeps the list free of nulls.
        if (std::unique_ptr<CFontElement> copy = o->Clone())
            t.m_outline.push_back(std::move(copy));
    }
    for (const auto& s : m_styles)
        t.m_styles.push_back(s->Clone());
    // Clone goes without the matrix. In CopyTo, a source without one leaves the target's matrix as
    // it is.
    if (withMatrix && m_matrix)
        t.m_matrix = std::make_unique<QTransform>(*m_matrix);
    // A target without a picture of its own to show renders again; an old
    // picture of the target must not stand for this element. The picture is
    // shared, not copied: a render replaces it rather than painting on it.
    t.m_cachedPicture = m_cachedPicture;
    // The zoom and the render rectangle above describe the cached picture and must go with it.
    t.m_cachedZoom = m_cachedZoom;
}

void CRendImage::CopyTo(CRendImage& target) const
{
    copyBaseTo(target, true);
}

std::unique_ptr<CRendImage> CRendImage::Clone() const
{
    auto copy = std::make_unique<CRendImage>();
    copyBaseTo(*copy, false);
    return copy;
}

// ------------------------------------------------------------------ style

void CRendImage::EnsureStyleRun()
{
    // An element that already has a style keeps it untouched. After this call m_styles[0] exists,
    // which both style methods below rely on.
    if (!m_styles.empty())
        return;
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = -1;
    // The default fill colour of new shapes.
    style->m_fillColor = Env().m_standardColors[7];
    style->m_lineWidth = 10.0f;
    style->m_shadowOffsetX = 20.0f;
    style->m_shadowOffsetY = 20.0f;
    style->m_lineDash = 5;
    m_styles.push_back(std::move(style));
}

void CRendImage::CopyStyleToCurrent()
{
    CEnvParam& env = Env();
    EnsureStyleRun();
    // Copies from the element to the environment, the reverse of applyCurrentStyleAttributes. An
    // element without a style gains the default one on the way.
    env.m_pCurrentStyle->CopyFrom(*m_styles[0]);
    env.SetArtShapeId(m_shapeId);
    env.SetStyleMemo(m_styleMemo);
}

void CRendImage::applyCurrentStyleAttributes(bool all)
{
    CEnvParam& env = Env();
    // Made as style copy makes it, without overwriting the current style
    // that is being applied.
    EnsureStyleRun();
    CFontstyle& s = *m_styles[0];
    const CFontstyle& c = *env.m_pCurrentStyle;
    // A reference to the environment's flags, not a copy, so they must not be cleared before the
    // last test. Attributes whose flag is not set keep the element's own value.
    const auto& flags = env.m_changeFlags;
    if (flags[ChangeCharSpacing])
        s.m_charSpacing = c.m_charSpacing;
    if (flags[ChangeFontFace])
        s.SetFaceName(c.FaceName());
    if (flags[ChangeFontSize])
        s.m_font.lfHeight = c.m_font.lfHeight;
    if (flags[ChangeBold])
        s.m_font.lfWeight = c.m_font.lfWeight;
    if (flags[ChangeItalic])
        s.m_font.lfItalic = c.m_font.lfItalic;
    s.ApplyBoxAttributes(c, flags);
    // Without all, softness and equal height are left out even when their flags are set.
    if (!all)
        return;
    if (flags[ChangeShadowSoftness])
        s.m_shadowSoftness = c.m_shadowSoftness;
    if (flags[ChangeSameHeight])
        s.m_sameHeight = c.m_sameHeight;
}

void CRendImage::ApplyCurrentStyle(int reshape)
{
    CEnvParam& env = Env();
    applyCurrentStyleAttributes(true);
    // Must be tested before ClearChangeFlags. A colour reset returns to the picture name from
    // before and makes the photo fully opaque again.
    if (env.m_changeFlags[ChangePhotoColorReset]) {
        m_styleMemo = env.m_styleMemo;
        m_name = m_previousName;
        m_transparency = 0;
    }
    env.ClearChangeFlags();
    // The shape id is taken over in either case; reshape decides whether the outline is changed to
    // match it.
    m_shapeId = env.m_artShapeId;
    if (reshape)
        SetArtShape(m_shapeId);
}

// ------------------------------------------------------------------ bounds

QRectF CRendImage::StrokedBounds(const QPainterPath& path, float lineWidth)
{
    QPainterPathStroker stroker;
    // The pen is one unit wider than the line. For a 100 by 50 rectangle and a line of 4 it is 5
    // wide and reaches out 2.5 on each side, so the bounds are 105 by 55.
    stroker.setWidth(lineWidth + 1);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // The path itself is joined in so that the bounds cover the filled area as well as the line.
    return stroker.createStroke(path).united(path).boundingRect();
}

QPainterPath CRendImage::OutlinePath(float x, float y, float w, float h) const
{
    QPainterPath path;
    // An element without an outline of its own counts as the plain rectangle; otherwise all its
    // outlines go into one path.
    if (m_outline.empty()) {
        path.addRect(QRectF(x, y, w, h));
        return path;
    }
    PathBuilder builder;
    for (const auto& o : m_outline)
        o->AddToPath(builder, QRectF(x, y, w, h));
    builder.CloseFigure();
    return builder.Path();
}

// Works out how far line and shadow reach beyond the frame. Margins are offsets from the frame's
// edges: negative is outward on the left and top, positive on the right and bottom. The incoming
// margins are widened by the line, then the shadow is added.
ElementMargins CRendImage::GetBounds(ElementMargins in) const
{
    if (m_styles.empty())
        return in;
    const CFontstyle& s = *m_styles[0];
    const bool photoLine = m_kind == kElementPhoto && s.HasBorderLine();
    const bool shapeLine =
        (m_kind == kElementShape || m_kind == kElementCombinedShape) && s.m_lineDash != CFontstyle::kNoLine;
    const float w = std::fabs(m_frameWidth), h = std::fabs(m_frameHeight);
    ElementMargins out = in;
    if (photoLine || shapeLine) {
        // A mirrored frame has a negative size, so its true left edge is found first: x 100 and
        // width -40 give 60, with a width of 40.
        const float x0 = m_frameWidth < 0 ? m_frameX + m_frameWidth : m_frameX;
        const float y0 = m_frameHeight < 0 ? m_frameY + m_frameHeight : m_frameY;
        const QPainterPath path = OutlinePath(x0, y0, w, h);
        const float penWidth = s.m_lineWidth + 1;
        const QRectF b = StrokedBounds(path, s.m_lineWidth);
        // Frames of 6 or less in a direction use the full pen width as margin there. Larger ones
        // are measured: a rectangle with a line of 4 gets -2.5 and 2.5 instead of -5 and 5.
        ElementMargins m{-penWidth, -penWidth, penWidth, penWidth};
        if (w > 6) {
            m.left = float(b.x() - x0);
            m.right = float(b.x() + b.width() - (x0 + w));
        }
        if (h > 6) {
            m.top = float(b.y() - y0);
            m.bottom = float(b.y() + b.height() - (y0 + h));
        }
        // Minimum on the left and top and maximum on the right and bottom, so a margin that came
        // in wider stays.
        out.left = std::min(in.left, m.left);
        out.top = std::min(in.top, m.top);
        out.right = std::max(in.right, m.right);
        out.bottom = std::max(in.bottom, m.bottom);
    }
    if (s.m_shadowOn) {
        const float unit = ShadowUnitHeight();
        // With a unit of 100, an offset of -20 and a height of 200 give -20 * 200 / 100 / 10 = -4.
        // Being negative, it moves the left margin; a positive one moves the right margin.
        const float dx = s.m_shadowOffsetX * h / unit / 10;
        const float dy = s.m_shadowOffsetY * h / unit / 10;
        (dx < 0 ? out.left : out.right) += dx;
        (dy < 0 ? out.top : out.bottom) += dy;
    }
    return out;
}

// ------------------------------------------------------------------ pictures

bool CRendImage::UsesPictureName(const std::string& name) const
{
    // A photo copied into the album keeps the file it came from.
    const bool copiedFrom = m_kind == kElementPhoto && m_storageKind == kImageFromStorage && m_auxText == name;
    // A disabled element uses no picture, and the empty name matches nothing, even when the
    // element has no name itself.
    return !m_disabled && !name.empty() && (m_name == name || copiedFrom);
}

void CRendImage::CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const
{
    if (m_disabled)
        return;
    m_mask.CollectImageFile(names, kinds);
    m_frame.CollectImageFile(names, kinds);
    for (const auto& s : m_styles)
        s->m_texture.CollectImageFile(names, kinds);
    // Both lists grow together, so an index means the same picture in each. A name already listed
    // is not added again and keeps its first kind.
    if (!m_name.empty() && std::find(names.begin(), names.end(), m_name) == names.end()) {
        names.push_back(m_name);
        kinds.push_back(static_cast<uint32_t>(m_storageKind));
    }
}

void CRendImage::RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames)
{
    if (m_disabled)
        return;
    m_mask.RenameImageFile(oldNames, newNames);
    m_frame.RenameImageFile(oldNames, newNames);
    for (const auto& s : m_styles)
        s->m_texture.RenameImageFile(oldNames, newNames);
    for (size_t i = 0; i < oldNames.size() && i < newNames.size(); ++i) {
        // An empty new name is no match, so the reference stays as it is.
        if (oldNames[i] == m_name && !newNames[i].empty()) {
            m_previousName = m_name;
            m_name = newNames[i];
            m_storageKind = kImageFromStorage;
            // Stopping at the first match keeps renames from chaining: with a to b and b to c in
            // the lists, an element using a ends at b.
            return;
        }
    }
}

void CRendImage::RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder)
{
    if (m_disabled)
        return;
    m_mask.RelocateLibraryImage(missing, programFolder);
    m_frame.RelocateLibraryImage(missing, programFolder);
}

void CRendImage::ClearMask()
{
    m_mask.Clear();
    m_reRender = 1;
}

void CRendImage::ClearFrame()
{
    m_frame.Clear();
    m_reRender = 1;
}

namespace {
int hasPicture(const CResImage& reference)
{
    if (reference.m_name.empty())
        return 0;
    CResImage probe;
    // Loading works on a copy, so the element's own reference is not touched. A name alone is not
    // enough: the picture must load, which makes each call cost a load.
    CopyResImage(reference, probe);
    return LoadResImageBitmap(probe, CurrentWorkingStorage(), Env().m_programFolder).isNull() ? 0 : 1;
}
} // namespace

int CRendImage::HasMask() const
{
    return hasPicture(m_mask);
}

int CRendImage::HasFrame() const
{
    return hasPicture(m_frame);
}

void CRendImage::FitImageRect(int reset, float x, float y, float width, float height)
{
    // Reset starts from the whole photo and so from its proportions. Without it, the present crop
    // size sets the proportions.
    if (reset) {
        m_cropX = 0;
        m_cropY = 0;
        m_cropWidth = m_photoWidth;
        m_cropHeight = m_photoHeight;
    }
    // The crop's size goes into the fit but its position does not. Normalizing turns a negative
    // width or height into a positive one with the corner moved to match.
    const QRectF fitted = FitRectFKeepAspect(x, y, width, height, m_cropWidth, m_cropHeight).normalized();
    // Crop and fit end up as the same rectangle, so a later call without reset starts from the
    // size fitted here.
    m_cropX = m_fitX = float(fitted.x());
    m_cropY = m_fitY = float(fitted.y());
    m_cropWidth = m_fitWidth = float(fitted.width());
    m_cropHeight = m_fitHeight = float(fitted.height());
    m_reRender = 1;
}
