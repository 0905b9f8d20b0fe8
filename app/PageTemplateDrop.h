#pragma once

#include <QString>

class CanvasController;
class DocumentCommands;

// A page template put onto the canvas's page: from a library drop (category
// of the page-template list, -1 none; side 1 left or whole, 2 right) and from
// the page initialisation of a photo list. The item of a whole template
// (category 0) opens the template's sample album through the album commands
// instead, when it has one and documents is given. The page changes in one
// undo step and is drawn again; a damaged template says why and leaves the
// page as it was. 1 when a template or a sample album was applied.
[[nodiscard]] int DropPageTemplate(CanvasController& canvas, const QString& path, int category, int side,
                                   DocumentCommands* documents);

// The library's readers of page templates, picture templates and combined
// pictures for the canvas's drops; documents opens sample albums. null
// documents takes them out again (the main view's end).
void InstallCanvasTemplateReaders(DocumentCommands* documents);
