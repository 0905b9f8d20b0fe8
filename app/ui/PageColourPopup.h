#pragma once

class CFolvexView;

// The page colour popup of the view's page button (skinned style): a colour
// menu with the automatic entry, the grid, more colours and fill effects,
// writing the page background (target 3). One menu at a time; it is made
// again after it closed.
void InstallPageColourPopup(CFolvexView& view);
