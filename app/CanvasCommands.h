#pragma once

#include "app/CommandReceiver.h"

class CanvasController;

// The commands the frame forwards to the canvas: the grid, ruler and
// cross-page switches, the zooms, flips and curve completion here, the
// others through the canvas's own command map.
class CanvasCommands : public CommandReceiver {
public:
    explicit CanvasCommands(CanvasController& canvas) : m_canvas(canvas) {}
    bool OnCommand(int id) override;

private:
    CanvasController& m_canvas;
};
