/*
 * Opens the colour popup from the main view over a real document, clicks one colour and checks
 * that the pick reaches both the shared environment and the canvas controller's page style. It
 * then lets the closed popup be destroyed and opens another.
 */
#include "MessageRecorder.h"

#include "app/ui/CFolvexView.h"
#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The page button's colour popup paints the canvas page, and a closed popup
// is made again on the next click.
TEST(PageColourPopup, PickedColourBecomesThePageFill)
{
    velmora::test::MessageRecorder messages;
    CFolvexDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    {
        CFolvexView view(&doc, 0);
        view.resize(1000, 700);
        view.show();
        view.OnInitPages();
        ASSERT_TRUE(view.ShowColourPopup(QRect(530, 400, 187, 218)));
        QPointer<CColorMenu> menu = view.findChild<CColorMenu*>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->size(), QSize(187, 218));
        EXPECT_EQ(menu->Model().target, ColorMenuModel::TargetPageBackground);
        EXPECT_EQ(menu->Button(ColorMenuModel::IdNoColor), nullptr);
        ASSERT_NE(view.Controller(), nullptr);
        QTest::mouseClick(menu->Button(519), Qt::LeftButton);
        const COLORREF picked = Env().m_themeColors[7];
        EXPECT_EQ(Env().m_pageBackground, picked);
        EXPECT_EQ(view.Controller()->PageStyle().m_fillColor, picked);
        EXPECT_EQ(view.Controller()->PageStyle().m_fillMode, CFontstyle::kSolidFill);
        // A closed popup that is waiting for its deferred delete is destroyed only when that event
        // is delivered, so it is sent by hand here. The QPointer then turns null by itself, where
        // a plain pointer would dangle.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.isNull());
        ASSERT_TRUE(view.ShowColourPopup(QRect(530, 400, 187, 218)));
        EXPECT_NE(view.findChild<CColorMenu*>(), nullptr) << "a new popup after the old one closed";
    }
    // Env() outlives both the view, gone with the inner block, and doc, so it must not keep their
    // addresses for the next test.
    Env().m_pMainView = nullptr;
    Env().m_pDocument = nullptr;
    Env().m_pMainViewServices = nullptr;
}

} // namespace
