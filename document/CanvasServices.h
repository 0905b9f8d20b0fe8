#pragma once

#include "document/CanvasToolMode.h"
#include "document/CommandIds.h"

#include <QImage>
#include <QString>

#include <string>

class CRendImage;
struct tagCARETINFO;


// What the document model and the text and format code use of the page
// canvas. The canvas implements it; the main view hands it out
// (MainViewServices::Canvas). No widget is reached through it.
class CanvasServices {
public:
    virtual ~CanvasServices() = default;

    // The selected element, or null when none is selected or it is deleted.
    virtual CRendImage* GetSelectedElement() = 0;
    // Its element kind, or -1.
    virtual int GetSelectedType() = 0;
    // The selected index (-1 none) and the page's element count.
    virtual int SelectedIndex() const = 0;
    virtual int ElementCount() const = 0;
    // Clears words 3 to 10 and 13 of the caret record, then copies the
    // canvas's own record when a text element is being edited.
    virtual void GetTextEditState(tagCARETINFO& caret) = 0;
    // The text-editing state: 0 off, 1 typing, 2 pressed on text, 3 drop
    // target (a calendar keeps its picked cell only while it is not 0).
    virtual int TextEditState() const { return 0; }

    // Recomposes the current page at the zoom factor and repaints.
    virtual void RenderPage() = 0;
    // The page of a slot at output resolution, for export, print and upload;
    // holds the environment's output rendering flag for the time of the
    // render (OutputRenderingScope).
    virtual QImage RenderPageBitmap(int pageSlot) = 0;

    virtual int ToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;
    // Set while the selected art font is in glyph editing; cleared by the
    // format controls before every format change.
    [[nodiscard]] virtual bool GlyphEditing() const = 0;
    virtual void SetGlyphEditing(bool on) = 0;

    virtual void OnInvertClip() = 0;
    virtual void FlipHorizontal() = 0;
    virtual void FlipVertical() = 0;
    virtual void Rotate90() = 0;
    virtual void OnFontMorph() = 0;
    // A canvas command id, as if sent to the canvas window.
    virtual void ExecuteCommand(int commandId) = 0;

    // Whether the page held by the canvas uses a picture or resource name.
    [[nodiscard]] virtual bool UsesResource(const std::string& name) const = 0;
    // Writes the current page as a page-template file (".mbk").
    [[nodiscard]] virtual bool SavePageAsTemplate(const QString& path) = 0;
};
