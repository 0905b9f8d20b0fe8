/*
 * Checks that the command table is consistent in itself and with the ribbon, the keyboard
 * shortcuts, the router and the update rules. The first tests walk whole tables, so a new ribbon
 * element or shortcut is covered without a change here. The later ones pin chosen rows and the
 * treatment of ids that have no row.
 */
#include "app/CommandRegistry.h"
#include "app/CommandRouter.h"
#include "app/CommandUpdateRules.h"
#include "app/RibbonDefinition.h"
#include "document/CommandIds.h"

#include <QKeySequence>

#include <set>
#include <string>

#include <gtest/gtest.h>

using namespace commands;

TEST(CommandRegistry, EachIdAndNameHasOneRow)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const Row& row : Rows()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows for " << row.id;
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        // Compares addresses: Find must return the row in the table itself, not a copy or another
        // row with the same id.
        EXPECT_EQ(Find(row.id), &row);
    }
    EXPECT_EQ(Find(12345), nullptr);
}

TEST(CommandRegistry, EveryControlAndKeySendsACommandWithARowThatRoutesIt)
{
    for (int id : RibbonCommands::DefinedIds()) {
        const Row* row = Find(id);
        // Stops the test here, since the row is dereferenced next.
        ASSERT_NE(row, nullptr) << "ribbon element " << id << " has no row";
        if (row->route != Route::None) {
            EXPECT_TRUE(CommandRouter::Handles(id)) << row->name;
        }
    }
    for (const Accelerator& a : Accelerators()) {
        const Row* row = Find(a.id);
        ASSERT_NE(row, nullptr) << a.keys;
        EXPECT_NE(row->route, Route::None) << a.keys;
        // A Menu row sends nothing when routed, as with IDR_SAVETEMPLATE, so a key bound to one
        // would have no effect.
        EXPECT_NE(row->route, Route::Menu) << a.keys;
    }
}

// The frame reads the keys as Qt's portable names: a name Qt does not know,
// or writes otherwise, would make a shortcut that never fires.
TEST(CommandRegistry, EveryKeyIsOneCombinationInQtsPortableNames)
{
    for (const Accelerator& a : Accelerators()) {
        const QString text = QString::fromLatin1(a.keys);
        const QKeySequence keys(text, QKeySequence::PortableText);
        // A text such as "Ctrl+K, Ctrl+C" would parse as two combinations and fail here.
        ASSERT_EQ(keys.count(), 1) << a.keys;
        EXPECT_NE(keys[0].key(), Qt::Key_unknown) << a.keys;
        // Writing the keys back must give the same text: "ctrl+s" would parse, but come back as
        // "Ctrl+S".
        EXPECT_EQ(keys.toString(QKeySequence::PortableText), text) << a.keys;
    }
}

TEST(CommandRegistry, RowsGiveNameLabelRouteAndRule)
{
    struct Case {
        int id;
        const char* name;
        const char* label;
        Route route;
        int sent;
        Rule rule;
    };
    // A sent id of 0 means that the command goes out under its own id. IDD_PHOTOSIZE instead sends
    // 32780, the id of ID_RAWSIZE, so both reach the canvas as the same command.
    const Case cases[] = {
        {32780, "ID_RAWSIZE", "照片原始尺寸", Route::Canvas, 0, Rule::Own},
        {35166, "IDD_PHOTOSIZE", "照片尺寸", Route::Canvas, 32780, Rule::Own},
        {33941, "IDD_FILE_OPEN", "打开(&O)...", Route::ViewActivated, 125, Rule::Always},
        {35330, "IDC_BROWSE_WEB_TEMPLATE", "从网络下载样板", Route::Frame, 0, Rule::Editing},
        {57670, "ID_HELP", "帮助", Route::Frame, 35331, Rule::Always},
        {35202, "IDR_SAVETEMPLATE", "样板", Route::Menu, 0, Rule::Editing},
        {33920, "ID_STATUS_ALBUMTYPE", "", Route::None, 0, Rule::Always},
    };
    for (const Case& c : cases) {
        const Row* row = Find(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(Label(c.id), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(row->route, c.route) << c.name;
        EXPECT_EQ(row->sentId, c.sent) << c.name;
        EXPECT_EQ(row->rule, c.rule) << c.name;
    }
}

TEST(CommandRegistry, AnIdWithoutARowIsNeitherRoutedNorEnabled)
{
    EXPECT_FALSE(CommandRouter::Handles(12345));
    EXPECT_FALSE(CommandUpdateRules::Evaluate(12345, UpdateSnapshot{}).enabled);
    // The looks are one range, 205 to 219, with rows for the five the ribbon shows.
    EXPECT_TRUE(CommandRouter::Handles(210));
    // Being routed does not need a row: 210 lies in the range of looks, which the router accepts
    // as a whole.
    EXPECT_EQ(Find(210), nullptr);
    EXPECT_NE(Find(ID_VIEW_APPLOOK_WINDOWS_7), nullptr);
}
