/*
 * Drives the element format dialog in four kinds and checks what it leaves in the current style
 * and what it sends to the main view. The fixture registers a fake view in the shared environment;
 * a test queues its steps, enters the modal loop through run, and the steps end that loop with OK
 * or Cancel. An edit reaches Env().m_pCurrentStyle at once, so the steps can read the style while
 * the dialog is open, and view.Deliver() hands over the applications collected since the last
 * call. The last test leaves out the widgets and drives ElementFormatSession directly.
 */
#include "MessageRecorder.h"
#include "tests/elements/text/FormatTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/text/ui/CArtfontstylesetDlg.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"
#include "elements/text/ui/CLinetypeMenu.h"
#include "platform/ui/CTStatic.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using formattest::FakeView;
using formattest::SetFlags;
using S = ElementFormatSession;

namespace {

// The members are built before SetUp runs, so the dialog exists before the view is registered, and
// one dialog object serves every run of a test.
class FormatDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment gets the address of a fixture member. TearDown resets the environment
        // while that member still exists, so no pointer to it is carried into the next test.
        Env().m_pMainViewServices = &view;
    }
    void TearDown() override { Env().ResetToConstructed(); }

    // Runs the dialog of a kind; the steps act while it is open.
    int run(int kind, const std::function<void()>& steps)
    {
        dialog.SetKind(kind);
        // Queued before exec, the steps fire inside the event loop that exec starts. They have to
        // close the dialog themselves, because exec returns only then.
        QTimer::singleShot(0, &dialog, steps);
        return dialog.exec();
    }
    // Types as a user would, replacing the old value. The helper returns void because ASSERT_TRUE
    // can only be used in a function without a return value.
    void type(S::Field field, const char* text)
    {
        QSpinBox* spin = dialog.Field(field);
        // hasFocus is true only in the active window, so the dialog is activated before the field
        // takes the focus.
        QApplication::setActiveWindow(&dialog);
        spin->setFocus();
        ASSERT_TRUE(spin->hasFocus());
        spin->selectAll();
        // The keys arrive one by one, so a field can pass through values on the way: "35" is first
        // 3 and then 35. Tests therefore expect at least a number of live applications, not an
        // exact one.
        QTest::keyClicks(spin, QString::fromLatin1(text));
    }

    FakeView view;
    velmora::test::MessageRecorder messages;
    CArtfontstylesetDlg dialog;
};

} // namespace

TEST_F(FormatDialog, LiveEditsOneUndoStepAndCancelRestoresTheStyleByteForByte)
{
    CFontstyle& current = *Env().m_pCurrentStyle;
    // The offset fields are disabled while the shadow is off, and type needs a field that can take
    // the focus. The switch is set before the copy is taken, so it belongs to the state Cancel
    // must restore.
    current.m_shadowOn = 1;
    const QByteArray before = formattest::StyleBytes(current);
    std::vector<FakeView::Apply> live;
    run(S::kShape, [&] {
        type(S::kTransparency, "35");
        type(S::kOffsetX, "-12");
        EXPECT_EQ(Env().m_pCurrentStyle->m_transparency, 35);
        EXPECT_EQ(Env().m_pCurrentStyle->m_shadowOffsetX, -12.0f);
        // Collected before Cancel is clicked, so the live applications stay apart from the one
        // that Cancel sends, which is collected after run.
        live = view.Deliver();
        dialog.CancelButton()->click();
    });
    // The first application is sent before the live flag is set (the main
    // view keeps one undo step); the rest follow posted, live.
    ASSERT_GE(live.size(), 2u);
    EXPECT_TRUE(live.front().sent && !live.front().liveFlag);
    for (std::size_t i = 1; i < live.size(); ++i)
        EXPECT_TRUE(!live[i].sent && live[i].liveFlag) << i;
    EXPECT_EQ(formattest::StyleBytes(current), before);
    // Cancel sends the changed attributes back once.
    const auto back = view.Deliver();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].sent);
    // The two typed fields give exactly two flags. m_shadowOn was written straight into the style
    // and raises none.
    EXPECT_EQ(SetFlags(), (std::vector<int>{ChangeFillTransparency, ChangeShadowOffsetX}));
    EXPECT_EQ(Env().m_formatDialogLive, 0);
}

// Cancel compares with the state at opening: with nothing to take back, the view gets no
// application at all, while OK sends one even then.
TEST_F(FormatDialog, CancelWithoutChangesSendsNothing)
{
    const QByteArray before = formattest::StyleBytes(*Env().m_pCurrentStyle);
    run(S::kArtFont, [&] { dialog.CancelButton()->click(); });
    EXPECT_EQ(formattest::StyleBytes(*Env().m_pCurrentStyle), before);
    EXPECT_TRUE(view.Deliver().empty());
}

TEST_F(FormatDialog, OkWithoutChangesClosesAndSendsTheStyleOnce)
{
    EXPECT_EQ(run(S::kShape, [&] { dialog.OkButton()->click(); }), QDialog::Accepted);
    const auto sent = view.Deliver();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].sent);
    // OK marks the style as changed although no attribute flag is set, so the two marks are
    // independent of each other.
    EXPECT_EQ(Env().m_styleChanged, 1);
    EXPECT_TRUE(SetFlags().empty());
}

// The field has two lower bounds. Stepping goes 2, 1, 1 and back up to 2, while typing may go down
// to 0, and OK accepts that 0.
TEST_F(FormatDialog, TheLineWidthsArrowsStopAtOneAndZeroCanBeTyped)
{
    Env().m_pCurrentStyle->m_lineWidth = 2;
    run(S::kShape, [&] {
        QSpinBox* width = dialog.Field(S::kLineWidth);
        QApplication::setActiveWindow(&dialog);
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Down);
        EXPECT_EQ(width->value(), 1);
        QTest::keyClick(width, Qt::Key_Down);
        EXPECT_EQ(width->value(), 1) << "the arrows stop at 1";
        QTest::keyClick(width, Qt::Key_Up);
        EXPECT_EQ(width->value(), 2);
        type(S::kLineWidth, "0");
        EXPECT_EQ(width->value(), 0);
        EXPECT_EQ(Env().m_pCurrentStyle->m_lineWidth, 0.0f);
        dialog.OkButton()->click();
    });
    EXPECT_EQ(Env().m_pCurrentStyle->m_lineWidth, 0.0f) << "0 is a valid width";
}

// Checks for each kind the caption, the line group's label and which controls are enabled.
TEST_F(FormatDialog, KindsOfferTheirFields)
{
    struct Case {
        int kind;
        bool softness;
        const char* caption;
        const char* lineGroup;
    };
    // The same dialog is run four times, so SetKind has to reset whatever the kind before it
    // changed. Softness goes off, on, off, on, which covers both directions.
    for (const Case& c :
         {Case{S::kArtFont, false, "设置艺术字格式", "线条"}, Case{S::kShape, true, "设置图形格式", "线条"},
          Case{S::kBoxStyle, false, "设置艺术字背景格式", "边框"}, Case{S::kPhoto, true, "设置照片效果", "边框"}}) {
        run(c.kind, [&] {
            EXPECT_EQ(dialog.Field(S::kSoftness)->isEnabled(), c.softness) << c.kind;
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
            // What the group label paints, whichever kind ran before.
            QStringList painted;
            // The label is looked for by its text among the dialog's CTStatic children, so the
            // check does not depend on which of them is the group label.
            for (const CTStatic* label : dialog.findChildren<CTStatic*>())
                painted << label->m_text;
            EXPECT_TRUE(painted.contains(QString::fromUtf8(c.lineGroup))) << painted.join('|').toStdString();
            EXPECT_EQ(dialog.FillButton()->isEnabled(), c.kind != S::kPhoto);
            dialog.CancelButton()->click();
        });
    }
}

TEST_F(FormatDialog, AShadowColourSwitchesTheShadowOnAndItsOffsets)
{
    Env().m_pCurrentStyle->m_shadowOn = 0;
    run(S::kArtFont, [&] {
        EXPECT_FALSE(dialog.Field(S::kOffsetX)->isEnabled());
        QTest::mouseClick(dialog.ShadowButton(), Qt::LeftButton);
        // The click on the button opens the menu and this call returns it; it is null if no menu
        // is open.
        CColorMenu* menu = dialog.OpenColourMenu(S::kShadowMenu);
        ASSERT_NE(menu, nullptr);
        // The standard colour buttons are numbered from IdStandardFirst, so + 2 picks
        // m_standardColors[2], the colour expected in the sample below.
        QTest::mouseClick(menu->Button(ColorMenuModel::IdStandardFirst + 2), Qt::LeftButton);
        EXPECT_EQ(Env().m_pCurrentStyle->m_shadowOn, 1);
        EXPECT_TRUE(dialog.Field(S::kOffsetX)->isEnabled());
        EXPECT_TRUE(dialog.Field(S::kOffsetY)->isEnabled());
        EXPECT_EQ(dialog.ShadowButton()->SampleStyle().m_shadowColor, Env().m_standardColors[2]);
        dialog.OkButton()->click();
    });
    const auto applied = view.Deliver();
    ASSERT_FALSE(applied.empty());
    // The menu choice may have led to applications of its own, so the last one is examined: it is
    // the one from OK.
    EXPECT_TRUE(applied.back().sent) << "OK sends";
}

// For a photo the line menu writes the border colour into the fill members, m_fillMode and
// m_fillColor, and turns a missing line into a solid one. Without that colour the line type and
// the width stay disabled.
TEST_F(FormatDialog, APhotoBorderColourEnablesTheLineTypeAndMakesTheLineSolid)
{
    CFontstyle& current = *Env().m_pCurrentStyle;
    current.m_fillMode = CFontstyle::kNoFill;
    current.m_lineDash = CFontstyle::kNoLine;
    run(S::kPhoto, [&] {
        EXPECT_FALSE(dialog.LineTypeButton()->isEnabled());
        EXPECT_FALSE(dialog.Field(S::kLineWidth)->isEnabled());
        QTest::mouseClick(dialog.LineColourButton(), Qt::LeftButton);
        CColorMenu* menu = dialog.OpenColourMenu(S::kLineMenu);
        ASSERT_NE(menu, nullptr);
        // The automatic entry stands for a fixed colour here, m_standardColors[7], as the check
        // after run shows.
        QTest::mouseClick(menu->Button(ColorMenuModel::IdAutomatic), Qt::LeftButton);
        EXPECT_TRUE(dialog.LineTypeButton()->isEnabled());
        EXPECT_TRUE(dialog.Field(S::kLineWidth)->isEnabled());
        dialog.OkButton()->click();
    });
    EXPECT_EQ(current.m_fillMode, CFontstyle::kSolidFill);
    EXPECT_EQ(current.m_fillColor, Env().m_standardColors[7]);
    EXPECT_EQ(current.m_lineDash, CFontstyle::kSolidLine);
}

TEST_F(FormatDialog, LineTypeMenuOrderAndChoice)
{
    struct Case {
        int entry;
        int dash;
    };
    // Entry 0 comes third, after entry 2 has left a dashed line, so picking the solid entry is a
    // real change and has to raise ChangeLineDash like the others.
    for (const Case& c : {Case{1, CFontstyle::kDotLine}, Case{2, CFontstyle::kDashLine},
                          Case{0, CFontstyle::kSolidLine}, Case{4, CFontstyle::kDashDotDotLine}}) {
        // Style and flags outlive a round. Without clearing, the flag of the round before would
        // satisfy the check at the end of this one.
        Env().m_changeFlags.fill(0);
        run(S::kShape, [&] {
            QTest::mouseClick(dialog.LineTypeButton(), Qt::LeftButton);
            ASSERT_TRUE(dialog.LineTypeMenu()->isVisible());
            QTest::mouseClick(dialog.LineTypeMenu()->Entry(c.entry), Qt::LeftButton);
            EXPECT_FALSE(dialog.LineTypeMenu()->isVisible());
            EXPECT_EQ(dialog.LineTypeButton()->SampleStyle().m_lineDash, c.dash);
            dialog.OkButton()->click();
        });
        EXPECT_EQ(Env().m_pCurrentStyle->m_lineDash, c.dash) << c.entry;
        EXPECT_EQ(Env().m_changeFlags[ChangeLineDash], 1);
    }
    // The solid entry gives a style without line a solid one.
    Env().m_pCurrentStyle->m_lineDash = CFontstyle::kNoLine;
    Env().m_styleChanged = 0;
    QWidget owner;
    // The menu also works without the format dialog: it writes the current style itself and marks
    // it as changed.
    CLinetypeMenu menu(&owner);
    menu.ShowAt(QPoint(0, 0));
    QTest::mouseClick(menu.Entry(0), Qt::LeftButton);
    EXPECT_EQ(Env().m_pCurrentStyle->m_lineDash, CFontstyle::kSolidLine);
    EXPECT_EQ(Env().m_styleChanged, 1);
}

// The session keeps what was typed apart from what the preview shows, and Ok judges the typed
// value. It returns the field it refuses, or nullopt once it has closed.
TEST_F(FormatDialog, OkRefusesAValueOutsideItsRangeThatThePreviewClamped)
{
    ElementFormatSession session;
    session.m_kind = S::kShape;
    session.Open();
    // 150 is previewed as 100, which is in range, yet Ok still refuses the field because 150 was
    // typed.
    session.EditField(S::kTransparency, QStringLiteral("150"));
    EXPECT_EQ(Env().m_pCurrentStyle->m_transparency, 100) << "the preview stays in range";
    // Text that is no number counts as 0, and 0 is a valid width. So Ok names the transparency and
    // not this field, and succeeds later with "abc" still in place.
    session.EditField(S::kLineWidth, QStringLiteral("abc"));
    EXPECT_EQ(Env().m_pCurrentStyle->m_lineWidth, 0.0f);
    EXPECT_EQ(session.Ok(), S::kTransparency);
    EXPECT_EQ(Env().m_formatDialogLive, 1) << "still open";
    session.EditField(S::kTransparency, QStringLiteral("20"));
    EXPECT_EQ(session.Ok(), std::nullopt);
    EXPECT_EQ(Env().m_formatDialogLive, 0);
}
