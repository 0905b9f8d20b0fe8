/*
 * Drives an album document through construction, new albums, type dialogs, photo lists, page
 * lookup, autosave and final release. Constructing a document already publishes it in the shared
 * environment and adds a recovery entry, so the fixture clears that process-wide state before and
 * after a test. FakeLibrary answers for the dialogs and the type list; it is reached through the
 * environment's services pointer, which the tests set before they construct the document. The
 * autosave tests check three things together: the stream in the working storage, the flag in the
 * recovery entry and the messages shown.
 */
#include "AlbumFixtures.h"
#include "MessageRecorder.h"

#include "document/AlbumPageSnapshot.h"
#include "document/LibraryServices.h"
#include "document/WorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace doctest;

namespace {

class Document : public testing::Test {
protected:
    // The recovery list and the environment outlive a test, so leftovers of an earlier one would
    // change entry counts or the type a new document starts with. Tests that need the chooser or
    // the last album type switch them on themselves.
    void SetUp() override
    {
        ForgetRecoveryList();
        Env().m_chooseAlbumTypeAtStart = 0;
        Env().m_settingsRead = 0;
    }
    // The services pointer refers to a FakeLibrary that is local to the test body and already
    // destroyed here, so it must be cleared before another document follows it.
    void TearDown() override
    {
        Env().m_pLibraryServices = nullptr;
        ForgetRecoveryList();
    }
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
};

// Only the name and the page settings vary between tests. The name is converted to GBK because the
// tests compare it byte for byte with the album's own type name.
tagALBUMTYPE albumType(const char* utf8Name, int basePages, int singlePage)
{
    tagALBUMTYPE t;
    t.name = platform::Gbk(utf8Name);
    t.pageWidth = 200;
    t.pageHeight = 200;
    t.basePageCount = basePages;
    t.singlePage = singlePage;
    t.binding = 3;
    t.dpiX = t.dpiY = 300;
    return t;
}

class FakeLibrary : public LibraryServices {
public:
    std::vector<tagALBUMTYPE> types;
    int chooserRuns = 0;
    int galleryRuns = 0;
    int answer = platform::IDOK;
    // An empty list counts as a failed load, so a test that wants its types found must fill the
    // list before the document asks for them.
    bool LoadAlbumTypes(std::vector<tagALBUMTYPE>& out, const QString&) override
    {
        out = types;
        return !types.empty();
    }
    void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>& out) override { out = {albumType("8寸台历", 14, 1)}; }
    // The comma expression counts the run first and then yields the answer, so a cancelled dialog
    // is counted too. Both dialogs share one answer.
    int RunAlbumTypeChooser(CFolvexDoc&) override { return ++chooserRuns, answer; }
    int RunTemplateGallery(CFolvexDoc&) override { return ++galleryRuns, answer; }
    int RunResourceDownload(const std::vector<tagRESPARAM>&) override { return platform::IDOK; }
};

} // namespace

TEST_F(Document, NewDefaultAlbum)
{
    CFolvexDoc doc;
    EXPECT_EQ(doc.m_state, CFolvexDoc::StateConstructed);
    EXPECT_EQ(Env().m_pDocument, &doc);
    EXPECT_EQ(Env().m_workingStoragePath, doc.GetWorkingStoragePath());
    EXPECT_TRUE(QFileInfo(doc.GetWorkingStoragePath()).isDir());
    const auto entries = RecoveryList().ReadEntries();
    // This has to stop the test on failure, since the next line indexes the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(RecoveryList::ParseEntry(entries[0]).storagePath, doc.GetWorkingStoragePath());

    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_state, CFolvexDoc::StateNewAlbum);
    EXPECT_EQ(doc.GetAlbum()->m_albumName, platform::Gbk("我的画册"));
    EXPECT_EQ(doc.GetTitle(), QString::fromUtf8("无标题"));
    EXPECT_EQ(doc.GetAlbum()->m_binding, 1);

    const QString storage = doc.GetWorkingStoragePath();
    {
        CFolvexDoc calendar;
        // The type name is set before the call because the binding follows from it: this calendar
        // name gives 6, where the untouched album above got 1.
        calendar.GetAlbum()->m_typeName = platform::Gbk("6寸台历");
        ASSERT_TRUE(calendar.OnNewDocument());
        EXPECT_EQ(calendar.GetAlbum()->m_binding, 6);
    }
    // The second document has gone at the closing brace; its cleanup must leave the working folder
    // of the one still open alone.
    EXPECT_TRUE(QFileInfo(storage).isDir());
}

TEST_F(Document, AlbumTypeDialogsAndTheLastAlbumType)
{
    FakeLibrary library;
    library.types = {albumType("A4方形相册", 160, 0)};
    Env().m_pLibraryServices = &library;
    Env().m_chooseAlbumTypeAtStart = 1;
    Env().m_templateSet = 1;
    {
        CFolvexDoc doc;
        EXPECT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(library.chooserRuns, 1);
        // With the start-up chooser on, template set 1 led to the type chooser and 3 leads to the
        // gallery. A cancelled gallery makes the whole call fail.
        Env().m_templateSet = 3;
        library.answer = platform::IDCANCEL;
        EXPECT_FALSE(doc.OnNewDocument());
        EXPECT_EQ(library.galleryRuns, 1);
    }
    Env().m_templateSet = 1;
    Env().m_settingsRead = 1;
    // The last type is looked up during construction, so both settings must be in place before the
    // document is declared; OnNewDocument isn't called here.
    Env().m_lastAlbumType = library.types[0];
    CFolvexDoc doc;
    EXPECT_EQ(doc.GetAlbum()->m_typeName, library.types[0].name);
    EXPECT_EQ(doc.GetAlbum()->m_basePageCount, 20); // above 100: back to 20
    // A remembered type that the library doesn't list is not taken over, even though its 24 pages
    // would be acceptable.
    Env().m_lastAlbumType = albumType("不在列表", 24, 0);
    CFolvexDoc unknown;
    EXPECT_NE(unknown.GetAlbum()->m_typeName, Env().m_lastAlbumType.name);
    Env().m_settingsRead = 0;
}

TEST_F(Document, PhotoListsMakePagePairs)
{
    FakeLibrary library;
    library.types = {albumType("方形册", 20, 0)};
    Env().m_pLibraryServices = &library;
    struct Case {
        int pairs;
        int expectedPages;
    } cases[] = {{11, 20}, {12, 20}, {13, 22}};
    for (const Case& c : cases) {
        QByteArray text = platform::Gbk("方形册,随便").c_str();
        text += "\r\n";
        // Odd lines use the ASCII comma and even ones the full-width GBK comma, so pairs 0 and 1
        // checked below cover both separators.
        for (int i = 0; i < c.pairs; ++i)
            text += QByteArray("l") + QByteArray::number(i) + ".jpg" + (i % 2 ? "," : platform::Gbk("，").c_str()) +
                    "r" + QByteArray::number(i) + ".jpg\r\n";
        const QString path = dir.filePath("sample.txt");
        WriteFile(path, text);
        CFolvexDoc doc;
        ASSERT_TRUE(doc.OpenAlbumFile(path, true));
        EXPECT_EQ(doc.m_state, CFolvexDoc::StatePhotoList);
        EXPECT_EQ(doc.GetAlbum()->m_typeName, library.types[0].name);
        EXPECT_EQ(doc.GetAlbum()->m_pageCount, c.expectedPages) << c.pairs;
        ASSERT_EQ(doc.m_pagePairs.size(), size_t(c.pairs));
        // Bare file names are resolved against the folder of the list itself and kept in the
        // stored form, with a backslash before the name.
        const std::string folder = platform::LocalPathToStored(dir.path()) + "\\";
        EXPECT_EQ(doc.m_pagePairs[0], (tagPAGETEMPLATE{folder + "l0.jpg", folder + "r0.jpg"}));
        EXPECT_EQ(doc.m_pagePairs[1], (tagPAGETEMPLATE{folder + "l1.jpg", folder + "r1.jpg"}));
    }

    // No separator on the first line: no album type; a line without one is a left page only.
    WriteFile(dir.filePath("plain.txt"), platform::Gbk("方形册\nonly.jpg\n").c_str());
    CFolvexDoc doc;
    const std::string before = doc.GetAlbum()->m_typeName;
    ASSERT_TRUE(doc.OpenAlbumFile(dir.filePath("plain.txt"), true));
    EXPECT_EQ(doc.GetAlbum()->m_typeName, before);
    // The first line is consumed as the heading even when it names no type, so just the second
    // line becomes a pair.
    ASSERT_EQ(doc.m_pagePairs.size(), 1u);
    EXPECT_EQ(doc.m_pagePairs[0].right, "");
    EXPECT_FALSE(doc.OpenAlbumFile(dir.filePath("missing.txt"), true));
}

TEST_F(Document, FindPageByResource)
{
    CFolvexDoc doc;
    CAlbumData& album = *doc.GetAlbum();
    album.ResetPages();
    PutPage(album, 1, Photo("a.jpg", kImageFromStorage));
    // Page 2 holds the wanted name first, but its photo is disabled; the search must pass it by
    // and find the same name as the base picture of page 3.
    auto hidden = Photo("b.jpg", kImageFromStorage);
    hidden->m_disabled = 1;
    PutPage(album, 2, std::move(hidden));
    PutPage(album, 3, Photo("x.jpg", kImageFromStorage));
    album.GetCurrentPage(3)->m_basePicture.m_name = "b.jpg";
    EXPECT_EQ(doc.FindPageByResource("a.jpg"), 1);
    EXPECT_EQ(doc.FindPageByResource("b.jpg"), 3);
    EXPECT_EQ(doc.FindPageByResource("none.jpg"), -1);
}

TEST_F(Document, AutosaveWaitsWhileAWorkerHoldsTheAlbum)
{
    // The main view's autosave timer also fires inside a progress dialog's
    // modal loop; the worker is then reading or writing the album.
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    {
        // The hold ends with this block, so the same autosave call that is refused here can
        // succeed right after it.
        const DocumentBusyHold busy(&doc);
        EXPECT_FALSE(doc.WriteAutosave("/a.vlm"));
        EXPECT_FALSE(doc.GetWorkingStorage()->OpenStream(CFolvexDoc::kAutosaveStream));
        EXPECT_EQ(RecoveryList::ParseEntry(RecoveryList().ReadEntries().at(0)).flag, 0);
    }
    EXPECT_TRUE(doc.WriteAutosave("/a.vlm"));
    EXPECT_TRUE(doc.GetWorkingStorage()->OpenStream(CFolvexDoc::kAutosaveStream));
    EXPECT_EQ(RecoveryList::ParseEntry(RecoveryList().ReadEntries().at(0)).flag, 1);
}

TEST_F(Document, AnAutosaveOntoAFullDiskSaysSoOnce)
{
    for (const int pages : {2, 40}) { // the record fits the file's buffer, or not
        SCOPED_TRACE(pages);
        CFolvexDoc doc;
        doc.GetAlbum()->SetPageCount(pages);
        doc.GetAlbum()->ResetPages();
        for (int slot = 0; slot < doc.GetAlbum()->GetSlotCount(); ++slot)
            PutPage(*doc.GetAlbum(), slot, Photo("p" + std::to_string(slot) + ".jpg", kImageFromStorage));
        // The pending stream is where the disk is full.
        const QString pending = doc.GetWorkingStoragePath() + "/s" +
                                QByteArray(CFolvexDoc::kAutosavePendingStream).toHex();
        ASSERT_TRUE(QFile::link("/dev/full", pending));
        // The recorder serves both passes; without clearing it, the second would also see the
        // message of the first.
        messages.Clear();
        EXPECT_FALSE(doc.WriteAutosave("/a.vlm"));
        EXPECT_EQ(messages.Messages(), QStringList{"硬盘空间不足!"});
        // The record goes to the pending stream first, so a write that breaks off must not turn up
        // as the real autosave.
        EXPECT_FALSE(doc.GetWorkingStorage()->StreamExists(CFolvexDoc::kAutosaveStream));
        // The autosave's write was its own: the shared progress is left alone.
        EXPECT_FALSE(Env().m_progress.running);
        EXPECT_FALSE(Env().m_progress.failed);
    }
}

TEST_F(Document, NewAlbumUnmarksTheStoragesAutosave)
{
    // The autosave still holds the album that a new one replaces: a crash
    // before the next autosave must not bring the discarded album back.
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    ASSERT_TRUE(doc.WriteAutosave("/old.vlm"));
    ASSERT_EQ(RecoveryList::ParseEntry(RecoveryList().ReadEntries().at(0)).flag, 1);
    ASSERT_TRUE(doc.OnNewDocument());
    const RecoveryList::Entry entry = RecoveryList::ParseEntry(RecoveryList().ReadEntries().at(0));
    EXPECT_EQ(entry.storagePath, doc.GetWorkingStoragePath());
    EXPECT_EQ(entry.documentPath, "");
    EXPECT_EQ(entry.flag, 0);
    EXPECT_FALSE(doc.GetWorkingStorage()->StreamExists(CFolvexDoc::kAutosaveStream));
}

TEST_F(Document, FinalReleaseDeletesOnlyFilesOfThePrivateTemporaryFolder)
{
    const QString temp = platform::paths::PrivateTempDir();
    const QString own = temp + "/~olepaste.tmp";
    const QString outside = dir.filePath("photo.jpg");
    // A name that reaches out of the folder through "..".
    const QString climbing = temp + "/../../" + QDir(temp + "/../..").relativeFilePath(dir.filePath("kept.jpg"));
    for (const QString& path : {own, outside, dir.filePath("kept.jpg")})
        WriteFile(path, "x");
    // Proves that the climbing name really reaches the kept file; otherwise that file would
    // survive simply because the name led nowhere.
    ASSERT_TRUE(QFileInfo::exists(climbing));
    // The climbing name begins with the temporary folder's path, so comparing beginnings alone
    // would accept it. It has to be resolved before the decision to delete.
    Env().m_tempFiles = {own, outside, climbing};
    CFolvexDoc().OnFinalRelease();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("kept.jpg")));
    // The list is emptied even though two of its names were refused.
    EXPECT_TRUE(Env().m_tempFiles.isEmpty());
}
