#pragma once

#include "app/CommandReceiver.h"
#include "app/ThumbnailLayout.h"
#include "app/ThumbnailWorker.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QStringList>

class QMimeData;

#include <array>
#include <memory>
#include <vector>

class CFolvexView;
class QToolButton;

// The main view's thumbnail pane ("thumbwindow", 103): the pictures or
// templates of a library folder, or the album's pages, as one row or column
// of thumbnails made by a worker thread. Items are drag sources; the album
// page list takes page drags, and its page commands run PageCommands. The
// rules live in ThumbnailListing, ThumbnailLayout and PageCommands; this
// window turns events into their calls and paints.
class CImageListView : public QAbstractScrollArea, public CommandReceiver {
    Q_OBJECT
public:
    static constexpr int kDeleteTemplateCommand = 176;

    // view: the main view the page list switches pages in (may be null).
    explicit CImageListView(CFolvexView* view, QWidget* parent = nullptr);
    ~CImageListView() override;

    // Reloads the list for m_kind, m_folder and m_category and starts the
    // thumbnails (stopping a running worker first).
    void FillList();
    // The album page list: its names and the pages to draw.
    void FillPages(const QStringList& names, ThumbnailWorker::PageJob job, int selected);
    // The page list's items without their thumbnails, which StartPageThumbnails
    // then draws (the job has one page or preview for each item).
    void ShowPages(const QStringList& names, int selected);
    void StartPageThumbnails(ThumbnailWorker::PageJob job);
    // One page's thumbnail from its new preview (the page list only), drawn
    // as the list draws its items.
    void SetPageThumbnail(int slot, const QImage& preview, const CAlbumData& album);
    // The same with the item already drawn; false (nothing changed) when it
    // is not of the list's item size.
    [[nodiscard]] bool SetPageThumbnailDrawn(int slot, const QImage& item);
    void RestoreScrollPos(int category, int kind, bool reset);
    void RecalcScrollSizes();
    void StopThumbnailThread();
    void EnsureItemVisible();

    bool OnCommand(int id) override;

    // What a drag of the item carries (a library item in the program's own
    // form, an album page as its page text), and its tooltip.
    std::unique_ptr<QMimeData> DragData(int item) const;
    QString ToolTipText(int item) const;
    // The page that uses the item's photo, or -1.
    int UsedOnPage(int item) const;
    const ThumbnailLayout& Layout() const { return m_layout; }
    [[nodiscard]] bool WorkerRunning() const { return m_worker.Running(); }
    const QImage& Thumb(int item) const { return m_thumbs[size_t(item)]; }
    QToolButton* DeleteButton() const { return m_deleteButton; }

    // The design's members.
    QString m_folder;
    QStringList m_files;
    std::vector<QImage> m_thumbs;
    int m_loadedCount = 0;
    int m_kind = 1;
    int m_selectedItem = -1;
    int m_deletable = 0;
    int m_category = 0;
    int m_firstVisible = 0;
    int m_rebuildCache = 0;
    int m_insertMark = -1;
    std::array<std::array<int, 20>, 8> m_rememberedFirst{};

signals:
    // A list finished its thumbnails (benchmarks and tests wait for it).
    void thumbnailsDone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onThumbnail(int generation, int item, const QImage& picture);
    void onWorkerFinished(int generation);
    void resetItems(int count);
    void syncLayout();
    int scrollPosition() const;
    int along(const QPoint& p) const;
    int clientLength() const;
    void selectItem(int item);
    void showDeleteButton();
    void deleteUserTemplate();
    void runPageCommand(int id);
    int rememberedSlot() const;

    CFolvexView* m_view;
    ThumbnailLayout m_layout;
    ThumbnailWorker m_worker;
    float m_rate = 0.0f;
    QToolButton* m_deleteButton = nullptr;
    QPoint m_pressPoint;
    int m_pressedItem = -1;
};
