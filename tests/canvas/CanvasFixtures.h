#pragma once

#include "canvas/CanvasClock.h"
#include "canvas/CanvasController.h"
#include "canvas/CanvasHost.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"

#include <QCoreApplication>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace canvastest {

// One message the canvas sent or posted to the main view.
struct Message {
    std::string name;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& m, std::ostream* os)
{
    *os << m.name << " w=0x" << std::hex << m.wParam << " l=0x" << m.lParam << std::dec;
}

// The messages of that name, in order.
inline std::vector<Message> Named(const std::vector<Message>& all, const std::string& name)
{
    std::vector<Message> out;
    for (const Message& m : all) {
        if (m.name == name)
            out.push_back(m);
    }
    return out;
}

// The main view's side, recording what reaches it.
class RecordingHost : public CanvasHost {
public:
    void OnUndoState(uint32_t w, uint32_t l) override { messages.push_back({"1125", w, l}); }
    void OnPagePreview(int page) override { messages.push_back({"1124", 0, uint32_t(page)}); }
    void OnSelectionKind(int kind) override { messages.push_back({"1130", uint32_t(kind), 0}); }
    void OnInitPages() override { messages.push_back({"1131", 0, 0}); }
    void OnPageContentChanged(int what) override { messages.push_back({"1235", 0, uint32_t(what)}); }
    void OnViewCommand(int id) override { messages.push_back({"command", uint32_t(id), 0}); }

    // What was posted arrives only from the event loop.
    std::vector<Message> Deliver()
    {
        QCoreApplication::processEvents();
        std::vector<Message> out;
        out.swap(messages);
        return out;
    }
    std::vector<Message> messages;
};

// Timers that run only when the test says so.
class ManualClock : public CanvasClock {
public:
    void SetTimer(int id, int ms) override { running[id] = ms; }
    void KillTimer(int id) override { running.erase(id); }
    bool IsRunning(int id) const override { return running.count(id) != 0; }
    void Tick(int id)
    {
        if (IsRunning(id))
            Fire(id);
    }
    std::map<int, int> running;
};

// An element of the kind with its frame; photos without a picture draw
// nothing, which is all the page exchange needs.
inline std::unique_ptr<CRendImage> Element(int kind, float x, float y, float w, float h, double angle = 0)
{
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kind;
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = w;
    e->m_frameHeight = h;
    e->m_rotation = angle;
    return e;
}

// A single-page album of 400 x 200 mm at 100 dpi.
inline std::unique_ptr<CAlbumData> WideAlbum()
{
    auto album = std::make_unique<CAlbumData>();
    album->m_singlePage = 1;
    album->m_binding = 6;
    album->m_pageWidth = 400;
    album->m_pageHeight = 200;
    album->m_resolutionX = album->m_resolutionY = 100;
    album->SetPageCount(4);
    return album;
}

// The environment of the tests: a view area whose whole-view fit is an
// exact 800 x 400 page rectangle for the wide album, ruler and grid off.
inline void ResetEnvironment(int undoDepth = 5)
{
    CEnvParam& env = Env();
    env.ResetToConstructed();
    env.m_undoDepth = undoDepth;
    env.m_canvasArea = IntRect{0, 0, 804, 427};
    env.m_interfaceStyle = 1;
    env.m_showPageButtons = 1;
}

// A part of the page edited on a copy and set back whole.
template <class Edit> void EditPageStyle(CanvasController& c, Edit edit)
{
    CFontstyle style;
    style.CopyFrom(c.PageStyle());
    edit(style);
    c.SetPageStyle(style);
}

template <class Edit> void EditAlbumParam(CanvasController& c, Edit edit)
{
    CAlbumParam param = c.AlbumParam();
    edit(param);
    c.SetAlbumParam(param);
}

// The base picture edited; its layout kept.
template <class Edit> void EditBasePicture(CanvasController& c, Edit edit)
{
    CResImage picture;
    CopyResImage(c.BasePicture(), picture);
    edit(picture);
    c.SetBasePicture(picture, c.BasePictureLayout());
}

// The caret record's words edited (kCaretLine, kCaretCharacter, ...).
template <class Edit> void EditCaret(CanvasController& c, Edit edit)
{
    std::array<int32_t, 14> words = c.CaretWords();
    edit(words);
    c.SetCaretWords(words);
}

// A controller with the wide album's page 1 placed at zoom 1 and the
// elements on it in the given drawing order.
struct CanvasFixture {
    explicit CanvasFixture(int undoDepth = 5)
    {
        ResetEnvironment(undoDepth);
        album = WideAlbum();
        controller = std::make_unique<CanvasController>(&host, &clock);
        controller->OnInitialUpdate();
        controller->PlacePage(*album, 1, false);
        host.Deliver();
    }
    int Add(std::unique_ptr<CRendImage> e) { return controller->AppendElementOnTop(std::move(e)); }
    // Adds the element on top as the one selected element.
    int AddSelected(std::unique_ptr<CRendImage> e)
    {
        const int index = Add(std::move(e));
        controller->SetSelected(index);
        controller->SetMultiSelection({uint32_t(index)});
        return index;
    }
    RecordingHost host;
    ManualClock clock;
    std::unique_ptr<CAlbumData> album;
    std::unique_ptr<CanvasController> controller;
};

} // namespace canvastest
