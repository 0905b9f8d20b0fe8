#pragma once

#include <string>
#include <vector>

class CanvasController;
class CFolvexDoc;

namespace shelltest {

// What a recording stand-in of a window keeps: the calls it was asked, in order.
class CallRecorder {
public:
    std::vector<std::string> calls;

    void log(const std::string& s) { calls.push_back(s); }
    // The calls since the last take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// A recording stand-in of the main view: the canvas and document it hands
// out, and the calls it was asked.
template <class Host> class RecordingViewBase : public Host, public CallRecorder {
public:
    CanvasController* canvas = nullptr;
    CFolvexDoc* document = nullptr;

    CanvasController* Controller() const override { return canvas; }
    CFolvexDoc* Document() const override { return document; }
};

} // namespace shelltest
