#include "MessageRecorder.h"

#include "app/ui/CartoonPickerHost.h"
#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/composite/ui/CCartoonShapeDlg.h"
#include "platform/ui/CIconMenuButton.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A main view with a canvas whose page holds a comic element.
struct PickerFixture : testing::Test {
    void SetUp() override
    {
        canvas.OnInitialUpdate();
        auto comic = cartoon::NewCartoonElement(850, 100, 100, 120);
        element = comic.get();
        canvas.AppendElementOnTop(std::move(comic));
        view.resize(800, 600);
    }
    void TearDown() override { Env().ResetToConstructed(); }

    void click(int id)
    {
        ASSERT_TRUE(host.Popup());
        QTest::mouseClick(host.Popup()->Button(id), Qt::LeftButton);
        // The choice arrives as a posted message.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    velmora::test::MessageRecorder messages;
    CanvasController canvas;
    CCartoonImage* element = nullptr;
    QWidget view;
    std::vector<int> picked;
    CartoonPickerHost host{view, [this] { return &canvas; }, [this](int id) { picked.push_back(id); }};
};

} // namespace

TEST_F(PickerFixture, ChoiceReachesTheView)
{
    host.Show();
    ASSERT_TRUE(host.Popup());
    EXPECT_TRUE(host.Popup()->isVisible());
    // Nothing selected: the extended balloons are off.
    EXPECT_FALSE(host.Popup()->Button(970)->isEnabled());
    EXPECT_EQ(host.Popup()->pos(), view.mapToGlobal(QPoint(283, 600 - 387)));
    click(855);
    EXPECT_EQ(picked, std::vector<int>{855});
    EXPECT_EQ(Env().m_artShapeId, 855);
    EXPECT_FALSE(host.Popup()) << "a click closes the popup";

    // A selected comic element enables the extended balloons.
    canvas.SetSelected(0);
    canvas.SetMultiSelection({0});
    host.Show();
    ASSERT_TRUE(host.Popup()->Button(972)->isEnabled());
    click(972);
    EXPECT_EQ(picked, (std::vector<int>{855, 972}));
}

TEST_F(PickerFixture, HidesWhenTheApplicationIsDeactivated)
{
    host.Show();
    ASSERT_TRUE(host.Popup());
    // What the application reports when the user switches to another program.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(host.Popup()->isVisible()) << "still the active program";
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    ASSERT_TRUE(host.Popup());
    EXPECT_FALSE(host.Popup()->isVisible());

    // Command 179 shows it again; a picker choice still works.
    host.Show();
    EXPECT_TRUE(host.Popup()->isVisible());
    click(855);
    EXPECT_EQ(picked, std::vector<int>{855});
}
