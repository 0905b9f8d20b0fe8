/*
 * Runs DocumentCommands on a real CFolvexDoc, with the window, the dialogs and the template
 * library replaced by fakes. A test sets the answers first, as dialog paths, library answers and
 * queued message replies, then calls a command and checks its result, the document, the files
 * written and the calls recorded by the host. Env() is global state shared with the code under
 * test, so the fixture resets it before and after a test. Albums are written to a temporary
 * folder.
 */
#include "MessageRecorder.h"
#include "ScopedHome.h"
#include "tests/document/AlbumFixtures.h"

#include "document/AlbumPageSnapshot.h"
#include "document/CFontstyle.h"
#include "document/RecoveryList.h"
#include "platform/Messages.h"
#include "app/DocumentCommands.h"
#include "tests/app/DocumentFakes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

using shelltest::FakeDialogs;
using shelltest::FakeLibrary;

namespace {

// Stands in for the main window and turns calls into counters, so a test can tell that a step ran,
// and how often, without any canvas or pane.
class FakeHost : public DocumentCommandHost {
public:
    // Starts untitled, which makes the first save ask for a file.
    QString albumPath = DocumentCommands::UntitledPath();
    int stores = 0, initPosts = 0, refills = 0, labels = 0, changes = 0, replaced = 0, firstPages = 0;
    QStringList recent;

    void StoreCanvasPage() override { ++stores; }
    // Shares its counter with StoreCanvasPage, so stores counts both ways of storing the page and
    // does not tell them apart.
    void StoreCanvasPageKeepingTyping() override { ++stores; }
    QString AlbumPath() const override { return albumPath; }
    void SetAlbumPath(const QString& path) override { albumPath = path; }
    void PostInitPages() override { ++initPosts; }
    void AlbumChanging() override { ++changes; }
    void AlbumReplaced() override { ++replaced; }
    void ShowOpenedFirstPage() override { ++firstPages; }
    void RefillThumbnailPane() override { ++refills; }
    void UpdatePageLabel() override { ++labels; }
    // Appends without removing duplicates, so a list of one path also proves that the file was
    // added once.
    void AddRecentFile(const QString& path) override { recent << path; }
};

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the library pointer is set and the document is made, so that both
        // start from a fresh environment and the pointer is not put in place ahead of the reset.
        Env().ResetToConstructed();
        doctest::ForgetRecoveryList();
        Env().m_pLibraryServices = &library;
        doc = std::make_unique<CFolvexDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        // Creating the first album may already have counted here; from zero, the tests see the
        // runs caused by their own commands.
        library.chooserRuns = 0;
        commands = std::make_unique<DocumentCommands>(*doc, host, dialogs);
    }
    void TearDown() override
    {
        // The commands were built on a reference to the document, so they go first.
        commands.reset();
        doc.reset();
        // The library is a member of the fixture and dies with it, while Env() lives on; the
        // pointer must not outlast it.
        Env().m_pLibraryServices = nullptr;
        Env().ResetToConstructed();
    }

    // Names are given as UTF-8, which keeps the Chinese file names intact.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Removes itself and the saved albums when the fixture is destroyed.
    QTemporaryDir dir;
    MessageRecorder messages;
    FakeHost host;
    FakeDialogs dialogs;
    FakeLibrary library;
    std::unique_ptr<CFolvexDoc> doc;
    std::unique_ptr<DocumentCommands> commands;
};

} // namespace

TEST(DocumentCommandsRules, UntitledPathsAndFileTitles)
{
    // The name is looked for in the whole path, and an empty path counts as untitled as well.
    struct Case {
        const char* path;
        bool untitled;
    } cases[] = {
        {"", true},
        {"/home/u/无标题.vlm", true},
        {"/home/u/无标题/旅行.vlm", true}, // a folder of that name counts too
        {"/home/u/旅行.vlm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentCommands::IsUntitled(QString::fromUtf8(c.path)), c.untitled) << c.path;
    // The album extension is cut off in either letter case; a foreign one such as .old remains
    // part of the title.
    EXPECT_EQ(DocumentCommands::FileTitle(QStringLiteral("/a/旅行.vlm")), QStringLiteral("旅行"));
    EXPECT_EQ(DocumentCommands::FileTitle(QStringLiteral("/a/旅行.VLM")), QStringLiteral("旅行"));
    EXPECT_EQ(DocumentCommands::FileTitle(QStringLiteral("/a/旅行.old")), QStringLiteral("旅行.old"));
    // The untitled path is built from the start folder, so it has to be set before the call.
    Env().m_startFolder = QStringLiteral("/home/u/");
    EXPECT_EQ(DocumentCommands::UntitledPath(), QStringLiteral("/home/u/无标题.vlm"));
}

TEST_F(DocumentCommandsTest, SavingAnUntitledAlbumOffersMyAlbumAndNamesTheAlbumAfterTheFile)
{
    QTemporaryDir home;
    // The offered path depends on the user's home, so a temporary one is put in its place for this
    // test.
    velmora::test::ScopedHome scoped(home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    dialogs.savePath = path("旅行.vlm");
    // Set so that the check for an unmodified document below proves that the save cleared the
    // flag.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(commands->OnSaveAlbum());
    // In the user's documents folder, never the program's working folder.
    EXPECT_EQ(dialogs.offeredNames, QStringList{home.filePath(QStringLiteral("Documents/我的画册.vlm"))});
    EXPECT_TRUE(QFileInfo::exists(dialogs.savePath));
    // The page on the canvas has to be stored into the album before writing, or the file would
    // miss the latest edits.
    EXPECT_EQ(host.stores, 1);
    EXPECT_EQ(host.albumPath, dialogs.savePath);
    EXPECT_EQ(host.recent, QStringList{dialogs.savePath});
    EXPECT_EQ(host.labels, 1);
    EXPECT_EQ(doc->GetPathName(), dialogs.savePath);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("旅行"));
    // The album keeps its name as GBK bytes, while path and title are QString, so the expected
    // text is converted first.
    EXPECT_EQ(doc->GetAlbum()->m_albumName, platform::Gbk("旅行"));
    EXPECT_FALSE(doc->IsModified());

    // A titled album is saved where it is, without asking; its name stays.
    doc->GetAlbum()->m_albumName = platform::Gbk("夏天");
    // The name now differs from the file title, so a plain save that renamed the album would be
    // noticed. The list is cleared to show that no dialog opens.
    dialogs.offeredNames.clear();
    ASSERT_TRUE(commands->OnSaveAlbum());
    EXPECT_TRUE(dialogs.offeredNames.isEmpty());
    EXPECT_EQ(doc->GetAlbum()->m_albumName, platform::Gbk("夏天"));

    // Save as offers the current path and takes the new file's title.
    dialogs.savePath = path("冬天.vlm");
    ASSERT_TRUE(commands->OnSaveAlbumAs());
    EXPECT_EQ(dialogs.offeredNames, QStringList{path("旅行.vlm")});
    EXPECT_EQ(host.albumPath, path("冬天.vlm"));
    EXPECT_EQ(doc->GetAlbum()->m_albumName, platform::Gbk("冬天"));
}

TEST_F(DocumentCommandsTest, AFailedOrCancelledSaveLeavesPathTitleAndModifiedState)
{
    // Flag, title and name get known values so that the checks after both attempts can show that
    // nothing was touched.
    doc->SetModifiedFlag(true);
    doc->SetTitle(QStringLiteral("无标题"));
    doc->GetAlbum()->m_albumName = "kept";
    const QString before = host.albumPath;
    // An empty path from the fake dialog stands for Cancel.
    dialogs.savePath.clear(); // the save dialog was cancelled
    EXPECT_FALSE(commands->OnSaveAlbum());
    // The folder does not exist, so the path is accepted by the dialog and the failure comes
    // later, from writing. Path, recent list, title and name may therefore change only after a
    // successful write.
    dialogs.savePath = path("missing-folder/a.vlm"); // the writer fails
    EXPECT_FALSE(commands->OnSaveAlbumAs());
    EXPECT_EQ(host.albumPath, before);
    EXPECT_TRUE(host.recent.isEmpty());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("无标题"));
    EXPECT_EQ(doc->GetAlbum()->m_albumName, "kept");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentCommandsTest, TheSavePromptGoesOnOnlyWhenTheAlbumIsSafe)
{
    // An answer of 0 means that no reply is queued, since no question is expected. chooserRuns
    // tells whether the command went on to the new album.
    struct Case {
        bool modified;
        int answer;
        bool dialogCancelled;
        bool chooserRuns;
    } cases[] = {
        {false, 0, false, true},                 // nothing to save: no question
        {true, platform::IDNO, false, true},     // dropped on purpose
        {true, platform::IDCANCEL, false, false},
        {true, platform::IDYES, false, true},    // saved first
        {true, platform::IDYES, true, false},    // Yes, then Cancel in the save dialog: the album stays
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        library.chooserRuns = 0;
        messages.Clear();
        doc->SetModifiedFlag(c.modified);
        // The number grows with each row that saves or could save, giving prompt0.vlm, prompt1.vlm
        // and so on, so the check that a file exists cannot be met by an earlier row's file.
        dialogs.savePath = c.dialogCancelled ? QString() : path(QString("prompt%1.vlm").arg(n++).toUtf8());
        // A save in an earlier row would leave a titled path, and a titled album is saved without
        // a dialog; the last row needs the dialog to cancel it.
        host.albumPath = DocumentCommands::UntitledPath();
        if (c.answer)
            messages.QueueReply(c.answer);
        commands->OnNewAlbum();
        EXPECT_EQ(messages.Messages().size(), c.modified ? 1 : 0);
        if (c.modified) {
            EXPECT_EQ(messages.Messages().value(0), QStringLiteral("文件已修改，是否保存(Y/N)?"));
        }
        EXPECT_EQ(library.chooserRuns, c.chooserRuns ? 1 : 0);
        if (c.answer == platform::IDYES && !c.dialogCancelled) {
            EXPECT_TRUE(QFileInfo::exists(dialogs.savePath));
        }
    }
    // The open command asks the same question first.
    doc->SetModifiedFlag(true);
    messages.QueueReply(platform::IDCANCEL);
    EXPECT_FALSE(commands->OnOpenAlbum());
    // Cancel must stop the command before the open dialog is shown, not merely before the album is
    // loaded.
    EXPECT_EQ(dialogs.openAsked, 0);
}

TEST_F(DocumentCommandsTest, ANewAlbumForgetsTheFileAndAutosaveOfTheAlbumItReplaced)
{
    // Gives the old album a file path and, after the autosave below, an autosave stream; otherwise
    // there would be nothing to forget.
    dialogs.savePath = path("old.vlm");
    ASSERT_TRUE(commands->OnSaveAlbum());
    // Without a recorded change OnAutosave refuses to write.
    Env().m_changedSinceAutosave = 1;
    ASSERT_TRUE(commands->OnAutosave());
    Env().m_undoCount = 12;
    Env().m_templateSet = 1;

    ASSERT_TRUE(commands->OnNewAlbum());
    EXPECT_EQ(library.chooserRuns, 1);
    EXPECT_EQ(doc->GetAlbum()->m_pageCount, 10);
    EXPECT_TRUE(DocumentCommands::IsUntitled(host.albumPath));
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->GetWorkingStorage()->StreamExists(CFolvexDoc::kAutosaveStream));
    // The new album takes its undo depth from m_undoCount, set to 12 above.
    EXPECT_EQ(Env().m_undoDepth, 12);
    EXPECT_EQ(host.refills, 1);
    EXPECT_EQ(host.initPosts, 1);
    EXPECT_FALSE(doc->IsModified());

    // A style set runs the template gallery instead; Cancel changes nothing.
    Env().m_templateSet = 3;
    // The counters still hold the values of the first, successful run, so initPosts staying at 1
    // shows that the cancelled gallery did not start a new album.
    library.answer = platform::IDCANCEL;
    EXPECT_FALSE(commands->OnNewAlbum());
    EXPECT_EQ(library.galleryRuns, 1);
    EXPECT_EQ(host.initPosts, 1);
}

TEST_F(DocumentCommandsTest, OpeningAnAlbumTakesItsPathAndTitleAndAFailedOpenKeepsTheAlbum)
{
    const QString file = path("海边.vlm");
    {
        // Lives in its own block, so the other document is gone before the commands open the file
        // it wrote.
        CFolvexDoc other;
        ASSERT_TRUE(other.OnNewDocument());
        other.GetAlbum()->m_albumName = "seaside";
        ASSERT_TRUE(other.OnSaveDocument(file));
    }
    dialogs.openPath.clear();
    EXPECT_FALSE(commands->OnOpenAlbum()); // cancelled

    const QString broken = path("broken.vlm");
    doctest::WriteFile(broken, "not an album");
    // A marker to recognise the current album by: if the broken file replaced or cleared it, the
    // name would differ.
    doc->GetAlbum()->m_albumName = "mine";
    dialogs.openPath = broken;
    EXPECT_FALSE(commands->OnOpenAlbum());
    EXPECT_EQ(doc->GetAlbum()->m_albumName, "mine");
    // Zero here covers both the cancelled dialog and the failed load; the pages are set up after a
    // successful load.
    EXPECT_EQ(host.initPosts, 0);
    EXPECT_EQ(host.firstPages, 0);

    dialogs.openPath = file;
    ASSERT_TRUE(commands->OnOpenAlbum());
    EXPECT_EQ(doc->GetAlbum()->m_albumName, "seaside");
    EXPECT_EQ(doc->m_state, CFolvexDoc::StateOpened);
    EXPECT_EQ(host.albumPath, file);
    EXPECT_EQ(doc->GetPathName(), file);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("海边"));
    EXPECT_EQ(host.recent, QStringList{file});
    EXPECT_EQ(host.initPosts, 1);
    // Opening shows the first page in addition to posting the page setup, and each happens once.
    EXPECT_EQ(host.firstPages, 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentCommandsTest, AutosaveWritesOnlyAfterAChangeAndAgainAfterAFailure)
{
    platform::NamedStorage& storage = *doc->GetWorkingStorage();
    // Reads the recovery list afresh on every call and finds this document's entry by its storage
    // path, as the list may hold others. The result -1 means no entry, which keeps it apart from
    // an entry whose flag is 0.
    const auto flagOfOurEntry = [&] {
        for (const std::string& e : RecoveryList().ReadEntries()) {
            const RecoveryList::Entry entry = RecoveryList::ParseEntry(e);
            if (entry.storagePath == doc->GetWorkingStoragePath())
                return entry.flag;
        }
        return -1;
    };
    // With no change the command must return before it stores the canvas page, hence the zero
    // count of stores.
    Env().m_changedSinceAutosave = 0;
    EXPECT_FALSE(commands->OnAutosave());
    EXPECT_FALSE(storage.StreamExists(CFolvexDoc::kAutosaveStream));
    EXPECT_EQ(host.stores, 0);

    // A worker owns the album: no autosave now, and the change is kept.
    Env().m_changedSinceAutosave = 1;
    {
        // The hold ends with this block, so the autosave after it can run on the change that was
        // kept.
        const DocumentBusyHold busy(doc.get());
        EXPECT_FALSE(commands->OnAutosave());
    }
    EXPECT_EQ(Env().m_changedSinceAutosave, 1);
    EXPECT_EQ(host.stores, 0) << "the canvas page was stored into the album under the worker";

    ASSERT_TRUE(commands->OnAutosave());
    EXPECT_EQ(host.stores, 1);
    EXPECT_EQ(Env().m_changedSinceAutosave, 0);
    EXPECT_TRUE(storage.StreamExists(CFolvexDoc::kAutosaveStream));
    // Flag 1 goes with an existing autosave stream. After the save below the entry is still
    // listed, but with flag 0.
    EXPECT_EQ(flagOfOurEntry(), 1);

    // Once saved, the file holds the work: the autosave is no longer offered.
    dialogs.savePath = path("saved.vlm");
    ASSERT_TRUE(commands->OnSaveAlbum());
    EXPECT_FALSE(storage.StreamExists(CFolvexDoc::kAutosaveStream));
    EXPECT_EQ(flagOfOurEntry(), 0);
}

TEST_F(DocumentCommandsTest, PropertiesAndFillModeKeepWhatWasThereOnCancel)
{
    // Works on the document's own properties: the fake dialog supplies the text edited, which must
    // reach the document and set the modified flag on OK, and do neither on Cancel.
    doc->m_properties[0] = "before";
    doc->SetModifiedFlag(false);
    dialogs.propertiesOk = false;
    EXPECT_FALSE(commands->OnAlbumProperties());
    EXPECT_EQ(doc->m_properties[0], "before");
    EXPECT_FALSE(doc->IsModified());
    dialogs.propertiesOk = true;
    EXPECT_TRUE(commands->OnAlbumProperties());
    EXPECT_EQ(doc->m_properties[0], "edited");
    EXPECT_TRUE(doc->IsModified());

    // A reference to the current style itself, so it shows what the command wrote there.
    CFontstyle& style = *Env().m_pCurrentStyle;
    style.m_fillColor = 0x00FF00;
    // On Cancel the green 0x00FF00 must survive and m_styleChanged stay 0; on OK the dialog's
    // 0x123456 is taken and the change is flagged.
    dialogs.fillOk = false;
    commands->OnFillModeDialog();
    EXPECT_EQ(style.m_fillColor, 0x00FF00u);
    EXPECT_EQ(Env().m_styleChanged, 0);
    dialogs.fillOk = true;
    commands->OnFillModeDialog();
    EXPECT_EQ(style.m_fillColor, 0x123456u);
    EXPECT_EQ(Env().m_styleChanged, 1);
}

// A template's sample album replaces the album after the save question; the
// opened album has no file, so a save asks for one and never writes over the
// sample. Cancel, or a save that fails, changes nothing.
TEST_F(DocumentCommandsTest, SampleAlbumOpensUntitledAfterTheSaveQuestion)
{
    const QString sample = path("sample.vlm");
    {
        CFolvexDoc other;
        ASSERT_TRUE(other.OnNewDocument());
        other.GetAlbum()->m_albumName = "sample";
        ASSERT_TRUE(other.OnSaveDocument(sample));
    }
    // Read before any command runs, for the byte comparison at the end.
    const QByteArray sampleBytes = doctest::ReadFile(sample);
    doc->GetAlbum()->m_albumName = "mine";
    // Makes all three attempts ask the question, which is answered with Cancel, then Yes with a
    // cancelled save dialog, then No.
    doc->SetModifiedFlag(true);

    messages.QueueReply(platform::IDCANCEL);
    EXPECT_FALSE(commands->OpenSampleAlbum(sample));
    messages.QueueReply(platform::IDYES);
    dialogs.savePath.clear(); // the save dialog cancelled
    EXPECT_FALSE(commands->OpenSampleAlbum(sample));
    EXPECT_EQ(doc->GetAlbum()->m_albumName, "mine");
    EXPECT_EQ(host.initPosts, 0);
    EXPECT_EQ(host.firstPages, 0);
    // One question for each of the two attempts so far.
    EXPECT_EQ(messages.Messages().count(QStringLiteral("文件已修改，是否保存(Y/N)?")), 2);

    messages.QueueReply(platform::IDNO);
    ASSERT_TRUE(commands->OpenSampleAlbum(sample));
    EXPECT_EQ(doc->GetAlbum()->m_albumName, "sample");
    // The path is empty instead of UntitledPath(); IsUntitled accepts both, so the next save asks
    // for a file.
    EXPECT_EQ(host.albumPath, QString());
    EXPECT_EQ(doc->GetPathName(), QString());
    EXPECT_TRUE(host.recent.isEmpty());
    EXPECT_EQ(host.initPosts, 1);
    EXPECT_FALSE(doc->IsModified());

    // Saving it asks for a file; the sample stays as it was.
    dialogs.savePath = path("mine.vlm");
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(commands->OnSaveAlbum());
    // The first offer came from the cancelled save after Yes, the second from this save.
    EXPECT_EQ(dialogs.offeredNames.size(), 2);
    EXPECT_EQ(doctest::ReadFile(sample), sampleBytes);
}
