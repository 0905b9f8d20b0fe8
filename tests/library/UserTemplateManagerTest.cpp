/*
 * Checks how user template folders are found, how their templates are listed and deleted, and how
 * a worker gives them thumbnails, with real files in temporary folders. TemplateOfKind builds
 * templates in memory, and their page kind decides which label is expected. RunWorker takes the
 * worker from Start to its finished signal and hands back what it reported. The caching test runs
 * it twice over one folder, so the second run meets the cache file left by the first. The last
 * test stops the worker straight after Start and looks at what is on disk.
 */
#include "library/UserTemplateManager.h"

#include "document/ThumbCache.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include "MessageRecorder.h"
#include "PageTemplateTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

QByteArray TemplateOfKind(int kind, uint32_t fill = 0x00FF0000)
{
    TemplateSpec spec;
    spec.kind = kind;
    spec.width = 80;
    spec.height = 60;
    spec.baseName.clear();
    spec.styleFill = fill;
    return TemplateBytes(spec);
}

// Runs the worker over the folder; returns (labels by index, rendered).
std::pair<std::map<int, QString>, int> RunWorker(const QString& folder, const QStringList& names)
{
    TemplateThumbnailWorker worker;
    std::map<int, QString> labels;
    // Stays -1 if finished doesn't arrive in time, so a timeout can't pass for a run that rendered
    // nothing.
    int rendered = -1;
    QObject::connect(&worker, &TemplateThumbnailWorker::thumbnailReady,
                     [&](int, int index, const QImage& picture, const QString& label) {
                         // Holds for a file that is no template as well: its index is reported
                         // too, with a picture of the same size.
                         EXPECT_EQ(picture.size(), QSize(80, 60));
                         labels[index] = label;
                     });
    QObject::connect(&worker, &TemplateThumbnailWorker::finished, [&](int, int made) { rendered = made; });
    // Connected after the lambda that sets rendered. Slots run in connection order, so the count
    // is in place when the spy sees the signal.
    QSignalSpy done(&worker, &TemplateThumbnailWorker::finished);
    worker.Start(folder, names);
    EXPECT_TRUE(done.wait(20000));
    return {labels, rendered};
}

} // namespace

TEST(UserTemplateManager, CategoriesInBothPlacesAndLabels)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("user/婚礼")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("12寸竖装相册/用户模板")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("8寸台历"))); // no user templates
    // Both arguments are the same root, which holds both layouts: a folder under user is named on
    // its own, while a 用户模板 folder has its album type in front, joined by a backslash.
    const auto categories = UserTemplateManager::ListCategories({root.path() + "/", root.path() + "/"});
    std::set<QString> names;
    for (const auto& c : categories)
        names.insert(c.name);
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("婚礼"), QStringLiteral("12寸竖装相册\\用户模板")}));
    // The set above swallows duplicates, so the count is taken from the returned list itself.
    EXPECT_EQ(categories.size(), 2u) << "a root named twice lists its folders once";
    EXPECT_TRUE(UserTemplateManager::ListCategories({root.filePath("missing/")}).empty());

    struct Case {
        int kind;
        const char* label;
    };
    for (const Case& c : {Case{5, "封面模板"}, {3, "单面模板"}, {4, "照片模板"}, {1, "照片模板"}, {-1, ""}})
        EXPECT_EQ(UserTemplateManager::KindLabel(c.kind), QString::fromUtf8(c.label)) << c.kind;
}

// A file whose name has capitals is listed and deleted under its own name.
TEST(UserTemplateManager, DeletesFilesByTheirRealNames)
{
    QTemporaryDir dir;
    for (const char* name : {"Ut2301.MBK", "ut2302.mbk", "keep.mbk"})
        WriteBytesTo(dir.filePath(QString::fromLatin1(name)), TemplateOfKind(1));
    QStringList listed = UserTemplateManager::ListTemplates(dir.path());
    // The listing order isn't part of the check. This sort goes by character code, which puts the
    // capital U before k and u.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Ut2301.MBK", "keep.mbk", "ut2302.mbk"}));
    // gone.mbk was never written, yet the result is true: a file that is already missing doesn't
    // count as a failure.
    EXPECT_TRUE(UserTemplateManager::DeleteTemplates(dir.path(), {"Ut2301.MBK", "ut2302.mbk", "gone.mbk"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Ut2301.MBK")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ut2302.mbk")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep.mbk")));
    // A missing file alone gave true above, so false here comes from the name, which leads out of
    // the folder.
    EXPECT_FALSE(UserTemplateManager::DeleteTemplates(dir.path(), {"../keep.mbk"}));
    EXPECT_FALSE(UserTemplateManager::DeleteTemplates(dir.path(), {".."}));
}

// Three templates, none cached: three rendered and cached; the second run
// takes all three from the cache. An unreadable head gets no label.
TEST(UserTemplateManager, WorkerCachesThumbnailsAndReusesThem)
{
    MessageRecorder messages;
    QTemporaryDir dir;
    WriteBytesTo(dir.filePath("a.mbk"), TemplateOfKind(5));
    WriteBytesTo(dir.filePath("b.mbk"), TemplateOfKind(3));
    WriteBytesTo(dir.filePath("c.mbk"), TemplateOfKind(1));
    WriteBytesTo(dir.filePath("d.mbk"), "no template");
    const QStringList names{"a.mbk", "b.mbk", "c.mbk", "d.mbk"};
    auto [labels, rendered] = RunWorker(dir.path(), names);
    // Counts d.mbk too: it is tried and reported although it can't be read.
    EXPECT_EQ(rendered, 4);
    EXPECT_EQ(labels, (std::map<int, QString>{{0, QStringLiteral("封面模板")},
                                              {1, QStringLiteral("单面模板")},
                                              {2, QStringLiteral("照片模板")},
                                              {3, QString()}}));
    const QString cache = dir.filePath(QString::fromLatin1(UserTemplateManager::kCacheFile));
    auto storage = platform::NamedStorage::CreateTemporary();
    // Starts as all 1, and reading sets 0 for a name found in the cache. The 1 left at index 3
    // shows that d.mbk was not stored.
    std::vector<int> missing(4, 1);
    std::vector<std::string> streams(4);
    ASSERT_TRUE(ReadThumbCacheFile(cache, {"a.mbk", "b.mbk", "c.mbk", "d.mbk"}, missing, streams, storage.get()));
    EXPECT_EQ(missing, (std::vector<int>{0, 0, 0, 1}));

    auto second = RunWorker(dir.path(), names);
    EXPECT_EQ(second.second, 1) << "only the unreadable one is tried again";
    // Labels must be the same when the picture comes from the cache.
    EXPECT_EQ(second.first, labels);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(UserTemplateManager, AStoppedWorkerLeavesTheCache)
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("t%1.mbk").arg(i);
        WriteBytesTo(dir.filePath(names.last()), TemplateOfKind(1));
    }
    TemplateThumbnailWorker worker;
    worker.Start(dir.path(), names);
    worker.Stop();
    // No event loop runs between Stop and this check, so Stop itself has to end the run.
    EXPECT_FALSE(worker.Running());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(UserTemplateManager::kCacheFile))));
}
