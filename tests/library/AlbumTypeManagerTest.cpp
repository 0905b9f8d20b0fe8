/*
 * Exercises the manager of album types and the editor for a single type without a window. The
 * manager holds the types in list order and the offered ones as positions in that list, sorted by
 * display order; an order of -1 keeps a type out of the offer. There is a selection in each list,
 * and together they decide which buttons are on. Changes stay in memory until Save. A type edited
 * in AlbumTypeEditor comes back through ReplaceSelected.
 */
#include "LibraryFixtures.h"

#include "library/AlbumTypeEditor.h"
#include "library/AlbumTypeFile.h"
#include "library/AlbumTypeManager.h"
#include "platform/Messages.h"

using namespace velmora::test;

namespace {

class Manager : public LibraryTest {
protected:
    static std::string chosenNames(const AlbumTypeManager& manager)
    {
        AlbumTypeList shown;
        for (int index : manager.Chosen())
            shown.push_back(manager.Types()[size_t(index)]);
        return names(shown);
    }

    // Six digits in one string let one comparison check the whole row: "010100" means remove and
    // down are on and the other four off.
    static std::string buttons(const AlbumTypeManager& manager)
    {
        const AlbumTypeManager::Buttons b = manager.GetButtons();
        std::string s;
        for (bool on : {b.add, b.remove, b.up, b.down, b.modify, b.deleteType})
            s += on ? '1' : '0';
        return s; // add remove up down modify delete
    }

    static void addUnrenamed(AlbumTypeManager& manager) { manager.AppendNewType(manager.PrepareNewType()); }
};

} // namespace

TEST_F(Manager, OpensOnTheFirstOfferedType)
{
    AlbumTypeManager manager;
    manager.Load();
    EXPECT_EQ(manager.Types().size(), 8u);
    EXPECT_EQ(manager.SelectedChosen(), 0);
    EXPECT_EQ(buttons(manager), "010100");
    // The selection in the offered list stays, so remove and down remain on while modify and
    // delete join them.
    manager.SelectType(2);
    EXPECT_EQ(buttons(manager), "010111") << "an offered type can't be added again";
}

TEST_F(Manager, NewTypesTakeFreeNames)
{
    AlbumTypeManager manager;
    manager.Load();
    addUnrenamed(manager);
    addUnrenamed(manager);
    addUnrenamed(manager);
    EXPECT_EQ(names(AlbumTypeList(manager.Types().begin() + 8, manager.Types().end())),
              "用户画册;用户画册1;用户画册2;");

    tagALBUMTYPE named = manager.PrepareNewType();
    EXPECT_EQ(platform::FromGbk(named.name), QString::fromUtf8("用户画册3"));
    EXPECT_EQ(named.displayOrder, -1);
    EXPECT_EQ(named.sizeEditable, 0);
    EXPECT_TRUE(named.description.empty());
    // A taken name is changed again on appending. 用户画册1 and 用户画册2 exist, so this one counts on to
    // 用户画册3.
    named.name = platform::Gbk("用户画册1");
    manager.AppendNewType(named);
    named.name = platform::Gbk("8寸台历");
    manager.AppendNewType(named);
    EXPECT_EQ(names(AlbumTypeList(manager.Types().begin() + 11, manager.Types().end())), "用户画册3;8寸台历1;");

    // A taken name has its trailing number counted up until it is free, from 7 past the taken 8 to
    // 9; without such a number it starts at 1. A free name is kept. The digit at the front of 8寸台历
    // above is not a trailing number, so that name got a 1 at its end.
    const AlbumTypeList taken{[] {
        tagALBUMTYPE a, b, c;
        a.name = platform::Gbk("旅行");
        b.name = platform::Gbk("用户画册7");
        c.name = platform::Gbk("用户画册8");
        return AlbumTypeList{a, b, c};
    }()};
    EXPECT_EQ(platform::FromGbk(AlbumTypeManager::FreeName(taken, platform::Gbk("旅行"))), QString::fromUtf8("旅行1"));
    EXPECT_EQ(platform::FromGbk(AlbumTypeManager::FreeName(taken, platform::Gbk("用户画册7"))),
              QString::fromUtf8("用户画册9"));
    EXPECT_EQ(platform::FromGbk(AlbumTypeManager::FreeName(taken, platform::Gbk("海边"))), QString::fromUtf8("海边"));
}

TEST_F(Manager, NewTypeIsOfferedLastOnceAdded)
{
    AlbumTypeManager manager;
    manager.Load();
    addUnrenamed(manager);
    EXPECT_EQ(manager.Chosen().size(), 8u) << "not offered yet";
    manager.SelectType(8);
    // Add is on because the new type has order -1. Remove and down come from the first offered
    // type, which is still selected in the other list.
    EXPECT_EQ(buttons(manager), "110111");
    manager.AddToChosen();
    EXPECT_EQ(chosenNames(manager),
              "12寸竖装相册;12寸横装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;用户画册;");
    // Orders 0 to 7 are in use, so the next one is 8.
    EXPECT_EQ(manager.Types()[8].displayOrder, 8);
    EXPECT_EQ(manager.SelectedType(), -1);
    EXPECT_EQ(buttons(manager), "000000");
}

TEST_F(Manager, MovingExchangesDisplayOrders)
{
    AlbumTypeManager manager;
    manager.Load();
    manager.SelectChosen(2);
    EXPECT_EQ(buttons(manager), "011100");
    // Exchanges orders with the neighbour above, and the selection goes along with the moved type,
    // from 2 to 1.
    manager.MoveUp();
    EXPECT_EQ(chosenNames(manager),
              "12寸竖装相册;10寸方形相册;12寸横装相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;");
    EXPECT_EQ(manager.SelectedChosen(), 1);
    manager.MoveUp();
    EXPECT_EQ(manager.SelectedChosen(), 0);
    EXPECT_EQ(buttons(manager), "010100") << "the first can only go down";
    manager.SelectChosen(7);
    EXPECT_EQ(buttons(manager), "011000") << "the last can only go up";
    // At the end of the list there is no neighbour to exchange with, so the call changes nothing.
    manager.MoveDown();
    EXPECT_EQ(manager.SelectedChosen(), 7);
    EXPECT_EQ(names(manager.Types()),
              "12寸竖装相册;12寸横装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;")
        << "list order stays";
}

TEST_F(Manager, WithdrawingTheOnlyOfferedTypeLeavesTheChooserTheBuiltInTypes)
{
    AlbumTypeManager manager;
    manager.Load();
    // The entries behind a removed one move up, so position 1 is another type in each round, and
    // the first type is left after seven.
    for (int i = 0; i < 7; ++i)
        manager.SelectChosen(1), manager.RemoveFromChosen();
    ASSERT_EQ(manager.Chosen().size(), 1u);
    manager.SelectChosen(0);
    EXPECT_EQ(buttons(manager), "010000") << "the only one moves nowhere";
    manager.RemoveFromChosen();
    EXPECT_TRUE(manager.Chosen().empty());
    EXPECT_EQ(buttons(manager), "000000");
    ASSERT_TRUE(manager.Save());

    AlbumTypeList offered;
    // Nothing reaches order 0, yet the load succeeds: the types were withdrawn, not deleted, and a
    // minimum of -1 still finds the eight.
    EXPECT_TRUE(LoadAlbumTypes(offered, 0));
    EXPECT_TRUE(offered.empty()) << "the chooser falls back to the built-in list";
    AlbumTypeList all;
    EXPECT_TRUE(LoadAlbumTypes(all, -1));
    EXPECT_EQ(all.size(), 8u);
}

TEST_F(Manager, DeleteAndResetAskFirstAndNothingIsWrittenBeforeOk)
{
    AlbumTypeManager manager;
    manager.Load();
    manager.SelectType(0);
    ASSERT_TRUE(manager.Save());
    const QByteArray saved = readFile(albumTypeFile());

    // The answer has to be queued before the call that asks. No leaves the list as it is.
    messages.QueueReply(platform::IDNO);
    EXPECT_FALSE(manager.DeleteSelected());
    EXPECT_EQ(manager.Types().size(), 8u);
    messages.QueueReply(platform::IDYES);
    EXPECT_TRUE(manager.DeleteSelected());
    EXPECT_EQ(manager.Types().size(), 7u);
    EXPECT_EQ(chosenNames(manager), "12寸横装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;");
    EXPECT_EQ(manager.Types()[0].displayOrder, 0) << "renumbered";
    EXPECT_EQ(messages.Messages(), QStringList(2, QString::fromUtf8("删除类型将导致类型数据完全丢失，是否继续？")));

    messages.Clear();
    messages.QueueReply(platform::IDYES);
    EXPECT_TRUE(manager.Reset());
    EXPECT_EQ(messages.Messages(),
              QStringList{QString::fromUtf8("重置类型将导致用户所作的修改数据完全丢失，是否继续？")});
    EXPECT_EQ(manager.Types().size(), 8u);
    EXPECT_EQ(manager.SelectedChosen(), 0);
    EXPECT_EQ(readFile(albumTypeFile()), saved) << "only OK writes";
}

TEST_F(Manager, ModifiedTypeReplacesTheSelectedOne)
{
    AlbumTypeManager manager;
    manager.Load();
    manager.SelectType(3);
    AlbumTypeEditor editor(manager.Types()[3], true);
    EXPECT_FALSE(editor.NameEditable());
    AlbumSizeTexts texts = editor.Fields().Texts();
    texts.spine = "12";
    ASSERT_FALSE(editor.Accept(texts, QStringLiteral("ignored"), QStringLiteral("desc"), editor.IconText()));
    manager.ReplaceSelected(editor.Type());
    EXPECT_EQ(manager.Types()[3].spineThickness, 12);
    EXPECT_EQ(platform::FromGbk(manager.Types()[3].name), QString::fromUtf8("8寸竖装相册")) << "name locked";
    EXPECT_EQ(manager.Types()[3].description, "desc");
}

TEST_F(Manager, FailedSaveIsReported)
{
    // A folder in place of the file makes the save fail. Load still has to leave types in the
    // list, since saving an empty one succeeds without writing.
    QDir().mkpath(albumTypeFile());
    AlbumTypeManager manager;
    manager.Load();
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("画册类型文件保存失败，原有的画册类型保持不变。")});
}

TEST(AlbumTypeEditorRules, NameLosesOneForbiddenCharacterPerUpdate)
{
    struct Case {
        const char* text;
        int selection;
        const char* fixed;
        int caret;
    };
    // One call takes out one character and moves the caret back by one, but not below 0. In the
    // third case the backslash goes and the earlier colon stays for the next call, so the order in
    // the text does not decide which character is removed first.
    const Case cases[] = {
        {"a/b", 2, "ab", 1}, {"/ab", 1, "ab", 0}, {"a:b\\c", 5, "a:bc", 4}, {"a|b", 0, "ab", 0}, {"\"x\"", 3, "x\"", 2},
    };
    for (const Case& c : cases) {
        const auto fix = AlbumTypeEditor::FilterName(QString::fromUtf8(c.text), c.selection);
        ASSERT_TRUE(fix) << c.text;
        EXPECT_EQ(fix->text, QString::fromUtf8(c.fixed));
        EXPECT_EQ(fix->caret, c.caret);
    }
    EXPECT_FALSE(AlbumTypeEditor::FilterName(QString::fromUtf8("旅行 2024"), 3));
}

TEST(AlbumTypeEditorRules, SinglePagesFixTheBindingAndButterflyFallsBackToHardShell)
{
    tagALBUMTYPE type = MakeCustomAlbumType(-1);
    type.singlePage = 0;
    AlbumTypeEditor editor(type, false);
    EXPECT_TRUE(editor.GetControls().bindingEnabled);
    EXPECT_TRUE(editor.GetControls().changeableChecked);
    // Going to single pages clears the changeable mark, and going back does not restore it; the
    // binding control does come back.
    editor.ChooseSinglePage();
    EXPECT_FALSE(editor.GetControls().bindingEnabled);
    EXPECT_FALSE(editor.GetControls().changeableChecked);
    ASSERT_FALSE(editor.ChooseDoublePages(editor.Fields().Texts()));
    EXPECT_TRUE(editor.GetControls().bindingEnabled);
    EXPECT_FALSE(editor.GetControls().changeableChecked) << "stays cleared";
    EXPECT_EQ(editor.Fields().Texts().basePages, "2");

    EXPECT_EQ(editor.GetControls().bindingItem, 0);
    // Item 0 is butterfly binding. Switching it off for the type moves the current binding to hard
    // shell, and choosing item 0 afterwards has no effect.
    editor.ToggleButterfly();
    EXPECT_EQ(editor.Type().binding, BindingHardShell);
    editor.ChooseBindingItem(0);
    EXPECT_EQ(editor.Type().binding, BindingHardShell) << "butterfly not allowed";
    editor.ChooseBindingItem(4);
    EXPECT_EQ(editor.Type().binding, BindingOther);
    EXPECT_EQ(editor.GetControls().bindingItem, 4);
    editor.ChooseCategory(3);
    ASSERT_FALSE(editor.ChooseDoublePages(editor.Fields().Texts()));

    ASSERT_FALSE(editor.ChangeUnit(AlbumSizeFields::Pixels, editor.Fields().Texts()));
    // The texts are in pixels at this point, while the type keeps millimetres: 2480 pixels at 300
    // dpi give 209.97.
    ASSERT_FALSE(editor.Accept(editor.Fields().Texts(), QString::fromUtf8("旅行"), {}, QStringLiteral("/pics/i.png")));
    EXPECT_NEAR(editor.Type().pageWidth, 209.97, 0.005);
    EXPECT_EQ(editor.Type().category, 3);
    EXPECT_EQ(platform::FromGbk(editor.Type().name), QString::fromUtf8("旅行"));
    EXPECT_EQ(editor.Type().iconFile, "\\pics\\i.png");
}
