/*
 * Takes the template dialog through one session over a temporary tree with two categories, from
 * the first listing to closing. The folders and templates are written before the dialog is made,
 * because it starts loading without a further call. After opening, after a switch of category and
 * after a deletion, the test waits for thumbnailsDone before it goes on. Questions go to the
 * MessageRecorder, which gives the queued replies and keeps the texts.
 */
#include "library/ui/CEditModel.h"

#include "platform/Messages.h"

#include "MessageRecorder.h"
#include "tests/library/PageTemplateTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

QByteArray SmallTemplate(int kind)
{
    TemplateSpec spec;
    spec.kind = kind;
    spec.baseName.clear();
    return TemplateBytes(spec);
}

} // namespace

// The dialog lists the first category's templates with their labels; two
// selected templates are deleted after the question and the list is made
// again without them; another category lists its own.
TEST(CEditModelDialog, ListsDeletesAndSwitchesCategories)
{
    MessageRecorder messages;
    QTemporaryDir root;
    const QString wedding = root.filePath("user/婚礼");
    const QString travel = root.filePath("user/旅行");
    ASSERT_TRUE(QDir().mkpath(wedding));
    ASSERT_TRUE(QDir().mkpath(travel));
    WriteBytesTo(wedding + "/a.mbk", SmallTemplate(5));
    WriteBytesTo(wedding + "/B.mbk", SmallTemplate(3));
    WriteBytesTo(wedding + "/c.mbk", SmallTemplate(1));
    WriteBytesTo(travel + "/t.mbk", SmallTemplate(1));

    CEditModel dialog({root.path() + "/"});
    QSignalSpy done(&dialog, &CEditModel::thumbnailsDone);
    ASSERT_TRUE(done.wait(20000));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("list1078"));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("combo1063"));
    ASSERT_TRUE(list && combo);
    ASSERT_EQ(combo->count(), 2);
    const QString first = dialog.CurrentFolder();
    // Read unsorted, since the dialog keeps the order in which the folder gives its files; a
    // written-out list would tie the test to one file system.
    QStringList expected = QDir(first).entryList({"*.mbk"}, QDir::Files, QDir::Unsorted);
    EXPECT_EQ(dialog.ListedNames(), expected);
    ASSERT_EQ(list->count(), expected.size());

    // Either category may come first. Both branches end on the wedding folder, which the deletion
    // below needs.
    if (first == QDir(wedding).absolutePath()) {
        // Labels follow the page kinds.
        std::map<QString, QString> labels;
        for (int i = 0; i < list->count(); ++i)
            labels[dialog.ListedNames()[i]] = list->item(i)->text();
        EXPECT_EQ(labels[QStringLiteral("a.mbk")], QStringLiteral("封面模板"));
        EXPECT_EQ(labels[QStringLiteral("B.mbk")], QStringLiteral("单面模板"));
        EXPECT_EQ(labels[QStringLiteral("c.mbk")], QStringLiteral("照片模板"));
    } else {
        // With two categories and the other one shown first, the wedding folder must be index 1.
        combo->setCurrentIndex(1);
        ASSERT_TRUE(done.wait(20000));
    }
    ASSERT_EQ(dialog.CurrentFolder(), QDir(wedding).absolutePath());
    ASSERT_EQ(list->count(), 3);

    // No selection: nothing asked.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("button1079")), Qt::LeftButton);
    EXPECT_TRUE(messages.Messages().isEmpty());

    // Taken before the deletion, because the list is made again afterwards. Rows 0 and 2 go and
    // row 1 stays, whichever names they hold.
    const QStringList before = dialog.ListedNames();
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    // The refusal comes first and must leave the three files. It must also leave the selection, as
    // the second call deletes without selecting anew.
    messages.QueueReply(platform::IDNO);
    dialog.OnDeleteTemplates();
    EXPECT_EQ(QDir(wedding).entryList({"*.mbk"}, QDir::Files).size(), 3);
    messages.QueueReply(platform::IDYES);
    dialog.OnDeleteTemplates();
    EXPECT_EQ(messages.Messages(), QStringList(2, QStringLiteral("是否永久删除用户模板(Y/N)?")));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(QFileInfo::exists(wedding + "/" + before[0]));
    EXPECT_FALSE(QFileInfo::exists(wedding + "/" + before[2]));
    EXPECT_EQ(dialog.ListedNames(), QStringList{before[1]});
    dialog.reject();
    EXPECT_FALSE(dialog.Worker().Running());
}
