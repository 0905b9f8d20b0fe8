/*
 * Turns calls on the main view interface into lines of text, so that a test can compare the order
 * and arguments of a whole exchange with one list. A line starts with the message number; posted
 * and sent applications share 1129 and differ by the word "sent".
 */
#pragma once

#include "document/CEnvParam.h"
#include "document/MainViewServices.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

// The main view as the format controls see it: records the messages they
// send; installed in the environment for its lifetime.
class MainViewRecorder : public MainViewServices {
public:
    // Recorders may be nested if they end in reverse order, since each puts back the view it
    // found.
    MainViewRecorder() : m_old(Env().m_pMainViewServices) { Env().m_pMainViewServices = this; }
    ~MainViewRecorder() override { Env().m_pMainViewServices = m_old; }
    // A copy would restore the old view in its destructor while the first recorder is still in
    // use.
    MainViewRecorder(const MainViewRecorder&) = delete;
    MainViewRecorder& operator=(const MainViewRecorder&) = delete;

    std::vector<std::string> log;
    // What the fill effects dialog does (message 1133).
    std::function<void()> fillEffects;

    CanvasServices* Canvas() override { return nullptr; }
    void PostApplyCurrentStyle(int shapeId, int mode) override
    {
        log.push_back("1129 " + std::to_string(shapeId) + " " + std::to_string(mode));
    }
    void SendApplyCurrentStyle(int shapeId, int mode) override
    {
        log.push_back("1129 sent " + std::to_string(shapeId) + " " + std::to_string(mode));
    }
    void UpdateFormatToolbar(int kind) override { log.push_back("1130 " + std::to_string(kind)); }
    void RunFillEffects() override
    {
        // Logged before the callback runs, so messages sent from inside the dialog follow it.
        log.push_back("1133");
        if (fillEffects)
            fillEffects();
    }
    void ColorMenuClosed(int target, unsigned) override { log.push_back("1265 " + std::to_string(target)); }
    void PageBackgroundChanged() override { log.push_back("1266"); }
    void PostTemplatesOfSample() override { log.push_back("1244 6"); }
    void StoreCanvasPage() override {}

private:
    MainViewServices* m_old;
};

} // namespace velmora::test
