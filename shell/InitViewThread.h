#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

class CAlbumData;

// The page initialisation of an opened album: every page, from the last
// slot down to the cover, is placed and rendered once by a canvas
// controller of the thread's own, from copies of the pages, so that every
// page has its preview. It runs beside the user interface (the first page
// is shown at once) and hands each preview over through a queued signal.
class InitViewThread : public QObject {
    Q_OBJECT
public:
    explicit InitViewThread(QObject* parent = nullptr);
    ~InitViewThread() override;

    // Copies the album's pages (on the calling thread) and starts.
    void Start(const CAlbumData& album);
    // Asks the thread to end after the page it renders and waits for it.
    void Stop();
    bool Running() const { return m_running.load(); }
    // 0..200 as the pages are done (not written for fewer than 3 slots).
    int Progress() const { return m_progress.load(); }
    // The progress after slot was rendered, of slotCount slots; -1 when
    // none is written.
    static int ProgressAfter(int slot, int slotCount);
    // What the page renderer and placement read of an album, without its pages.
    static std::unique_ptr<CAlbumData> GeometryOf(const CAlbumData& album);

signals:
    void pageRendered(int slot, const QImage& preview);
    void progressChanged(int value);
    void finished();

private:
    void run(std::stop_token stop, const CAlbumData& pages, int generation);

    std::jthread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_progress{0};
    int m_generation = 0;
};
