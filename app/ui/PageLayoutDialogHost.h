#pragma once

#include <functional>

class CAlbumData;
class CanvasController;
class QWidget;

// Gives the canvas its page layout dialog: the grid the user lays out on
// the page in the canvas (the album says whether it has one page or two).
void InstallPageLayoutDialog(CanvasController& canvas, QWidget* parent, std::function<const CAlbumData*()> album);
