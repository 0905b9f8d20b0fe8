/*
 * Checks that a command makes one undo step and a cancelled dialog makes none. Each test selects
 * an element on the running program's canvas, runs a command and compares the undo position with
 * the one before. To show that undo restores all that is saved, the element is compared by its
 * serialized bytes.
 */
#include "MessageRecorder.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/support/ArchiveBytes.h"

#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CommandIds.h"
#include "geometry/CFontElement.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FrameUndoStep : public shelltest::RunningProgram {
protected:
    // The element on the page as the one selected element.
    CRendImage& select(std::unique_ptr<CRendImage> e)
    {
        CanvasController& c = canvas();
        const int i = c.AppendElementOnTop(std::move(e));
        c.SetSelected(i);
        c.SetMultiSelection({uint32_t(i)});
        c.RenderPage(1, 1, 1, 1);
        return *c.Elements().back();
    }
    // The selected element as the album file stores it.
    QByteArray stored()
    {
        // Looked up through the selection each time, so the same element has to be selected before
        // and after an undo; the comparison holds even if undo puts a new object in its place.
        const CRendImage* e = canvas().Elements()[size_t(canvas().Selected())].get();
        return velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(e); });
    }
};

TEST_F(FrameUndoStep, CropRectangleUndoBringsBackAnInvertedCrop)
{
    auto photo = canvastest::Element(kElementPhoto, 40, 40, 120, 80);
    photo->m_outline.push_back(CFontElement::CreateByTypeCode(1));
    photo->m_clipCombineMode = 4;
    select(std::move(photo));
    const QByteArray before = stored();
    const int steps = canvas().UndoPosition();

    ASSERT_TRUE(frame->OnCommand(IDC_PHOTOCLIP, 4));
    QApplication::processEvents();
    const CRendImage& cropped = *canvas().Elements().back();
    EXPECT_EQ(cropped.m_shapeId, 700);
    EXPECT_TRUE(cropped.m_outline.empty());
    EXPECT_EQ(cropped.m_clipCombineMode, 0) << "the rectangle ends the inverted crop";
    EXPECT_EQ(canvas().UndoPosition(), steps + 1);

    view->OnCommand(VIEW_UNDO); // the undo button
    EXPECT_EQ(stored().toHex().toStdString(), before.toHex().toStdString()) << "undo gives the inverted crop back";
}

TEST_F(FrameUndoStep, ViewsCustomThreeDItemRunsTheEffectDialogWithAStepOnlyOnOk)
{
    select(canvastest::Element(kElementShape, 40, 40, 120, 80));
    const int steps = canvas().UndoPosition();
    for (const bool ok : {false, true}) {
        bool shown = false;
        // Queued first, since RunSolidEffectDialog does not return until its dialog has closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog)
                ok ? dialog->accept() : dialog->reject();
        });
        view->RunSolidEffectDialog();
        EXPECT_TRUE(shown) << ok;
        // Counted from before the loop: the cancelled first round must leave the position alone
        // for the second to end at exactly steps + 1.
        EXPECT_EQ(canvas().UndoPosition(), steps + (ok ? 1 : 0)) << ok;
    }
}

} // namespace
