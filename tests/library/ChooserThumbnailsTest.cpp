/*
 * Runs the chooser's thumbnail worker on temporary folders with small generated pictures. A pass
 * starts from a file list, delivers images by item index and ends with a count of rendered items;
 * the event loop must run for the tests to see this. The tests then look at albumthumb.db in the
 * listed folder: when it is written, reused, rebuilt or left out. The program folder is a global
 * setting, which the fixture points at a temporary folder of its own.
 */
#include "document/CEnvParam.h"
#include "document/ThumbCache.h"
#include "library/ChooserThumbnails.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the encoded file bytes, not pixels, so that a test can write them under whatever name it
// likes.
QByteArray picture(QColor colour, const char* format = "PNG", int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Truncates, so writing to an existing path replaces the picture. The ASSERT leaves just this
// helper; the calling test goes on after a failed open.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// JPEG coding and scaling shift colours a little, so each channel may differ by up to 39. Red and
// blue differ by 255 in two channels and can't be confused.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// One pass of a worker: the items by index and what its end reported.
struct Pass {
    std::map<int, QImage> items;
    // Stays -1 when no end was reported, which keeps a timed-out pass apart from one that rendered
    // 0 items.
    int rendered = -1;
    bool complete = false;
};

Pass run(ChooserThumbnails& worker, const QString& folder, int kind)
{
    Pass pass;
    // The lambdas capture locals by reference. Destroying this object on return drops both
    // connections, so the same worker can be run again without calling into a finished frame.
    QObject context;
    QObject::connect(&worker, &ChooserThumbnails::thumbnailReady, &context,
                     [&](int, int item, const QImage& image) { pass.items[item] = image; });
    bool done = false;
    QObject::connect(&worker, &ChooserThumbnails::finished, &context, [&](int, int rendered, bool complete) {
        pass.rendered = rendered;
        pass.complete = complete;
        done = true;
    });
    worker.Start(folder, ChooserThumbnails::ListFiles(folder, kind), kind);
    // Waits up to ten seconds while processing events. It is an EXPECT, so after a timeout the
    // caller still gets the items that arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return pass;
}

QColor middle(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ChooserThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setting outlives the test, so the old value is kept and put back in TearDown. The
        // new one ends with a slash, because QTemporaryDir::path() returns none.
        saved = Env().m_programFolder;
        Env().m_programFolder = program.path() + QLatin1Char('/');
    }
    void TearDown() override { Env().m_programFolder = saved; }
    QString cache() const { return dir.filePath(QStringLiteral("albumthumb.db")); }

    QTemporaryDir dir, program;
    QString saved;
};

TEST_F(ChooserThumbnailsTest, ListsThePicturesOrTemplatesOfTheKind)
{
    // Written in the order b, a to show that the list is sorted. The directory named sub.png must
    // stay out although its suffix fits, and an empty folder path gives an empty list.
    write(dir.filePath("b.png"), picture(Qt::red));
    write(dir.filePath("a.jpg"), picture(Qt::red, "JPEG"));
    write(dir.filePath("notes.txt"), "text");
    write(dir.filePath("page.mbk"), "x");
    write(dir.filePath("pic.pmf"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub.png"));
    EXPECT_EQ(ChooserThumbnails::ListFiles(dir.path(), 1), (QStringList{"a.jpg", "b.png"}));
    EXPECT_EQ(ChooserThumbnails::ListFiles(dir.path(), 6), (QStringList{"page.mbk"}));
    EXPECT_EQ(ChooserThumbnails::ListFiles(dir.path(), 9), (QStringList{"pic.pmf"}));
    EXPECT_TRUE(ChooserThumbnails::ListFiles(QString(), 1).isEmpty());
}

TEST_F(ChooserThumbnailsTest, TheCacheIsWrittenOnceAndReused)
{
    write(dir.filePath("a.png"), picture(Qt::red));
    write(dir.filePath("b.jpg"), picture(Qt::blue, "JPEG"));
    ChooserThumbnails worker(ChooserThumbnails::Chooser::Folder);
    Pass first = run(worker, dir.path(), 1);
    EXPECT_EQ(first.rendered, 2);
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items[0].size(), ChooserThumbnails::kItemSize);
    EXPECT_TRUE(near(middle(first.items[0]), Qt::red));
    EXPECT_TRUE(near(middle(first.items[1]), Qt::blue));
    ASSERT_TRUE(QFileInfo::exists(cache()));
    const QDateTime written = QFileInfo(cache()).lastModified();

    // The picture changes: the cached thumbnail is shown, nothing rendered, the cache untouched.
    write(dir.filePath("a.png"), picture(Qt::green));
    Pass second = run(worker, dir.path(), 1);
    EXPECT_EQ(second.rendered, 0);
    // The file is green by now. Red proves that a cached entry is found by file name and is not
    // compared with the current picture.
    EXPECT_TRUE(near(middle(second.items[0]), Qt::red));
    EXPECT_EQ(QFileInfo(cache()).lastModified(), written);

    // A new file is rendered once, then taken from the cache too.
    write(dir.filePath("c.png"), picture(Qt::yellow));
    // Just c.png is rendered here; a.png and b.jpg come from the cache. In the sorted list c.png
    // has index 2, which the last check uses.
    EXPECT_EQ(run(worker, dir.path(), 1).rendered, 1);
    Pass fourth = run(worker, dir.path(), 1);
    EXPECT_EQ(fourth.rendered, 0);
    EXPECT_TRUE(near(middle(fourth.items[2]), Qt::yellow));
}

TEST_F(ChooserThumbnailsTest, ADamagedCacheIsRebuiltNotLost)
{
    write(dir.filePath("a.png"), picture(Qt::red));
    write(cache(), "not a cache at all");
    ChooserThumbnails worker(ChooserThumbnails::Chooser::Folder);
    Pass pass = run(worker, dir.path(), 1);
    EXPECT_EQ(pass.rendered, 1);
    EXPECT_TRUE(near(middle(pass.items[0]), Qt::red));
    auto storage = platform::NamedStorage::CreateTemporary();
    // One flag per name, not a list of indexes: 1 means the thumbnail is still wanted, and reading
    // turns it to 0 once a.png is found in the rebuilt cache.
    std::vector<int> missing{1};
    std::vector<std::string> streams(1);
    ASSERT_TRUE(ReadThumbCacheFile(cache(), {"a.png"}, missing, streams, storage.get()));
    EXPECT_EQ(missing, std::vector<int>{0});
}

TEST_F(ChooserThumbnailsTest, NoCacheForBackgroundsTemplatesOrTheProgramFolder)
{
    struct Case {
        ChooserThumbnails::Chooser chooser;
        int kind;
        bool inProgram;
        bool cached;
    };
    // Both the kind and the place decide. Kind 2 is cached outside the program folder but not
    // inside it, and the same holds for kind 1 in the Background chooser. Kinds 4 and 6 get no
    // cache even outside it.
    const Case cases[] = {
        {ChooserThumbnails::Chooser::Folder, 4, false, false},
        {ChooserThumbnails::Chooser::Folder, 6, false, false},
        {ChooserThumbnails::Chooser::Folder, 2, true, false},
        {ChooserThumbnails::Chooser::Folder, 2, false, true},
        {ChooserThumbnails::Chooser::Background, 1, false, true},
        {ChooserThumbnails::Chooser::Background, 1, true, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir outside;
        const QString folder = c.inProgram ? program.filePath(QStringLiteral("illus/standard")) : outside.path();
        QDir().mkpath(folder);
        // Both files are written for every case, and each kind must pick exactly one: kind 6 takes
        // t.mbk, the others a.png.
        write(folder + "/a.png", picture(Qt::red));
        write(folder + "/t.mbk", "template");
        ChooserThumbnails worker(c.chooser);
        const Pass pass = run(worker, folder, c.kind);
        EXPECT_EQ(pass.items.size(), 1u);
        EXPECT_EQ(QFileInfo::exists(folder + "/albumthumb.db"), c.cached) << c.kind << " " << c.inProgram;
        // The program folder is shared by the cases, so its illus tree is removed before the next
        // one; the outside folder is new each time.
        QDir(program.filePath(QStringLiteral("illus"))).removeRecursively();
    }
}

TEST_F(ChooserThumbnailsTest, AnotherFolderStopsTheRunningPass)
{
    // Forty large JPEGs keep the first pass busy long enough for the second start to interrupt it.
    // Two-digit numbers (p00 to p39) keep name order and number order the same.
    for (int i = 0; i < 40; ++i)
        write(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
              picture(Qt::red, "JPEG", 1600, 1200));
    QTemporaryDir other;
    write(other.filePath("x.png"), picture(Qt::blue));
    ChooserThumbnails worker(ChooserThumbnails::Chooser::Folder);
    std::vector<std::pair<int, int>> seen; // generation, item
    QObject::connect(&worker, &ChooserThumbnails::thumbnailReady,
                     [&](int generation, int item, const QImage&) { seen.emplace_back(generation, item); });
    // Start returns the generation number that thumbnailReady carries as its first argument, which
    // is how late signals of this pass would be recognised. No events are processed before the
    // second Start.
    const int first = worker.Start(dir.path(), ChooserThumbnails::ListFiles(dir.path(), 1), 1);
    Pass pass = run(worker, other.path(), 1);
    EXPECT_EQ(pass.items.size(), 1u);
    EXPECT_TRUE(near(middle(pass.items[0]), Qt::blue));
    // Nothing of the stopped pass reached the dialog, and it wrote no cache.
    EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [&](auto s) { return s.first == first; }));
    EXPECT_FALSE(QFileInfo::exists(cache()));
}

} // namespace
