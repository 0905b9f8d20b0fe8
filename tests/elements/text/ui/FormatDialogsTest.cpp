/*
 * Checks three modal dialogs: text spacing, rotation angles and transparency. Steps run from a
 * timer inside the modal loop; where a static function creates the dialog, they find it as the
 * active modal widget. Values are read from the environment, the element or the caller's variable
 * when a dialog opens and are stored when it is confirmed. Cancel leaves them as they were, which
 * for the angles means undoing a preview already written to the element.
 */
#include "../ArtfontTestUtil.h"
#include "MessageRecorder.h"

#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "elements/text/ui/CSetfontLeading.h"
#include "elements/text/ui/CSolidEffect.h"
#include "elements/text/ui/CTransparentDlg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using velmora::test::ArtfontTest;

namespace {

class FormatDialogs : public ArtfontTest {
protected:
    // The dialog type is a template parameter, so one helper serves the spacing and the angle
    // dialog, which both offer Control(id).
    template <class W, class D> static W* control(D& d, int id)
    {
        auto* w = qobject_cast<W*>(d.Control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void click(QWidget* w) { QTest::mouseClick(qobject_cast<QPushButton*>(w), Qt::LeftButton); }
    velmora::test::MessageRecorder messages;
};

TEST_F(FormatDialogs, SpacingOpensOnTheMatchingPresetsAndStoresItsValuesOnOk)
{
    CEnvParam& env = Env();
    env.m_pCurrentStyle->m_charSpacing = 120;
    env.m_lineSpacing = 150;
    env.m_textMarginX = 20;
    env.m_textMarginY = 200;
    // The timer has no dialog as its context, because Run creates the dialog only after this call.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CSetfontLeading*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const struct {
            int combo, edit, index;
            const char* text;
        } shown[] = {{1063, 990, 5, "120"}, {1099, 991, 1, "150"}, {1102, 992, 0, "20"}, {1019, 993, 3, "200"}};
        for (const auto& s : shown) {
            EXPECT_EQ(control<QComboBox>(*d, s.combo)->currentIndex(), s.index) << s.combo;
            EXPECT_EQ(control<QLineEdit>(*d, s.edit)->text(), QString::fromUtf8(s.text)) << s.edit;
        }
        // "很紧" writes its value into the edit.
        auto* chars = control<QComboBox>(*d, 1063);
        // Setting the index from code is not a user's choice. The key press that follows is one:
        // it moves from entry 1 to entry 0, which writes 50.
        chars->setCurrentIndex(1);
        QTest::keyClick(chars, Qt::Key_Up);
        EXPECT_EQ(control<QLineEdit>(*d, 990)->text(), QStringLiteral("50"));
        // A gap below 10 is refused and the dialog stays.
        control<QLineEdit>(*d, 992)->setText(QStringLiteral("5"));
        click(d->Control(1));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.Messages().size(), 1);
        control<QLineEdit>(*d, 992)->setText(QStringLiteral("300"));
        click(d->Control(1));
    });
    ASSERT_TRUE(CSetfontLeading::Run(nullptr));
    EXPECT_EQ(env.m_pCurrentStyle->m_charSpacing, 50);
    EXPECT_EQ(env.m_lineSpacing, 150);
    EXPECT_EQ(env.m_textMarginX, 300);
    EXPECT_EQ(env.m_textMarginY, 200);

    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CSetfontLeading*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The edit holds 400 when Cancel is clicked, yet the stored value stays 150.
        control<QLineEdit>(*d, 991)->setText(QStringLiteral("400"));
        click(d->Control(2));
    });
    EXPECT_FALSE(CSetfontLeading::Run(nullptr));
    EXPECT_EQ(env.m_lineSpacing, 150) << "Cancel stores nothing";
}

TEST_F(FormatDialogs, SolidEffectPreviewsLiveAndCancelRestoresTheAngles)
{
    CRendImage element;
    element.m_angleX = 10;
    element.m_angleY = 20;
    element.m_angleZ = 30;
    // The fourth angle starts at a value other than 0, so that a preset, which sets it to 0, and
    // the restore are both visible.
    element.m_angle4 = 5;
    int redraws = 0;
    {
        CSolidEffect dialog(&element, [&] { ++redraws; });
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(control<QDoubleSpinBox>(dialog, 990)->value(), 10);
            auto* presets = control<QComboBox>(dialog, 1063);
            EXPECT_EQ(presets->currentIndex(), 0);
            presets->setCurrentIndex(2);
            // Moves from entry 2 to entry 3 by key, which counts as a user's choice and loads the
            // preset's four angles into the dialog.
            QTest::keyClick(presets, Qt::Key_Down); // "等长顶部朝上"
            EXPECT_EQ(dialog.Angles(), (std::array<double, 4>{324.6, 314.7, 60.2, 0}));
            EXPECT_EQ(element.m_angleX, 10) << "a preset alone leaves the element";
            // Button 1020 writes the angles to the element and asks for one redraw; Cancel must
            // then put back all four old values.
            click(dialog.Control(1020));
            EXPECT_EQ(element.m_angleX, 324.6);
            EXPECT_EQ(element.m_angle4, 0);
            EXPECT_EQ(redraws, 1);
            click(dialog.Control(2));
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(element.m_angleX, 10);
    EXPECT_EQ(element.m_angleY, 20);
    EXPECT_EQ(element.m_angleZ, 30);
    EXPECT_EQ(element.m_angle4, 5);

    // The redraw callback is empty here, so the dialog has to work without one.
    CSolidEffect flat(&element, {});
    QTimer::singleShot(0, &flat, [&] {
        auto* presets = control<QComboBox>(flat, 1063);
        // Entry 1 is set first so that the key press really moves to entry 0 and its angles are
        // loaded.
        presets->setCurrentIndex(1);
        QTest::keyClick(presets, Qt::Key_Up); // "平面内图像"
        click(flat.Control(1));
    });
    EXPECT_EQ(flat.exec(), QDialog::Accepted);
    EXPECT_EQ(element.m_angleX, 0);
    EXPECT_EQ(element.m_angleY, 0);
    EXPECT_EQ(element.m_angleZ, 0);
    EXPECT_EQ(element.m_angle4, 0);

    // Without an element exec returns Rejected on its own; no steps are queued that could close
    // the dialog.
    CSolidEffect none(nullptr, {});
    EXPECT_EQ(none.exec(), QDialog::Rejected);
}

TEST_F(FormatDialogs, TransparencyIsAskedWithinZeroToHundred)
{
    int value = 30;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CTransparentDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Edit()->value(), 30);
        d->Edit()->selectAll();
        QTest::keyClicks(d->Edit(), "150");
        // Just the upper bound is checked, since it does not matter how much of "150" the field
        // takes in. The text is selected again before the next value is typed.
        EXPECT_LE(d->Edit()->value(), 100);
        d->Edit()->selectAll();
        QTest::keyClicks(d->Edit(), "70");
        QTest::keyClick(d->Edit(), Qt::Key_Return);
    });
    ASSERT_TRUE(CTransparentDlg::Ask(nullptr, value));
    EXPECT_EQ(value, 70);
    // Closing the window counts as cancelling: Ask returns false, and the caller's variable keeps
    // the 70 from the first call.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(CTransparentDlg::Ask(nullptr, value));
    EXPECT_EQ(value, 70);
}

} // namespace
