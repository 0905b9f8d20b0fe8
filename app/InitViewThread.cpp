#include "app/InitViewThread.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/PageRenderer.h"
#include "document/tagALBUMTYPE.h"
#include "platform/CrossThread.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"
#include "app/PhotoListPages.h"
#include "app/ThumbnailWorker.h"
#include "imaging/RunOnThreads.h"

InitViewThread::InitViewThread(QObject* parent) : QObject(parent) {}

InitViewThread::~InitViewThread()
{
    Stop();
    joinBackground();
}

void InitViewThread::Stop()
{
    ++m_generation;
    m_backgroundKeepGoing = false;
}

void InitViewThread::joinBackground()
{
    // The run only posts to this thread, never waits on it: a plain join
    // ends once the page it is on is drawn.
    if (m_background.joinable())
        m_background.join();
}

void InitViewThread::StartInBackground()
{
    joinBackground();
    if (!m_pages || m_mode != kReloadPages)
        return;
    m_backgroundKeepGoing = true;
    m_backgroundGoing = true;
    m_inBackground = true;
    m_background = std::thread([this] {
        platform::ProgressState progress;
        try {
            Run(m_backgroundKeepGoing, progress);
        } catch (...) {
            // A page that cannot be drawn keeps no preview: the page list
            // draws its own, and the page its preview when shown.
        }
        m_backgroundGoing = false;
    });
}

bool InitViewThread::IsRunningInBackground() const
{
    return m_backgroundGoing && m_backgroundKeepGoing;
}

bool InitViewThread::IsPreparedPage(const CAlbumData& album, int slot) const
{
    return slot >= 0 && slot < int(m_preparedFrom.size()) && slot < album.GetSlotCount() &&
           m_preparedFrom[size_t(slot)] == album.GetCurrentPage(slot);
}

int InitViewThread::ProgressAfter(int slot, int slotCount)
{
    if (slotCount <= 2 || slot > slotCount - 2 || slot < 0)
        return -1;
    return (slotCount - slot - 2) * 200 / (slotCount - 2);
}

std::unique_ptr<CAlbumData> InitViewThread::GeometryOf(const CAlbumData& album)
{
    auto copy = std::make_unique<CAlbumData>();
    copy->FromAlbumType(album.ToAlbumType());
    copy->m_binding = album.m_binding;
    copy->m_singlePage = album.m_singlePage;
    copy->m_separatePages = album.m_separatePages;
    copy->m_pageCount = album.m_pageCount;
    copy->m_pageWidth = album.m_pageWidth;
    copy->m_pageHeight = album.m_pageHeight;
    copy->m_resolutionX = album.m_resolutionX;
    copy->m_resolutionY = album.m_resolutionY;
    return copy;
}

void InitViewThread::Prepare(const CAlbumData& album, int mode, std::vector<tagPAGETEMPLATE> pairs,
                             platform::NamedStorage* storage)
{
    Stop();
    joinBackground();
    m_runGeneration = m_generation;
    // The worker owns copies: the user interface keeps the album's pages.
    m_pages = GeometryOf(album);
    m_pages->m_pageSlots.resize(size_t(album.GetSlotCount()));
    m_pages->m_ringPositions.assign(size_t(album.GetSlotCount()), 0);
    m_preparedFrom.assign(size_t(album.GetSlotCount()), nullptr);
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        m_pages->m_pageSlots[size_t(slot)] = CAlbumData::MakeRing();
        if (const CCanvasUndo* page = album.GetCurrentPage(slot)) {
            m_pages->m_pageSlots[size_t(slot)]->back() = ClonePageRecord(*page);
            m_preparedFrom[size_t(slot)] = page;
        }
    }
    m_pairs = std::move(pairs);
    m_storage = storage;
    m_mode = mode;
    m_settings = CanvasViewSettings::FromEnv();
    m_runThumbnailSize = m_listThumbnailSize;
    m_inBackground = false;
    m_runFlyPageEdit = Env().m_allowFlyPageEdit != 0;
    m_complete = false;
}

int InitViewThread::Run(const std::atomic<bool>& keepGoing, platform::ProgressState& progress)
{
    const int generation = m_runGeneration;
    m_done = 0;
    if (m_pages) {
        auto afterSlot = [&](int slot, CanvasController& canvas) {
            return renderPreview(canvas, slot, generation, progress) && keepGoing;
        };
        bool complete = true;
        if (m_mode == kApplyTemplates) {
            FillPagesFromTemplatePairs(
                *m_pages, m_pairs, m_storage,
                [&](int slot, CanvasController& canvas) {
                    complete = afterSlot(slot, canvas);
                    return complete;
                },
                m_settings);
        } else if (m_mode == kReloadPages) {
            complete = reloadPages(keepGoing, generation, progress);
        }
        m_complete = complete;
    }
    platform::PostTo(
        this,
        [this, generation] {
            if (generation == m_generation)
                emit finished();
        });
    return platform::IDOK;
}

bool InitViewThread::reloadPages(const std::atomic<bool>& keepGoing, int generation, platform::ProgressState& progress)
{
    // Each page is drawn from its own copy and changes no other, so pages
    // are drawn side by side on the free cores, each by a canvas of its own,
    // taken from the last slot down to the cover. A run in the background
    // draws them in turn: the user works meanwhile, and the window's own
    // drawing gets the helpers.
    const int n = m_pages->GetSlotCount();
    std::atomic<bool> stopped{false};
    const auto drawPage = [&](size_t i) {
        if (stopped)
            return;
        const int slot = n - 1 - int(i);
        CanvasController canvas(nullptr, nullptr);
        canvas.UseSettings(m_settings);
        canvas.ShowAlbumPage(*m_pages, slot);
        if (!renderPreview(canvas, slot, generation, progress) || !keepGoing)
            stopped = true;
    };
    if (m_inBackground || !RunOnThreads(size_t(n), drawPage)) {
        for (size_t i = 0; i < size_t(n); ++i)
            drawPage(i);
    }
    return !stopped;
}

bool InitViewThread::renderPreview(CanvasController& canvas, int slot, int generation,
                                   platform::ProgressState& progress)
{
    // Composed as the canvas composes its page, without the canvas's render
    // step, which also takes pending page styles of the format dialogs (they
    // belong to the user interface's canvas).
    ScreenRenderOptions options;
    options.zoom = canvas.ZoomFactor();
    const CanvasViewSettings view = canvas.Settings();
    options.dpiX = view.dpiX;
    options.dpiY = view.dpiY;
    PageContent content = canvas.Content();
    const QImage preview = PageRenderer::RenderPage(content, options);
    const int slotCount = m_pages->GetSlotCount();
    QImage thumbnail;
    if (!m_runThumbnailSize.isEmpty() && !preview.isNull()) {
        // As the page list draws an item from a preview.
        thumbnail = ThumbnailWorker::FitOnWhite(preview, m_runThumbnailSize);
        ThumbnailWorker::DrawPageOutline(thumbnail, *m_pages,
                                         slot + 1 == slotCount ? CAlbumParam::kLastSpreadSlot : slot, m_runFlyPageEdit);
    }
    // Pages end in any order: the progress counts the pages drawn, as if
    // they had come from the last down, and goes out in the order it grows.
    const std::lock_guard lock(m_doneLock);
    const int value = ProgressAfter(slotCount - ++m_done, slotCount);
    if (value >= 0)
        progress.SetPosition(value);
    platform::PostTo(
        this,
        [this, generation, slot, preview, thumbnail, value] {
            if (generation != m_generation)
                return;
            emit pageRendered(slot, preview, thumbnail);
            if (value >= 0)
                emit progressChanged(value);
        });
    return generation == m_generation;
}

bool InitViewThread::InstallPages(CAlbumData& album)
{
    if (m_mode != kApplyTemplates || !m_complete || !m_pages || m_pages->GetSlotCount() != album.GetSlotCount())
        return false;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        album.SetPageSlot(slot, std::move(m_pages->m_pageSlots[size_t(slot)]));
        if (slot < int(album.m_ringPositions.size()))
            album.m_ringPositions[size_t(slot)] = m_pages->m_ringPositions[size_t(slot)];
    }
    m_pages.reset();
    m_complete = false;
    return true;
}
