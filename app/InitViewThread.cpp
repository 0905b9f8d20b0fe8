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
    m_complete = false;
}

int InitViewThread::Run(const std::atomic<bool>& keepGoing, platform::ProgressState& progress)
{
    const int generation = m_runGeneration;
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
            CanvasController canvas(nullptr, nullptr);
            canvas.UseSettings(m_settings);
            for (int slot = m_pages->GetSlotCount() - 1; slot >= 0 && complete; --slot) {
                canvas.ShowAlbumPage(*m_pages, slot);
                complete = afterSlot(slot, canvas);
            }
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
    const int value = ProgressAfter(slot, m_pages->GetSlotCount());
    if (value >= 0)
        progress.SetPosition(value);
    platform::PostTo(
        this,
        [this, generation, slot, preview, value] {
            if (generation != m_generation)
                return;
            emit pageRendered(slot, preview);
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
