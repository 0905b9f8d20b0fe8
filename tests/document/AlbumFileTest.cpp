/*
 * Saves and opens albums in a temporary folder and checks both the bytes on disk and the state
 * left in memory. Tests go through the document's own save and open calls, or drive the writer and
 * reader directly with a device, cancel flag and progress of their own. Messages meant for the
 * user land in the fixture's recorder, so an empty list is as much a result as an exact text. The
 * environment and the installed dialogs are shared by the whole process, so what a test swaps
 * there has to be put back. Picture take-in and some messages finish after an open has returned,
 * which is why tests wait for the take-in and deliver posted events before they look.
 */
#include "AlbumFixtures.h"
#include "Fifo.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/AlbumFileDialogs.h"
#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "document/LibraryServices.h"
#include "document/OnlineServices.h"
#include "document/StorageBlobs.h"
#include "platform/Messages.h"
#include "tests/support/ScopedEnvPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace doctest;
using velmora::test::FromHex;

namespace {

// Each test gets a fresh temporary folder and message recorder. Declare a document after the paths
// it needs and let it go out of scope inside the test, since the folder is removed with the
// fixture.
class AlbumFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The recovery list outlives a single document, so it is emptied first. Otherwise the
        // import test could find entries left by an earlier test.
        ForgetRecoveryList();
        Env().m_chooseAlbumTypeAtStart = 0;
    }
    // The two-page album made in doc and saved as "a.vlm": its path (empty
    // when the save failed).
    QString SaveTwoPageAlbum(CFolvexDoc& doc)
    {
        // The disk photo is written before the save because the save reads it for embedding. Tests
        // that need it missing remove it in between.
        MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
        const QString path = dir.filePath("a.vlm");
        return doc.OnSaveDocument(path) ? path : QString();
    }
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
};

// Records every progress position the writer shows in its job's progress,
// in order.
class PositionRecorder : public QIODevice {
public:
    // Belongs to the device so that a test can hand its address to the write context and the
    // device can read it back during each write.
    platform::ProgressState progress;
    std::vector<int> positions;
    QByteArray data;

protected:
    // The recorder is a sink; -1 is how a QIODevice reports that a read failed.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* bytes, qint64 size) override
    {
        // The position is sampled only when bytes arrive, and equal neighbours are merged. A
        // position that is set and replaced with no write in between therefore does not show up in
        // the list.
        const int p = progress.position;
        if (positions.empty() || positions.back() != p)
            positions.push_back(p);
        data.append(bytes, size);
        return size;
    }
};

} // namespace

TEST_F(AlbumFile, RoundTripTurnsFileReferencesIntoStreams)
{
    CFolvexDoc original;
    MakeTwoPageAlbum(original, dir.filePath("photo.jpg"));
    // The file name is outside ASCII on purpose: both the path handling and the title have to
    // carry it unharmed.
    const QString path = dir.filePath(QString::fromUtf8("画册.vlm"));
    ASSERT_TRUE(original.OnSaveDocument(path));
    // Saving also sets the version in the document that was saved, not just in the file. The 3 is
    // the number that follows the format id in the head.
    EXPECT_EQ(original.m_fileVersion, 3);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();

    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(reopened.m_state, CFolvexDoc::StateOpened);
    EXPECT_EQ(reopened.m_properties, original.m_properties);
    EXPECT_EQ(reopened.GetTitle(), QString::fromUtf8("画册.vlm"));

    std::vector<uint32_t> kinds;
    // Names and kinds come back as parallel lists, so index 0 is the disk photo and index 1 the
    // picture that was a stream already.
    const std::vector<std::string> newNames = UsedNames(*reopened.GetAlbum(), &kinds);
    ASSERT_EQ(newNames.size(), 2u);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kImageFromStorage, kImageFromStorage}));
    EXPECT_EQ(newNames[1], "s1.jpg"); // a stream name that is free stays
    platform::NamedStorage& storage = *reopened.GetWorkingStorage();
    EXPECT_EQ(storage.OpenStream(newNames[0])->readAll(), JpegBytes(Qt::red));
    EXPECT_EQ(storage.OpenStream("s1.jpg")->readAll(), JpegBytes(Qt::blue));
    // The pictures lie in one pack file, not a file each.
    EXPECT_TRUE(storage.LocateStream(newNames[0]).packed);
    EXPECT_TRUE(storage.LocateStream("s1.jpg").packed);
    EXPECT_EQ(QDir(storage.Path()).entryList(QDir::Files).size(), 2) << "the pack and the thumbnail";
    // Read from the album file until copied in; its path may go meanwhile.
    ASSERT_TRUE(QFile::remove(path));
    // Before this returns, a stream may still be served from the album file, so the check that its
    // file lies in the storage folder has to come after it.
    storage.WaitForTakeIn();
    EXPECT_TRUE(storage.LocateStream(newNames[0]).file.startsWith(storage.Path() + "/pack-"));
    EXPECT_EQ(storage.OpenStream(newNames[0])->readAll(), JpegBytes(Qt::red));
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(storage.OpenStream(CFolvexDoc::kThumbnailStream)->readAll(), "JPEG"));
    EXPECT_EQ(thumbnail.size(), QSize(200, 200));
    // The cover's red photo is drawn into it: 400 x 300 page units fitted into
    // 200 x 150, the photo at (20, 30) 160 x 120 units.
    const QColor inside = thumbnail.pixelColor(50, 25 + 45);
    EXPECT_GT(inside.red(), 200) << inside.name().toStdString();
    EXPECT_LT(inside.green(), 60);
    // Row 5 lies in the 25 empty rows above the page, so it shows the background.
    EXPECT_EQ(thumbnail.pixelColor(5, 5), QColor(Qt::white));

    // The same album, with the pages naming the streams.
    original.GetAlbum()->RenameAllUsedFiles(UsedNames(*original.GetAlbum()), newNames);
    // The records can match byte for byte only after the original's names were replaced by the
    // stream names the open chose.
    EXPECT_EQ(RecordBytes(*reopened.GetAlbum()), RecordBytes(*original.GetAlbum()));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(AlbumFile, HeadBytesAndTheSecondFormatId)
{
    CFolvexDoc doc;
    const QString path = SaveTwoPageAlbum(doc);
    ASSERT_FALSE(path.isEmpty());
    QByteArray bytes = ReadFile(path);
    // Each string starts with its length in one byte: 0x24 is 36, the length of the format id, and
    // 05 is that of "title". The version is 3 as a little-endian 32-bit number, and the seven
    // properties follow in index order.
    const QByteArray head = FromHex("24") + "110000AA-FF00-FF00-F000-100000006688" + FromHex("03000000") +
                            FromHex("05") + "title" + FromHex("07") + "subject" + FromHex("06") + "author" +
                            FromHex("03") + "org" + FromHex("08") + "category" + FromHex("08") + "keywords" +
                            FromHex("08") + "comments";
    ASSERT_EQ(bytes.left(head.size()), head);
    // The 4 bytes skipped after the head are the thumbnail's size, and ffd8 is the marker every
    // JPEG begins with.
    EXPECT_EQ(bytes.mid(head.size() + 4, 2), FromHex("ffd8")); // the thumbnail is a JPEG

    // Both ids have the same length, so nothing behind the id moves and the rest of the file stays
    // valid.
    bytes.replace("100000006688", "100000006699");
    const QString other = dir.filePath("b.vlm");
    WriteFile(other, bytes);
    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(other));
    EXPECT_EQ(reopened.m_fileVersion, 3);
    EXPECT_EQ(reopened.m_properties[6], "comments");
    EXPECT_EQ(UsedNames(*reopened.GetAlbum()).size(), 2u);
}

TEST_F(AlbumFile, BareAlbumRecordIsReadAsAnOlderFile)
{
    CFolvexDoc doc;
    doc.GetAlbum()->m_albumName = "old album";
    doc.GetAlbum()->ResetPages();
    PutPage(*doc.GetAlbum(), 0, Photo("x.jpg", kImageFromFile));
    const QString path = dir.filePath("old.vlm");
    // The file holds the album record and nothing else: no format id, version, properties,
    // thumbnail or picture list.
    WriteFile(path, RecordBytes(*doc.GetAlbum()));

    CFolvexDoc reopened;
    // Such a file has no properties to offer, so the open has to clear what the document held
    // instead of leaving it there.
    reopened.m_properties[0] = "stale";
    ASSERT_TRUE(reopened.OpenAlbumFile(path, false));
    EXPECT_EQ(reopened.GetAlbum()->m_albumName, "old album");
    // With no version in the file, 0 marks the album as read from a bare record.
    EXPECT_EQ(reopened.m_fileVersion, 0);
    EXPECT_EQ(reopened.m_properties[0], "");
    EXPECT_EQ(UsedNames(*reopened.GetAlbum()), std::vector<std::string>{"x.jpg"});
}

TEST_F(AlbumFile, ProgressPositionsOfAnAlbumWithoutPictures)
{
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    PositionRecorder device;
    // Starting at 5 shows that the head is written before the writer moves the progress: 5 is then
    // the first position recorded.
    device.progress.SetPosition(5);
    device.open(QIODevice::WriteOnly);
    const std::atomic<bool> keepGoing{true};
    platform::WriteContext context(&keepGoing, &device.progress);
    platform::ArchiveWriter ar(device, context);
    AlbumFileWriter writer(doc);
    EXPECT_EQ(writer.WriteAlbumFile(ar), AlbumFileWriter::kWritten);
    // With no pictures there are three steps of 200: 200 / 3 = 66, 400 / 3 = 133 and 200. Each
    // picture adds a step, so two pictures make the first stop 200 / 5 = 40. The last bytes, the
    // picture count, arrive with 200 already set.
    EXPECT_EQ(device.positions, (std::vector<int>{5, 66, 133, 200}));
    EXPECT_EQ(Env().m_progress.position, 0) << "the shared progress is no job's";
    EXPECT_EQ(device.data.right(4), FromHex("00000000")); // picture count 0
}

TEST_F(AlbumFile, CancelledWriteSaysSo)
{
    // Both cases are needed: an album without pictures has no picture to stop at, yet the cancel
    // must still be what the writer returns.
    for (bool withPictures : {true, false}) {
        SCOPED_TRACE(withPictures);
        CFolvexDoc doc;
        if (withPictures)
            MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
        else
            doc.GetAlbum()->ResetPages();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Cancelled before the first byte, so the result does not depend on timing.
        const std::atomic<bool> keepGoing{false};
        platform::WriteContext context(&keepGoing);
        platform::ArchiveWriter ar(buffer, context);
        EXPECT_EQ(AlbumFileWriter(doc).WriteAlbumFile(ar), AlbumFileWriter::kWriteCancelled);
    }
}

TEST_F(AlbumFile, WithoutProgressDialogsEveryPageIsWrittenAndReadBack)
{
    // The member initializer saves the installed dialogs before the constructor body removes them.
    // The destructor puts them back even when an ASSERT leaves the test early, so later tests find
    // them again.
    struct NoDialogs {
        AlbumFileDialogs* old = InstalledAlbumFileDialogs();
        NoDialogs() { SetAlbumFileDialogs(nullptr); }
        ~NoDialogs() { SetAlbumFileDialogs(old); }
    } const noDialogs;
    CFolvexDoc doc;
    MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
    const QString path = dir.filePath("direct.vlm");
    // If this path looked at the shared progress, false would read as a cancel and the save would
    // fail. It has to succeed and leave both flags as they are.
    Env().m_progress.keepGoing = false; // no worker: the shared progress is left alone
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(Env().m_progress.running);
    EXPECT_FALSE(Env().m_progress.keepGoing);

    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    // Without a dialog the pages are read directly, and both slots must be filled by the time the
    // open returns.
    EXPECT_NE(reopened.GetAlbum()->GetCurrentPage(0), nullptr);
    EXPECT_NE(reopened.GetAlbum()->GetCurrentPage(1), nullptr);
    EXPECT_EQ(UsedNames(*reopened.GetAlbum()).size(), 2u);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(AlbumFile, ARecordThatCannotBeWrittenFailsTheWriteWithoutTellingOnItsOwn)
{
    CFolvexDoc doc;
    MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
    // The device refuses every byte past the head and the thumbnail: the
    // album record meets the error inside, marks the write's context and
    // leaves the telling to whoever started the write.
    class FullAfter : public PositionRecorder {
    public:
        // Total number of bytes the device accepts. It starts at 0, so it has to be set before
        // anything is written.
        qint64 room = 0;

    protected:
        qint64 writeData(const char* bytes, qint64 size) override
        {
            // A write that would pass the limit is refused whole, not cut to fit, so the data ends
            // at the last write that fitted.
            if (data.size() + size > room)
                return -1;
            return PositionRecorder::writeData(bytes, size);
        }
    };
    FullAfter probe;
    // The first run has no effective limit. It produces the complete output, from which the place
    // to fail in the second run is measured.
    probe.room = std::numeric_limits<qint64>::max();
    probe.open(QIODevice::WriteOnly);
    {
        platform::WriteContext context;
        platform::ArchiveWriter ar(probe, context);
        ASSERT_EQ(AlbumFileWriter(doc).WriteAlbumFile(ar), AlbumFileWriter::kWritten);
    }
    // Only what the failing run says counts below.
    messages.Clear();
    // The album data record's header.
    const qsizetype recordHeader = probe.data.indexOf("CfVersion1,");
    ASSERT_GT(recordHeader, 0);

    FullAfter device;
    // The header text is 11 bytes long, so 40 bytes past its start lies inside the record, well
    // behind the head and thumbnail, which still go through.
    device.room = recordHeader + 40;
    device.open(QIODevice::WriteOnly);
    platform::WriteContext context;
    platform::ArchiveWriter ar(device, context);
    EXPECT_EQ(AlbumFileWriter(doc).WriteAlbumFile(ar), AlbumFileWriter::kWriteFailed);
    EXPECT_TRUE(context.Failed());
    // The text is kept in the context rather than shown, so the code that started the write
    // decides when the user sees it.
    EXPECT_EQ(context.Message(), QStringLiteral("文件格式出错，请确认后再试。"));
    EXPECT_TRUE(messages.Messages().isEmpty());
    // Called twice to show that the context remembers having told: the second call adds no
    // message.
    context.ShowMessageOnce();
    context.ShowMessageOnce();
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式出错，请确认后再试。")});
}

TEST_F(AlbumFile, MissingPictureIsWrittenEmptyAndReported)
{
    CFolvexDoc doc;
    MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
    // The album still names the photo, so the save meets a reference whose file is gone.
    QFile::remove(dir.filePath("photo.jpg"));
    const QString path = dir.filePath("a.vlm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // The cover's render meets the missing photo too and says so; the save
    // names the picture it could not embed.
    ASSERT_FALSE(messages.Messages().isEmpty());
    EXPECT_TRUE(messages.Messages().back().contains(dir.filePath("photo.jpg")))
        << messages.Messages().join("|").toStdString();

    messages.Clear();
    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path)); // the file itself is complete
    const std::vector<std::string> names = UsedNames(*reopened.GetAlbum());
    // The picture keeps its entry and gets a stream of 0 bytes. The list in the file thus stays
    // complete, and the open does not take it for damage.
    EXPECT_EQ(reopened.GetWorkingStorage()->StreamSize(names[0]), 0);
}

// Opening a FIFO for reading blocks until somebody opens it for writing, which nobody does here. A
// save that simply opened the path would hang.
TEST_F(AlbumFile, APictureNamingAFifoIsReportedNotWaitedOn)
{
    // On the cover, so the thumbnail meets it as well as the embedding.
    velmora::test::Fifo fifo(dir.filePath("photo.jpg"));
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    PutPage(*doc.GetAlbum(), 0, Photo(platform::LocalPathToStored(fifo.Path()), kImageFromFile));
    const QString path = dir.filePath("a.vlm");
    bool saved = false;
    // The save's result is carried out through the captured variable, because the helper itself
    // reports only whether the call came back without waiting.
    EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] { saved = doc.OnSaveDocument(path); }));
    EXPECT_TRUE(saved);
    ASSERT_FALSE(messages.Messages().isEmpty());
    EXPECT_TRUE(messages.Messages().back().contains(fifo.Path())) << messages.Messages().join("|").toStdString();
}

TEST_F(AlbumFile, ACancelDuringTheThumbnailEndsThePageAndPictureLoops)
{
    CFolvexDoc doc;
    MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
    std::atomic<bool> keepGoing{true};
    // Cancel comes while the thumbnail is written (the first bytes after
    // the head, at the head's progress position).
    class CancellingDevice : public PositionRecorder {
    public:
        // Points at the flag the write context checks, which is declared before the device and so
        // outlives it.
        std::atomic<bool>* cancel = nullptr;

    protected:
        qint64 writeData(const char* bytes, qint64 size) override
        {
            // Two pictures make 3 + 2 = 5 steps, so 200 / 5 = 40 is the position after the head.
            // The flag is cleared but the bytes are still accepted: the writer has to notice the
            // cancel by itself, not through a device error.
            if (progress.position == 200 / 5)
                *cancel = false;
            return PositionRecorder::writeData(bytes, size);
        }
    } device;
    device.cancel = &keepGoing;
    device.open(QIODevice::WriteOnly);
    platform::WriteContext context(&keepGoing, &device.progress);
    platform::ArchiveWriter ar(device, context);
    EXPECT_EQ(AlbumFileWriter(doc).WriteAlbumFile(ar), AlbumFileWriter::kWriteCancelled);
    EXPECT_FALSE(keepGoing);
    EXPECT_FALSE(device.data.contains(JpegBytes(Qt::blue))); // no picture was copied
    // Either text alone may have got out before the loops stopped; both together would mean that
    // the record was written on after the cancel.
    EXPECT_FALSE(device.data.contains("two pages") && device.data.contains("s1.jpg"));
}

// The pictures are taken into the working storage after the read. When the
// storage can't take them, the user is told and nothing is lost: they are
// still read from the album file (whose path may go), and a later take-in
// copies them.
TEST_F(AlbumFile, PicturesThatCannotBeStoredAtOpenAreToldAndStillRead)
{
    CFolvexDoc original;
    const QString path = SaveTwoPageAlbum(original);
    ASSERT_FALSE(path.isEmpty());
    messages.Clear();

    // The new storage's folder is gone: no picture can be copied in.
    CFolvexDoc doc;
    platform::NamedStorage& storage = *doc.GetWorkingStorage();
    // The folder has to go before the read starts, while the storage object stays alive and keeps
    // its path.
    ASSERT_TRUE(QDir(storage.Path()).removeRecursively());
    std::atomic<bool> keepGoing{true};
    AlbumFileReader reader(doc);
    // The read counts as successful: the pictures can be reached in the album file, and only
    // copying them fails.
    EXPECT_EQ(reader.ReadAlbumFile(path, keepGoing), platform::IDOK);
    EXPECT_FALSE(reader.Failed());
    storage.WaitForTakeIn();
    // The message is posted from the take-in to the event loop, so it arrives only when the events
    // are delivered here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件读写错误!")});
    // Removing the name does not end access through a file that is already open, so the streams
    // below must still give their bytes.
    ASSERT_TRUE(QFile::remove(path));
    const std::vector<std::string> names = UsedNames(*doc.GetAlbum());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "s1.jpg");
    EXPECT_EQ(storage.OpenStream(names[0])->readAll(), JpegBytes(Qt::red));
    EXPECT_EQ(storage.OpenStream(names[1])->readAll(), JpegBytes(Qt::blue));

    // With the folder back, the same storage can retry. The pictures then move into a pack file,
    // though the album file no longer has a name.
    ASSERT_TRUE(QDir().mkpath(storage.Path()));
    storage.TakeInOutsideStreams();
    storage.WaitForTakeIn();
    EXPECT_TRUE(storage.LocateStream(names[1]).file.startsWith(storage.Path() + "/pack-"));
    EXPECT_EQ(storage.OpenStream(names[1])->readAll(), JpegBytes(Qt::blue));
    // Still the one message from the failed attempt: the retry that worked adds none.
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(AlbumFile, ReadingMovesTheProgressAfterEachPicture)
{
    // Two pictures: the head and pages count as the first of three steps,
    // each picture read as one more. A file cut in the last picture stops
    // after the first.
    CFolvexDoc source;
    const QString path = SaveTwoPageAlbum(source);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray whole = ReadFile(path);
    const QString cut = dir.filePath("cut.vlm");
    // The picture list is the last part of the file, so dropping one byte cuts the last picture's
    // payload.
    WriteFile(cut, whole.left(whole.size() - 1));
    const struct {
        QString path;
        int position;
        // One step for the head and pages plus two pictures makes three. The whole file ends at
        // 200; the cut one has finished two steps, and 2 * 200 / 3 = 133.
        bool failed;
    } reads[] = {{path, 200, false}, {cut, 2 * 200 / 3, true}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.path.toStdString());
        // The read's own progress, as the open dialog hands it.
        platform::ProgressState progress;
        CFolvexDoc doc;
        const std::atomic<bool> keepGoing{true};
        AlbumFileReader reader(doc);
        // IDOK comes back for the cut file too, because it only says that the read was not
        // cancelled. A caller also has to ask Failed() before it uses the result.
        EXPECT_EQ(reader.ReadAlbumFile(r.path, keepGoing, &progress), platform::IDOK);
        EXPECT_EQ(reader.Failed(), r.failed);
        EXPECT_EQ(progress.position, r.position);
    }
}

TEST_F(AlbumFile, DamagedFilesAreReportedAndChangeNothing)
{
    CFolvexDoc source;
    const QString path = SaveTwoPageAlbum(source);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray whole = ReadFile(path);

    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    // The document gets an album, a stream and a title of its own, so that each kind of state
    // could show a trace of a failed open.
    PutPage(*doc.GetAlbum(), 0, Photo("mine.jpg", kImageFromStorage));
    doc.GetWorkingStorage()->CreateStream("mine.jpg")->write("mine");
    doc.m_properties[0] = "my title";
    CAlbumData* album = doc.GetAlbum();
    const QString storagePath = doc.GetWorkingStoragePath();
    // The cuts fall in different parts. 10 is inside the format id, which ends at byte 37; 80 is
    // inside the properties, which end at byte 93; 600 is behind them; the last two are near the
    // end, the final one a single byte short.
    for (const int cut : {10, 80, 600, static_cast<int>(whole.size()) - 300, static_cast<int>(whole.size()) - 1}) {
        messages.Clear();
        const QString damaged = dir.filePath("damaged.vlm");
        WriteFile(damaged, whole.left(cut));
        EXPECT_FALSE(doc.OpenAlbumFile(damaged, false)) << cut;
        EXPECT_FALSE(messages.Messages().isEmpty()) << cut;
        // The address is compared, not just the content: windows may hold this pointer, so a
        // failed open must not replace the album even by an equal one.
        EXPECT_EQ(doc.GetAlbum(), album);
        EXPECT_EQ(doc.GetWorkingStoragePath(), storagePath);
        // The environment carries its own copy of the path, which has to agree with the document
        // after a failure as well.
        EXPECT_EQ(Env().m_workingStoragePath, storagePath);
        EXPECT_EQ(UsedNames(*album), std::vector<std::string>{"mine.jpg"});
        EXPECT_EQ(doc.GetWorkingStorage()->OpenStream("mine.jpg")->readAll(), "mine");
        EXPECT_EQ(doc.m_properties[0], "my title");
        EXPECT_EQ(doc.m_fileVersion, 0);
    }
    messages.Clear();
    EXPECT_FALSE(doc.OpenAlbumFile(dir.filePath("none.vlm"), false));
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件并不存在!")});
    EXPECT_EQ(doc.GetAlbum(), album);
}

TEST_F(AlbumFile, AnUnknownAlbumMarkerIsReportedAsAFormatError)
{
    CFolvexDoc source;
    const QString path = SaveTwoPageAlbum(source);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray whole = ReadFile(path);
    const QByteArray record = RecordBytes(*source.GetAlbum());
    // The first 64 bytes of the record serve as a search key for where it begins in the album
    // file. The marker is the first 4 of them.
    const qsizetype at = whole.indexOf(record.left(64));
    ASSERT_GT(at, 0);

    for (const char* marker : {"00000000", "02000000", "0b000000", "ffffffff"}) {
        SCOPED_TRACE(marker);
        // In an album file and in a bare album record (the oldest files).
        for (QByteArray bytes : {whole, record}) {
            // The size tells the two inputs apart: the whole file is longer, as it contains the
            // record. Four bytes replace four, so all later offsets hold.
            bytes.replace(bytes.size() == whole.size() ? at : 0, 4, FromHex(marker));
            WriteFile(dir.filePath("marker.vlm"), bytes);
            messages.Clear();
            CFolvexDoc doc;
            EXPECT_FALSE(doc.OpenAlbumFile(dir.filePath("marker.vlm"), false));
            // Exactly one message, so the layers that pass the failure on do not report it a
            // second time.
            EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件格式错误!")});
        }
    }
}

TEST_F(AlbumFile, CancelDuringOpenKeepsThePreviousAlbum)
{
    // An album file with many pictures, so that the read is still going
    // when Cancel arrives.
    const QString path = dir.filePath("big.vlm");
    {
        CFolvexDoc doc;
        doc.GetAlbum()->ResetPages();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        platform::ArchiveWriter ar(file);
        // The file is written by hand in the saved layout: format id, version, seven properties,
        // thumbnail size, album record, picture count and pictures. The order of these lines is
        // the order in the file.
        ar.WriteString(CFolvexDoc::kFormatId);
        ar.WriteI32(3);
        for (int i = 0; i < 7; ++i)
            ar.WriteString("");
        ar.WriteI32(0);
        // The record goes straight to the file, between two writes of the archive, because it is
        // already in its finished form.
        file.write(RecordBytes(*doc.GetAlbum()));
        // 3000 payloads of 4096 bytes come to about 12 MB. A much smaller file might be read to
        // its end before the cancel arrives.
        const int n = 3000;
        ar.WriteI32(n);
        const QByteArray payload(4096, 'p');
        for (int i = 0; i < n; ++i) {
            ar.WriteString("p" + std::to_string(i) + ".jpg");
            ar.WriteI32(2);
            ar.WriteI32(payload.size());
            ar.WriteRaw(payload.constData(), payload.size());
        }
    }
    CFolvexDoc doc;
    CAlbumData* album = doc.GetAlbum();
    const QString storagePath = doc.GetWorkingStoragePath();
    // Has to be set up first, since the open below does not return until its progress dialog is
    // done.
    CancelProgressDialogSoon();
    EXPECT_FALSE(doc.OpenAlbumFile(path, false));
    EXPECT_EQ(doc.GetAlbum(), album);
    EXPECT_EQ(doc.GetWorkingStoragePath(), storagePath);
    // A cancel is the user's own choice, so it is not reported as an error.
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(AlbumFile, WhileAnAlbumOpensTheWindowsSeeOnlyTheAlbumTheyHad)
{
    CFolvexDoc source;
    const QString path = SaveTwoPageAlbum(source);
    ASSERT_FALSE(path.isEmpty());

    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    const CAlbumData* shown = doc.GetAlbum();
    const int slotCount = shown->GetSlotCount();
    const QString storagePath = doc.GetWorkingStoragePath();
    // What the command-state timer and the view's painting do while the
    // progress dialog pumps events.
    bool looked = false;
    bool foreign = false;
    QTimer look;
    // An interval of 0 makes the timer fire whenever the event loop has nothing else to do, so it
    // looks as often as the dialog lets it.
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Ticks outside the open do not count, or they would set the flag that proves a look
        // during it.
        if (!doc.IsAlbumFileBusy())
            return;
        looked = true;
        // Once true it stays true, so one bad tick among many good ones is enough to fail the
        // test.
        foreign = foreign || doc.GetAlbum() != shown || shown->GetSlotCount() != slotCount ||
                  Env().m_workingStoragePath != storagePath || CurrentWorkingStorage() != doc.GetWorkingStorage();
    });
    look.start();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    look.stop();
    // Without this the test would pass even if no tick had come during the open and nothing had
    // been compared.
    ASSERT_TRUE(looked);
    EXPECT_FALSE(foreign);

    // Swapped in whole: the album with its pictures in the new storage.
    EXPECT_EQ(doc.m_properties, source.m_properties);
    const std::vector<std::string> names = UsedNames(*doc.GetAlbum());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(doc.GetWorkingStorage()->OpenStream(names[1])->readAll(), JpegBytes(Qt::blue));
    EXPECT_EQ(CurrentWorkingStorage(), doc.GetWorkingStorage());
    EXPECT_EQ(Env().m_workingStoragePath, doc.GetWorkingStoragePath());
    // The previous storage's folder goes with the album it belonged to, so opening one album after
    // another leaves no folders behind.
    EXPECT_FALSE(QFileInfo::exists(storagePath));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

// An import fills an album and storage of its own: while it runs the
// windows see the album they had, and only a successful one replaces it.
TEST_F(AlbumFile, AnImportReplacesTheAlbumOnlyWhenItSucceeds)
{
    // The same import runs both ways and differs only in the value it returns, so that value alone
    // decides whether the album is replaced.
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "succeeds" : "fails");
        CFolvexDoc doc;
        MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
        CAlbumData* shown = doc.GetAlbum();
        const int slotCount = shown->GetSlotCount();
        const std::vector<std::string> shownNames = UsedNames(*shown);
        const QString storagePath = doc.GetWorkingStoragePath();
        QString importPath;
        bool foreign = false;
        const bool replaced = doc.ReplaceAlbum([&](CAlbumData& album, platform::NamedStorage& storage) {
            // Checked from inside the import: it must have been given objects of its own, while
            // the document and the environment still show the old ones.
            foreign = doc.GetAlbum() != shown || &album == shown || CurrentWorkingStorage() != doc.GetWorkingStorage() ||
                      Env().m_workingStoragePath != storagePath || &storage == doc.GetWorkingStorage();
            album.ResetPages();
            PutPage(album, 0, Photo("imp.tmp", kImageFromStorage));
            std::unique_ptr<QFile> stream = storage.CreateStream("imp.tmp");
            EXPECT_TRUE(stream && stream->write(JpegBytes(Qt::green)) > 0);
            // The stream is closed here so that its bytes are written out before the storage is
            // used as the document's own.
            stream.reset();
            // Looks for an entry other than the document's whose folder exists. Being listed while
            // it is filled means the import's storage could be found again after a crash.
            for (const std::string& entry : RecoveryList().ReadEntries())
                if (const QString listedPath = RecoveryList::ParseEntry(entry).storagePath;
                    listedPath != storagePath && QFileInfo::exists(listedPath))
                    importPath = listedPath;
            return succeeds;
        });
        EXPECT_EQ(replaced, succeeds);
        EXPECT_FALSE(foreign);
        ASSERT_FALSE(importPath.isEmpty()) << "the import's storage is listed for recovery while it is filled";
        // The list is read again after the import has ended, when just the storage that was kept
        // should be in it.
        std::set<QString> listed;
        for (const std::string& entry : RecoveryList().ReadEntries())
            listed.insert(RecoveryList::ParseEntry(entry).storagePath);
        if (!succeeds) {
            EXPECT_EQ(doc.GetAlbum(), shown);
            EXPECT_EQ(shown->GetSlotCount(), slotCount);
            EXPECT_EQ(UsedNames(*shown), shownNames);
            EXPECT_EQ(doc.GetWorkingStoragePath(), storagePath);
            EXPECT_EQ(doc.GetWorkingStorage()->OpenStream(shownNames.at(1))->readAll(), JpegBytes(Qt::blue));
            EXPECT_TRUE(listed.count(storagePath) && !listed.count(importPath));
            EXPECT_FALSE(QFileInfo::exists(importPath)) << "the import's storage is gone";
        } else {
            // The pointer is only compared here, not followed: the previous album may be gone
            // after the swap. The new one was made while the old one existed, so the addresses
            // must differ.
            EXPECT_NE(doc.GetAlbum(), shown);
            EXPECT_EQ(UsedNames(*doc.GetAlbum()), std::vector<std::string>{"imp.tmp"});
            EXPECT_EQ(doc.GetWorkingStoragePath(), importPath);
            EXPECT_EQ(doc.GetWorkingStorage()->OpenStream("imp.tmp")->readAll(), JpegBytes(Qt::green));
            EXPECT_TRUE(listed.count(importPath) && !listed.count(storagePath));
            EXPECT_FALSE(QFileInfo::exists(storagePath)) << "the previous storage is released";
            EXPECT_EQ(doc.m_state, CFolvexDoc::StateOpened);
        }
        // Holds for both outcomes: document, current storage and environment must name the same
        // storage again.
        EXPECT_EQ(CurrentWorkingStorage(), doc.GetWorkingStorage());
        EXPECT_EQ(Env().m_workingStoragePath, doc.GetWorkingStoragePath());
        EXPECT_TRUE(messages.Messages().isEmpty());
    }
}

TEST_F(AlbumFile, CancelDuringSaveLeavesTheOldFileAsItWas)
{
    CFolvexDoc doc;
    CAlbumData& album = *doc.GetAlbum();
    album.ResetPages();
    std::vector<std::unique_ptr<CRendImage>> photos;
    // Starts as a valid JPEG so the cover can still be drawn; the filler only makes each stream
    // large. 1500 streams of over 64 KiB come to about 98 MB, enough for the save to be running
    // when the cancel comes.
    QByteArray payload = JpegBytes(Qt::yellow);
    payload.append(QByteArray(64 * 1024, 'q')); // bytes after the picture's end
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "q" + std::to_string(i) + ".jpg";
        doc.GetWorkingStorage()->CreateStream(name)->write(payload);
        photos.push_back(Photo(name, kImageFromStorage));
    }
    PutPage(album, 0, std::move(photos));
    const QString path = dir.filePath("kept.vlm");
    // Stands for an earlier save under the same name. It need not be an album, since only its
    // bytes are compared.
    WriteFile(path, "the previous album");

    CancelProgressDialogSoon();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_EQ(ReadFile(path), "the previous album");
    // The old name must be the only file in the folder: a cancelled save may not leave a partly
    // written one beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.vlm"});
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();
}

namespace {
// Counts the questions put to the server, so a test can show that an open asks none.
class FakeOnline : public OnlineServices {
public:
    int asked = 0;
    int CountResourceUpdates() override { return ++asked; }
    tagSYSTEMINFO ReadSystemInfo(int) override { return {}; }
    void CountDailyLogin() override {}
};

class FakeDownloads : public LibraryServices {
public:
    std::vector<std::vector<tagRESPARAM>> downloads;
    bool LoadAlbumTypes(std::vector<tagALBUMTYPE>&, const QString&) override { return false; }
    void FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>&) override {}
    int RunAlbumTypeChooser(CFolvexDoc&) override { return platform::IDCANCEL; }
    int RunTemplateGallery(CFolvexDoc&) override { return platform::IDCANCEL; }
    // Keeps the list it was given and reports success without fetching anything, so a test can see
    // what was asked for and how often.
    int RunResourceDownload(const std::vector<tagRESPARAM>& list) override
    {
        downloads.push_back(list);
        return platform::IDOK;
    }
};
} // namespace

TEST_F(AlbumFile, MissingLibraryPicturesAreOfferedForDownload)
{
    const QString path = dir.filePath("library.vlm");
    {
        CFolvexDoc doc;
        doc.GetAlbum()->ResetPages();
        PutPage(*doc.GetAlbum(), 0, Photo("x.jpg", kImageFromStorage));
        PutPage(*doc.GetAlbum(), 1, Photo("y.jpg", kImageFromStorage));
        // Slot 0 gets the first library path and slot 1 the second, which fixes the order expected
        // in the download list.
        for (int slot : {0, 1}) {
            CResImage& base = doc.GetAlbum()->GetCurrentPage(slot)->m_basePicture;
            // Stored names are in GBK, not UTF-8, so the text is converted before it goes into the
            // record.
            base.m_name = platform::Gbk(slot ? "背景\\秋\\b.jpg" : "背景\\春\\a.jpg");
            base.m_mode = 1;
            base.m_number = 4;
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    FakeOnline online;
    FakeDownloads library;
    // The guards come after the two fakes and are therefore destroyed first: the environment lets
    // go of the fakes before they cease to exist.
    ScopedEnvPointer<OnlineServices> onlineGuard(Env().m_pOnlineServices, &online);
    ScopedEnvPointer<LibraryServices> libraryGuard(Env().m_pLibraryServices, &library);

    // The save above may have reported pictures it could not find, and only the open's question is
    // compared below.
    messages.Clear();
    // The reply has to be queued before the open, which asks its question while it runs.
    messages.QueueReply(platform::IDNO);
    CFolvexDoc declined;
    ASSERT_TRUE(declined.OpenAlbumFile(path, false));
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("资源文件缺失，是否从服务器上获取?(Y/N)")});
    EXPECT_TRUE(library.downloads.empty());

    messages.QueueReply(platform::IDYES);
    CFolvexDoc accepted;
    ASSERT_TRUE(accepted.OpenAlbumFile(path, false));
    // The download completes the records on its worker: nothing is asked here.
    EXPECT_EQ(online.asked, 0);
    // The declined open added no list, so the single one here comes from the accepted open and
    // holds both pages' pictures.
    ASSERT_EQ(library.downloads.size(), 1u);
    ASSERT_EQ(library.downloads[0].size(), 2u);
    // The stored path is split at its backslashes: the last part goes to index 2 and the folder
    // just before it to index 3, so the second entry gives "b.jpg" and its season.
    EXPECT_EQ(library.downloads[0][0].strings[2], "a.jpg");
    EXPECT_EQ(library.downloads[0][1].strings[2], "b.jpg");
    EXPECT_EQ(library.downloads[0][1].strings[3], platform::Gbk("秋"));
}

TEST_F(AlbumFile, FilePicturesReadInOneSecondGetDistinctStreams)
{
    // Two disk pictures and a stream whose name is taken in the new storage:
    // each page must end up naming the stream that holds its own picture.
    const QString path = dir.filePath("three.vlm");
    {
        CFolvexDoc doc;
        CAlbumData& album = *doc.GetAlbum();
        album.ResetPages();
        const std::pair<const char*, QColor> files[] = {{"red.jpg", Qt::red}, {"green.jpg", Qt::green}};
        for (int i = 0; i < 2; ++i) {
            WriteFile(dir.filePath(files[i].first), JpegBytes(files[i].second));
            PutPage(album, i, Photo(platform::LocalPathToStored(dir.filePath(files[i].first)), kImageFromFile));
        }
        // A page picture stored under the thumbnail's own stream name, so that at the open two
        // different contents claim the same name.
        doc.GetWorkingStorage()->CreateStream(CFolvexDoc::kThumbnailStream)->write(JpegBytes(Qt::blue));
        PutPage(album, 2, Photo(CFolvexDoc::kThumbnailStream, kImageFromStorage));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    platform::NamedStorage& storage = *reopened.GetWorkingStorage();
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue};
    std::set<std::string> names;
    for (int slot = 0; slot < 3; ++slot) {
        // The stream is looked up by the name in the page, so a picture that was renamed without
        // its page, or the other way round, shows up as a wrong colour.
        const CRendImage& photo = *reopened.GetAlbum()->GetCurrentPage(slot)->m_elements.at(0);
        EXPECT_EQ(photo.m_storageKind, kImageFromStorage) << slot;
        EXPECT_EQ(storage.OpenStream(photo.m_name)->readAll(), JpegBytes(expected[slot])) << slot;
        names.insert(photo.m_name);
    }
    // Three pictures need three names; if two disk pictures shared one, the later would have
    // replaced the earlier.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(CFolvexDoc::kThumbnailStream), 0u); // the file's thumbnail took that name
}

TEST_F(AlbumFile, PicturesOfOtherSourcesCarryNoPayloadAndAreNoFailure)
{
    // A picture from the program's own resources has no bytes to embed: its
    // entry is written with an empty payload, and the save is not reported
    // as having lost it.
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    PutPage(*doc.GetAlbum(), 1, Photo("131", kImageFromResource));
    const QString path = dir.filePath("resource.vlm");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();
    // The last 16 bytes of the file: picture count 1, the name's length 3 and "131", the picture's
    // kind 3 and a payload size of 0.
    const QByteArray tail = FromHex("01000000 03") + "131" + FromHex("03000000 00000000");
    EXPECT_EQ(ReadFile(path).right(tail.size()), tail);

    CFolvexDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const CRendImage& photo = *reopened.GetAlbum()->GetCurrentPage(1)->m_elements.at(0);
    // Name and kind come back unchanged: with no payload, the reference must not be turned into
    // one to a stream.
    EXPECT_EQ(photo.m_name, "131");
    EXPECT_EQ(photo.m_storageKind, kImageFromResource);
}

TEST_F(AlbumFile, SaveThatCannotCreateItsFileIsReportedAndFails)
{
    CFolvexDoc doc;
    MakeTwoPageAlbum(doc, dir.filePath("photo.jpg"));
    // A path and a modified flag that a failed save must leave alone, or the user could lose
    // changes that look saved.
    doc.SetPathName("/before.vlm");
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(QDir(dir.path()).mkpath("a folder.vlm"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("read-only"));
    // Reading and entering stay allowed but creating files does not. The folder is left empty, so
    // it can still be removed with its parent.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("read-only"), QFile::ReadOwner | QFile::ExeOwner));
    struct Case {
        QString path;
        QString cause;
    };
    std::vector<Case> cases{{dir.filePath("no such folder/a.vlm"), "文件夹不存在"},
                            {dir.filePath("a folder.vlm"), "这是一个文件夹"}};
    // Permissions hold nobody back who runs as root.
    if (::geteuid() != 0)
        cases.push_back({dir.filePath("read-only/a.vlm"), "没有写入的权限"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.Clear();
        EXPECT_FALSE(doc.OnSaveDocument(c.path));
        // One message per failure, made of the general text, the cause and the path, so each cause
        // has to be told apart.
        EXPECT_EQ(messages.Messages(), QStringList{"出现错误，无法完成操作!\n" + c.cause + "：" + c.path});
        EXPECT_EQ(doc.GetPathName(), "/before.vlm");
        EXPECT_TRUE(doc.IsModified());
        // The mark for a running save has to be cleared on the failing way out too.
        EXPECT_EQ(doc.m_saving, 0);
    }
}

TEST_F(AlbumFile, TheFirstPageIsReadyBeforeTheRestAndADamagedListNeverShowsIt)
{
    // The cover and the next page share a disk picture; the last page has a
    // picture of its own.
    const QString path = dir.filePath("shared.vlm");
    {
        CFolvexDoc doc;
        CAlbumData& album = *doc.GetAlbum();
        album.ResetPages();
        WriteFile(dir.filePath("red.jpg"), JpegBytes(Qt::red));
        WriteFile(dir.filePath("green.jpg"), JpegBytes(Qt::green));
        const std::string red = platform::LocalPathToStored(dir.filePath("red.jpg"));
        // The order matters: green is element 0 and the shared red element 1, and the checks below
        // use these indices.
        std::vector<std::unique_ptr<CRendImage>> cover;
        cover.push_back(Photo(platform::LocalPathToStored(dir.filePath("green.jpg")), kImageFromFile));
        cover.push_back(Photo(red, kImageFromFile));
        PutPage(album, 0, std::move(cover));
        PutPage(album, 1, Photo(red, kImageFromFile));
        doc.GetWorkingStorage()->CreateStream("blue.jpg")->write(JpegBytes(Qt::blue));
        PutPage(album, 2, Photo("blue.jpg", kImageFromStorage));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    auto photo = [](const CFolvexDoc& doc, int slot, size_t i) -> const CRendImage& {
        return *doc.GetAlbum()->GetCurrentPage(slot)->m_elements.at(i);
    };

    CFolvexDoc reopened;
    int shown = 0;
    // The callback runs within the open, once the first page can be shown. By then the document
    // has to hold the new album and storage, with both cover pictures readable.
    ASSERT_TRUE(reopened.OpenAlbumFile(path, false, [&] {
        ++shown;
        const platform::NamedStorage& storage = *reopened.GetWorkingStorage();
        const QColor colours[] = {Qt::green, Qt::red};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(photo(reopened, 0, i).m_storageKind, kImageFromStorage) << i;
            const std::unique_ptr<QIODevice> stream = storage.OpenStream(photo(reopened, 0, i).m_name);
            // A fatal assertion leaves only the lambda, not the test, so the open goes on and the
            // failure is still recorded.
            ASSERT_TRUE(stream) << i;
            EXPECT_EQ(stream->readAll(), JpegBytes(colours[i])) << i;
        }
    }));
    EXPECT_EQ(shown, 1);
    // Every page names its picture's stream; the shared one is one stream.
    const platform::NamedStorage& storage = *reopened.GetWorkingStorage();
    EXPECT_EQ(photo(reopened, 1, 0).m_storageKind, kImageFromStorage);
    // A picture used on two pages is stored once, and the page read later has to follow the name
    // already chosen for the cover.
    EXPECT_EQ(photo(reopened, 1, 0).m_name, photo(reopened, 0, 1).m_name);
    EXPECT_EQ(photo(reopened, 2, 0).m_name, "blue.jpg");
    EXPECT_EQ(storage.OpenStream("blue.jpg")->readAll(), JpegBytes(Qt::blue));
    std::set<std::string> streams;
    for (const std::string& name : storage.StreamNames())
        streams.insert(name);
    EXPECT_EQ(streams.count(photo(reopened, 0, 0).m_name), 1u);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();

    // Cut inside the last picture: the list is checked before the first page
    // is shown, so the open fails and the album stays.
    const QByteArray bytes = ReadFile(path);
    const QString cut = dir.filePath("cut.vlm");
    // Five bytes short, so the list breaks off in the last page's picture while everything the
    // cover needs is still there.
    WriteFile(cut, bytes.left(bytes.size() - 5));
    const std::string before = photo(reopened, 0, 0).m_name;
    EXPECT_FALSE(reopened.OpenAlbumFile(cut, false, [&] { ++shown; }));
    // Still 1 from the first open: the callback was not called for the damaged file.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(photo(reopened, 0, 0).m_name, before);
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件格式错误!")});
}

TEST_F(AlbumFile, APictureTheOpenCannotListIsToldOnceTheOpenIsOver)
{
    // A stream name longer than a storage can hold: written empty, and at
    // the open no stream can take it, so its page keeps the reference.
    const std::string longName = std::string(130, 'x') + ".jpg";
    const QString path = dir.filePath("long.vlm");
    {
        CFolvexDoc doc;
        CAlbumData& album = *doc.GetAlbum();
        album.ResetPages();
        WriteFile(dir.filePath("red.jpg"), JpegBytes(Qt::red));
        // An ordinary picture on the cover, so the first page can be shown and the callback has a
        // moment at which to look at the messages.
        PutPage(album, 0, Photo(platform::LocalPathToStored(dir.filePath("red.jpg")), kImageFromFile));
        PutPage(album, 1, Photo(longName, kImageFromStorage));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    // The save may have reported the picture it wrote empty, and only what the open says is of
    // interest.
    messages.Clear();
    CFolvexDoc reopened;
    QStringList duringOpen;
    // The callback takes a copy of the messages at the moment the first page is ready. A message
    // box then would stand in front of an open still under way.
    ASSERT_TRUE(reopened.OpenAlbumFile(path, false, [&] { duringOpen = messages.Messages(); }));
    EXPECT_TRUE(duringOpen.isEmpty());
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join("|").toStdString();
    // The message is waiting as a posted event. It was absent right after the open returned and
    // appears once when events are delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("照片文件出现异常，本画册将有部分照片未载入")});
    EXPECT_EQ(reopened.GetAlbum()->GetCurrentPage(1)->m_elements.at(0)->m_name, longName);
}
