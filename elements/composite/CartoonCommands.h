#pragma once

#include "document/CommandIds.h"

#include <memory>

class CCartoonElement;
class CCartoonImage;
class CRendImage;

// Commands on comic elements, shared by the main frame, the balloon menus
// and the canvas. The edits change balloons only; the caller pushes the undo
// step and redraws.
namespace cartoon {

// The lead-line menu's own item ids.
enum LeadMenuItem : int {
    IDM_ADDLEAD = 32848,
    IDM_ARCLEAD = 32849,
    IDM_LINELEAD = 32850,
    IDM_BEADLEAD = 32852,
    IDM_DELETELEAD = 32853,
    IDM_FIXSHAPE = 32854,
};

// The balloon the commands act on: the one whose text is edited (edit
// state 2), else the selected one, balloon 0 when that is not valid; it
// becomes the selected balloon. Null without balloons.
CCartoonElement* CurrentBalloon(CCartoonImage& element);

// Appends a tip: the last one turned by 36 degrees about the frame centre
// (a balloon without tips gets none). False when nothing changed.
bool AddLeadLine(CCartoonImage& element);
// Removes the last tip when there are at least two.
bool DeleteLeadLine(CCartoonImage& element);
bool SetLeadKind(CCartoonImage& element, int leadKind);
// Switches the adjust handles of the balloon's outline on or off.
bool ToggleOutlineHandles(CCartoonImage& element);
// Runs one of the lead-line commands above by its main-frame or menu id,
// then recomputes the element and marks it for rendering. False for another
// id or when nothing changed.
bool RunBalloonCommand(CCartoonImage& element, int commandId);

// Lead kind of balloons made for a picker id: bead chains for 855, 857,
// 975 and 977, curved wedges else.
int LeadKindForShape(int shapeId);

// A new comic element at (x, y), a square of the side, holding one balloon
// of the picker id (850 to 857); null for an id without a body shape.
std::unique_ptr<CCartoonImage> NewCartoonElement(int shapeId, float x, float y, float side);
// Appends a balloon of the picker id (970 to 977) below right of the last
// balloon, of its size, and selects it. False when the element has no
// balloon or the id no body shape.
bool ExtendCartoon(CCartoonImage& element, int shapeId);
// The balloon the delete command takes (the edited one in edit state 2,
// which becomes the selected one, else the selected one), or -1 for none.
int BalloonToDelete(CCartoonImage& element);
// Deletes the current balloon (the edited one in edit state 2, else the
// selected one); deleting balloon 0 hands its tips to balloon 1. An element
// left without balloons is disabled. False when no balloon was deleted.
bool DeleteBalloon(CCartoonImage& element);
// A comic element made from a shape element (its outline cloned into one
// balloon), or null when the element has no outline.
std::unique_ptr<CCartoonImage> ShapeToCartoon(const CRendImage& shape);

} // namespace cartoon
