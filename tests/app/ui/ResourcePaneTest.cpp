/*
 * Checks how links in the resource pane are followed and how a template sample gets installed. A
 * local HTTP server serves small pages to the pane, which is tried as a plain link list and, where
 * available, as a browser; in both, an install callback records the samples handed over. The last
 * part starts the whole program, has its main view download a sample pack and looks for the result
 * on disk and in the template list.
 */
#include "HttpServer.h"
#include "MessageRecorder.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/document/AlbumFixtures.h"

#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CResourceView.h"
#include "document/CommandIds.h"
#include "library/LibraryFolders.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::HttpServer;
using velmora::test::MessageRecorder;

namespace {

// Makes the missing folders and returns true only if the file was opened, written in full and
// given its permissions. The permissions are set outright, so others can read the file whatever
// the umask is.
bool put(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
}

// The list shows these links in page order: item 0 is next, 1 the sample, 2 the sample on another
// host and 3 the link with a new window as its target. The browser test clicks them by their ids
// instead.
const QByteArray kIndex = "<html><body><a id=next href=\"page2.html\">next</a>"
                          "<a href=\"/samples/model1.tpl\"><img id=pic src=\"x.png\" width=40 height=40></a>"
                          "<a id=away href=\"http://elsewhere.invalid/model9.tpl\">away</a>"
                          "<a id=popup href=\"page2.html\" target=\"_blank\">popup</a></body></html>";
const QByteArray kPage2 = "<html><body><a href=\"index.html\">back</a></body></html>";

// The fallback list: one item per link; clicked like the browser's links.
class LinkListPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
        ASSERT_TRUE(put(server.Root() + "/index.html", kIndex));
        ASSERT_TRUE(put(server.Root() + "/page2.html", kPage2));
        // The variable is set just around the constructor, which makes the pane choose the list;
        // it is removed at once so that panes made later in this process are not affected.
        qputenv("VELMORA_NO_WEBENGINE", "1");
        pane = std::make_unique<CResourceView>();
        qunsetenv("VELMORA_NO_WEBENGINE");
        pane->SetServiceHosts({QStringLiteral("127.0.0.1")});
        pane->m_installSample = [this](const QUrl& url) { installed << url; };
    }
    // Waits up to ten seconds for the address and at least one link together, so a page without
    // links would never count as listed.
    bool listed(const QUrl& address)
    {
        return QTest::qWaitFor([&] { return pane->Address() == address && pane->LinkList()->count() > 0; }, 10000);
    }
    QUrl url(const char* path) const { return QUrl(server.Url(QString::fromLatin1(path))); }

    HttpServer server;
    std::unique_ptr<CResourceView> pane;
    QList<QUrl> installed;
};

TEST_F(LinkListPane, AWebPageIsListedAndItsLinksFollowed)
{
    EXPECT_FALSE(pane->ShowsPage());
    pane->navigate(server.Url("index.html"));
    ASSERT_TRUE(listed(url("index.html")));
    QListWidget* list = pane->LinkList();
    ASSERT_EQ(list->count(), 4);
    // A sample from the service's host is handed over first, and followed
    // once it is installed.
    QList<QUrl> shownAtInstall;
    // Noting the pane's address inside the callback proves the order: it is still index.html
    // there, and becomes the sample's address only after the callback has returned.
    pane->m_installSample = [this, &shownAtInstall](const QUrl& url) {
        installed << url;
        shownAtInstall << pane->Address();
    };
    emit list->itemActivated(list->item(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !installed.isEmpty(); }, 2000));
    EXPECT_EQ(installed, QList<QUrl>{url("samples/model1.tpl")});
    EXPECT_EQ(shownAtInstall, QList<QUrl>{url("index.html")});
    EXPECT_EQ(pane->Address(), url("samples/model1.tpl"));
    pane->navigate(server.Url("index.html"));
    ASSERT_TRUE(listed(url("index.html")));
    ASSERT_EQ(list->count(), 4);
    // One from another host is not followed at all.
    emit list->itemActivated(list->item(2));
    // Gives queued work a chance to run, so that a wrongly followed link would show in the two
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(installed.size(), 1);
    EXPECT_EQ(pane->Address(), url("index.html"));
    // A page link lists that page.
    emit list->itemActivated(list->item(0));
    ASSERT_TRUE(listed(url("page2.html")));
    EXPECT_EQ(list->count(), 1);
}

TEST_F(LinkListPane, ALocalPageIsListedAndOnlyWebAddressesAreFollowed)
{
    QTemporaryDir dir;
    const QString help = dir.filePath("help.mht");
    // In quoted-printable text =3D stands for an equals sign, so both links have to be decoded
    // before they can be found.
    ASSERT_TRUE(put(help, "Content-Type: text/html\r\n\r\n<a href=3D\"http://127.0.0.1/x.html\">web</a>"
                          "<a href=3D\"file:///etc/passwd\">file</a>"));
    pane->navigate(help);
    ASSERT_TRUE(listed(QUrl::fromLocalFile(help)));
    ASSERT_EQ(pane->LinkList()->count(), 2);
    // The file link is listed like the other one, but following it is refused and the address
    // stays on the help page.
    EXPECT_FALSE(pane->FollowLink(QUrl("file:///etc/passwd")));
    EXPECT_EQ(pane->Address(), QUrl::fromLocalFile(help));
}

#ifdef VELMORA_HAVE_WEBENGINE
// The browser, loaded by the pane as the program loads it (this test does not
// link it): links are clicked by the page's own script, the ids after "#".
TEST(BrowserPane, ClickedSamplesAreInstalledAndNoWindowOpens)
{
    if (!CResourceView::WebEngineUsable())
        GTEST_SKIP() << "no browser in this process";
    HttpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    // Clicks the elements whose ids follow the "#", in the order given: "#away,popup,pic" makes
    // three clicks. Both events are needed, because a change of the fragment alone does not load
    // the page again.
    const QByteArray clicker = "<script>function go() { for (const id of location.hash.slice(1).split(','))"
                               " if (id) document.getElementById(id).click(); }"
                               " addEventListener('load', go); addEventListener('hashchange', go);</script>";
    ASSERT_TRUE(put(server.Root() + "/index.html", QByteArray(kIndex).replace("</body>", clicker + "</body>")));
    ASSERT_TRUE(put(server.Root() + "/page2.html", kPage2));
    CResourceView pane;
    ASSERT_TRUE(pane.ShowsPage());
    pane.resize(600, 400);
    pane.show();
    pane.SetServiceHosts({QStringLiteral("127.0.0.1")});
    QList<QUrl> installed;
    pane.m_installSample = [&](const QUrl& url) { installed << url; };
    QWidget* view = pane.Browser();
    ASSERT_NE(view, nullptr);
    // Reading the address as a property needs no browser type here. The fragment is cut off so
    // that an address compares equal with or without its list of ids.
    const auto shown = [&] { return view->property("url").toUrl().adjusted(QUrl::RemoveFragment); };
    const QUrl sample(server.Url("samples/model1.tpl"));
    // The image inside the sample's link: its anchor is what counts. The
    // link is followed once the sample is installed (here to the server's
    // answer that it has no such file).
    pane.navigate(server.Url("index.html") + "#pic");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !installed.isEmpty(); }, 20000));
    EXPECT_EQ(installed, QList<QUrl>{sample});
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == sample; }, 20000)) << "followed afterwards";
    // Another host's sample and a new window, then the sample once more:
    // once it arrives, the two clicks before it have been decided.
    pane.navigate(server.Url("index.html") + "#away,popup,pic");
    // One sample came from the first round and the second must be the one behind pic. Had the
    // other host's sample been taken, it would have been the second entry and the check of last()
    // would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.size() == 2; }, 10000));
    EXPECT_EQ(installed.last(), sample) << "nothing else was installed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == sample; }, 20000)) << "only the sample's link was followed";
    pane.navigate(server.Url("index.html") + "#next");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QUrl(server.Url("page2.html")); }, 20000))
        << "a page link is followed";
}
#endif

// The main view: a sample is downloaded, installed into the template folder
// and the page templates are listed again.
class SampleInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::PrepareProgramStart(library);
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
    }
    // Env() outlives the fixture, so it must let go of the library member before that is
    // destroyed. The template folder is removed so that an installed new.mbk is not found by a
    // later run.
    void TearDown() override
    {
        Env().m_pLibraryServices = nullptr;
        QDir(library_folders::Writable(QStringLiteral("template"))).removeRecursively();
    }

    MessageRecorder messages;
    shelltest::FakeLibrary library;
    CFolvexApp app;
    CFolvexView* view = nullptr;
};

// Writes a text as one length byte followed by its bytes: "new.mbk" becomes a 7 and seven
// characters. The length has to fit that one byte.
QByteArray s(const QByteArray& text)
{
    return char(text.size()) + text;
}

// Copies the four bytes in the machine's own order, so 3 becomes 03 00 00 00 on a little-endian
// one.
QByteArray i32(int32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

TEST_F(SampleInstall, ADownloadedSampleIsInstalledAndListed)
{
    HttpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    const CAlbumData* album = view->Document()->GetAlbum();
    ASSERT_NE(album, nullptr);
    // The folder name follows from the album's page size. It goes into the pack as GBK text and is
    // used again below to find the installed file, so both must come from the same album.
    const QString orientation = library_folders::OrientationFolder(album->m_pageWidth, album->m_pageHeight);
    // A pack whose folder is the album shape's layout folder.
    const QByteArray pack = s("packfile-ver2") + i32(1) + s(QByteArray::fromStdString(platform::ToGbk(orientation))) +
                            i32(1) + s("") + i32(1) + s("new.mbk") + i32(3) + "MBK";
    ASSERT_TRUE(put(server.Root() + "/samples/model1.tpl", pack));
    // The template list is opened before the install, so the checks at the end show that a list
    // already on screen is read again.
    view->OnCommand(VIEW_SHOW_PAGE_TEMPLATES);
    ASSERT_EQ(view->ListKind(), 6);
    EXPECT_FALSE(view->ImageList()->m_files.contains(QStringLiteral("new.mbk")));
    // No wait follows this call: the file has to be on disk and in the list by the time it
    // returns.
    view->InstallSampleFrom(QUrl(server.Url("samples/model1.tpl")));
    const QString installed = library_folders::Writable(QStringLiteral("template/") + orientation + "/new.mbk");
    EXPECT_TRUE(QFile::exists(installed)) << messages.Messages().join(',').toStdString() << installed.toStdString();
    EXPECT_EQ(view->ListKind(), 6);
    EXPECT_EQ(view->ImageList()->m_folder, QFileInfo(installed).absolutePath());
    EXPECT_TRUE(view->ImageList()->m_files.contains(QStringLiteral("new.mbk")));
}

} // namespace
