#pragma once

// The self-viewing album file: the viewer program, an archive of three
// background pictures and the page pictures, and a 264-byte trailer. Shared
// by the export, the import and the viewer program itself, so it uses only
// Qt Core and the standard library. Texts are GBK bytes.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

namespace viewer_file {

constexpr int kTrailerSize = 264;
constexpr int kTextField = 40; // at most 39 bytes and a zero
constexpr char kTag[] = "Viewer";
constexpr char kNoPassword[] = "DKHJRXANIW";
constexpr char kBackgroundSection[] = ".background";
constexpr char kAlbumSection[] = ".albumsec";
constexpr int32_t kBackgroundKind = 4;
constexpr int32_t kPageKind = 1;
constexpr int kBackgroundCount = 3;

struct ViewerTrailer {
    std::string outputPath; // as chosen (GBK, cut to 39 bytes)
    std::string tag = kTag;
    std::string password = kNoPassword;
    int32_t sum = 0;          // S: V + backgrounds 0 and 1 + every page picture
    int32_t viewerLength = 0; // V: the offset of the archive
    int32_t total = 0;        // S + V + 264
    std::string typeName;
    std::string albumName;
    float pageWidth = 0.0f;
    float pageHeight = 0.0f;
    int32_t reservedWidth = 0;
    int32_t reservedHeight = 0;
    int32_t softCoverAllowance = 0;
    int32_t coverWidening = 0;
    int32_t spineThickness = 0;
    int32_t pageCount = 0;
    float dpiX = 0.0f;
    float dpiY = 0.0f;
    float price = 0.0f;
    float pictureDpiX = 96.0f;
    float pictureDpiY = 96.0f;

    // The sum rule that tells a self-viewing file: total == sum + V + 264,
    // computed without overflow.
    [[nodiscard]] bool SumHolds() const;
    [[nodiscard]] bool HasPassword() const { return password != kNoPassword; }
};

// At most 39 bytes of GBK text, cut before a character that does not fit.
std::string CutText(const std::string& gbk, int maxBytes = kTextField - 1);

QByteArray EncodeTrailer(const ViewerTrailer& trailer);
// The trailer's fields from 264 bytes (texts up to their first zero).
ViewerTrailer DecodeTrailer(const char* bytes);

// One picture of the archive: where its bytes lie in the file.
struct Entry {
    int64_t offset = 0;
    int32_t length = 0;
};

struct Contents {
    ViewerTrailer trailer;
    std::vector<Entry> backgrounds;
    std::vector<Entry> pages;
    int32_t announcedPages = 0; // N as the archive gives it
};

enum class [[nodiscard]] ReadResult {
    Ok,
    NotViewerFile, // too short, or the sum rule fails
    Damaged,       // the archive ends early or a length leaves the file
};

// Reads the trailer and the archive's entries (their places only, no
// picture bytes). Every count and length is bounded by what remains before
// the trailer. An entry of another kind ends its section, as the program
// that writes these files reads them.
ReadResult ReadTrailer(QIODevice& file, ViewerTrailer& trailer);
ReadResult ReadContents(QIODevice& file, Contents& contents);
QByteArray ReadEntry(QIODevice& file, const Entry& entry);

// The archive's section head: the text (one length byte) and a count.
QByteArray SectionHead(const char* text, int32_t count);
// An entry: kind, length, bytes.
QByteArray EntryHead(int32_t kind, int32_t length);

// Resolutions of the export (index 0 the album's own).
struct Resolution {
    const char* label;
    int width;
    int height;
};
const std::array<Resolution, 9>& Resolutions();

// The picture size of a slot whose spread is spreadMm: at index 0 the
// album's resolution, else fitted into the row's box (twice as wide for a
// self-viewing file, whose spreads are cut in two) so that the limiting side
// equals the box side.
QSize PictureSize(QSizeF spreadMm, float dpiX, float dpiY, int resolutionIndex, bool pictureMode);

// Which picture comes from where, in file order.
enum class Half { Whole, Left, Right };
struct PictureSource {
    int slot;
    Half half;
    bool operator==(const PictureSource&) const = default;
};
// Single-page albums: one per slot. Spread albums: the right half of the
// cover, the halves of slots 1..n-1, the left half of the cover last.
std::vector<PictureSource> PictureOrder(int slotCount, bool singlePage);
// Where picture f of n lands when a file is imported as a spread album.
PictureSource ImportTarget(int f, int n);

} // namespace viewer_file
