/*
 * Drives the calendar setup dialog through its real controls, with clicks and key presses, and
 * checks what reaches the settings block, the calendar image and the host. Each test prepares the
 * block or the host, queues its steps on a zero-delay timer and then calls exec(), which blocks
 * and whose event loop runs those steps. The steps end by closing the dialog, so the checks after
 * exec() show what was kept or rolled back. The dialog reaches the fixture's calendar through the
 * host, so an edit can be seen on it while the dialog is still open.
 */
#include "../CalendarTestUtil.h"
#include "MessageRecorder.h"

#include "elements/composite/ui/CCalendarSetupDlg.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using velmora::test::CalendarTest;

namespace {

class CalendarSetupDialog : public CalendarTest {
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        calendar = Build(2013, 3);
        // The host only borrows the calendar; the fixture keeps ownership and, by member order,
        // destroys the calendar after the host.
        host.calendar = calendar.get();
    }
    template <class W> W* control(CCalendarSetupDlg& d, int id)
    {
        // A control of another class also gives null here, so the expectation catches a wrong
        // widget type as well and prints the id.
        auto* w = qobject_cast<W*>(d.Control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Radio buttons and check boxes take clicks on their indicator.
    static void clickIndicator(QAbstractButton* b)
    {
        // Without a position QTest clicks the centre of the widget, which can lie beyond the label
        // when the widget is wider than its content; 6 pixels from the left at half height hits
        // the indicator.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Looks the style up anew on each call, so it shows the calendar as it is at that moment.
    const CFontstyle& dayNumber() { return calendar->m_cells[20]->GetCharStyle(0, 0); }

    std::unique_ptr<CCalendarImage> calendar;
    velmora::test::RecordingSetupHost host;
    velmora::test::MessageRecorder messages;
};

} // namespace

TEST_F(CalendarSetupDialog, CancelRestoresTheBlockAndTheCalendar)
{
    CCalendarSetupDlg dialog(&host);
    // With the dialog as context object the steps cannot run once it is gone, and the captured
    // locals are still alive because exec() returns before the test does.
    QTimer::singleShot(0, &dialog, [&] {
        control<QFontComboBox>(dialog, 35292)->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
        QTest::mouseClick(control<QToolButton>(dialog, 35322), Qt::LeftButton); // bold day numbers
        // Checked before cancelling: the edits must already be on the calendar, or the restore
        // checked after exec() would prove nothing.
        EXPECT_EQ(dayNumber().FaceName(), "DejaVu Serif");
        EXPECT_EQ(dayNumber().m_font.lfWeight, 700);
        EXPECT_EQ(Block().bold[2], 1);
        QTest::mouseClick(control<QPushButton>(dialog, 2), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(Block().dayFont, "Arial");
    EXPECT_EQ(Block().bold[2], 0);
    EXPECT_EQ(dayNumber().FaceName(), "Arial");
    EXPECT_EQ(dayNumber().m_font.lfWeight, 400);
    EXPECT_EQ(host.undoSteps, 0);
}

TEST_F(CalendarSetupDialog, ControlsChangeTheSelectedCalendarAtOnce)
{
    // The combo box shows 7 as index 1. Going to index 0 and back must give 7 again and not a
    // plain 1, which shows that the part the box does not display survives.
    Block().titleAlign = 7;
    CCalendarSetupDlg dialog(&host);
    // Fixed answers in place of the popups: blue for each colour, and an invalid QColor for each
    // fill, which the dialog takes as no fill.
    dialog.SetColorChooser([](const QColor&, const QString&) { return std::optional<QColor>(QColor(0, 0, 255)); });
    dialog.SetFillChooser([](const CFontstyle&, QWidget*) { return std::optional<QColor>(QColor()); });
    QTimer::singleShot(0, &dialog, [&] {
        // "左右居中" keeps the vertical part of the title alignment.
        auto* align = control<QComboBox>(dialog, 1041);
        EXPECT_EQ(align->currentIndex(), 1);
        align->setCurrentIndex(0);
        // Setting the index from code emits no activated signal; the Down key moves from 0 to 1
        // the way a user does.
        QTest::keyClick(align, Qt::Key_Down);
        EXPECT_EQ(Block().titleAlign, 7);

        QTest::keyClicks(control<QLineEdit>(dialog, 1055), "#");
        EXPECT_EQ(Text(*calendar, 0), " March");

        QTest::mouseClick(control<QPushButton>(dialog, 1049), Qt::LeftButton); // "周日"
        EXPECT_EQ(calendar->m_cells[1]->GetCharStyle(0, 0).m_fillColor, MakeColorRef(0, 0, 255));
        QTest::mouseClick(control<QPushButton>(dialog, 1030), Qt::LeftButton); // day area: no fill
        EXPECT_EQ(calendar->m_areaStyle[2].m_fillMode, CFontstyle::kNoFill);

        // A typed size of 0 is not taken.
        auto* size = control<QComboBox>(dialog, 1102);
        size->lineEdit()->clear();
        QTest::keyClicks(size->lineEdit(), "0");
        EXPECT_EQ(Block().daySize, 22);
        QTest::keyClicks(size->lineEdit(), "");
        size->lineEdit()->clear();
        // Each key is an edit of its own, so the field reads 3 before it reads 30.
        QTest::keyClicks(size->lineEdit(), "30");
        EXPECT_EQ(dayNumber().m_font.lfHeight, 30);
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // All the edits made while the dialog was open count as a single undo step on accepting;
    // cancelling records none.
    EXPECT_EQ(host.undoSteps, 1);
    EXPECT_EQ(Block().monthPrefix, "#");
    EXPECT_EQ(Env().m_formatDialogLive, 0);
}

TEST_F(CalendarSetupDialog, ArrangementButtons)
{
    host.calendar = nullptr;
    CCalendarSetupDlg dialog(&host);
    QTimer::singleShot(0, &dialog, [&] {
        auto* left = control<QCheckBox>(dialog, 1131);
        auto* letters = control<QCheckBox>(dialog, 1057);
        EXPECT_FALSE(left->isEnabled());
        // Cleared so that the check of entry 19 sees only what the next click marks.
        Block().changed.fill(0);
        clickIndicator(control<QRadioButton>(dialog, 1146)); // "竖排日历"
        EXPECT_EQ(Block().horizontal, 0);
        EXPECT_EQ(Block().changed[19], 0);
        EXPECT_TRUE(left->isEnabled());
        clickIndicator(left);
        clickIndicator(letters);
        EXPECT_EQ(Block().arrangeLeft, 1);
        Block().changed.fill(0);
        clickIndicator(control<QRadioButton>(dialog, 1145)); // "横排日历"
        // Going back to horizontal has to untick and disable both boxes, and this time entry 19 is
        // marked; the switch to vertical left it at 0.
        EXPECT_EQ(Block().changed[19], 1);
        EXPECT_FALSE(left->isChecked());
        EXPECT_FALSE(left->isEnabled());
        EXPECT_FALSE(letters->isChecked());
        EXPECT_FALSE(letters->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(Block().horizontal, 1);
    EXPECT_EQ(Block().arrangeLeft, 0);
}

TEST_F(CalendarSetupDialog, DefaultsAskFirst)
{
    Block().dayFont = "Other";
    CCalendarSetupDlg dialog(&host);
    QTimer::singleShot(0, &dialog, [&] {
        // The answer must be queued before the click, because the question is asked while the
        // click is being handled.
        messages.QueueReply(platform::IDNO);
        QTest::mouseClick(control<QPushButton>(dialog, 1050), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()); // No: nothing changes, the dialog stays
        EXPECT_EQ(Block().dayFont, "Other");
        messages.QueueReply(platform::IDYES);
        QTest::mouseClick(control<QPushButton>(dialog, 1050), Qt::LeftButton);
    });
    // Yes resets the block and accepts the dialog in one go, without a click on the OK button.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(messages.Messages().value(0), QString::fromUtf8("是否要放弃所作的日历参数修改并重置成缺省参数值?"));
    EXPECT_EQ(Block().dayFont, "Arial");
    EXPECT_EQ(host.undoSteps, 1);
}

// Without choosers the buttons open the shared colour popups: text colours
// without the no-fill and fill-effects entries, area fills with them.
TEST_F(CalendarSetupDialog, ColourAndFillButtonsOpenTheColourPopups)
{
    CCalendarSetupDlg dialog(&host);
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(control<QPushButton>(dialog, 1049), Qt::LeftButton); // "周日"
        QPointer<CColorMenu> popup = dialog.ColorPopup(CalendarSetup::SundayColor);
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible());
        // 201 against 244 for the area fill below: the popup without the two entries is 43 lower.
        EXPECT_EQ(popup->height(), 201);
        EXPECT_EQ(popup->Button(ColorMenuModel::IdNoColor), nullptr);
        EXPECT_EQ(popup->Button(ColorMenuModel::IdFillEffects), nullptr);
        QTest::mouseClick(popup->Button(519), Qt::LeftButton);
        // Button 519 stands for theme colour 7; the expected value is read from the environment,
        // so the test does not depend on a particular theme.
        const COLORREF picked = Env().m_themeColors[7];
        EXPECT_EQ(Block().sundayColor, picked);
        EXPECT_EQ(calendar->m_cells[1]->GetCharStyle(0, 0).m_fillColor, picked);
        EXPECT_EQ(dialog.ColorPopup(CalendarSetup::SundayColor), nullptr) << "forgotten once it closed";
        EXPECT_EQ(Env().m_styleChanged, 0);

        QTest::mouseClick(control<QPushButton>(dialog, 1030), Qt::LeftButton); // day area fill
        popup = dialog.ColorPopup(8);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->height(), 244);
        QTest::mouseClick(popup->Button(ColorMenuModel::IdNoColor), Qt::LeftButton);
        EXPECT_EQ(calendar->m_areaStyle[2].m_fillMode, CFontstyle::kNoFill);
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}
