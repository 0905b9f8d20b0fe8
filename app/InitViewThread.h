#pragma once

#include "canvas/CanvasViewSettings.h"
#include "document/tagPAGETEMPLATE.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CAlbumData;
class CanvasController;

namespace platform {
class NamedStorage;
class ProgressState;
} // namespace platform

// The page initialisation of an album: every page, from the last slot down
// to the cover, is placed and rendered once by a canvas controller of the
// worker's own, from copies of the pages, so that every page has its
// preview. Mode 2 behind the dialog draws pages side by side on the free
// cores (previews come in the order pages end); mode 6 first puts the
// photo list's page templates onto the copies, one page after another, and
// the user-interface thread takes the filled pages afterwards.
// Prepare and InstallPages run on the user-interface thread, Run on the
// worker (CInitViewProgress runs it); previews reach the user-interface
// thread through queued signals. StartInBackground runs a prepared run on
// a thread of its own instead, with no dialog (the previews of a new album,
// after the window is shown); the next Prepare, and the end of the
// object, stop and wait for it.
class InitViewThread : public QObject {
    Q_OBJECT
public:
    static constexpr int kReloadPages = 2;
    static constexpr int kApplyTemplates = 6;

    explicit InitViewThread(QObject* parent = nullptr);
    ~InitViewThread() override;

    // Copies the album's pages for a run of the mode (6: with the photo
    // list's template pairs, whose pictures go into the storage).
    void Prepare(const CAlbumData& album, int mode, std::vector<tagPAGETEMPLATE> pairs = {},
                 platform::NamedStorage* storage = nullptr);
    // The album page list's item size for the runs prepared from now on:
    // each preview then also comes as that item's picture, drawn beside the
    // preview (empty: none).
    void SetListThumbnailSize(QSize size) { m_listThumbnailSize = size; }
    int Mode() const { return m_mode; }
    // The worker's part: renders (and fills) the copies, writing the
    // progress (0..200, not for fewer than 3 slots); ends early when
    // keepGoing clears. Returns IDOK.
    int Run(const std::atomic<bool>& keepGoing, platform::ProgressState& progress);
    // After a complete run of mode 6: the filled pages into the album's
    // slots. False (and nothing changed) otherwise.
    [[nodiscard]] bool InstallPages(CAlbumData& album);
    // Previews still on their way are dropped (the album's slots changed).
    void Stop();
    // Runs the prepared run on a thread of its own (mode 2 only).
    void StartInBackground();
    // A background run is going and not stopped.
    [[nodiscard]] bool IsRunningInBackground() const;
    // Whether slot still holds the page the run was prepared from (a
    // preview of another page is of no use to it).
    [[nodiscard]] bool IsPreparedPage(const CAlbumData& album, int slot) const;

    // The progress after slot was rendered, of slotCount slots; -1 when
    // none is written.
    static int ProgressAfter(int slot, int slotCount);
    // What the page renderer and placement read of an album, without its pages.
    static std::unique_ptr<CAlbumData> GeometryOf(const CAlbumData& album);

signals:
    // thumbnail: the page list's item for the preview, null when none was
    // asked for (at the list item size of the run's Prepare).
    void pageRendered(int slot, const QImage& preview, const QImage& thumbnail);
    void progressChanged(int value);
    void finished();

private:
    void joinBackground();
    // Mode 2's run; false when it was stopped.
    [[nodiscard]] bool reloadPages(const std::atomic<bool>& keepGoing, int generation,
                                   platform::ProgressState& progress);
    [[nodiscard]] bool renderPreview(CanvasController& canvas, int slot, int generation, platform::ProgressState& progress);

    std::unique_ptr<CAlbumData> m_pages;
    std::vector<tagPAGETEMPLATE> m_pairs;
    platform::NamedStorage* m_storage = nullptr;
    int m_mode = 0;
    // The window's settings when the run was prepared: it writes them while
    // the worker runs.
    CanvasViewSettings m_settings;
    QSize m_listThumbnailSize;
    // The run's: the list item size and fly-page setting when it was prepared.
    QSize m_runThumbnailSize;
    bool m_runFlyPageEdit = false;
    bool m_inBackground = false; // the prepared run is StartInBackground's
    std::atomic<bool> m_complete{false};
    std::atomic<int> m_generation{0};
    // Taken when the run is prepared, on the window's thread: a stop that
    // comes before the worker starts must still make its posts stale.
    int m_runGeneration = 0;
    std::vector<const void*> m_preparedFrom;
    // Pages drawn in this run, for its progress.
    std::mutex m_doneLock;
    int m_done = 0;
    std::thread m_background;
    std::atomic<bool> m_backgroundGoing{false};
    std::atomic<bool> m_backgroundKeepGoing{false};
};
