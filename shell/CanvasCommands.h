#pragma once

#include "shell/CommandReceiver.h"

class CanvasController;

// The commands the frame forwards to the canvas that the canvas handles so
// far: the grid, ruler and cross-page switches, the whole view and the
// fixed zooms.
class CanvasCommands : public CommandReceiver {
public:
    explicit CanvasCommands(CanvasController& canvas) : m_canvas(canvas) {}
    bool OnCommand(int id) override;

private:
    CanvasController& m_canvas;
};
