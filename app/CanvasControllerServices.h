#pragma once

#include "document/CanvasServices.h"

class CanvasController;
class CFolvexDoc;
class CommandReceiver;

// The page canvas as the document model and the format code see it: the
// controller's state and operations, and the canvas's command map for the
// operations the canvas runs as commands. Operations whose command the
// canvas does not handle yet do nothing (ExecuteCommand reports false).
class CanvasControllerServices : public CanvasServices {
public:
    CanvasControllerServices(CanvasController& canvas, CommandReceiver& commands, CFolvexDoc* document);

    CRendImage* GetSelectedElement() override;
    int GetSelectedType() override;
    int SelectedIndex() const override;
    int ElementCount() const override;
    void GetTextEditState(tagCARETINFO& caret) override;
    int TextEditState() const override;

    void RenderPage() override;
    QImage RenderPageBitmap(int pageSlot) override;
    // The slot's page fitted into a size, with the guide marks (the album
    // preview); the current slot is taken from the canvas, others from the album.
    QImage RenderPageImage(int pageSlot, QSize size);

    int ToolMode() const override;
    void SetToolMode(int mode) override;
    bool GlyphEditing() const override;
    void SetGlyphEditing(bool on) override;

    void OnInvertClip() override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void Rotate90() override;
    void OnFontMorph() override;
    void ExecuteCommand(int commandId) override;
    bool Execute(int commandId);

    bool UsesResource(const std::string& name) const override;
    bool SavePageAsTemplate(const QString& path) override;

private:
    QImage renderSlot(int pageSlot, int width, int height, bool albumSize, bool guides);

    CanvasController& m_canvas;
    CommandReceiver& m_commands;
    CFolvexDoc* m_document;
};
