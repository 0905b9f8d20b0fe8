#pragma once

#include "tests/document/AlbumFixtures.h"
#include "tests/app/DocumentFakes.h"

#include "MessageRecorder.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CEnvParam.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace shelltest {

// The environment the real program starts offscreen in: as constructed, no
// recovery entries left by earlier tests, the library stand-in and no album
// type chooser at start. The test takes the stand-in out again at its end.
inline void PrepareProgramStart(FakeLibrary& library)
{
    Env().ResetToConstructed();
    doctest::ForgetRecoveryList();
    Env().m_pLibraryServices = &library;
    Env().m_chooseAlbumTypeAtStart = 0;
}

// The real program offscreen: commands go through its frame, its album
// dialogs are answered by stand-ins, and what it posts to the main view runs
// in the event loop.
class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareProgramStart(library);
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
        frame = app.MainFrame();
        doc = app.Document();
        view->SetDocumentDialogs(&dialogs);
        QApplication::processEvents();
    }
    void TearDown() override { Env().m_pLibraryServices = nullptr; }

    CanvasController& canvas() { return view->CanvasView()->Controller(); }

    // Delivers what workers of an earlier case posted to the application
    // (a late photo-failure message) before this case starts recording.
    struct EarlierPostsDelivered {
        EarlierPostsDelivered()
        {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    } earlierPosts;
    // Made first and removed last: the program may still use an album in it.
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
    FakeDialogs dialogs;
    FakeLibrary library;
    CFolvexApp app;
    CFolvexView* view = nullptr;
    CMainFrame* frame = nullptr;
    CFolvexDoc* doc = nullptr;
};

} // namespace shelltest
