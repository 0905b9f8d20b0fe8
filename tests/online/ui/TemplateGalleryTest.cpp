/*
 * Exercises the gallery that lists an album type's templates, both those on disk and those the
 * service offers, and opens an album from the chosen one. The list's rows come from the user's
 * template folder and the TEMPLATE table; icons, preview pages and the template pack are then
 * fetched from the fixture's FTP server, or by HTTP when the row says so, into a cache under the
 * temp folder. Fetches run on workers, so tests wait for a visible result before they click or
 * compare. Modal galleries are driven by timers that fire inside their event loop.
 */
#include "FtpServer.h"
#include "HttpServer.h"
#include "MessageRecorder.h"
#include "PostgresServer.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "library/TemplateInfoFile.h"
#include "library/ui/CAlbumtypeDlg.h"
#include "online/ServiceWorker.h"
#include "online/ui/CTemplateAlbumDlg.h"
#include "online/ui/OnlineLibraryDialogs.h"
#include "platform/ui/CBmpButtonST.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "tests/elements/text/MainViewRecorder.h"
#include "tests/support/ScopedEnvPointer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::FtpServer;
using velmora::test::HttpServer;
using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;

namespace {

// No case waits out a silent server: a loaded machine's loopback server
// gets time enough for every answer.
constexpr int kLoadedMachineWaitMs = 30000;

// A string as the pack stores it: one length byte, then the bytes, so "root" becomes 4 and four
// letters. The length must fit in that byte, so text has to stay below 256 bytes.
QByteArray s(const QByteArray& text)
{
    return char(text.size()) + text;
}

// Four bytes, lowest first: 1 gives 01 00 00 00 and -1 gives FF four times. The cast to unsigned
// keeps the shift well defined for negative values.
QByteArray i32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray jpeg(QColor color, int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

bool put(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A photo list naming the album type and one pair of page templates.
QByteArray photoList()
{
    // Converted to GBK, so the size a pack states for it counts GBK bytes, not characters.
    return QByteArray::fromStdString(Gbk("经典相册,x\r\na.mbk,b.mbk\r\n"));
}

// The gallery of the album type the fixture's templates belong to.
struct ClassicGallery : CTemplateAlbumDlg {
    // Wait and type are set in the constructor, before the gallery is shown and begins to ask the
    // service.
    explicit ClassicGallery(CFolvexDoc& document) : CTemplateAlbumDlg(document)
    {
        m_serverWaitMs = kLoadedMachineWaitMs;
        m_albumTypeName = Gbk("经典相册");
    }
};

// Selects a row with a real click, so the gallery's own handlers run. A failed ASSERT leaves only
// this helper; the calling test goes on.
void clickItem(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    // Items added a moment ago are laid out later by the view itself.
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_EQ(list->currentRow(), row);
}

// Starts a case with exactly one local template, 春天, and one offered by the service, 海滨, whose
// icon, three preview pages and pack lie on the FTP server. The tests rely on that order: row 0 is
// local, row 1 comes from the network.
class TemplateGallery : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.IsRunning()) << ftp.Log().toStdString();
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        Env().m_templateSet = 0;
        Env().m_chooseAlbumTypeAtStart = 0;
        tagSYSTEMINFO info;
        info.found = 1;
        info.server0Address = "127.0.0.1:" + std::to_string(ftp.Port());
        info.server0Login = FtpServer::kUser;
        info.server0Password = FtpServer::kPassword;
        Env().m_systemInfo = info;
        // Must come before the local template is written, as it removes the whole template folder.
        clean();
        ASSERT_TRUE(put(userTemplates + QString::fromUtf8("/春天/sample.txt"), photoList()));
        // Rows already in the table would appear in the gallery and upset the expected count of
        // two.
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(DELETE FROM "TEMPLATE")")));
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(INSERT INTO "TEMPLATE" VALUES (?, ?, ?, ?, ?, ?, 1, 1))"),
                               {QString::fromUtf8("经典相册"), QString::fromUtf8("海滨"), "t/sea.tpl",
                                "icons/sea.jpg", "flash/sea", QString::fromUtf8("海边的模板")}));
        ASSERT_TRUE(put(ftp.Root() + "/icons/sea.jpg", jpeg(Qt::blue)));
        // The pages differ in their red value, 80, 160 and 240, so a pixel tells which page is
        // shown.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(put(ftp.Root() + QStringLiteral("/flash/sea/%1.jpg").arg(i), jpeg(QColor(80 * i, 0, 0))));
        // A pack with a single file: the signature, then numbers and length-prefixed names, and at
        // the end the file's name, its size in bytes and its content. The size must match the
        // content that follows.
        const QByteArray pack = s("packfile-ver2") + i32(1) + s("root") + i32(1) + s("") + i32(1) +
                                s("sample.txt") + i32(int32_t(photoList().size())) + photoList();
        ASSERT_TRUE(put(ftp.Root() + "/t/sea.tpl", pack));
    }
    void TearDown() override
    {
        // A worker still running could write into the cache after clean has emptied it, so all
        // must have ended first.
        EXPECT_TRUE(QTest::qWaitFor([] { return ServiceWorker::DetachedCount() == 0; }, 20000));
        Env().m_systemInfo = tagSYSTEMINFO{};
        clean();
    }
    void clean()
    {
        // Covers both places a gallery writes to: installed templates under the user's data, icons
        // and preview pages under the temp folder.
        QDir(platform::paths::UserDataDir() + "/template").removeRecursively();
        QDir(platform::paths::PrivateTempDir() + QString::fromUtf8("/经典相册")).removeRecursively();
    }
    static void waitListed(CTemplateAlbumDlg& gallery)
    {
        // The service's rows are added after the gallery is shown; clicking row 1 before this
        // returns would find no item.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.NetworkListed(); }, 20000));
    }

    const QString userTemplates = platform::paths::UserDataDir() + QString::fromUtf8("/template/经典相册");
    const QString cache = platform::paths::PrivateTempDir() + QString::fromUtf8("/经典相册");
    FtpServer ftp;
    ServiceDatabase db;
    MessageRecorder messages;
};

TEST_F(TemplateGallery, ListsLocalAndServiceTemplatesAndFetchesTheIconOnce)
{
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    gallery.show();
    waitListed(gallery);
    ASSERT_EQ(gallery.m_list->count(), 2);
    EXPECT_EQ(gallery.m_list->item(0)->text(), QString::fromUtf8("春天"));
    EXPECT_EQ(gallery.m_list->item(1)->text(), QString::fromUtf8("海滨"));
    // Nothing is selected yet; the preview test checks that a click on a row enables the button.
    EXPECT_FALSE(gallery.m_create->isEnabled());
    EXPECT_TRUE(gallery.m_blank->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.IconsArrived() == 1; }, 20000));
    // Takes the centre of a 150 by 150 rendering, away from any margin, and allows for JPEG's
    // inexact colours.
    const QImage icon = gallery.m_list->item(1)->icon().pixmap(150, 150).toImage();
    EXPECT_GT(QColor(icon.pixel(75, 75)).blue(), 200);
    EXPECT_EQ(read(cache + QString::fromUtf8("/海滨/iconfile/iconfile.jpg")), read(ftp.Root() + "/icons/sea.jpg"));
    EXPECT_EQ(ftp.Commands().filter("RETR").size(), 1);
    // The page buttons' places.
    const int x[] = {490, 535, 580, 625};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gallery.m_pageButtons[i]->geometry(), QRect(x[i], 360, 40, 20)) << i;
    gallery.reject();
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

TEST_F(TemplateGallery, AnIconOfAnHttpRowComesByHttp)
{
    HttpServer http;
    ASSERT_TRUE(http.IsRunning()) << http.Log().toStdString();
    ASSERT_TRUE(put(http.Root() + "/icons/sea.jpg", jpeg(Qt::red)));
    // Turns the row to HTTP while the blue icon stays on the FTP server, so a red icon proves
    // where it came from.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "TEMPLATE" SET "DownloadMode" = 0, "ImageFileHttp" = ?)"),
                           {http.Url("icons/sea.jpg")}));
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    gallery.show();
    waitListed(gallery);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.IconsArrived() == 1; }, 20000));
    const QImage icon = gallery.m_list->item(1)->icon().pixmap(150, 150).toImage();
    EXPECT_GT(QColor(icon.pixel(75, 75)).red(), 200);
    EXPECT_TRUE(ftp.Commands().filter("RETR").isEmpty());
    gallery.reject();
}

TEST_F(TemplateGallery, ClosingStopsAStalledIconDownloadAndLeavesNoPartFile)
{
    FtpServer stalling(FtpServer::Options{.stalledFiles = {"sea.jpg"}});
    ASSERT_TRUE(stalling.IsRunning()) << stalling.Log().toStdString();
    ASSERT_TRUE(put(stalling.Root() + "/icons/sea.jpg", jpeg(Qt::blue)));
    // SetUp has already named the fixture's server; this sends the gallery to the stalling one,
    // and it must come before show.
    Env().m_systemInfo.server0Address = "127.0.0.1:" + std::to_string(stalling.Port());
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    gallery.show();
    waitListed(gallery);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalling.Commands().contains("RETR sea.jpg"); }, 20000))
        << stalling.Commands().join(" | ").toStdString() << "\n"
        << stalling.Log().toStdString();
    const QString icon = cache + QString::fromUtf8("/海滨/iconfile/iconfile.jpg");
    // The partial file has to exist before closing, or its absence afterwards would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(icon + ".part"); }, 20000));
    gallery.reject(); // joins the worker
    EXPECT_FALSE(QFile::exists(icon + ".part"));
    EXPECT_FALSE(QFile::exists(icon));
    // Delivers whatever the worker had queued before it was joined; an icon must not be counted
    // after the gallery has closed.
    QApplication::processEvents();
    EXPECT_EQ(gallery.IconsArrived(), 0);
}

TEST_F(TemplateGallery, PreviewFetchesOnlyMissingPagesAndTurnsThem)
{
    // Page 1 is in the cache already, so only pages 2 and 3 may be requested below.
    ASSERT_TRUE(put(cache + QString::fromUtf8("/海滨/1.jpg"), jpeg(QColor(80, 0, 0))));
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    gallery.show();
    waitListed(gallery);
    // The icon's own RETR is in the expected list, so it has to be complete before the commands
    // are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.IconsArrived() == 1; }, 20000));
    clickItem(gallery.m_list, 1);
    EXPECT_TRUE(gallery.m_create->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.Preview().Pages().size() == 3; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(cache + QString::fromUtf8("/海滨/3.jpg")); }, 20000));
    QStringList fetched = ftp.Commands().filter("RETR");
    fetched.sort(); // the icon comes on a worker of its own
    EXPECT_EQ(fetched, (QStringList{"RETR 2.jpg", "RETR 3.jpg", "RETR sea.jpg"}));

    EXPECT_EQ(gallery.Preview().Current(), 0);
    QTest::mouseClick(gallery.m_pageButtons[0], Qt::LeftButton); // first on the first: nothing
    QTest::mouseClick(gallery.m_pageButtons[1], Qt::LeftButton);
    EXPECT_EQ(gallery.Preview().Current(), 0);
    QTest::mouseClick(gallery.m_pageButtons[2], Qt::LeftButton);
    EXPECT_EQ(gallery.Preview().Current(), 1);
    // Page 2 has red 160 and page 1 only 80, so a value above 140 means the turn has reached the
    // new page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QColor(gallery.PreviewPicture().pixel(5, 5)).red() > 140; }, 20000));
    QTest::mouseClick(gallery.m_pageButtons[3], Qt::LeftButton);
    EXPECT_EQ(gallery.Preview().Current(), 2);
    // Next on the last page changes nothing, while the turn begun by the click before is still
    // running.
    QTest::mouseClick(gallery.m_pageButtons[2], Qt::LeftButton);
    EXPECT_EQ(gallery.Preview().Current(), 2);
    EXPECT_TRUE(gallery.Turning());
    // A click during a turn counts at once: the current page changes now, and the picture has
    // caught up when Turning ends.
    QTest::mouseClick(gallery.m_pageButtons[0], Qt::LeftButton);
    EXPECT_EQ(gallery.Preview().Current(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery.Turning(); }, 20000));
    // Back at page 1, whose red is 80; the other pages have 160 and 240.
    EXPECT_LT(QColor(gallery.PreviewPicture().pixel(5, 5)).red(), 120);
    gallery.reject();
}

TEST_F(TemplateGallery, ANetworkTemplateIsDownloadedInstalledAndOpened)
{
    velmora::test::MainViewRecorder view;
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    // The download has a progress of its own: another job's is left alone.
    Env().m_progress.SetStatus(QStringLiteral("other job"));
    Env().m_progress.bytesTotal = 77;
    int result = 0;
    // Queued now and run once DoModal's event loop starts, since DoModal returns only when the
    // gallery closes.
    QTimer::singleShot(0, &gallery, [&] {
        waitListed(gallery);
        clickItem(gallery.m_list, 1);
        QTest::mouseClick(gallery.m_create, Qt::LeftButton);
    });
    result = gallery.DoModal();
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("other job"));
    EXPECT_EQ(Env().m_progress.bytesTotal, 77);
    // Clears the other job's marks, which live in the global environment and would reach later
    // tests.
    Env().m_progress.SetStatus(QString());
    Env().m_progress.bytesTotal = 0;
    EXPECT_EQ(doc.m_state, CFolvexDoc::StatePhotoList);
    EXPECT_EQ(doc.GetTitle(), QString::fromUtf8("无标题"));
    EXPECT_EQ(doc.GetAlbum()->m_albumName, Gbk("我的画册"));
    // The page templates shown next are the template's own.
    EXPECT_EQ(Env().m_pickedTemplate, Gbk("海滨"));
    EXPECT_EQ(view.log, std::vector<std::string>{"1244 6"});
    const QString installed = userTemplates + QString::fromUtf8("/海滨");
    EXPECT_EQ(read(installed + "/sample.txt"), photoList());
    EXPECT_EQ(ReadTemplateInfo(installed + "/templateinfo.inf"),
              (TemplateInfo{Gbk("经典相册"), Gbk("海边的模板"), Gbk("海滨"), 1}));
    // The pack is only needed until it is unpacked, so the temp folder must not keep it.
    EXPECT_FALSE(QFile::exists(platform::paths::PrivateTempDir() + "/sea.tpl"));

    // Next time it is a local template: listed once, with its description.
    ClassicGallery again(doc);
    again.show();
    waitListed(again);
    ASSERT_EQ(again.m_list->count(), 2);
    // The service still offers the template, but the installed copy takes its place, so there is
    // one entry and it is no longer a network one.
    EXPECT_FALSE(again.Catalogue().Entries()[1].network);
    again.reject();
}

TEST_F(TemplateGallery, ADamagedPackIsToldAndNotRecordedAsInstalled)
{
    // Replaces the pack with one that has the right signature but -1 as its first number. The
    // download succeeds, so it is the unpacking that must refuse it.
    ASSERT_TRUE(put(ftp.Root() + "/t/sea.tpl", s("packfile-ver2") + i32(-1)));
    CFolvexDoc doc;
    ClassicGallery gallery(doc);
    QTimer::singleShot(0, &gallery, [&] {
        waitListed(gallery);
        clickItem(gallery.m_list, 1);
        QTest::mouseClick(gallery.m_create, Qt::LeftButton);
    });
    EXPECT_EQ(gallery.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件格式错误!")});
    // This file goes with an installed template; without it a failed installation is not taken for
    // a finished one.
    EXPECT_FALSE(QFile::exists(userTemplates + QString::fromUtf8("/海滨/templateinfo.inf")));
    EXPECT_FALSE(QFile::exists(platform::paths::PrivateTempDir() + "/sea.tpl"));
}

TEST_F(TemplateGallery, LocalTemplateAndBlankAlbum)
{
    struct Case {
        int row;          // -1: none selected
        QPushButton* CTemplateAlbumDlg::*button;
        int state;
    };
    // The third row selects a template and still presses the blank button: the selection must not
    // matter then.
    const Case cases[] = {
        {0, &CTemplateAlbumDlg::m_create, CFolvexDoc::StatePhotoList},
        {-1, &CTemplateAlbumDlg::m_blank, CFolvexDoc::StateNewAlbum},
        {0, &CTemplateAlbumDlg::m_blank, CFolvexDoc::StateNewAlbum},
    };
    for (const Case& c : cases) {
        CFolvexDoc doc;
        // A name left from before, so the check below shows that opening resets it.
        doc.GetAlbum()->m_albumName = "old";
        ClassicGallery gallery(doc);
        QTimer::singleShot(0, &gallery, [&] {
            // Row 0 is the local template, so there is no need to wait for the service's rows.
            if (c.row >= 0)
                clickItem(gallery.m_list, c.row);
            QTest::mouseClick(gallery.*(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(gallery.DoModal(), platform::IDOK) << c.row;
        EXPECT_EQ(doc.m_state, c.state) << c.row;
        EXPECT_EQ(doc.GetAlbum()->m_albumName, Gbk("我的画册"));
        EXPECT_EQ(doc.GetTitle(), QString::fromUtf8("无标题"));
    }
}

TEST_F(TemplateGallery, TheChoosersTemplateButtonOpensTheGalleryOfItsType)
{
    // A picture of its own for each page button's resource.
    const auto picture = [](int id) {
        QImage image(24, 14, QImage::Format_RGB32);
        // The red value comes from the picture number, and the numbers asked for below are under
        // 256, so each of them gives a different picture.
        image.fill(QColor(id % 256, 40, 90));
        return std::pair(image, QColor(Qt::blue));
    };
    OnlineLibraryDialogs dialogs(picture);
    ScopedEnvPointer<LibraryServices> guard(Env().m_pLibraryServices, &dialogs);
    CFolvexDoc doc;
    CAlbumtypeDlg chooser(doc);
    auto* templates = chooser.findChild<QPushButton*>("button105");
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->isEnabled());
    bool blankShown = true;
    QString typeFolder;
    // The click opens the gallery as a second modal dialog and returns only when that closes, so
    // the rest is left to the poll timer.
    QTimer::singleShot(0, &chooser, [&] {
        QTest::mouseClick(templates, Qt::LeftButton);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while there is no modal window or the chooser is still the active one; the poll
        // then tries again 20 ms later.
        auto* gallery = qobject_cast<CTemplateAlbumDlg*>(QApplication::activeModalWidget());
        if (!gallery || !gallery->NetworkListed())
            return;
        poll.stop();
        blankShown = gallery->m_blank->isVisible();
        const int ids[] = {226, 224, 225, 222}; // first, previous, next, last
        for (int i = 0; i < 4; ++i) {
            // Runs the same picture through a button of its own, so the comparison is with the
            // picture as SetBitmaps stores it, not with the raw image.
            CButtonST expected;
            const auto [image, transparent] = picture(ids[i]);
            EXPECT_EQ(expected.SetBitmaps(image, transparent), 0);
            EXPECT_EQ(gallery->m_pageButtons[i]->m_pictures[0], expected.m_pictures[0]) << i;
            EXPECT_TRUE(gallery->m_pageButtons[i]->text().isEmpty()) << i << ": the picture stands for the caption";
        }
        typeFolder = platform::FromGbk(gallery->Catalogue().FolderName());
        // The gallery goes first because it runs inside the chooser's click; rejecting the chooser
        // then lets exec return.
        gallery->reject();
        chooser.reject();
    });
    poll.start(20);
    chooser.exec();
    // Opened from the chooser, the gallery hides its blank-album button, which is visible when the
    // gallery is opened directly.
    EXPECT_FALSE(blankShown);
    EXPECT_EQ(typeFolder.toStdString(), platform::FromGbk(chooser.Chooser().Working().name).toStdString());
}

} // namespace
