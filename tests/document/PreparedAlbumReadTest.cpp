#include "AlbumFixtures.h"
#include "Fifo.h"
#include "MessageRecorder.h"

#include "document/AlbumFileDialogs.h"
#include "document/CurrentWorkingStorage.h"
#include "document/PreparedAlbumRead.h"
#include "platform/BackgroundDelete.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

class PreparedRead : public testing::Test {
protected:
    void SetUp() override
    {
        ForgetRecoveryList();
        Env().m_chooseAlbumTypeAtStart = 0;
    }
    QString SaveTwoPageAlbum()
    {
        CFolvexDoc source;
        MakeTwoPageAlbum(source, dir.filePath("photo.jpg"));
        const QString path = dir.filePath(QString::fromUtf8("画册.vlm"));
        return source.OnSaveDocument(path) ? path : QString();
    }
    // The storages the recovery list names.
    static QStringList ListedStorages()
    {
        QStringList paths;
        for (const std::string& entry : RecoveryList().ReadEntries())
            paths << RecoveryList::ParseEntry(entry).storagePath;
        return paths;
    }
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
};

// The record with every time-stamped picture name ("yyMMddHHmmss.jpg", from
// the clock as a photo file is read in) blanked: two opens a second apart
// name the same photo differently.
QByteArray withStampsBlanked(const QByteArray& record)
{
    static const QRegularExpression stamp(QStringLiteral("\\d{12}\\.jpg"));
    return QString::fromLatin1(record).replace(stamp, QStringLiteral("000000000000.jpg")).toLatin1();
}

} // namespace

TEST_F(PreparedRead, TheAlbumItReadIsTheAlbumAnOpenReads)
{
    const QString path = SaveTwoPageAlbum();
    ASSERT_FALSE(path.isEmpty());
    CFolvexDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));

    CFolvexDoc doc;
    const QString previousStorage = doc.GetWorkingStoragePath();
    std::unique_ptr<PreparedAlbumRead> read = PreparedAlbumRead::Start(path);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(path, read.get()));
    EXPECT_EQ(doc.m_state, CFolvexDoc::StateOpened);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), QString::fromUtf8("画册.vlm"));
    EXPECT_EQ(doc.m_properties, opened.m_properties);
    EXPECT_EQ(doc.m_fileVersion, opened.m_fileVersion);
    EXPECT_EQ(withStampsBlanked(RecordBytes(*doc.GetAlbum())), withStampsBlanked(RecordBytes(*opened.GetAlbum())));
    const std::vector<std::string> names = UsedNames(*doc.GetAlbum());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(doc.GetWorkingStorage()->OpenStream(names[0])->readAll(), JpegBytes(Qt::red));
    EXPECT_EQ(doc.GetWorkingStorage()->OpenStream(names[1])->readAll(), JpegBytes(Qt::blue));
    // The document now loads from the storage the read filled.
    EXPECT_EQ(CurrentWorkingStorage(), doc.GetWorkingStorage());
    EXPECT_EQ(Env().m_workingStoragePath, doc.GetWorkingStoragePath());
    EXPECT_NE(doc.GetWorkingStoragePath(), previousStorage);
    EXPECT_FALSE(QFileInfo::exists(previousStorage));
    EXPECT_TRUE(ListedStorages().contains(doc.GetWorkingStoragePath()));
    read.reset();
    EXPECT_TRUE(QFileInfo::exists(doc.GetWorkingStoragePath())) << "taken, so not the read's to release";
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();
}

// What the read tells is told when the document takes it, not from the
// read's thread; a failed read leaves the document as it was and its own
// storage goes with it.
TEST_F(PreparedRead, ADamagedAlbumIsToldWhenTakenAndChangesNothing)
{
    const QString path = SaveTwoPageAlbum();
    ASSERT_FALSE(path.isEmpty());
    const QString damaged = dir.filePath("damaged.vlm");
    WriteFile(damaged, ReadFile(path).left(600));

    CFolvexDoc doc;
    CAlbumData* album = doc.GetAlbum();
    const QString storage = doc.GetWorkingStoragePath();
    const QStringList before = ListedStorages();
    std::unique_ptr<PreparedAlbumRead> read = PreparedAlbumRead::Start(damaged);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->WaitFor(std::chrono::seconds(20)));
    const QStringList during = ListedStorages();
    ASSERT_EQ(during.size(), before.size() + 1) << "the read's storage is listed while it is read";
    EXPECT_TRUE(messages.Messages().isEmpty());

    EXPECT_FALSE(doc.OnOpenDocument(damaged, read.get()));
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件格式错误!")});
    EXPECT_EQ(doc.GetAlbum(), album);
    EXPECT_EQ(doc.GetWorkingStoragePath(), storage);
    EXPECT_TRUE(doc.GetPathName().isEmpty());

    QString readStorage;
    for (const QString& p : during)
        if (!before.contains(p))
            readStorage = p;
    read.reset();
    platform::WaitForBackgroundDeletes();
    EXPECT_FALSE(QFileInfo::exists(readStorage)) << readStorage.toStdString();
    EXPECT_EQ(ListedStorages(), before);
}

// A read of another file is not the one opened, and a read never taken
// leaves nothing behind.
TEST_F(PreparedRead, AReadOfAnotherFileIsLeftAndReleased)
{
    const QString path = SaveTwoPageAlbum();
    ASSERT_FALSE(path.isEmpty());
    const QString other = dir.filePath("other.vlm");
    {
        CFolvexDoc source;
        source.GetAlbum()->m_albumName = "the other";
        ASSERT_TRUE(source.OnSaveDocument(other));
    }
    const QStringList before = ListedStorages();
    CFolvexDoc doc;
    std::unique_ptr<PreparedAlbumRead> read = PreparedAlbumRead::Start(path);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(doc.OnOpenDocument(other, read.get()));
    EXPECT_EQ(doc.GetAlbum()->m_albumName, "the other");
    read.reset();
    platform::WaitForBackgroundDeletes();
    QStringList after = ListedStorages();
    after.removeAll(doc.GetWorkingStoragePath());
    EXPECT_EQ(after, before);
}

// Cancel in the open's progress dialog, while the read still waits for its
// file, cancels the read, and the document keeps its album.
TEST_F(PreparedRead, CancelWhileTheReadRunsKeepsTheAlbum)
{
    velmora::test::Fifo fifo(dir.filePath("slow.vlm"));
    CFolvexDoc doc;
    CAlbumData* album = doc.GetAlbum();
    const QString storage = doc.GetWorkingStoragePath();
    std::unique_ptr<PreparedAlbumRead> read = PreparedAlbumRead::Start(fifo.Path());
    ASSERT_NE(read, nullptr);
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AlbumProgressDialog*>(QApplication::activeModalWidget());
        dialogShown = dialog != nullptr;
        // The read, held in its file's open until a writer comes, is let go
        // once Cancel waits for it.
        QTimer::singleShot(50, [&] {
            const int writer = ::open(QFile::encodeName(fifo.Path()).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        });
        if (dialog)
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(AwaitPreparedRead(doc, *read), platform::IDCANCEL);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(read->Ended());
    EXPECT_FALSE(read->Succeeded());
    EXPECT_FALSE(doc.OnOpenDocument(fifo.Path(), read.get()));
    EXPECT_EQ(doc.GetAlbum(), album);
    EXPECT_EQ(doc.GetWorkingStoragePath(), storage);
}
