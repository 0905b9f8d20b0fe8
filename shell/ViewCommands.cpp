/*
 * Carries out main view commands on the selected element, the undo history and the album's page
 * count. Each method asks the host for the controller or document anew and does nothing to them if
 * they are missing. Changes go to the canvas or album first, and the host is told afterwards to
 * refresh what it shows. The page count list and the options behind it are kept between calls, so
 * an index chosen from the list is valid for ApplyPageCount.
 */
#include "shell/ViewCommands.h"

#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/MainViewServices.h"
#include "elements/text/CArtfont.h"

void ViewCommands::ApplyFormat(int shapeId, int mode)
{
    CanvasController* canvas = m_host.Controller();
    // With no valid selection nothing is changed and no undo step is pushed.
    if (!canvas || canvas->m_selected < 0 || canvas->m_selected >= int(canvas->m_elements.size()))
        return;
    CRendImage& e = *canvas->m_elements[std::size_t(canvas->m_selected)];
    // The undo step has to be taken before the switch changes the element or the tool mode. A live
    // format dialog has already taken one, and a second would split a single edit in two.
    if (!Env().m_formatDialogLive)
        canvas->PushUndo(true);
    switch (e.m_kind) {
    case kElementArtFont:
        e.m_enteredPoints.clear();
        e.m_enteredPoints.shrink_to_fit();
        canvas->m_toolMode = TM_SELECT;
        // Only the low 16 bits count here, so 0x1000E starts a text path just as 14 does; the
        // typing code below must match in full.
        if ((mode & 0xFFFF) == kApplyFollowPath) {
            canvas->m_toolMode = TM_TEXT_PATH;
        } else if (mode == kApplyStartTyping) {
            m_host.CanvasCommand(MSG_EDIT_SELECTED);
        } else {
            // Outside edit state 1 the selection end is pulled back to its start, so the style
            // does not meet a leftover range of selected characters.
            if (canvas->m_editState != 1) {
                if (auto* text = dynamic_cast<CArtfont*>(&e)) {
                    text->m_selEndLine = text->m_selStartLine;
                    text->m_selEndChar = text->m_selStartChar;
                }
            }
            e.ApplyCurrentStyle(shapeId & 0xFFFF);
            e.m_reRender = 1;
        }
        break;
    case kElementPhoto:
    case kElementShape:
    case kElementBalloon:
    case kElementCombinedShape:
    case kElementCalendar:
        e.ApplyCurrentStyle(shapeId & 0xFFFF);
        e.m_reRender = 1;
        break;
    default:
        break;
    }
    canvas->RenderPage(1, 1, 1, 1);
}

void ViewCommands::UndoRedo(bool redo)
{
    CanvasController* canvas = m_host.Controller();
    if (!canvas)
        return;
    // Undo and redo can bring back another zoom, so the old index is read first and the canvas is
    // placed again only if it differs.
    const int zoom = canvas->m_zoomIndex;
    redo ? canvas->Redo() : canvas->Undo();
    if (canvas->m_zoomIndex != zoom)
        m_host.RefreshCanvas();
    canvas->m_toolMode = TM_SELECT;
    m_host.ListRefresh();
}

const std::vector<int>& ViewCommands::LoadPageCountOptions(bool onlyNewType)
{
    const CFolvexDoc* doc = m_host.Document();
    const CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    // Without an album the last list is returned as it is. m_loaded is needed because m_loadedType
    // starts empty and would match an album whose type name is empty.
    if (!album || (onlyNewType && m_loaded && album->m_typeName == m_loadedType))
        return m_pageCounts;
    PageCountOptions options;
    options.Load(album->m_typeName);
    SetPageCountOptions(std::move(options));
    m_loadedType = album->m_typeName;
    m_loaded = true;
    return m_pageCounts;
}

void ViewCommands::SetPageCountOptions(PageCountOptions options)
{
    m_options = std::move(options);
    // Both lists are rebuilt together and in the same order, so position i in m_pageCounts is
    // option i in m_options.
    m_pageCounts.clear();
    for (const PageCountOption& o : m_options.Options())
        m_pageCounts.push_back(int(o.pages));
}

void ViewCommands::ApplyPageCount(int index)
{
    CFolvexDoc* doc = m_host.Document();
    CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    CanvasController* canvas = m_host.Controller();
    if (!album || index < 0 || index >= int(m_options.Options().size()))
        return;
    // The album's pages are what the count applies to: the canvas's page first.
    if (canvas)
        canvas->StorePageInto(*album, doc->m_currentSlot);
    const PageCountChange change = m_options.ApplyPageCount(index, *album, doc->m_currentSlot);
    if (change.changed)
        doc->SetModifiedFlag(true);
    // The page shown so far was stored in the album above, so loading the new slot's page does not
    // lose its edits.
    if (change.slotMoved && canvas) {
        doc->m_currentSlot = change.currentSlot;
        canvas->AfterPlacement(canvas->ShowAlbumPage(*album, change.currentSlot));
    }
    if (change.changed || change.slotMoved)
        m_host.ShowPage(doc->m_currentSlot);
    if (change.refreshCanvas)
        m_host.RefreshCanvas();
}
