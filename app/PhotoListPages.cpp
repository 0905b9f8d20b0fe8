/*
 * Puts page templates onto the pages of an album by means of a local canvas. Each filled slot goes
 * through the same round: place the page, take a copy, let the templates change the copy, load it
 * back, store it into the slot. A failure doesn't stop the round; its message waits until the loop
 * ends.
 */
#include "app/PhotoListPages.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "library/PageTemplateApply.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

int FillPagesFromTemplatePairs(CAlbumData& album, const std::vector<tagPAGETEMPLATE>& pairs,
                               platform::NamedStorage* storage, const AfterTemplateSlot& afterSlot,
                               const CanvasViewSettings& settings)
{
    CanvasController canvas(nullptr, nullptr);
    canvas.UseSettings(settings);
    canvas.OnInitialUpdate();
    const int slotCount = static_cast<int>(album.m_pageSlots.size());
    int applied = 0;
    QString firstFailure;
    for (int slot = slotCount - 1; slot >= 0; --slot) {
        canvas.ShowAlbumPage(album, slot);
        // With 3 slots and 2 pairs, slot 2 is only placed and shown to afterSlot; nothing is
        // stored back for it.
        if (slot < static_cast<int>(pairs.size())) {
            std::unique_ptr<CCanvasUndo> page = canvas.SnapshotPage();
            const TemplateTarget target{page.get(), album.m_singlePage != 0, storage};
            const tagPAGETEMPLATE& pair = pairs[size_t(slot)];
            int side = 1;
            for (const std::string* file : {&pair.left, &pair.right}) {
                if (!file->empty()) {
                    QString message;
                    if (ApplyPageTemplate(target, platform::StoredPathToLocal(*file), -1, side, &message))
                        ++applied;
                    else if (firstFailure.isEmpty() && !message.isEmpty())
                        firstFailure = message;
                }
                // Set even when the left path is empty, so a right template alone still lands on
                // side 2.
                side = 2;
            }
            // target holds a bare pointer to the page, so ownership moves to the canvas only after
            // both sides are done.
            canvas.LoadPage(std::move(page));
            canvas.StorePageInto(album, slot);
        }
        if (afterSlot && !afterSlot(slot, canvas))
            break;
    }
    if (!firstFailure.isEmpty())
        platform::ShowMessage(firstFailure);
    return applied;
}
