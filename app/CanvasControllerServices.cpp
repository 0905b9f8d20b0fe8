/*
 * Presents a CanvasController through the CanvasServices interface. Queries and mode switches go
 * straight to the controller, while flips, rotation, clip inversion and morphing are sent as
 * command ids through the CommandReceiver. Slot rendering chooses between the live canvas and a
 * temporary controller. The canvas and the receiver are held by reference and must outlive this
 * object; the document may be null, and slot renders then come back empty.
 */
#include "app/CanvasControllerServices.h"

#include "canvas/CanvasController.h"
#include "canvas/PageTemplateWriter.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/OutputRenderingScope.h"
#include "elements/text/tagCARETINFO.h"
#include "document/CommandIds.h"
#include "app/CommandReceiver.h"

CanvasControllerServices::CanvasControllerServices(CanvasController& canvas, CommandReceiver& commands,
                                                   CFolvexDoc* document)
    : m_canvas(canvas), m_commands(commands), m_document(document)
{
}

CRendImage* CanvasControllerServices::GetSelectedElement()
{
    return m_canvas.GetSelectedElement();
}

int CanvasControllerServices::GetSelectedType()
{
    return m_canvas.GetSelectedType();
}

int CanvasControllerServices::SelectedIndex() const
{
    return m_canvas.Selected();
}

int CanvasControllerServices::ElementCount() const
{
    return int(m_canvas.Elements().size());
}

// The controller works on the Words form, so the caret is converted there and back. Starting from
// the caret's own words keeps what the controller leaves untouched.
void CanvasControllerServices::GetTextEditState(tagCARETINFO& caret)
{
    tagCARETINFO::Words words = caret.ToWords();
    m_canvas.GetTextEditState(words);
    caret = tagCARETINFO::FromWords(words);
}

int CanvasControllerServices::TextEditState() const
{
    return m_canvas.EditState();
}

void CanvasControllerServices::RenderPage()
{
    m_canvas.RenderPage(1, 1, 1, 1);
}

QImage CanvasControllerServices::renderSlot(int pageSlot, int width, int height, bool albumSize, bool guides)
{
    // Without a document or an album, or with a slot outside 0 to GetSlotCount() - 1, the result
    // is a null image, which callers have to expect.
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || pageSlot < 0 || pageSlot >= album->GetSlotCount())
        return {};
    // The slot on screen is drawn from the canvas itself, not from its stored page.
    if (pageSlot == m_document->m_currentSlot)
        return m_canvas.RenderPageBitmap(width, height, guides ? 1 : 0, albumSize ? 1 : 0, 0);
    // Another slot: its stored page, placed by a controller of its own so
    // that the canvas's page, selection and zoom stay as they are.
    CanvasController other;
    other.ShowAlbumPage(*album, pageSlot);
    return other.RenderPageBitmap(width, height, guides ? 1 : 0, albumSize ? 1 : 0, 0);
}

QImage CanvasControllerServices::RenderPageBitmap(int pageSlot)
{
    // A named object, so that it lives until renderSlot has returned and covers the whole render.
    const OutputRenderingScope output;
    return renderSlot(pageSlot, 0, 0, true, false);
}

QImage CanvasControllerServices::RenderPageImage(int pageSlot, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    // The preview shows the book: fold, spine and the halves left empty.
    return renderSlot(pageSlot, size.width(), size.height(), false, true);
}

int CanvasControllerServices::ToolMode() const
{
    return m_canvas.ToolMode();
}

void CanvasControllerServices::SetToolMode(int mode)
{
    m_canvas.SetToolMode(mode);
}

bool CanvasControllerServices::GlyphEditing() const
{
    return m_canvas.GlyphEditing();
}

void CanvasControllerServices::SetGlyphEditing(bool on)
{
    m_canvas.SetGlyphEditing(on);
}

bool CanvasControllerServices::Execute(int commandId)
{
    return m_commands.OnCommand(commandId);
}

// Drops the result, as the interface returns nothing; Execute tells whether the command was
// handled.
void CanvasControllerServices::ExecuteCommand(int commandId)
{
    Execute(commandId);
}

void CanvasControllerServices::OnInvertClip()
{
    Execute(ID_INVERT_CLIP);
}

void CanvasControllerServices::FlipHorizontal()
{
    Execute(IDC_HORZFLIP);
}

void CanvasControllerServices::FlipVertical()
{
    Execute(IDC_VERTFLIP);
}

void CanvasControllerServices::Rotate90()
{
    Execute(IDR_ROTATE90);
}

void CanvasControllerServices::OnFontMorph()
{
    Execute(IDC_FONTMORPH);
}

bool CanvasControllerServices::UsesResource(const std::string& name) const
{
    const auto uses = [&name](const CRendImage* e) { return e && e->UsesPictureName(name); };
    for (const auto& e : m_canvas.Elements()) {
        if (uses(e.get()))
            return true;
    }
    for (const auto& b : m_canvas.Backgrounds()) {
        if (uses(b.get()))
            return true;
    }
    // Without the check for an empty name, a base picture that has no name would count as a use of
    // it.
    return !name.empty() && m_canvas.BasePicture().m_name == name;
}

bool CanvasControllerServices::SavePageAsTemplate(const QString& path)
{
    const PageTemplateWriter::Result result = PageTemplateWriter(m_canvas).Save(PageTemplateWriter::kFixed, path);
    // A template written with pictures missing still counts as saved; any other outcome is
    // reported as false.
    return result == PageTemplateWriter::Result::Written || result == PageTemplateWriter::Result::PicturesMissing;
}
