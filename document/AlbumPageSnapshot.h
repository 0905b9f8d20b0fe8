#pragma once

#include "document/CAlbumData.h"
#include "document/PageRenderer.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <optional>

class CFolvexDoc;
class QIODevice;

// Copies of an album's pages, taken on the user-interface thread, that
// output workers (export, order upload) render without the canvas: the
// window's page, selection and zoom and the document's current slot stay as
// they are. Distinct slots may render on different threads at once.
class AlbumPageSnapshot {
public:
    // The album's values and a copy of every slot's current page.
    explicit AlbumPageSnapshot(const CAlbumData& album);
    ~AlbumPageSnapshot();
    AlbumPageSnapshot(const AlbumPageSnapshot&) = delete;
    AlbumPageSnapshot& operator=(const AlbumPageSnapshot&) = delete;

    // The album's values (type, sizes, resolution, names) with the copies.
    const CAlbumData& Album() const { return *m_album; }
    int SlotCount() const { return m_album->GetSlotCount(); }
    [[nodiscard]] bool SinglePage() const { return m_album->m_singlePage != 0; }
    // Spread size of a slot in millimetres.
    QSizeF SpreadSize(int slot) const { return m_album->GetSpreadSize(slot); }
    // The slot's pixel size at the album's own resolution, each side truncated.
    QSize AlbumPixelSize(int slot) const;

    // The slot's page for output at exactly size pixels (the album's own
    // resolution when size is empty): no empty template slots, laid out as
    // the canvas lays the slot out; a slot never edited is a blank page of
    // its spread. Transparent leaves what nothing covers clear instead of
    // white. Null when the slot does not exist or its page or the size
    // cannot be rendered (a page record without an extent).
    QImage RenderSlot(int slot, QSize size = {}, bool transparent = false) const;
    // That page at the album's own resolution (opaque) written as WriteJpeg
    // writes it, without holding the whole page where it need not. False
    // when RenderSlot would give nothing or the writing failed.
    [[nodiscard]] bool WriteSlotJpeg(int slot, QIODevice& device, int quality = -1) const;

private:
    // The slot's page laid out as the canvas lays it out, or nothing.
    std::optional<PageContent> slotContent(int slot) const;

    std::unique_ptr<CAlbumData> m_album;
    bool m_flyPageEdit = false;
};

// Holds the document busy while a worker reads its pages, so that what runs
// meanwhile in the progress dialog's event loop (autosave, page
// initialisation) waits (CFolvexDoc::IsAlbumFileBusy). GUI thread.
class DocumentBusyHold {
public:
    explicit DocumentBusyHold(CFolvexDoc* document);
    ~DocumentBusyHold();
    DocumentBusyHold(const DocumentBusyHold&) = delete;
    DocumentBusyHold& operator=(const DocumentBusyHold&) = delete;

private:
    CFolvexDoc* m_document;
};
