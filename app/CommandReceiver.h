#pragma once

// A window that takes forwarded commands (the main view, the canvas, the
// thumbnail pane, the format toolbar): WM_COMMAND with the id, sent.
class CommandReceiver {
public:
    virtual ~CommandReceiver() = default;
    // false when the window has no handler for the id.
    virtual bool OnCommand(int id) = 0;
};
