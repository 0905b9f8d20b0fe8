#include "library/ui/CPageLayout.h"

#include "MessageRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

// The dialog shows what the layout computes as its controls change, and OK
// refuses a count out of range.
TEST(CPageLayoutDialog, ControlsComputeAndOkRefusesOutOfRange)
{
    velmora::test::MessageRecorder messages;
    CPageLayout dialog(420, 297, false);
    auto edit = [&](int id) { return dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id)); };
    auto combo = [&](int id) { return dialog.findChild<QComboBox*>(QStringLiteral("combo%1").arg(id)); };
    EXPECT_EQ(edit(992)->text(), QStringLiteral("66"));
    EXPECT_EQ(edit(993)->text(), QStringLiteral("93"));
    EXPECT_FALSE(edit(990)->isEnabled());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("radio1145"))->isChecked());

    combo(1019)->setCurrentIndex(1); // even
    EXPECT_EQ(edit(994)->text(), QStringLiteral("33"));
    EXPECT_EQ(edit(992)->text(), QStringLiteral("33"));
    combo(1102)->setCurrentIndex(1); // typed border
    ASSERT_TRUE(edit(992)->isEnabled());
    edit(992)->clear();
    QTest::keyClicks(edit(992), QStringLiteral("10"));
    EXPECT_EQ(edit(994)->text(), QStringLiteral("56"));

    dialog.findChild<QRadioButton*>(QStringLiteral("radio1146"))->click();
    EXPECT_EQ(dialog.Values().singlePageLayout, 0);

    combo(1063)->setCurrentIndex(10);
    ASSERT_TRUE(edit(997)->isEnabled());
    edit(997)->clear();
    QTest::keyClicks(edit(997), QStringLiteral("101"));
    dialog.show();
    dialog.accept();
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("请输入一个介于 1 和 100 之间的整数。")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    // An album of single pages: the radios are off and the page is whole.
    CPageLayout single(210, 297, true);
    EXPECT_FALSE(single.findChild<QRadioButton*>(QStringLiteral("radio1145"))->isEnabled());
    EXPECT_EQ(single.Values().singlePageLayout, 0);
}
