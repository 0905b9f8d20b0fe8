/*
 * Runs the commands of the library pane, which choose what is listed, which category and folder it
 * comes from, and what the delete button does. A test queues answers for menus and choosers, calls
 * LibraryCommands::Run, then compares the host's log, the last listed folder, the remembered
 * folders in Env() and the canvas. The fixture points the shared program folder at a temporary one
 * and puts the settings back afterwards, because Env() outlives a single test.
 */
#include "tests/canvas/CanvasFixtures.h"

#include "MessageRecorder.h"
#include "tests/app/RecordingHosts.h"

#include "app/LibraryCommands.h"
#include "app/ViewMenus.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CommandIds.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// The main view around the library commands, recording what they ask of it.
class RecordingLibraryHost : public shelltest::RecordingViewBase<LibraryCommandHost> {
public:
    int listKind = 1;
    int zone = 2;
    std::vector<int> menuAnswers;
    std::vector<Menu> menus;
    // An empty answer stands for a cancelled chooser, and it remains in force for later choosers
    // until a test changes it, unlike menu answers, which are used up.
    std::optional<QString> folderAnswer;
    std::optional<BackgroundChoice> backgroundAnswer;
    struct Listed {
        int kind = 0, category = 0;
        QString folder;
        bool deletable = false, reset = false;
    } listed;

    int ListKind() const override { return listKind; }
    void SetListKind(int kind) override { listKind = kind; }
    void ListFolder(int kind, int category, const QString& folder, bool deletable, bool reset) override
    {
        listed = {kind, category, folder, deletable, reset};
        log("list " + std::to_string(kind) + "/" + std::to_string(category));
    }
    void ShowAlbumPageList() override { log("pages"); }
    void MarkListButtons(int command) override { log("mark " + std::to_string(command)); }
    // The menu is recorded before an answer is sought, so a dismissed menu can be inspected too.
    // Answers are used from the front, one per menu, and an empty queue answers 0, which the
    // commands take as dismissed.
    int ShowMenu(const Menu& menu, QPoint) override
    {
        menus.push_back(menu);
        if (menuAnswers.empty())
            return 0;
        const int answer = menuAnswers.front();
        menuAnswers.erase(menuAnswers.begin());
        return answer;
    }
    std::optional<QString> ChooseFolder(int kind, const QString&) override
    {
        log("choose folder " + std::to_string(kind));
        return folderAnswer;
    }
    std::optional<BackgroundChoice> ChooseBackground(int position, const QString&) override
    {
        log("choose background " + std::to_string(position));
        return backgroundAnswer;
    }
    void ShowWebTemplatePage() override { log("web page"); }
    void CanvasCommand(int id) override { log("canvas " + std::to_string(id)); }
    int ButtonZone(int) const override { return zone; }
    int ClientHeight() const override { return 700; }
    // Swapping leaves the log empty, so an expectation covers the calls since the previous Take
    // and no earlier ones.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

std::vector<QString> texts(const std::vector<MenuItem>& items)
{
    std::vector<QString> out;
    for (const MenuItem& m : items)
        out.push_back(m.text);
    return out;
}

class LibraryCommandsTest : public ::testing::Test {
protected:
    // The temporary folder is set before the categories are loaded, so the loading runs with it in
    // place. The path needs its closing slash, as the test for the listed folder finds
    // "illus/standard" directly below it.
    void SetUp() override
    {
        host.canvas = f.controller.get();
        saved = Env().m_programFolder;
        Env().m_programFolder = program.path() + QLatin1Char('/');
        commands.Categories().LoadFromFiles();
    }
    // Chosen folders are remembered in Env(), and a remembered folder would change what the next
    // test starts from, so they are overwritten and the user data folder is removed.
    void TearDown() override
    {
        Env().m_programFolder = saved;
        Env().m_folders.fill("c:\\");
        QDir(platform::paths::UserDataDir()).removeRecursively();
    }
    CanvasFixture f;
    QTemporaryDir program, picked;
    QString saved;
    RecordingLibraryHost host;
    LibraryCommands commands{host};
};

TEST_F(LibraryCommandsTest, ShowCommandsListTheirKindOnce)
{
    f.controller->SetToolMode(21);
    EXPECT_TRUE(commands.Run(VIEW_SHOW_CLIPART));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"list 2/0", "mark 107"}));
    EXPECT_EQ(host.listed.folder, program.path() + "/illus/standard");
    EXPECT_EQ(host.listKind, 2);
    EXPECT_EQ(Env().m_libraryPictureMode, 1);
    EXPECT_EQ(f.controller->ToolMode(), 0);
    // The same kind again only resets the tool.
    f.controller->SetToolMode(21);
    commands.Run(VIEW_SHOW_CLIPART);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(f.controller->ToolMode(), 0);
    commands.Run(VIEW_SHOW_ALBUM_PAGES);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"pages", "mark 114"}));
    EXPECT_EQ(host.listKind, 5);
    // This id is not taken by the library commands: Run reports false, in contrast to the true for
    // VIEW_SHOW_CLIPART above.
    EXPECT_FALSE(commands.Run(VIEW_LIST_SIZE_MENU));
}

TEST_F(LibraryCommandsTest, ClipartCategories)
{
    commands.Run(VIEW_SHOW_CLIPART);
    host.Take();
    // The current category again does nothing.
    host.menuAnswers = {2000};
    // Menu ids are 2000 plus the category. The show command has just listed category 0, so 2000
    // asks for what is already there, and 2001 below asks for category 1.
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_TRUE(host.Take().empty());
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(texts(host.menus[0].items),
              (std::vector<QString>{QStringLiteral("基本插图     "), QStringLiteral("用户插图...")}));
    // The last entry always opens the chooser; a cancel still switches to the user's folder.
    host.menuAnswers = {2001};
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"choose folder 2", "list 2/1", "mark 107"}));
    EXPECT_EQ(Env().m_libraryPictureMode, 2);
    host.menuAnswers = {2001};
    host.folderAnswer = picked.path();
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"choose folder 2", "list 2/1", "mark 107"}));
    EXPECT_EQ(host.listed.folder, QDir::cleanPath(picked.path()));
    // The remembered folder is kept in the stored path form and has to be converted before it can
    // be compared with a local path.
    EXPECT_EQ(platform::StoredPathToLocal(Env().m_folders[RememberedClipArt]), picked.path());
    // A dismissed menu changes nothing.
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_TRUE(host.Take().empty());
}

TEST_F(LibraryCommandsTest, PageTemplateCategories)
{
    commands.Run(VIEW_SHOW_PAGE_TEMPLATES);
    host.Take();
    host.menuAnswers = {2003};
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"web page"}) << "the category stays";
    // The web entry, 2003, opens a page instead of a list, so the current category must not become
    // 3; it remains the starting category 10.
    EXPECT_EQ(commands.Categories().Current(6), 10);
    const Menu& menu = host.menus.back();
    EXPECT_EQ(texts(menu.items), (std::vector<QString>{QStringLiteral("本地样册     "), QStringLiteral("布置模板"),
                                                       QStringLiteral("用户模板"), QStringLiteral("网站样册"),
                                                       QStringLiteral("其它位置...")}));
    // The ten layouts form a submenu under the second entry. Item 3 there has id 2010 + 3 = 2013,
    // and choosing it below lists category 13.
    ASSERT_EQ(menu.items[1].items.size(), 10u);
    EXPECT_EQ(menu.items[1].items[3].id, 2013);
    EXPECT_EQ(menu.items[1].items[3].text, QStringLiteral("3张照片"));

    host.menuAnswers = {2013};
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"list 6/13", "mark 115"}));
    // "其它位置..." opens the chooser even when current; its folder is kept for the next rebuild.
    host.menuAnswers = {2004, 2004};
    host.folderAnswer = picked.path();
    commands.Run(VIEW_CATEGORY_MENU);
    // The second run is cancelled, yet the list is made again from the folder picked in the first
    // run, which shows that a cancel does not erase it.
    host.folderAnswer.reset();
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"choose folder 6", "list 6/4", "mark 115", "choose folder 6",
                                                     "list 6/4", "mark 115"}));
    EXPECT_EQ(host.listed.folder, QDir::cleanPath(picked.path()));
}

TEST_F(LibraryCommandsTest, PhotoFolderButton)
{
    host.folderAnswer = picked.path();
    commands.Run(VIEW_CHOOSE_PHOTO_FOLDER_BUTTON);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"choose folder 1", "list 1/0", "mark 102"}));
    EXPECT_TRUE(host.listed.reset);
    EXPECT_EQ(host.listed.folder, picked.path());
    EXPECT_EQ(platform::StoredPathToLocal(Env().m_folders[RememberedPhotos]), picked.path());
    // Cancelled: nothing listed.
    host.folderAnswer.reset();
    // Unlike the user's clip art category, which is listed even after a cancel, a cancelled photo
    // folder leaves the list as it was.
    commands.Run(VIEW_CHOOSE_PHOTO_FOLDER);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"choose folder 1"});
    // With masks listed the button opens their category menu instead.
    commands.Run(VIEW_SHOW_MASKS);
    host.Take();
    commands.Run(VIEW_CHOOSE_PHOTO_FOLDER_BUTTON);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(host.menus.back().items[0].text, QStringLiteral("基本蒙板     "));
    // Command 120 always chooses the photo folder.
    commands.Run(VIEW_CHOOSE_PHOTO_FOLDER);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"choose folder 1"});
}

TEST_F(LibraryCommandsTest, UserBackgroundBecomesThePagePicture)
{
    commands.Run(VIEW_SHOW_BACKGROUNDS);
    host.Take();
    f.controller->SetBasePicture(f.controller->BasePicture(), 3);
    host.menuAnswers = {2001};
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"choose background 3"});
    EXPECT_TRUE(f.controller->BasePicture().m_name.empty());
    // The position is read after the cancelled choice, so the later check for one more step
    // concerns the accepted background alone.
    const int undo = f.controller->UndoPosition();
    host.menuAnswers = {2001};
    // No sky.png is created in the folder; the command records the path without the picture having
    // to exist. The 2 becomes both the picture's mode and the page's layout, replacing the 3 set
    // earlier, and the third member is the folder to remember.
    host.backgroundAnswer = BackgroundChoice{picked.filePath("sky.png"), 2, picked.path()};
    commands.Run(VIEW_CATEGORY_MENU);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"choose background 3"}) << "the list stays";
    const CResImage& base = f.controller->BasePicture();
    EXPECT_EQ(platform::StoredPathToLocal(base.m_name), picked.filePath("sky.png"));
    EXPECT_EQ(base.m_number, 4);
    EXPECT_EQ(base.m_sourceKind, kImageFromFile);
    EXPECT_EQ(base.m_mode, 2);
    EXPECT_EQ(f.controller->BasePictureLayout(), 2);
    EXPECT_EQ(f.controller->UndoPosition(), undo + 1);
    EXPECT_EQ(platform::StoredPathToLocal(Env().m_folders[RememberedBackgrounds]), picked.path());
}

TEST_F(LibraryCommandsTest, DeleteButtonAndMenu)
{
    auto photo = Element(kElementPhoto, 0, 0, 50, 50);
    photo->m_styles.push_back(std::make_unique<CFontstyle>());
    photo->m_styles[0]->m_shadowOn = 1;
    const int i = f.AddSelected(std::move(photo));
    // Zone 1 of the button sends the delete command straight to the canvas, while zone 2 opens the
    // menu and passes on the chosen id.
    host.zone = 1;
    commands.Run(VIEW_DELETE_BUTTON);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"canvas 135"});
    host.zone = 2;
    host.menuAnswers = {ID_DELSHADOW};
    commands.Run(VIEW_DELETE_BUTTON);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"canvas 32806"});
    const Menu& m = host.menus.back();
    struct Case {
        int id;
        bool enabled;
    };
    // Items that do not apply stay in the menu but are disabled, so Find must succeed for all of
    // them. The shadow item is enabled because the photo's first style has its shadow switched on.
    for (const Case c : {Case{IDC_DELETEIMAGE, true}, Case{IDR_MASKCANCEL, false}, Case{IDR_DELETEBOUNDARY, false},
                         Case{ID_DELIMAGEBOUNDARY, true}, Case{ID_DELSHADOW, true}, Case{CANVAS_PHOTO_TEMPLATE, false},
                         Case{IDM_DELCARTNODE, false}, Case{IDR_BKGROUNDCANCEL, false}, Case{IDR_TEMPLATECANCEL, false},
                         Case{IDR_DELMODELBACK, false}, Case{IDR_DELRIGHTMODELBACK, false}}) {
        ASSERT_NE(m.Find(c.id), nullptr) << c.id;
        EXPECT_EQ(m.Find(c.id)->enabled, c.enabled) << c.id;
    }
    // Two selected: single-element items are off; the page's background picture counts.
    f.controller->SetMultiSelection({uint32_t(i), uint32_t(i)});
    canvastest::EditBasePicture(*f.controller, [&](CResImage& b) { b.m_name = "x.jpg"; });
    // The selection holds the same index twice, which counts as two elements. Deleting stays
    // possible, but removing a shadow does not. The background item depends on the page, and
    // naming a picture is enough to enable it.
    const Menu two = LibraryCommands::DeleteMenuFor(*f.controller);
    EXPECT_TRUE(two.Find(IDC_DELETEIMAGE)->enabled);
    EXPECT_FALSE(two.Find(ID_DELSHADOW)->enabled);
    EXPECT_TRUE(two.Find(IDR_BKGROUNDCANCEL)->enabled);
    f.controller->SetSelected(-1);
    host.zone = 1;
    commands.Run(VIEW_DELETE_BUTTON);
    EXPECT_TRUE(host.Take().empty()) << "nothing selected";
}

} // namespace
