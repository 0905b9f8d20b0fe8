/*
 * Follows an order from the album to the upload file and on through database, FTP transfer, local
 * list and confirmation mail. Helpers build a small album and read an upload file back; the first
 * tests use them on the file writer and the production output alone. OrderSubmission then runs
 * OrderUpload against local servers and checks what each kind of failure leaves behind. Env() is
 * shared: progress, server record and database connection live there, so tests reset the progress
 * before a run and the fixture clears the rest afterwards.
 */
#include "ArchiveBytes.h"
#include "FileBytes.h"
#include "FtpServer.h"
#include "Hex.h"
#include "OnlineFixtures.h"
#include "ServerProcess.h"
#include "SmtpServer.h"

#include "canvas/CanvasController.h"
#include "document/AlbumPageSnapshot.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CRendImage.h"
#include "online/MailServiceSettings.h"
#include "online/OrderInfoFile.h"
#include "online/OrderUpload.h"
#include "online/UploadFile.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace velmora::test;
using platform::Gbk;
using U = tagUSERINFO;

namespace {

// A photo file for the pages of the tests.
QString photoPath()
{
    // Static, so the folder and its photo are made once, on first use, and stay until the test
    // program ends; albums refer to the photo by its path.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        QImage photo(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                photo.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        photo.save(file, "JPG");
        return file;
    }();
    return path;
}

// A small album (low resolutions keep its pictures small): cover, inner
// spreads, back; the first inner spread holds a photo, the others were
// never edited.
std::unique_ptr<CAlbumData> smallAlbum(int pageCount)
{
    // The two resolutions differ on purpose: a width computed with the vertical value gives a
    // wrong picture size and fails the size checks.
    auto album = std::make_unique<CAlbumData>();
    album->m_resolutionX = 30.0f;
    album->m_resolutionY = 24.0f;
    album->SetPageCount(pageCount);
    // An album without inner spreads has no slot 1 to fill.
    if (album->GetSlotCount() > 1) {
        const QSizeF mm = album->GetSpreadSize(1);
        auto page = std::make_unique<CCanvasUndo>();
        // The page is laid out at 2 units per millimetre; the photo's frame below is in these
        // units.
        page->m_pageRect = IntRect{0, 0, int(mm.width() * 2), int(mm.height() * 2)};
        page->m_pageWidth = float(mm.width());
        page->m_pageHeight = float(mm.height());
        page->m_slotNumber = 1;
        auto photo = std::make_unique<CRendImage>();
        photo->m_kind = kElementPhoto;
        photo->m_name = platform::LocalPathToStored(photoPath());
        photo->m_storageKind = kImageFromFile;
        // The frame covers 100 to 420 across and 80 to 320 down, so its middle is at 260, 200. It
        // has the 4:3 shape of the 64 x 48 photo, which is why frame, crop and fit can share one
        // size.
        photo->m_frameX = 100;
        photo->m_frameY = 80;
        photo->m_frameWidth = photo->m_photoWidth = photo->m_cropWidth = photo->m_fitWidth = 320;
        photo->m_frameHeight = photo->m_photoHeight = photo->m_cropHeight = photo->m_fitHeight = 240;
        photo->m_pixelWidth = 64;
        photo->m_pixelHeight = 48;
        photo->m_reRender = 1;
        page->m_elements.push_back(std::move(photo));
        // An index into m_elements: 0 is the photo just added.
        page->m_drawOrder.push_back(0);
        // A slot takes a ring of pages, not a single page; the page goes to the ring's last place.
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::move(page);
        album->SetPageSlot(1, std::move(ring));
    }
    return album;
}

// The snapshot is taken here, so build the renderer after the album has its final content and
// resolution.
SlotRenderer realRenderer(const CAlbumData& album)
{
    return RendererOf(std::make_shared<const AlbumPageSnapshot>(album));
}

// Takes a new snapshot for this one slot, which lets the tests wrap it in renderers that fail or
// cancel on the way.
QImage renderOne(const CAlbumData& album, int slot, bool transparent)
{
    return AlbumPageSnapshot(album).RenderSlot(slot, {}, transparent);
}

tagUSERINFO orderRecord()
{
    tagUSERINFO record;
    record[U::AlbumType] = Gbk("经典");
    // A leftover number that must not appear in the upload file.
    record[U::OrderNumber] = "stale";
    record[U::AccountId] = "u1";
    record[U::Address] = "addr";
    record[U::FullName] = "nm";
    record[U::HomePhone] = "12";
    record[U::Mobile] = "139";
    record[U::SubmitDate] = "d";
    record.quantity = 3;
    record.pageCount = 20;
    record.invoice = 1;
    record.totalPrice = 12.5f;
    return record;
}

// Resets the progress state in Env() and returns a reference to that same object. Each further
// call wipes the status and position of the run before, so check those first.
platform::ProgressState& runningProgress()
{
    platform::ProgressState& progress = Env().m_progress;
    progress.Reset();
    progress.running = true;
    return progress;
}

struct ParsedUploadFile {
    QByteArray head; // fields 1 to 12
    std::array<int32_t, 4> layout{};
    // The -1 here and in left marks a value that was never read, as 0 is a valid result for both.
    int32_t slotCount = -1;
    QList<QByteArray> pages;
    qint64 left = -1;
};

ParsedUploadFile parse(const QByteArray& bytes)
{
    ParsedUploadFile parsed;
    // This overload runs the callback over bytes in memory; its result is kept in left, where 0
    // means that nothing follows the last page.
    parsed.left = ReadBytes(bytes, [&](platform::ArchiveReader& ar) {
        for (int i = 0; i < 8; ++i)
            ar.ReadString();
        // These four values are skipped as 4 bytes each; the last is a float, which has the same
        // width.
        for (int i = 0; i < 4; ++i)
            ar.ReadI32();
        // Size minus remaining is the offset reached so far, so head ends right before the layout
        // values.
        parsed.head = bytes.left(static_cast<int>(bytes.size() - ar.Remaining()));
        for (int32_t& v : parsed.layout)
            v = ar.ReadI32();
        parsed.slotCount = ar.ReadI32();
        // A page is a 32-bit length followed by that many bytes of JPEG.
        for (int i = 0; i < parsed.slotCount; ++i) {
            const int32_t length = ar.ReadI32();
            parsed.pages << QByteArray::fromStdString(ar.ReadBytes(length));
        }
    });
    return parsed;
}

} // namespace

TEST(UploadFile, FieldsInOrderThenOnePrintSizeJpegPerSlot)
{
    MessageRecorder messages;
    auto album = smallAlbum(4); // 4 slots: cover, two spreads, back
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.smt"));
    const int64_t length = WriteUploadFile(path, orderRecord(), *album, realRenderer(*album), runningProgress());
    const QByteArray bytes = ReadBytes(path);
    // The returned length must be the size on disk, as the order's row stores it.
    ASSERT_EQ(length, bytes.size());
    const ParsedUploadFile file = parse(bytes);
    EXPECT_EQ(file.left, 0);
    // Short strings have one length byte in front and numbers are 4 bytes, low byte first: 12.5f
    // is 0x41480000 and is stored as 00 00 48 41. The record's "stale" number leaves an empty
    // string.
    EXPECT_EQ(ToHex(file.head), "04 be ad b5 e4 " // album type "经典"
                                "00 "             // order number: always empty
                                "02 75 31 "       // account
                                "04 61 64 64 72 " // address
                                "02 6e 6d "       // name
                                "02 31 32 "       // home phone
                                "03 31 33 39 "    // mobile
                                "01 64 "          // submit date
                                "03 00 00 00 "    // copies
                                "14 00 00 00 "    // pages
                                "01 00 00 00 "    // receipt
                                "00 00 48 41");   // total price 12.5f // total price 12.5f
    // The canvas places the cover's reserved area at these millimetres.
    CanvasController canvas;
    // Makes the canvas compute its own reserved area, an independent source for the values that
    // CoverLayoutValues has to match.
    canvas.ShowAlbumPage(*album, 0);
    const IntRect& area = canvas.AlbumParam().m_reservedArea;
    const std::array<int32_t, 4> mm = CoverLayoutValues(*album);
    EXPECT_EQ(mm, (std::array<int32_t, 4>{area.left, area.top, area.right, area.bottom}));
    // Millimetres become pixels at 25.4 to the inch and are cut, not rounded. Left and right use
    // 30 dots per inch, top and bottom 24: 100 mm across give 118.11 and so 118.
    EXPECT_EQ(file.layout, (std::array<int32_t, 4>{int32_t(mm[0] * 30.0 / 25.4), int32_t(mm[1] * 24.0 / 25.4),
                                                   int32_t(mm[2] * 30.0 / 25.4), int32_t(mm[3] * 24.0 / 25.4)}));
    ASSERT_EQ(file.slotCount, album->GetSlotCount());
    for (int slot = 0; slot < file.slotCount; ++slot) {
        QBuffer buffer;
        buffer.setData(file.pages[slot]);
        QImageReader reader(&buffer, "jpeg");
        const QImage page = reader.read();
        const QSizeF spread = album->GetSpreadSize(slot);
        // The same cut applies to the picture's size, while the stored density is rounded: 30 /
        // 25.4 * 1000 = 1181.1 gives 1181.
        EXPECT_EQ(page.size(), QSize(int(spread.width() * 30.0 / 25.4), int(spread.height() * 24.0 / 25.4))) << slot;
        EXPECT_EQ(page.dotsPerMeterX(), qRound(30.0 / 25.4 * 1000)) << slot;
        // The photo of the first inner spread is on its page.
        const QRgb middle = page.pixel(page.width() * 260 / 840, page.height() * 200 / 580);
        // The sampled point is the middle of the photo's frame, 260 and 200. The photo's own
        // middle pixel is about 128, 120, 128, a grey near 124, so slot 1 stays below 240, while
        // the unedited pages are nearly white there.
        EXPECT_EQ(qGray(middle) > 240, slot != 1) << slot;
    }
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("画册数据生成中(第4面/共4面)......"));
    EXPECT_EQ(Env().m_progress.position, 200);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

// With no slots the file still holds the order's fields, the layout and a page count of 0, and its
// length is above 0, so it does not look like a failure.
TEST(UploadFile, NoSlotsGivesTheFieldsAlone)
{
    CAlbumData album;
    album.m_pageSlots.clear();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.smt"));
    const SlotRenderer never = [](int, bool) -> QImage {
        ADD_FAILURE() << "nothing to render";
        return {};
    };
    EXPECT_GT(WriteUploadFile(path, orderRecord(), album, never, runningProgress()), 0);
    const ParsedUploadFile file = parse(ReadBytes(path));
    EXPECT_EQ(file.slotCount, 0);
    EXPECT_EQ(file.left, 0);
}

TEST(UploadFile, FailuresGiveNoLengthAndSayWhy)
{
    auto album = smallAlbum(4);
    QTemporaryDir folder;
    // Three points of failure, each with its own text. Slots count from 0 and the message from 1,
    // so slot 2 is reported as page 3. /dev/full is a Linux device that opens normally and refuses
    // each write for lack of space.
    const struct {
        const char* name;
        QString path;
        SlotRenderer render;
        QString failure;
    } cases[] = {
        {"a page that cannot be rendered", folder.filePath(QStringLiteral("a.smt")),
         [&](int slot, bool t) { return slot == 2 ? QImage() : renderOne(*album, slot, t); },
         QStringLiteral("第3面画册数据无法生成，画册没有提交。")},
        {"disk full", QStringLiteral("/dev/full"), realRenderer(*album), QStringLiteral("磁盘已满!")},
        {"folder missing", folder.filePath(QStringLiteral("no/a.smt")), realRenderer(*album),
         QStringLiteral("数据存储发生错误!")},
    };
    for (const auto& c : cases) {
        MessageRecorder messages;
        QString failure;
        EXPECT_EQ(WriteUploadFile(c.path, orderRecord(), *album, c.render, runningProgress(), &failure), 0) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
    }
    // Cancelled after the first page: no length, nothing to say.
    platform::ProgressState& progress = runningProgress();
    // Stays empty, which lets a caller tell a cancel from an error, as both return 0.
    QString failure;
    const SlotRenderer cancelling = [&](int slot, bool t) {
        // The page itself is still rendered properly, so the writer stops because of the flag and
        // not because of a bad picture.
        progress.keepGoing = false;
        return renderOne(*album, slot, t);
    };
    EXPECT_EQ(WriteUploadFile(folder.filePath(QStringLiteral("c.smt")), orderRecord(), *album, cancelling, progress,
                              &failure),
              0);
    EXPECT_TRUE(failure.isEmpty());
}

TEST(ProductionOutput, EveryFormatAndEveryOverwriteAnswer)
{
    auto album = smallAlbum(4);
    // Pages 1 and 3 are there already; the answer is given to every question.
    const struct {
        int answer;
        const char* expected; // "%1" the extension
        // How often the callback is asked for the two existing files: twice for a plain answer,
        // once when the answer covers the rest.
        int questions;
    } answers[] = {
        {production_output::Overwrite, "page0 page1 page2 page3", 2},
        {production_output::OverwriteAll, "page0 page1 page2 page3", 1},
        {production_output::Keep, "page0 page1 page1_1 page2 page3 page3_1", 2},
        {production_output::KeepAll, "page0 page1 page1_1 page2 page3 page3_1", 1},
    };
    for (int format = 0; format < 4; ++format) {
        // Image formats depend on the plugins that Qt finds, so those it cannot write are skipped.
        if (!production_output::CanWrite(format))
            continue;
        const QString ext = QString::fromLatin1(production_output::Extension(format));
        for (const auto& c : answers) {
            QTemporaryDir folder;
            // The content "old" marks the files that were there before, so the checks below can
            // tell a kept file from a new picture.
            for (int page : {1, 3})
                ASSERT_TRUE(WriteBytes(folder.filePath(QStringLiteral("page%1.%2").arg(page).arg(ext)), "old"));
            int questions = 0;
            production_output::Request request;
            request.folder = folder.path();
            request.format = format;
            request.askOverwrite = [&](const QString& question) {
                ++questions;
                EXPECT_TRUE(question.startsWith(QStringLiteral("文件："))) << question.toStdString();
                return c.answer;
            };
            const auto result = production_output::Write(request, *album, realRenderer(*album), runningProgress());
            EXPECT_TRUE(result.complete) << format << " " << c.answer;
            QStringList expected;
            for (const QString& base : QString::fromLatin1(c.expected).split(QLatin1Char(' ')))
                expected << base + QLatin1Char('.') + ext;
            const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
            EXPECT_EQ(files, expected) << format << " " << c.answer;
            EXPECT_EQ(questions, c.questions) << format << " " << c.answer;
            const bool keeping = c.answer == production_output::Keep || c.answer == production_output::KeepAll;
            for (const QString& name : files) {
                const bool old = ReadBytes(folder.filePath(name)) == "old";
                // When keeping, page1 and page3 without an underscore must still hold "old", and
                // the new pictures stand beside them: page1.jpg is old and page1_1.jpg is new.
                // When overwriting, no file may be old.
                const bool kept = keeping && !name.contains(QLatin1Char('_')) &&
                                  (name.startsWith(QLatin1String("page1")) || name.startsWith(QLatin1String("page3")));
                EXPECT_EQ(old, kept) << name.toStdString();
                if (!old) {
                    const QImage picture(folder.filePath(name));
                    // Character 4 of the name is the page number, also in "page1_1", which works
                    // while the album has fewer than ten pages.
                    EXPECT_EQ(picture.size(), renderOne(*album, name.mid(4, 1).toInt(), false).size())
                        << name.toStdString();
                }
            }
        }
    }
    // No temporary file may stay registered in the environment after these runs.
    EXPECT_TRUE(Env().m_tempFiles.isEmpty());
}

TEST(ProductionOutput, KeptNamesNeverTakeALaterPagesName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(WriteBytes(folder.filePath(QStringLiteral("page1.jpg")), "x"));
    ASSERT_TRUE(WriteBytes(folder.filePath(QStringLiteral("page1_1.jpg")), "x"));
    // page1 and page1_1 are taken, so the suffix counts on to 2.
    EXPECT_EQ(production_output::KeptPagePath(folder.path(), 1, QStringLiteral("jpg")),
              folder.filePath(QStringLiteral("page1_2.jpg")));
    // Formats this build cannot write are not offered.
    for (int format = 0; format < 4; ++format)
        EXPECT_EQ(production_output::CanWrite(format),
                  QImageWriter::supportedMimeTypes().contains(production_output::MimeType(format)))
            << format;
    // Format 4 is the upload file, which needs no image plugin of its own name and is therefore
    // always offered.
    EXPECT_TRUE(production_output::CanWrite(4));
}

TEST(ProductionOutput, AFailedSaveIsListed)
{
    auto album = smallAlbum(4);
    QTemporaryDir folder;
    // A folder where page2.jpg should go.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("page2.jpg")));
    // The format keeps its default, which writes .jpg names.
    production_output::Request request;
    request.folder = folder.path();
    request.askOverwrite = [](const QString&) { return int(production_output::Overwrite); };
    const auto result = production_output::Write(request, *album, realRenderer(*album), runningProgress());
    // The answer allows overwriting, yet a picture cannot replace a folder. The run is then not
    // complete, and the list names that one path and no other page.
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.failed, QStringList{folder.filePath(QStringLiteral("page2.jpg"))});
}

namespace {

// An online order against the loopback database, FTP and mail servers.
class OrderSubmission : public ServiceTest {
protected:
    // The database comes first, then the servers, and the settings last, because they need the
    // ports the servers are listening on.
    void SetUp() override
    {
        ServiceTest::SetUp();
        ASSERT_TRUE(ftp.IsRunning()) << ftp.Log().toStdString();
        ASSERT_TRUE(smtp.IsRunning()) << smtp.Log().toStdString();
        QDir().mkpath(ftp.Root() + QStringLiteral("/albumdata"));
        useFtp(ftp.Port());
        useMail(smtp.Port());
        QFile::remove(OrderInfoPath());
        // Three tries with short pauses let the tests with a dead server end quickly.
        job.ftpAttempts = 3;
        job.ftpPauseMs = 10;
    }
    void TearDown() override
    {
        // The server record is shared with later tests; left in place it would point them at a
        // server that has gone.
        Env().m_systemInfo = tagSYSTEMINFO{};
        ServiceTest::TearDown();
    }
    // Replaces the whole record, so just server 0 has an address afterwards. Call it again to send
    // the transfers of a test somewhere else.
    static void useFtp(int port)
    {
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(port);
        info.server0Login = FtpServer::kUser;
        info.server0Password = FtpServer::kPassword;
        Env().m_systemInfo = info;
    }
    static void useMail(int port)
    {
        MailServiceSettings mail;
        mail.serverHost = "127.0.0.1";
        mail.serverPort = port;
        mail.account = SmtpServer::kUser;
        mail.password = SmtpServer::kPassword;
        mail.sender = "service@velmora.test";
        mail.contact = "orders@velmora.test";
        ASSERT_TRUE(MailServiceSettings::Store(mail));
    }
    // A request that succeeds unless a test changes it; the account and the password belong
    // together in the sample database. The price fits the other fields: 2 * 100 * 1.0 = 200.
    OrderUpload::Request request()
    {
        OrderUpload::Request r;
        r.record[U::AccountId] = "zhang@example.com";
        r.record[U::Password] = "Secret7";
        r.record[U::AlbumType] = Gbk("经典相册");
        r.record[U::FullName] = Gbk("张明");
        r.record[U::Address] = Gbk("北京市海淀区");
        r.record[U::Mobile] = "13800000001";
        r.record[U::PayMode] = Gbk("银行汇款");
        r.record[U::SubmitDate] = "2026-12-19 08:00:00";
        r.record.quantity = 2;
        r.record.pageCount = 4;
        r.record.unitPrice = 100.0f;
        r.record.discountRate = 1.0f;
        r.record.totalPrice = 200.0f;
        // Borrowed from the fixture, which owns the album and outlives the run.
        r.album = album.get();
        r.render = realRenderer(*album);
        r.upload = true;
        return r;
    }
    // SUM over no rows is NULL in SQL; COALESCE turns that into 0.
    int produced() { return db.Value(QStringLiteral(R"(SELECT COALESCE(SUM("制作小计"), 0) FROM "SUMMARY")")).toInt(); }
    int orders() { return db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(); }
    QStringList uploaded() const
    {
        return QDir(ftp.Root() + QStringLiteral("/albumdata")).entryList(QDir::Files, QDir::Name);
    }
    // Looks for upload files left behind under the private folder's "~$sfile" names.
    QStringList temporaryFiles() const
    {
        return QDir(platform::paths::PrivateTempDir()).entryList({QStringLiteral("~$sfile*")}, QDir::Files);
    }
    // The upload file as this run writes it locally.
    QByteArray expectedFile(const OrderUpload::Request& r)
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("x.smt"));
        // A copy, so the caller's request stays as it is. The file can be predicted before or
        // after the run, since the order number in it is empty.
        tagUSERINFO record = r.record;
        record[U::Email] = "zhang@example.com";
        // Resets the shared progress, so call this helper after the checks on the progress of a
        // run.
        WriteUploadFile(path, record, *album, r.render, runningProgress());
        return ReadBytes(path);
    }
    // Looks at each place an order can leave a trace: the database row, the uploaded file, the
    // mail, the production counter, the temporary file and the local list.
    void expectNothingSubmitted(const OrderUpload::Result& result, OrderUpload::Outcome outcome, const char* name)
    {
        EXPECT_EQ(result.outcome, outcome) << name;
        EXPECT_EQ(orders(), 0) << name;
        EXPECT_TRUE(uploaded().isEmpty()) << name;
        EXPECT_TRUE(smtp.Mails().isEmpty()) << name;
        EXPECT_EQ(produced(), 0) << name;
        EXPECT_TRUE(temporaryFiles().isEmpty()) << name;
        EXPECT_FALSE(QFile::exists(OrderInfoPath())) << name;
    }

    std::unique_ptr<CAlbumData> album = smallAlbum(4);
    FtpServer ftp;
    SmtpServer smtp;
    OrderUpload job;
};

} // namespace

TEST_F(OrderSubmission, HappyPathRowFileListMailAndCounter)
{
    const OrderUpload::Request r = request();
    const OrderUpload::Result result = job.Run(r, runningProgress());
    ASSERT_EQ(result.outcome, OrderUpload::Outcome::Done) << result.message.toStdString();
    const std::string number = result.orderNumber;
    ASSERT_EQ(number.size(), 14u);
    EXPECT_TRUE(result.mailSent);

    // The remote file is compared with one written separately, so a transfer that loses or repeats
    // bytes is noticed.
    const QByteArray file = expectedFile(r);
    EXPECT_EQ(uploaded(), QStringList{QString::fromStdString(number + ".smt")});
    EXPECT_EQ(ReadBytes(ftp.Root() + QStringLiteral("/albumdata/%1.smt").arg(QString::fromStdString(number))), file);
    EXPECT_EQ(parse(file).slotCount, 4);

    const auto rows = db.Query(QStringLiteral(R"(SELECT "OrderStatus", "FileLength", "FullName", "AlbumNum", )"
                                              R"("TotalPrice", "ImagefileName", "UserEmail" FROM "ORDERINFO")"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString().trimmed(), QStringLiteral("预定"));
    // The row stores the size of the transferred file, not just the fact that there is one.
    EXPECT_EQ(rows[0][1].toString(), QString::number(file.size()));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("张明"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("2"));
    EXPECT_FLOAT_EQ(rows[0][4].toFloat(), 200.0f);
    EXPECT_EQ(rows[0][5].toString(), QString::fromStdString(number + ".smt"));
    EXPECT_EQ(rows[0][6].toString(), QStringLiteral("zhang@example.com"));

    // The local list has the final status, not that of the reservation.
    const tagUSERINFO listed = ReadOrderRecord(number);
    EXPECT_EQ(listed[U::OrderStatus], Gbk("预定"));
    EXPECT_EQ(listed[U::FullName], Gbk("张明"));
    EXPECT_EQ(listed.pageCount, 4);

    const auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, "zhang@example.com");
    EXPECT_EQ(mails[0].DecodedBody(), QByteArray::fromStdString(OrderUpload::ConfirmationText(number)));
    // The counter goes up by one per order, although this order asks for two copies.
    EXPECT_EQ(produced(), 1);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// The worker transfers to the servers of the record copied when the order
// started, whatever the environment's record says meanwhile.
TEST_F(OrderSubmission, TheTransferGoesToTheServersCopiedAtTheStart)
{
    OrderUpload::Request r = request();
    // Copied before the shared record is pointed at a dead port; if Run looked at the environment
    // again, the transfer would fail.
    r.servers = Env().m_systemInfo;
    useFtp(ServerProcess::FreePort()); // nothing listens there
    const OrderUpload::Result result = job.Run(r, runningProgress());
    ASSERT_EQ(result.outcome, OrderUpload::Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(uploaded(), QStringList{QString::fromStdString(result.orderNumber + ".smt")});
}

TEST_F(OrderSubmission, CancelWhileGeneratingSubmitsNothing)
{
    platform::ProgressState& progress = runningProgress();
    OrderUpload::Request r = request();
    r.render = [&](int slot, bool t) {
        // Slots 0 and 1 are rendered by then, so the cancel falls in the middle of the file.
        if (slot == 2)
            progress.keepGoing = false;
        return renderOne(*album, slot, t);
    };
    const OrderUpload::Result result = job.Run(r, progress);
    // The order is not in the database either, and the half-written temporary file is gone.
    expectNothingSubmitted(result, OrderUpload::Outcome::Cancelled, "cancel");
    EXPECT_EQ(result.message, QStringLiteral("尚未提交"));
}

TEST_F(OrderSubmission, CancelWhileTransferringLeavesNoOrder)
{
    // The server is not there: the transfer retries until Cancel.
    const velmora::test::UnservedPort nobody;
    useFtp(nobody.Port());
    // Far more tries than the test can use up, so the run ends through the cancel and not through
    // a last failed attempt.
    job.ftpAttempts = 1000;
    platform::ProgressState& progress = runningProgress();
    std::atomic<bool> ran{false};
    std::thread cancel([&] {
        // Phase 2 is the transfer. The second condition ends the wait if Run returns before
        // reaching it; without it join would hang.
        while (job.phase != 2 && !ran)
            QThread::msleep(5);
        // Gives the transfer time for some failed tries, so the cancel meets the retry loop.
        QThread::msleep(50);
        progress.keepGoing = false;
    });
    const OrderUpload::Result result = job.Run(request(), progress);
    ran = true;
    cancel.join();
    // A cancel removes the reservation, unlike a failed transfer, which keeps it for the next
    // submission.
    expectNothingSubmitted(result, OrderUpload::Outcome::Cancelled, "cancel while transferring");
}

TEST_F(OrderSubmission, NoOrderForAWrongPasswordOrAnUnknownAccountOrNoService)
{
    // The first password differs in the case of one letter. The row without a service has to stay
    // last, because it changes the stored connection and the other rows need a working one.
    const struct {
        const char* name;
        const char* account;
        const char* password;
        bool serviceDown;
        OrderUpload::Outcome outcome;
    } cases[] = {
        {"wrong password", "zhang@example.com", "secret7", false, OrderUpload::Outcome::NeedsLogin},
        {"unknown account", "nobody@example.com", "Secret7", false, OrderUpload::Outcome::NeedsLogin},
        {"database down", "zhang@example.com", "Secret7", true, OrderUpload::Outcome::Failed},
    };
    for (const auto& c : cases) {
        if (c.serviceDown)
            UseUnreachableService();
        OrderUpload::Request r = request();
        r.record[U::AccountId] = c.account;
        r.record[U::Password] = c.password;
        int rendered = 0;
        r.render = [&](int, bool) {
            ++rendered;
            return QImage();
        };
        const OrderUpload::Result result = job.Run(r, runningProgress());
        // The login is checked before the first page is rendered, so a refused order costs no
        // rendering time.
        EXPECT_EQ(rendered, 0) << c.name;
        EXPECT_FALSE(result.message.isEmpty()) << c.name;
        expectNothingSubmitted(result, c.outcome, c.name);
    }
}

TEST_F(OrderSubmission, FtpDownKeepsTheReservationForTheNextSubmission)
{
    const velmora::test::UnservedPort nobody;
    useFtp(nobody.Port());
    const OrderUpload::Result failed = job.Run(request(), runningProgress());
    EXPECT_EQ(failed.outcome, OrderUpload::Outcome::Failed);
    // The user is told the number, as the order stays reserved under it.
    EXPECT_TRUE(failed.message.contains(QString::fromStdString(failed.orderNumber))) << failed.message.toStdString();
    // The row keeps the status of a reservation, and neither mail nor counter has moved.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT "OrderStatus" FROM "ORDERINFO")")).toString().trimmed(),
              QStringLiteral("预约单"));
    EXPECT_TRUE(smtp.Mails().isEmpty());
    EXPECT_EQ(produced(), 0);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    useFtp(ftp.Port());
    const OrderUpload::Result again = job.Run(request(), runningProgress());
    ASSERT_EQ(again.outcome, OrderUpload::Outcome::Done) << again.message.toStdString();
    // The second submission takes up the reserved number and finishes that row: there is still one
    // order, and it is counted once.
    EXPECT_EQ(again.orderNumber, failed.orderNumber);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(produced(), 1);
}

// A missing mail does not undo the order. The file is uploaded and counted by then, so the outcome
// is Done and mailSent alone tells the caller about the failure.
TEST_F(OrderSubmission, MailServerDownAfterTheUploadIsTold)
{
    const velmora::test::UnservedPort nobody;
    useMail(nobody.Port());
    const OrderUpload::Result result = job.Run(request(), runningProgress());
    EXPECT_EQ(result.outcome, OrderUpload::Outcome::Done);
    EXPECT_FALSE(result.mailSent);
    EXPECT_EQ(uploaded().size(), 1);
    EXPECT_EQ(produced(), 1);
}

// Does without the OrderSubmission fixture because the FTP server needs special options; setup and
// cleanup are therefore done by hand.
TEST(OrderSubmissionFaults, AServerDroppingMidUploadStillGetsTheWholeFile)
{
    ServiceDatabase db;
    ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
    MessageRecorder messages;
    FtpServer ftp(FtpServer::Options{false, false, 16 * 1024});
    ASSERT_TRUE(ftp.IsRunning());
    QDir().mkpath(ftp.Root() + QStringLiteral("/albumdata"));
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(ftp.Port());
    info.server0Login = FtpServer::kUser;
    info.server0Password = FtpServer::kPassword;
    Env().m_systemInfo = info;
    auto album = smallAlbum(20);
    // More pages at a higher resolution make the file larger than the server's 16 KiB option.
    album->m_resolutionX = album->m_resolutionY = 60.0f;
    OrderUpload::Request r;
    r.record[U::AccountId] = "zhang@example.com";
    r.record[U::Password] = "Secret7";
    r.record[U::AlbumType] = Gbk("经典相册");
    r.record.pageCount = 20;
    r.album = album.get();
    r.render = realRenderer(*album);
    r.upload = true;
    OrderUpload job;
    job.ftpPauseMs = 10;
    const OrderUpload::Result result = job.Run(r, runningProgress());
    ASSERT_EQ(result.outcome, OrderUpload::Outcome::Done) << result.message.toStdString();
    const QByteArray remote =
        ReadBytes(ftp.Root() + QStringLiteral("/albumdata/%1.smt").arg(QString::fromStdString(result.orderNumber)));
    // Guards the test itself: a smaller file would never have met the limit.
    EXPECT_GT(remote.size(), 16 * 1024);
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT "FileLength" FROM "ORDERINFO")")).toString(),
              QString::number(remote.size()));
    // The file reads to its last slot, so the pieces sent before and after the break fit together.
    EXPECT_EQ(parse(remote).slotCount, album->GetSlotCount());
    Env().m_systemInfo = tagSYSTEMINFO{};
    Env().m_database.reset();
}

TEST(LocalProduction, TheUploadFileFormatWritesTheChosenFileOrSaysWhy)
{
    MessageRecorder messages;
    auto album = smallAlbum(4);
    QTemporaryDir folder;
    const struct {
        const char* name;
        QString path;
        OrderUpload::Outcome outcome;
        QString message;
    } cases[] = {
        {"written", folder.filePath(QStringLiteral("上传画册.smt")), OrderUpload::Outcome::Done, {}},
        {"folder missing", folder.filePath(QStringLiteral("no/上传画册.smt")), OrderUpload::Outcome::Failed,
         QStringLiteral("数据存储发生错误!")},
    };
    for (const auto& c : cases) {
        OrderUpload job;
        OrderUpload::Request r;
        r.record = orderRecord();
        // A local file is written without a submit date too.
        r.record[U::SubmitDate].clear();
        r.album = album.get();
        r.render = realRenderer(*album);
        // Format 4 writes the upload file to the chosen path. The upload flag is left at its
        // default, and no server or database is set up for this test.
        r.format = 4;
        r.uploadFilePath = c.path;
        const OrderUpload::Result result = job.Run(r, runningProgress());
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        if (c.outcome == OrderUpload::Outcome::Done) {
            EXPECT_EQ(parse(ReadBytes(c.path)).slotCount, album->GetSlotCount()) << c.name;
        }
        // No partial file may stay next to the target, whether the run succeeded or not.
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral(".~part"))) << c.name;
    }
}
