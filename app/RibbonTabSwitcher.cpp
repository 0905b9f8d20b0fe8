/*
 * Decides when the ribbon jumps to the format category and when it goes back, from the current
 * input and two remembered values: the category that was left, and whether the switcher itself
 * made the jump.
 */
#include "app/RibbonTabSwitcher.h"

#include "document/CanvasToolMode.h"
#include "document/CommandIds.h"


int RibbonTabSwitcher::Switch(const Input& in)
{
    if (in.minimised) {
        m_categorySwitched = 0;
        return -1;
    }
    int result = -1;
    // The flag keeps a lasting selection from pulling the user back after they chose another
    // category.
    if ((in.singleSelection && m_categorySwitched == 0) || in.drawingInput) {
        if (in.activeCategory != kFormatCategory) {
            m_previousCategory = in.activeCategory;
            m_categorySwitched = 1;
        }
        result = kFormatCategory;
    }
    if (in.singleSelection)
        return result;
    // If the format category was already active at selection, the flag stayed 0 and nothing is
    // restored.
    if (m_previousCategory >= 0 && in.activeCategory == kFormatCategory && m_categorySwitched == 1)
        result = m_previousCategory;
    m_categorySwitched = 0;
    return result;
}

bool RibbonTabSwitcher::Ignored(bool albumOpen, int selectedKind)
{
    return !albumOpen || selectedKind == 12 || selectedKind == 2;
}

bool RibbonTabSwitcher::DrawingInput(int toolMode)
{
    // The range test relies on the numeric order of the tool modes.
    return toolMode == TM_TEXT_PATH || toolMode == TM_SPLINE_INPUT ||
           (toolMode >= TM_POLYLINE_INPUT && toolMode <= TM_CLIP_SHAPE4);
}
