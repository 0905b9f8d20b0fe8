/*
 * Carries out the frame commands' requests through the main view, the ribbon and modal dialogs
 * over the frame. The view and the ribbon are looked up at each call and may be absent: view and
 * gallery requests then do nothing, and queries answer with null, 0, -1, false or an empty string.
 * Some requests go straight to the frame, which finds its own target.
 */
#include "app/ui/MainFrameCommandHost.h"

#include "canvas/CanvasController.h"
#include "elements/text/ui/CSetfontLeading.h"
#include "elements/text/ui/CSolidEffect.h"
#include "library/LibraryFolders.h"
#include "library/PackFile.h"
#include "platform/Messages.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/FileQuestion.h"
#include "app/ui/RibbonBar.h"
#include "app/ui/RibbonGallery.h"

#include <QColorDialog>
#include <QComboBox>

namespace {

// Gives null without a ribbon, so each caller tests the result before using it.
QComboBox* combo(CMainFrame& frame, int id)
{
    return frame.Ribbon() ? frame.Ribbon()->Combo(id) : nullptr;
}


} // namespace

CanvasController* MainFrameCommandHost::Canvas()
{
    return m_frame.View() ? m_frame.View()->Controller() : nullptr;
}

void MainFrameCommandHost::CanvasCommand(int id)
{
    m_frame.SendToCanvas(id);
}

void MainFrameCommandHost::SetCanvasZoom(int zoomIndex)
{
    m_frame.CanvasSetZoom(zoomIndex);
}

void MainFrameCommandHost::ShowZoomLevel(int zoomIndex)
{
    m_frame.ShowZoomLevel(zoomIndex);
}

void MainFrameCommandHost::RefreshCanvas()
{
    if (CFolvexView* view = m_frame.View())
        view->RefreshCanvas(0);
}

void MainFrameCommandHost::PostApplyFormat(int shapeId, int mode)
{
    if (CFolvexView* view = m_frame.View())
        view->PostApplyCurrentStyle(shapeId, mode);
}

void MainFrameCommandHost::RedrawPageBackground()
{
    if (CFolvexView* view = m_frame.View())
        view->PageBackgroundChanged();
}

void MainFrameCommandHost::RunFillEffects()
{
    if (CFolvexView* view = m_frame.View())
        view->RunFillEffects();
}

void MainFrameCommandHost::Relayout()
{
    if (CFolvexView* view = m_frame.View())
        view->Relayout();
}

void MainFrameCommandHost::RebuildColorGallery(int moreColoursId, int fillEffectsId, int galleryId)
{
    m_frame.BuildColorGallery(moreColoursId, fillEffectsId, galleryId);
}

void MainFrameCommandHost::ClearGallerySelection(int galleryId)
{
    m_frame.ClearGallerySelection(galleryId);
}

void MainFrameCommandHost::SelectGalleryItem(int galleryId, int item)
{
    // The ribbon is tested first and then the gallery, so a missing one of either leaves the
    // selection alone.
    if (RibbonGallery* gallery = m_frame.Ribbon() ? m_frame.Ribbon()->Gallery(galleryId) : nullptr)
        gallery->SelectItem(item);
}

int MainFrameCommandHost::ComboSelection(int comboId)
{
    // An editable box can keep its current index while other text is typed. With item 2 reading
    // "12" and "13" typed over it, the texts differ and the answer is -1, not 2.
    QComboBox* c = combo(m_frame, comboId);
    // Typed text that names no item is no selection.
    return c && c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex()) ? c->currentIndex() : -1;
}

int MainFrameCommandHost::ComboCount(int comboId)
{
    QComboBox* c = combo(m_frame, comboId);
    return c ? c->count() : 0;
}

QString MainFrameCommandHost::ComboItemText(int comboId, int item)
{
    QComboBox* c = combo(m_frame, comboId);
    return c ? c->itemText(item) : QString();
}

QString MainFrameCommandHost::ComboText(int comboId)
{
    QComboBox* c = combo(m_frame, comboId);
    return c ? c->currentText() : QString();
}

void MainFrameCommandHost::ApplyPageCount(int index)
{
    if (CFolvexView* view = m_frame.View())
        view->ApplyPageCount(index);
}

int MainFrameCommandHost::ListKind()
{
    return m_frame.View() ? m_frame.View()->ListKind() : 0;
}

void MainFrameCommandHost::ListPageTemplatesAgain()
{
    if (CFolvexView* view = m_frame.View()) {
        // The kind is set first, so that command 115 runs with kind 1 already in place.
        view->SetListKind(1);
        view->OnCommand(115);
    }
}

QString MainFrameCommandHost::AskSavePath(const QString& defaultSuffix, const QString& filter)
{
    // No name is proposed here, so the dialog opens without a chosen file.
    return AskFilePath(&m_frame, QFileDialog::AcceptSave, defaultSuffix, filter);
}

QString MainFrameCommandHost::AskOpenPath(const QString& defaultSuffix, const QString& filter)
{
    return AskFilePath(&m_frame, QFileDialog::AcceptOpen, defaultSuffix, filter);
}

std::optional<COLORREF> MainFrameCommandHost::AskColour()
{
    const QColor colour = QColorDialog::getColor(Qt::white, &m_frame);
    // An invalid colour means the dialog was cancelled. The empty optional keeps that apart from
    // black, which is a valid choice.
    if (!colour.isValid())
        return std::nullopt;
    return MakeColorRef(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

bool MainFrameCommandHost::RunSpacingDialog()
{
    return CSetfontLeading::Run(&m_frame);
}

bool MainFrameCommandHost::RunSolidEffectDialog(CRendImage& element)
{
    // The callback looks the canvas up each time it is called instead of keeping a pointer, and
    // draws nothing when there is none.
    CSolidEffect dialog(
        &element,
        [this] {
            if (CanvasController* canvas = Canvas())
                canvas->RenderPage(1, 1, 1, 1);
        },
        &m_frame);
    return dialog.exec() == QDialog::Accepted;
}

bool MainFrameCommandHost::InstallTemplatePack(const QString& path)
{
    // The leading :: reaches the global function; without it the name would find this method,
    // which takes one argument. A result of 1 alone counts as success.
    return ::InstallTemplatePack(path, library_folders::Writable(QStringLiteral("template")), 0) == 1;
}

void MainFrameCommandHost::RunCalendarSetup()
{
    m_frame.RunCalendarSetup();
}

bool MainFrameCommandHost::ShowHtmlPage(const QString& path)
{
    // False covers both a missing view and a view that did not show the page.
    return m_frame.View() && m_frame.View()->ShowHtmlPage(path);
}

void MainFrameCommandHost::ShowWebTemplatePage()
{
    if (CFolvexView* view = m_frame.View())
        view->ShowWebTemplatePage();
}

void MainFrameCommandHost::Report(const QString& message)
{
    platform::ShowMessage(message, platform::MB_OK | platform::MB_ICONWARNING);
}
