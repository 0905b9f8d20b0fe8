#pragma once

#include "canvas/ui/CCanvasView.h"
#include "tests/canvas/CanvasFixtures.h"

#include "document/CFolvexDoc.h"

#include <QCoreApplication>

#include <memory>

namespace canvastest {

// The real canvas window on the wide album (800 x 400 page units a page):
// the album is made at once, the window when the test's page is in place.
struct CanvasViewFixture {
    CanvasViewFixture()
    {
        ResetEnvironment();
        Env().m_pDocument = &doc;
        doc.m_state = CFolvexDoc::StateReady;
        album = WideAlbum();
    }
    ~CanvasViewFixture() { Env().m_pDocument = nullptr; }
    // Shows the album's slot 1 in a new canvas window.
    void ShowSlot1()
    {
        view = std::make_unique<CCanvasView>(&host, nullptr, &clock);
        view->resize(804, 427);
        view->show();
        view->ShowAlbumPage(*album, 1);
        QCoreApplication::processEvents();
    }

    CFolvexDoc doc;
    std::unique_ptr<CAlbumData> album;
    RecordingHost host;
    ManualClock clock;
    std::unique_ptr<CCanvasView> view;
};

} // namespace canvastest
