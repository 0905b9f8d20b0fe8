#pragma once

#include "online/tagUSERINFO.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class AlbumPageSnapshot;
class CAlbumData;
class QIODevice;

namespace platform {
class ProgressState;
}

// Renders one page slot of the album at its print size (spread size x the
// album's resolution) on the calling thread, with a renderer of the
// caller's own: never the on-screen canvas. Null when it cannot. Distinct
// slots may be asked for on different threads at once.
class SlotRenderer {
public:
    using Picture = std::function<QImage(int slot, bool transparent)>;
    // Writes the slot's opaque page as WriteJpeg writes that picture at its
    // default quality; false when it cannot.
    using Jpeg = std::function<bool(int slot, QIODevice& device)>;

    SlotRenderer() = default;
    template <class F, std::enable_if_t<std::is_invocable_r_v<QImage, F&, int, bool>, int> = 0>
    SlotRenderer(F picture) : m_picture(std::move(picture))
    {
    }
    SlotRenderer(Picture picture, Jpeg jpeg) : m_picture(std::move(picture)), m_jpeg(std::move(jpeg)) {}

    QImage operator()(int slot, bool transparent) const { return m_picture ? m_picture(slot, transparent) : QImage(); }
    // The slot's opaque page as JPEG: the renderer's own writing where it has
    // one (the same bytes), else its picture through WriteJpeg.
    [[nodiscard]] bool WriteJpeg(int slot, QIODevice& device) const;

private:
    Picture m_picture;
    Jpeg m_jpeg;
};

// The output renderer: the slots of copies taken on the user-interface
// thread (held while the renderer lives).
SlotRenderer RendererOf(std::shared_ptr<const AlbumPageSnapshot> pages);

// The four cover-layout values in millimetres: the reserved area at the foot
// of the cover beside the spine (left, top, right, bottom).
std::array<int32_t, 4> CoverLayoutValues(const CAlbumData& album);

// Writes the upload file (".smt") of the order record: 13 fields of text and
// numbers, the cover layout in pixels, the slot count and one JPEG blob per
// page slot at print size and the album's density. Pages are rendered and
// encoded side by side and written in order, a few at a time (memory flat in
// the page count). The file's length, or 0 when it was
// cancelled or failed; failure then holds what went wrong (a file error, or
// the page that could not be rendered), for the caller to tell.
int64_t WriteUploadFile(const QString& path, const tagUSERINFO& record, const CAlbumData& album,
                        const SlotRenderer& render, platform::ProgressState& progress, QString* failure = nullptr);

namespace production_output {

// The picture formats offered, by index 0 JPEG, 1 PNG, 2 BMP, 3 GIF; 4 is
// the upload file. False for a format this build cannot write.
[[nodiscard]] bool CanWrite(int format);
const char* Extension(int format);
const char* MimeType(int format);

// The answers of the overwrite question.
enum Answer : int { Overwrite = 1, OverwriteAll = 2, Keep = 3, KeepAll = 4 };

// A name for page in folder that no file has and that no "page<n>.<ext>" of
// a later page can take: "page<i>_<k>.<ext>", k from 1.
QString KeptPagePath(const QString& folder, int page, const QString& extension);

struct Request {
    QString folder;
    int format = 0; // 0..3
    // Asks the overwrite question (text given) and answers 1..4; called on
    // the worker, so it must reach the window thread itself.
    std::function<int(const QString& question)> askOverwrite;
};

struct [[nodiscard]] Result {
    bool complete = false; // every page written
    QStringList failed;    // files or pages that could not be written
};

// Writes every page slot as "page<i>.<ext>" into the folder (rendered and
// encoded side by side, named and written in order).
Result Write(const Request& request, const CAlbumData& album, const SlotRenderer& render,
             platform::ProgressState& progress);

} // namespace production_output
