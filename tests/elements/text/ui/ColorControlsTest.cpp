/*
 * Checks the colour menu and the two buttons that show a colour. A menu is built for an owner
 * window and a target, which decides the style member a choice is written to; it then repaints the
 * owner, emits closed and deletes itself later. The tests hold it through a QPointer and flush the
 * deferred deletion by hand. The button tests grab the widgets and compare single pixels, so their
 * positions depend on the sizes set in each test.
 */
#include "../ArtfontTestUtil.h"
#include "../MainViewRecorder.h"

#include "document/CFontstyle.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::ArtfontTest;
using velmora::test::MainViewRecorder;

namespace {

// The owner window counts its repaints (the sample it shows).
class Owner : public QWidget {
public:
    // Compared before and after a click, since the number of paints caused by showing the window
    // is not fixed.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class ColorControls : public ArtfontTest {
protected:
    void TearDown() override
    {
        // The colour dialog hook is static and outlives a test, while its lambda refers to local
        // variables of that test. It has to be cleared before the next one.
        CColorMenu::SetColourDialog({});
        ArtfontTest::TearDown();
    }
    // Returns a QPointer because the menu may delete itself after a choice; the pointer turns null
    // then. The six flags in show decide which parts the menu has, and so its height.
    static QPointer<CColorMenu> openMenu(QWidget* owner, std::array<int, 6> show, int target)
    {
        QPointer<CColorMenu> menu = new CColorMenu(owner);
        SetupColorMenu(show, menu,
                       {QStringLiteral("无填充颜色"), QStringLiteral("其它颜色..."), QStringLiteral("填充效果..."),
                        QStringLiteral("背景")},
                       0, target);
        menu->ShowAt(owner->mapToGlobal(QPoint(0, owner->height())));
        return menu;
    }
    static QRgb pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixel(at); }
};

constexpr COLORREF kBlue = MakeColorRef(0, 0, 255);

TEST_F(ColorControls, ClickingASwatchWritesTheStyleRepaintsTheOwnerAndCloses)
{
    MainViewRecorder view;
    Owner owner;
    owner.resize(100, 40);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QPointer<CColorMenu> menu = openMenu(&owner, {1, 1, 1, 1, 1, 0}, 1);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->size(), QSize(187, 244));
    QSignalSpy closed(menu.data(), &CColorMenu::closed);
    const int paintsBefore = owner.paints;
    QTest::mouseClick(menu->Button(519), Qt::LeftButton);
    // The target passed to openMenu picks the member: 1 writes m_fillColor here, 2 writes
    // m_lineColor in the next test.
    EXPECT_EQ(Env().m_pCurrentStyle->m_fillColor, Env().m_themeColors[7]);
    EXPECT_EQ(Env().m_changeFlags[ChangeFill], 1);
    EXPECT_GT(owner.paints, paintsBefore);
    ASSERT_EQ(closed.count(), 1);
    // closed carries the target first and then the kind of choice, so a receiver can tell which
    // menu it came from.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(closed.at(0).at(1).toInt(), int(ColorMenuModel::Colour));
    EXPECT_EQ(view.log, (std::vector<std::string>{"1265 1"}));
    // deleteLater acts through a posted event and no event loop runs here, so the event is sent
    // explicitly before the pointer is tested.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()) << "the menu deletes itself";
}

TEST_F(ColorControls, MoreColoursStepsAsideForTheDialogAndAddsARecentColour)
{
    Owner owner;
    owner.resize(100, 40);
    owner.show();
    QPointer<CColorMenu> menu = openMenu(&owner, {0, 1, 1, 1, 0, 0}, 2);
    // Starts as true, so the check below also fails when the hook is never called.
    bool visibleDuringDialog = true;
    CColorMenu::SetColourDialog([&](QWidget* parent) {
        visibleDuringDialog = menu && menu->isVisible();
        // The dialog gets the owner as its parent and not the menu, which is hidden at that
        // moment.
        EXPECT_EQ(parent, &owner);
        return std::optional<COLORREF>(kBlue);
    });
    QTest::mouseClick(menu->Button(ColorMenuModel::IdMoreColors), Qt::LeftButton);
    EXPECT_FALSE(visibleDuringDialog);
    EXPECT_EQ(Env().m_pCurrentStyle->m_lineColor, kBlue);
    EXPECT_EQ(Env().m_recentColorCount, 1);
    EXPECT_EQ(Env().m_recentColors[0], kBlue);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());

    // The next menu shows the recent row and is 28 higher.
    menu = openMenu(&owner, {0, 1, 1, 1, 0, 0}, 2);
    ASSERT_NE(menu->Button(650), nullptr);
    EXPECT_EQ(menu->height(), 229);
    EXPECT_EQ(menu->Button(650)->m_swatchColor, kBlue);
    // Nothing is chosen in this menu, so it does not delete itself.
    delete menu;
}

TEST_F(ColorControls, ColourButtonShowsHoverAndSwatch)
{
    QWidget parent;
    parent.resize(60, 40);
    auto* b = new CColorButton(&parent);
    b->setGeometry(0, 0, 18, 18);
    b->m_swatch = 1;
    b->m_swatchColor = kBlue;
    parent.show();
    EXPECT_EQ(pixel(b, QPoint(9, 9)), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(b, QPoint(1, 1)), qRgb(246, 246, 246));
    // The events are sent straight to the button, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->Hovering());
    EXPECT_EQ(pixel(b, QPoint(0, 0)), qRgb(0, 0, 128));
    // Hovering changes both the frame at (0, 0) and the face at (1, 1); the swatch in the middle
    // is not involved.
    EXPECT_EQ(pixel(b, QPoint(1, 1)), qRgb(255, 238, 194));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->Hovering());
    b->setEnabled(false);
    EXPECT_EQ(pixel(b, QPoint(9, 9)), qRgb(246, 246, 246)) << "a disabled swatch is only outlined";
}

TEST_F(ColorControls, ComboButtonShowsTheSampleOrItsLabelOnWhite)
{
    QWidget parent;
    parent.resize(120, 40);
    auto* combo = new CComboButton(&parent);
    combo->setGeometry(0, 0, 90, 24);
    parent.show();
    // The combo button can report focus only in an active window, and setting a sample is expected
    // to give it the focus.
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    CFontstyle style;
    style.m_fillMode = CFontstyle::kNoFill;
    SetComboButtonSample(2, QStringLiteral("无填充颜色"), style, combo);
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->m_sampleKind, 2);
    // Focus is removed before each grab that follows a new sample, so the pixels are those of the
    // unfocused button.
    combo->clearFocus();
    // Two pixels inside the sample's corner, past its edge.
    const QPoint inside = combo->SampleRect().topLeft() + QPoint(2, 2);
    EXPECT_EQ(pixel(combo, inside), qRgb(255, 255, 255)) << "no fill: label on white";

    style.m_fillMode = CFontstyle::kSolidFill;
    style.m_fillColor = kBlue;
    SetComboButtonSample(2, QStringLiteral("无填充颜色"), style, combo);
    combo->clearFocus();
    EXPECT_EQ(pixel(combo, inside), qRgb(0, 0, 255));

    // The copy is the button's: later changes of the style do not show.
    style.m_fillColor = MakeColorRef(255, 0, 0);
    EXPECT_EQ(pixel(combo, inside), qRgb(0, 0, 255));

    style.m_shadowOn = 1;
    style.m_shadowColor = MakeColorRef(0, 255, 0);
    style.m_shadowTransparency = 0;
    // Kind 4 takes the shadow colour where kind 2 takes the fill. The style's fill is red by now,
    // so green proves the switch, and a transparency of 0 keeps the colour unmixed.
    SetComboButtonSample(4, QString(), style, combo);
    combo->clearFocus();
    EXPECT_EQ(pixel(combo, inside), qRgb(0, 255, 0));
}

} // namespace
