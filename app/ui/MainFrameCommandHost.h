/*
 * Joins the frame's commands to the windows: each request of the command interface is overridden
 * here and acts through the one frame reference. The class keeps no other state, so an answer
 * describes the windows as they are at the moment of the call.
 */
#pragma once

#include "app/FrameCommands.h"

class CMainFrame;

// The frame's commands reach the main view, the ribbon and the dialogs
// through this.
class MainFrameCommandHost : public FrameCommandHost {
public:
    // The frame is held by reference and has to outlive this host.
    explicit MainFrameCommandHost(CMainFrame& frame) : m_frame(frame) {}

    // May be null, so callers test it.
    CanvasController* Canvas() override;
    void CanvasCommand(int id) override;
    void SetCanvasZoom(int zoomIndex) override;
    void ShowZoomLevel(int zoomIndex) override;
    void RefreshCanvas() override;
    void PostApplyFormat(int shapeId, int mode) override;
    void RedrawPageBackground() override;
    void RunFillEffects() override;
    void Relayout() override;
    void RebuildColorGallery(int moreColoursId, int fillEffectsId, int galleryId) override;
    void ClearGallerySelection(int galleryId) override;
    void SelectGalleryItem(int galleryId, int item) override;
    // Gives -1 when nothing is selected or the typed text differs from the current item.
    int ComboSelection(int comboId) override;
    int ComboCount(int comboId) override;
    QString ComboItemText(int comboId, int item) override;
    QString ComboText(int comboId) override;
    void ApplyPageCount(int index) override;
    int ListKind() override;
    void ListPageTemplatesAgain() override;
    QString AskSavePath(const QString& defaultSuffix, const QString& filter) override;
    QString AskOpenPath(const QString& defaultSuffix, const QString& filter) override;
    // Empty when the user cancels.
    std::optional<COLORREF> AskColour() override;
    bool RunSpacingDialog() override;
    bool RunSolidEffectDialog(CRendImage& element) override;
    bool InstallTemplatePack(const QString& path) override;
    void RunCalendarSetup() override;
    bool ShowHtmlPage(const QString& path) override;
    void ShowWebTemplatePage() override;
    void Report(const QString& message) override;

private:
    CMainFrame& m_frame;
};
