/*
 * Drives the chooser that offers album types and makes a blank album of the selected one.
 * FillTypeList brings in the saved types, or the built-in ones when there is no file, and selects
 * by name and binding; later calls change the selection, unit, binding and page mode. Items()
 * holds positions in Types(), so an item number has to go through it to reach its type. Size edits
 * arrive as texts, and a call that takes them returns no error.
 */
#include "LibraryFixtures.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "library/AlbumTypeChooser.h"
#include "library/AlbumTypeFile.h"
#include "platform/SettingsStore.h"

using namespace velmora::test;

namespace {

class Chooser : public LibraryTest {
protected:
    // BlankAlbumOfEachBuiltInType changes the startup choice in the shared settings object;
    // without the reset that value would reach the tests after it.
    void TearDown() override { Env().ResetToConstructed(); }

    // The item showing the type of that name.
    static int itemOf(const AlbumTypeChooser& chooser, const char* utf8)
    {
        for (int item = 0; item < static_cast<int>(chooser.Items().size()); ++item) {
            if (platform::FromGbk(chooser.Types()[size_t(chooser.Items()[size_t(item)])].name) ==
                QString::fromUtf8(utf8))
                return item;
        }
        // Callers hand the result straight to SelectItem, so a test has to name a type on offer.
        return -1;
    }

    static std::string itemNames(const AlbumTypeChooser& chooser)
    {
        AlbumTypeList shown;
        for (int index : chooser.Items())
            shown.push_back(chooser.Types()[size_t(index)]);
        return names(shown);
    }
};

} // namespace

TEST_F(Chooser, WithoutTheFileTheBuiltInTypesAndTheCustomEntryAreOffered)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("8寸台历"), 3);
    EXPECT_EQ(itemNames(chooser),
              "12寸竖装相册;12寸横装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;自定义画册;");
    EXPECT_EQ(chooser.SelectedItem(), 5);
    EXPECT_EQ(chooser.Binding(), 3) << "the album's binding";
}

TEST_F(Chooser, ItemsFollowTheDisplayOrderAndEqualOrdersKeepTheirListOrder)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    // Turns the orders 0 to 7 into 7 to 0. With the changes below, list[7] has 0, list[2], list[3]
    // and list[6] share 1, list[4] has 3, list[1] has 6 and list[0] has 7, while -1 withdraws
    // list[5]. The three that share 1 have to come out in list order.
    for (tagALBUMTYPE& t : list)
        t.displayOrder = 7 - t.displayOrder;
    list[2].displayOrder = list[3].displayOrder = 1;
    list[5].displayOrder = -1;
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));

    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("没有这种画册"), 3);
    EXPECT_EQ(itemNames(chooser), "A3海报;10寸方形相册;8寸竖装相册;6寸台历;8寸横装相册;12寸横装相册;"
                                  "12寸竖装相册;自定义画册;");
    // Not found: the first item, with its own binding.
    EXPECT_EQ(chooser.SelectedItem(), 0);
    EXPECT_EQ(chooser.Binding(), BindingButterfly);
    // The custom entry ties with list[0] at 7 and still comes last, because it stands behind it in
    // the list.
    EXPECT_EQ(chooser.Types().back().displayOrder, 7);
}

TEST_F(Chooser, AlbumTypeIsFoundByPrefixWithoutRegardToCase)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("a3"), 4);
    EXPECT_EQ(chooser.SelectedItem(), 7);
    EXPECT_EQ(chooser.Binding(), 4);
}

TEST_F(Chooser, LandscapeAlbumCannotTakeButterflyBinding)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("12寸横装相册"), BindingButterfly);
    EXPECT_EQ(chooser.Binding(), BindingHardShell);
    AlbumTypeChooser::Controls c = chooser.GetControls();
    // The first flag belongs to butterfly binding, the one a landscape type has to refuse.
    EXPECT_EQ(c.bindingEnabled, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(c.checkedBinding, BindingHardShell);

    chooser.SelectItem(0);
    // This choice must not outlive the selection: going to another type brings up that type's own
    // binding instead.
    chooser.ChooseBinding(BindingPerfect);
    EXPECT_EQ(chooser.Working().spreadEditAllowed, 1);
    chooser.SelectItem(1);
    EXPECT_EQ(chooser.GetControls().checkedBinding, BindingHardShell) << "the type's own binding";
    chooser.SelectItem(0);
    chooser.ChooseBinding(BindingButterfly);
    // Spread editing goes with the binding, from 1 for perfect binding above to 0 for butterfly.
    EXPECT_EQ(chooser.Working().spreadEditAllowed, 0);
    EXPECT_EQ(chooser.GetControls().checkedBinding, BindingButterfly);
}

TEST_F(Chooser, CalendarsFixTheirBindingAndSize)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList({}, 1);
    for (const char* name : {"8寸台历", "6寸台历", "A3海报"}) {
        chooser.SelectItem(itemOf(chooser, name));
        const AlbumTypeChooser::Controls c = chooser.GetControls();
        EXPECT_EQ(c.bindingEnabled, (std::array<bool, 4>{})) << name;
        EXPECT_EQ(c.checkedBinding, 0);
        EXPECT_FALSE(c.sizeEditable);
        EXPECT_EQ(c.singlePage, 1);
    }
    chooser.SelectItem(itemOf(chooser, "自定义画册"));
    EXPECT_TRUE(chooser.GetControls().sizeEditable);
    EXPECT_EQ(chooser.GetControls().bindingEnabled, (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(Chooser, PixelsAt300DpiAndBackToMillimetres)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("自定义画册"), 1);
    ASSERT_FALSE(chooser.ChangeUnit(AlbumSizeFields::Pixels, chooser.Fields().Texts()));
    EXPECT_EQ(chooser.Fields().Texts().width, "2480");
    EXPECT_EQ(chooser.Fields().Texts().height, "3507");

    CFolvexDoc document;
    ASSERT_FALSE(chooser.CreateBlankAlbum(document, chooser.Fields().Texts()));
    const CAlbumData& album = *document.GetAlbum();
    // Made from whole pixels: 2480 * 25.4 / 300 = 209.97 mm and 3507 * 25.4 / 300 = 296.93 mm. The
    // part of a pixel dropped in the change of unit is not recovered.
    EXPECT_NEAR(album.m_pageWidth, 209.97, 0.005);
    EXPECT_NEAR(album.m_pageHeight, 296.93, 0.005);

    // Back to millimetres at another resolution.
    AlbumSizeTexts texts = chooser.Fields().Texts();
    // 254 dpi is ten pixels to the millimetre, so 2480 pixels become 248 mm.
    texts.dpi = "254";
    ASSERT_FALSE(chooser.ChangeUnit(AlbumSizeFields::Millimetres, texts));
    EXPECT_EQ(chooser.Fields().Texts().width, "248");
    // Another type is shown in the unit the combo box keeps.
    ASSERT_FALSE(chooser.ChangeUnit(AlbumSizeFields::Pixels, chooser.Fields().Texts()));
    chooser.SelectItem(0);
    EXPECT_EQ(chooser.Fields().Texts().width, "2480");
}

TEST_F(Chooser, DoublePagesComeInPairs)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("自定义画册"), 1);
    // An odd count goes down to the next even one, 7 to 6, but not below one pair, so 1 becomes 2.
    for (const auto& [typed, expected] : {std::pair{"1", "2"}, {"7", "6"}, {"20", "20"}}) {
        AlbumSizeTexts texts = chooser.Fields().Texts();
        texts.basePages = typed;
        ASSERT_FALSE(chooser.ChooseDoublePages(texts));
        EXPECT_EQ(chooser.Fields().Texts().basePages, expected);
        EXPECT_EQ(chooser.GetControls().singlePage, 0);
    }
    chooser.ChooseSinglePage();
    EXPECT_EQ(chooser.GetControls().singlePage, 1);
}

TEST_F(Chooser, EditsOutOfRangeAreRefusedAndNoAlbumIsMade)
{
    AlbumTypeChooser chooser;
    chooser.FillTypeList(platform::Gbk("自定义画册"), 1);
    CFolvexDoc document;
    const CAlbumData* before = document.GetAlbum();
    struct Case {
        // A pointer to member lets each row name the one text it spoils.
        QString AlbumSizeTexts::*field;
        const char* text;
        int control;
        const char* message;
    };
    const Case cases[] = {
        {&AlbumSizeTexts::dpi, "0", 992, "请输入一个介于 10 和 3000 之间的数。"},
        {&AlbumSizeTexts::dpi, "-300", 992, "请输入一个介于 10 和 3000 之间的数。"},
        {&AlbumSizeTexts::width, "9.5", 990, "请输入一个介于 10 和 30000 之间的数。"},
        {&AlbumSizeTexts::height, "abc", 991, "请输入一个数。"},
        {&AlbumSizeTexts::spine, "301", 993, "请输入一个介于 0 和 300 之间的整数。"},
        {&AlbumSizeTexts::widening, "-1", 994, "请输入一个介于 0 和 300 之间的整数。"},
        {&AlbumSizeTexts::basePages, "0", 995, "请输入一个介于 1 和 98 之间的整数。"},
        {&AlbumSizeTexts::basePages, "99", 995, "请输入一个介于 1 和 98 之间的整数。"},
        {&AlbumSizeTexts::basePages, "2.5", 995, "请输入一个整数。"},
    };
    for (const Case& c : cases) {
        // Starting again from the chooser's own texts keeps the other fields valid, so the error
        // can be traced to the spoiled one.
        AlbumSizeTexts texts = chooser.Fields().Texts();
        texts.*c.field = QString::fromLatin1(c.text);
        const std::optional<FieldError> error = chooser.CreateBlankAlbum(document, texts);
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->controlId, c.control);
        EXPECT_EQ(error->message, QString::fromUtf8(c.message));
        // Compares the pointers: the document still holds the same album object, not an equal new
        // one.
        EXPECT_EQ(document.GetAlbum(), before);
        EXPECT_EQ(chooser.Fields().Texts().dpi, "300") << "nothing was taken";
    }
}

TEST_F(Chooser, BlankAlbumOfEachBuiltInType)
{
    CEnvParam& env = Env();
    AlbumTypeChooser chooser;
    chooser.FillTypeList({}, 1);
    AlbumTypeList builtIn;
    FillDefaultAlbumTypes(builtIn);
    for (const tagALBUMTYPE& type : builtIn) {
        SCOPED_TRACE(platform::FromGbk(type.name).toStdString());
        CFolvexDoc document;
        document.m_state = CFolvexDoc::StateReady;
        chooser.SelectItem(itemOf(chooser, platform::FromGbk(type.name).toUtf8().constData()));
        chooser.SetStartupChoice(0);
        ASSERT_FALSE(chooser.CreateBlankAlbum(document, chooser.Fields().Texts()));
        const CAlbumData& album = *document.GetAlbum();
        EXPECT_EQ(album.m_typeName, type.name);
        EXPECT_EQ(platform::FromGbk(album.m_albumName), QString::fromUtf8("我的画册"));
        // Sizes compare exactly because the texts stay in millimetres here; a trip through pixels
        // would lose a fraction.
        EXPECT_EQ(album.m_pageWidth, type.pageWidth);
        EXPECT_EQ(album.m_pageHeight, type.pageHeight);
        EXPECT_EQ(album.m_pageCount, type.basePageCount);
        EXPECT_EQ(album.m_basePageCount, type.basePageCount);
        EXPECT_EQ(album.m_spineWidth, type.spineThickness);
        EXPECT_EQ(album.m_hardCoverWidening, type.coverWidening);
        EXPECT_EQ(album.m_basePrice, float(type.basePrice));
        EXPECT_EQ(album.m_singlePage, type.singlePage);
        EXPECT_EQ(album.m_resolutionY, 300.0f);
        EXPECT_EQ(album.m_reservedWidth, 60);
        // Single pages take one slot each. Double pages share a slot in pairs and two more are
        // added, so 20 pages give 20 / 2 + 2 = 12 slots.
        EXPECT_EQ(album.GetSlotCount(), type.singlePage ? type.basePageCount : type.basePageCount / 2 + 2);
        // Types with an unbound name get BindingNone, whatever binding their record holds.
        EXPECT_EQ(album.m_binding, IsUnboundTypeName(type.name) ? BindingNone : type.binding);
        EXPECT_EQ(document.m_state, CFolvexDoc::StateNewAlbum);
        EXPECT_EQ(document.GetTitle(), QString::fromUtf8("无标题"));
        EXPECT_EQ(env.m_chooseAlbumTypeAtStart, 0);
    }
    // The startup choice has to reach the settings store too, not just the object in memory.
    EXPECT_EQ(platform::SettingsStore::GetString(QString::fromLatin1(CEnvParam::kSettingsKey), "STARTSELECTALBUM"),
              "0");
}
