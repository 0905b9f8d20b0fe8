#pragma once

class CanvasController;
class QWidget;

// The dialogs the canvas runs on its elements (photo processing,
// transparency, rotation angle), installed into the controller by its
// window.
void InstallCanvasDialogs(CanvasController& controller, QWidget* parent);
