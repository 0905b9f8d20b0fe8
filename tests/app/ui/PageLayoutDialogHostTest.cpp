/*
 * Sends the page layout command through the canvas controller and answers the modal dialog from a
 * queued timer. Accepting must rebuild the page's slots from the dialog's values, and rejecting
 * must leave them as they are.
 */
#include "app/ui/PageLayoutDialogHost.h"

#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "library/ui/CPageLayout.h"
#include "tests/canvas/CanvasFixtures.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

TEST(PageLayoutDialogHost, TheDialogsGridBecomesThePagesSlots)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    InstallPageLayoutDialog(c, nullptr, [&f] { return f.album.get(); });
    PageLayoutValues shown;
    bool opened = false;
    // The answer is queued first because OnCommand does not return while the modal dialog is open;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPageLayout*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        opened = true;
        shown = dialog->Values();
        dialog->accept();
    });
    c.OnCommand(IDR_PAGELAYOUT);
    // An ASSERT in the lambda leaves just the lambda, so this flag stops the test if no dialog
    // came up.
    ASSERT_TRUE(opened);
    ASSERT_EQ(c.Slots().size(), size_t(shown.across * shown.down));
    const CModelArea& first = *c.Slots().front();
    EXPECT_FLOAT_EQ(first.m_width, shown.photoWidth);
    EXPECT_FLOAT_EQ(first.m_height, shown.photoHeight);
    EXPECT_FLOAT_EQ(first.m_x, shown.borderX);
    EXPECT_FLOAT_EQ(first.m_y, shown.borderY);

    // Cancelled: the slots stay.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    c.OnCommand(IDR_PAGELAYOUT);
    EXPECT_EQ(c.Slots().size(), size_t(shown.across * shown.down));
}

} // namespace
