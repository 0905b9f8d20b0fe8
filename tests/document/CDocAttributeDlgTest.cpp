/*
 * Runs the attribute dialog through accept and cancel, and checks that the seven GBK properties
 * take typed edits after Return but stay as set after Escape.
 */
#include "document/ui/CDocAttributeDlg.h"
#include "platform/Gbk.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(CDocAttributeDlg, OkTakesTheEditsCancelKeepsTheProperties)
{
    const std::array<std::string, 7> start{platform::Gbk("标题"), "s", "a", "o", "c", "k", "m"};
    {
        CDocAttributeDlg dialog;
        dialog.SetProperties(start);
        EXPECT_EQ(dialog.Edit(0)->text(), QString::fromUtf8("标题"));
        // exec() blocks in its own event loop, so the input is queued first and runs once the
        // dialog is up. The cursor stands after the inserted text, so "B" gives "作者甲B".
        QTimer::singleShot(0, &dialog, [&] {
            dialog.Edit(2)->clear();
            dialog.Edit(2)->insert(QString::fromUtf8("作者甲"));
            QTest::keyClicks(dialog.Edit(2), "B");
            QTest::keyClick(dialog.Edit(2), Qt::Key_Return);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        std::array<std::string, 7> expected = start;
        expected[2] = platform::Gbk("作者甲B");
        EXPECT_EQ(dialog.Properties(), expected);
    }
    CDocAttributeDlg dialog;
    dialog.SetProperties(start);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Edit(6)->setText("changed");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Properties(), start);
    EXPECT_EQ(dialog.Edit(1)->objectName(), "edit991");
}
