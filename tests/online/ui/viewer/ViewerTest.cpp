/*
 * Checks the album viewer from its page arithmetic up to the built program. Helpers assemble album
 * files in memory as front bytes, backgrounds, pages and a trailer, and write them to a temporary
 * directory. The book tests work on page indexes and rectangles alone, while the album tests open
 * such files and the window test drives a real widget through its menu. The last tests inspect the
 * built viewer with readelf and run it as a separate process, using its own bytes as the front of
 * an album. The main function creates the application object before the tests run, because widgets
 * cannot exist without it.
 */
#include "ViewerAlbum.h"
#include "ViewerBook.h"
#include "ViewerWindow.h"

#include "online/ViewerFileFormat.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace viewer_file;

namespace {

// Encodes a single-colour picture in memory. JPEG is lossy, so a test that looks at the decoded
// pixels has to allow a small difference in colour.
QByteArray Jpeg(QColor colour, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// A self-viewing file: front, three backgrounds, the pages, the trailer.
QByteArray AlbumFile(const QByteArray& front, const std::vector<QByteArray>& pages, const std::string& password = {})
{
    QByteArray out = front + SectionHead(kBackgroundSection, 3);
    // The sum starts from the front's length and counts only picture bytes after that; the section
    // and entry heads are left out.
    int64_t sum = front.size();
    for (int i = 0; i < 3; ++i) {
        const QByteArray b = Jpeg(QColor(40 * i, 90, 140), 64, 64);
        out += EntryHead(kBackgroundKind, int32_t(b.size())) + b;
        // The third background is written to the file but stays out of the sum. An album built
        // this way opens as Ok in the album test, so the rule belongs to the format.
        if (i < 2)
            sum += b.size();
    }
    out += SectionHead(kAlbumSection, int32_t(pages.size()));
    for (const QByteArray& p : pages) {
        out += EntryHead(kPageKind, int32_t(p.size())) + p;
        sum += p.size();
    }
    ViewerTrailer t;
    t.albumName = "test";
    if (!password.empty())
        t.password = password;
    // The front's length goes into three fields: here, inside the sum, and once more in the total.
    // With a 5-byte front and 1000 bytes of counted pictures, the sum is 1005 and the total is
    // 1010 plus the trailer size.
    t.viewerLength = int32_t(front.size());
    t.sum = int32_t(sum);
    t.total = int32_t(sum + front.size() + kTrailerSize);
    return out + EncodeTrailer(t);
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    // The run bit lets a test start the written file directly as a program when its front is the
    // viewer.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

QByteArray ViewerProgram()
{
    QFile f(QStringLiteral(VIEWER_PROGRAM));
    // A file that cannot be opened gives an empty array, so the caller has to check for that
    // before building an album on it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hues step by 50 degrees from picture to picture, so a colour on screen tells which picture is
// shown: picture 3 has hue 150 and picture 4 has hue 200.
std::vector<QByteArray> Pages(int n)
{
    std::vector<QByteArray> pages;
    for (int i = 0; i < n; ++i)
        pages.push_back(Jpeg(QColor::fromHsv(i * 50 % 360, 200, 220), 400, 500));
    return pages;
}

} // namespace

TEST(ViewerBook, LaysSpreadsOutCoverFirstAndTheBackCoverAlone)
{
    ViewerBook book;
    book.count = 6;
    // Stands in for the album: the book asks for picture sizes through this callback and needs no
    // decoded images.
    const auto size = [](int) { return QSize(400, 500); };
    // In a window 1000 wide each side gets 500, and a 400-wide page is pushed against the spine at
    // x = 500. The left page therefore starts at 100 and the right one at 500. Indexes 1 and 2
    // give the same spread, so an index may name either of its pages.
    const struct {
        int index;
        int leftPicture, rightPicture;
        QRect left, right;
    } cases[] = {
        {0, 5, 0, {100, 0, 400, 500}, {500, 0, 400, 500}}, // back cover left, front cover right
        {1, 1, 2, {100, 0, 400, 500}, {500, 0, 400, 500}},
        {2, 1, 2, {100, 0, 400, 500}, {500, 0, 400, 500}},
        {5, 5, -1, {100, 0, 400, 500}, {500, 0, 400, 500}}, // the back cover alone, its partner mirrored
    };
    for (const auto& c : cases) {
        book.index = c.index;
        const ViewerBook::Layout l = book.Lay(QSize(1000, 500), size);
        ASSERT_TRUE(l.left && l.right) << c.index;
        EXPECT_EQ(l.left->picture, c.leftPicture) << c.index;
        EXPECT_EQ(l.right->picture, c.rightPicture) << c.index;
        EXPECT_EQ(l.left->rect, c.left) << c.index;
        EXPECT_EQ(l.right->rect, c.right) << c.index;
    }
    // Never enlarged; shrunk to fit and centred in single-page mode.
    book.singlePage = true;
    // A 400 by 500 page in a height of 250 is halved to 200 by 250, and the spare width of 800 is
    // split evenly, giving x = 400. A single page uses the right slot and leaves the left one
    // empty.
    book.index = 3;
    const ViewerBook::Layout single = book.Lay(QSize(1000, 250), size);
    ASSERT_TRUE(single.right);
    EXPECT_EQ(single.right->picture, 3);
    EXPECT_EQ(single.right->rect, QRect(400, 0, 200, 250));
    EXPECT_FALSE(single.left);
    // The picture keeps its 100 by 50 size although 400 by 400 is free; the margins are (400 -
    // 100) / 2 = 150 and (400 - 50) / 2 = 175.
    EXPECT_EQ(ViewerBook::Fit(QSize(100, 50), QRect(0, 0, 400, 400), ViewerBook::Align::Centre), QRect(150, 175, 100, 50));
}

TEST(ViewerBook, NavigationPageMenuAndAutomaticTurning)
{
    ViewerBook book;
    book.count = 8;
    EXPECT_FALSE(book.CanGoBack());
    // One step from the cover lands on index 2, the right page of the first inner spread, not on
    // index 1.
    book.Next();
    EXPECT_EQ(book.index, 2);
    EXPECT_EQ(book.direction, ViewerBook::kForward);
    book.Previous();
    EXPECT_EQ(book.index, 0);
    EXPECT_EQ(book.direction, ViewerBook::kBackward);

    // Spreads: page n of the menu is picture 2n - 3 (page 1 the cover).
    EXPECT_EQ(book.MenuPageCount(), 5);
    // Eight pictures make five menu pages: 0, 1-2, 3-4, 5-6 and 7. The formula gives -1 for page
    // 1, so the cover is a case of its own.
    const struct {
        int page, index, menuPage;
    } pages[] = {{1, 0, 1}, {2, 1, 2}, {3, 3, 3}, {5, 7, 5}};
    for (const auto& p : pages) {
        ASSERT_TRUE(book.GoToMenuPage(p.page));
        EXPECT_EQ(book.index, p.index);
        EXPECT_EQ(book.CurrentMenuPage(), p.menuPage);
    }
    EXPECT_FALSE(book.GoToMenuPage(6));
    book.singlePage = true;
    EXPECT_EQ(book.MenuPageCount(), 8);
    // In single-page mode the menu counts pictures one by one, so page 4 is index 3.
    ASSERT_TRUE(book.GoToMenuPage(4));
    EXPECT_EQ(book.index, 3);
    ViewerBook big;
    big.singlePage = true;
    big.count = 300;
    // The book has 300 pictures, so page 221 is refused because of the menu's limit and not for
    // lack of pages.
    EXPECT_TRUE(big.GoToMenuPage(220));
    EXPECT_FALSE(big.GoToMenuPage(221)); // the items end at 2220

    // Automatic turning runs to the end and stops; a new interval turns round.
    book.singlePage = false;
    book.index = 0;
    book.direction = ViewerBook::kForward;
    std::vector<int> seen;
    bool stop = false;
    // The loop ends in either of two ways: the tick returns false, or it sets the flag along with
    // its final turn, which is recorded before the break.
    while (book.AutoTick(stop)) {
        seen.push_back(book.index);
        if (stop)
            break;
    }
    // From 6 a full step of two would reach 8, past the last picture, so the final turn goes to 7
    // instead.
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 7}));
    book.RestartAuto();
    EXPECT_EQ(book.direction, ViewerBook::kBackward);
}

TEST(ViewerAlbum, OpensByTheSumRuleAndThePassword)
{
    QTemporaryDir dir;
    const QString plain = WriteTemp(dir, QStringLiteral("a"), AlbumFile("FRONT", Pages(2)));
    ViewerAlbum album;
    int asked = 0;
    // The callback supplies the password. An album without one must open without calling it, which
    // the counter confirms.
    ASSERT_EQ(album.Open(plain, [&] { ++asked; return std::optional<QString>(); }), ViewerAlbum::Opened::Ok);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(album.PageCount(), 2);
    EXPECT_EQ(album.PictureSize(1), QSize(400, 500));
    EXPECT_EQ(album.Picture(1, QSize(200, 250)).size(), QSize(200, 250));
    EXPECT_FALSE(album.Background(2).isNull());

    // The trailer holds the password as GBK.
    QStringEncoder gbk("GBK");
    const QByteArray stored = gbk(QStringLiteral("密"));
    // The encoded bytes are passed with an explicit length, since the trailer takes them as raw
    // GBK and not as UTF-8 text.
    const QString locked =
        WriteTemp(dir, QStringLiteral("b"), AlbumFile("FRONT", Pages(2), std::string(stored.constData(), size_t(stored.size()))));
    const struct {
        std::optional<QString> typed;
        ViewerAlbum::Opened result;
    } cases[] = {
        {QStringLiteral("密"), ViewerAlbum::Opened::Ok},
        {QStringLiteral("x"), ViewerAlbum::Opened::WrongPassword},
        {std::nullopt, ViewerAlbum::Opened::WrongPassword}, // Cancel
    };
    // Each attempt uses a fresh album object, so one result cannot carry over into the next.
    for (const auto& c : cases) {
        ViewerAlbum a;
        EXPECT_EQ(a.Open(locked, [&] { return c.typed; }), c.result);
    }
    QByteArray broken = AlbumFile("FRONT", Pages(2));
    // Changing a single byte inside the last 264 bytes is enough to make the file count as no
    // album at all, which is a different result from a wrong password.
    broken[broken.size() - 264 + 120] = char(broken[broken.size() - 264 + 120] + 1);
    ViewerAlbum bad;
    EXPECT_EQ(bad.Open(WriteTemp(dir, QStringLiteral("c"), broken), {}), ViewerAlbum::Opened::NotAlbum);
}

TEST(ViewerWindow, ContextMenuTurnsPagesAndKeepsTwoSpreadsDecoded)
{
    QTemporaryDir dir;
    ViewerAlbum album;
    ASSERT_EQ(album.Open(WriteTemp(dir, QStringLiteral("a"), AlbumFile("FRONT", Pages(6))), {}),
              ViewerAlbum::Opened::Ok);
    ViewerWindow window(album);
    // At this size a 400 by 500 page fits unscaled, so the spread covers x from 100 to 900 and the
    // points sampled below fall in the middle of each page.
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.AutoInterval(), ViewerWindow::kFirstAutoInterval);

    // The caller owns the menu, and it has to stay alive until its action has been triggered
    // further down. Separators show up in the list as empty texts.
    std::unique_ptr<QMenu> menu(window.BuildContextMenu());
    QStringList top;
    for (QAction* a : menu->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{QStringLiteral("上一页"), QStringLiteral("下一页"), QStringLiteral("定位页面至"),
                                QString(), QStringLiteral("单页显示"), QStringLiteral("自动翻页"),
                                QStringLiteral("翻页速度"), QStringLiteral("背景"), QString(),
                                QStringLiteral("全屏显示"), QStringLiteral("退出")}));
    // The first entry goes one page back, which is impossible while the cover is shown.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    QStringList pages;
    // The submenu lists the last page first, so position 1 in it is page 3 of 4. The star marks
    // the checked entry.
    for (QAction* a : menu->actions()[2]->menu()->actions())
        pages << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(pages, (QStringList{QStringLiteral("第4页"), QStringLiteral("第3页"), QStringLiteral("第2页"),
                                  QStringLiteral("第1页*")}));

    // Choosing page 3 from the menu turns forward to pictures 3 and 4.
    menu->actions()[2]->menu()->actions()[1]->trigger();
    EXPECT_EQ(window.Book().index, 3);
    EXPECT_EQ(window.AutoInterval(), 0); // navigating by hand stops automatic turning
    EXPECT_TRUE(window.Turning());
    // The turn is animated by events, so the test keeps the event loop running until it ends;
    // grabbing earlier would catch a half-turned page.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Turning(), 3000);
    const QImage shown = window.grab().toImage();
    const QColor left = shown.pixelColor(300, 300), right = shown.pixelColor(700, 300);
    const QColor expectLeft = QColor::fromHsv(150, 200, 220), expectRight = QColor::fromHsv(200, 200, 220);
    // A tolerance of 12 degrees absorbs the JPEG loss and is still far below the 50 degrees
    // between neighbouring pictures.
    EXPECT_LT(std::abs(left.hue() - expectLeft.hue()), 12) << left.name().toStdString();
    EXPECT_LT(std::abs(right.hue() - expectRight.hue()), 12) << right.name().toStdString();
    // Lets pending events run before the cache is counted. Two spreads of two pages give the limit
    // of four.
    QTest::qWait(20);
    EXPECT_LE(album.CachedPictures(), 4);

    window.Run(ViewerWindow::CmdSinglePage);
    // A new menu is needed because the text depends on the mode: the entry names the mode it would
    // switch to, so it now offers the double page.
    std::unique_ptr<QMenu> single(window.BuildContextMenu());
    EXPECT_EQ(single->actions()[4]->text(), QStringLiteral("双页显示"));
    window.Run(ViewerWindow::CmdAuto3);
    EXPECT_EQ(window.AutoInterval(), 3000);
    window.Run(ViewerWindow::CmdFast);
    EXPECT_EQ(window.TurnStep(), 30);
    window.Run(ViewerWindow::CmdBackground3);
    EXPECT_EQ(window.BackgroundIndex(), 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(ViewerProgram, LinksOnlySystemLibrariesAndIsStripped)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-S"), QStringLiteral(VIEWER_PROGRAM)});
    ASSERT_TRUE(readelf.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    // Without this check, a failed readelf run with empty output would pass all the negative
    // checks below.
    ASSERT_TRUE(out.contains(QStringLiteral("NEEDED")));
    EXPECT_FALSE(out.contains(QStringLiteral("RUNPATH")));
    // RPATH is not a substring of RUNPATH, so both spellings need their own check.
    EXPECT_FALSE(out.contains(QStringLiteral("RPATH")));
    EXPECT_FALSE(out.contains(QStringLiteral(".symtab"))); // stripped
    EXPECT_FALSE(out.contains(QStringLiteral("libasan")));
    EXPECT_FALSE(out.contains(QStringLiteral("libubsan")));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("(NEEDED)")))
            continue;
        // Takes the text between the square brackets: an entry ending in [libm.so.6] gives
        // libm.so.6.
        const QString lib = line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
        // The dot in the short names matters: without it, libm would also accept libmount, and
        // libc would accept libcrypto.
        EXPECT_TRUE(lib.startsWith(QStringLiteral("libQt6Core")) || lib.startsWith(QStringLiteral("libQt6Gui")) ||
                    lib.startsWith(QStringLiteral("libQt6Widgets")) || lib.startsWith(QStringLiteral("libstdc++")) ||
                    lib.startsWith(QStringLiteral("libm.")) || lib.startsWith(QStringLiteral("libgcc_s")) ||
                    lib.startsWith(QStringLiteral("libc.")))
            << lib.toStdString();
    }
}

TEST(ViewerProgram, ShowsItsOwnAlbumAndRefusesAForeignFile)
{
    const QByteArray program = ViewerProgram();
    ASSERT_FALSE(program.isEmpty());
    QTemporaryDir dir;
    // The album data follows the program's own bytes, so the result still runs as an executable
    // and finds its pages in its own file.
    const QString album = WriteTemp(dir, QStringLiteral("album"), AlbumFile(program, Pages(4)));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child needs no display this way, and its error text can be read from a pipe.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIEWER_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    {
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(album, {});
        ASSERT_TRUE(run.waitForStarted(5000));
        // Still showing the album after three seconds.
        EXPECT_FALSE(run.waitForFinished(3000)) << run.readAllStandardError().toStdString();
        // The viewer would stay open until someone closed it, so the test ends it and waits for
        // the process to go.
        run.kill();
        run.waitForFinished(5000);
    }
    {
        QProcessEnvironment first = env;
        // With this variable set the viewer ends by itself after reporting its first paint, so a
        // normal exit shows that a window was drawn.
        first.insert(QStringLiteral("VIEWER_FIRST_PAINT"), QStringLiteral("1"));
        QProcess run;
        run.setProcessEnvironment(first);
        run.start(album, {});
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.readAllStandardOutput().startsWith("first paint "));
    }
    // A damaged trailer: a message and a non-zero end, at once.
    QByteArray broken = AlbumFile(program, Pages(2));
    // Flips one bit in the last 264 bytes. The program in front is untouched and still starts, so
    // the refusal comes from its own check of the album.
    broken[broken.size() - 264 + 128] = char(broken[broken.size() - 264 + 128] ^ 0x40);
    const QString bad = WriteTemp(dir, QStringLiteral("bad"), broken);
    QProcess run;
    run.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    run.start(bad, {});
    ASSERT_TRUE(run.waitForFinished(5000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QStringLiteral("无效的文件!")));
    // An album given as the argument opens too (one that arrived without its run bit).
    QProcess byArgument;
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("VIEWER_FIRST_PAINT"), QStringLiteral("1"));
    byArgument.setProcessEnvironment(first);
    // The plain program has no album appended, so the pages can only come from the file named in
    // the argument.
    byArgument.start(QStringLiteral(VIEWER_PROGRAM), {album});
    ASSERT_TRUE(byArgument.waitForFinished(10000));
    EXPECT_EQ(byArgument.exitCode(), 0);
}

int main(int argc, char** argv)
{
    // Has to happen before the application object is made, since the platform plugin is chosen
    // there. A value set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
