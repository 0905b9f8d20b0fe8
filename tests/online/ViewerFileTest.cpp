/*
 * Checks the viewer file from both sides: the export that writes it and the reader and import that
 * take it apart again. Such a file is a front program, an archive with a background and an album
 * section, and a trailer of fixed size at the end. Small albums of plain colours are exported
 * through a snapshot, so the order, halves and sizes of the pictures can be told from a few
 * pixels. Further tests build or alter the bytes by hand to see damaged files refused and earlier
 * output kept.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "tests/document/AlbumFixtures.h"

#include "document/AlbumPageSnapshot.h"
#include "document/WorkingStorage.h"
#include "online/AlbumExport.h"
#include "online/ViewerFileFormat.h"
#include "online/ViewerFileImport.h"
#include "platform/ProgressState.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

using namespace viewer_file;
using velmora::test::FromHex;
using velmora::test::MessageRecorder;

namespace {

AlbumExport::Assets StandInAssets()
{
    AlbumExport::Assets a;
    a.viewer = QByteArray("FRONT-PROGRAM");
    // The lengths 2, 3 and 4 differ so that a mixed-up entry or length field shows in the exact
    // byte comparison.
    a.backgrounds = {QByteArray("B0"), QByteArray("B11"), QByteArray("B222")};
    return a;
}

// An album of slots whose every spread is cut in colours: the left half
// of slot i in lefts[i], the right half in rights[i]. One pixel a millimetre.
void MakeColouredAlbum(CFolvexDoc& doc, bool singlePage, const std::vector<QColor>& lefts,
                       const std::vector<QColor>& rights)
{
    CAlbumData& album = *doc.GetAlbum();
    album.m_singlePage = singlePage ? 1 : 0;
    album.m_binding = 1; // butterfly: every spread edited whole
    // With these at zero a cover slot has the same size as an inner one, so one set of frame
    // positions fits every slot.
    album.m_hardCoverWidening = album.m_softCoverAllowance = album.m_spineWidth = 0;
    // A slot is 80 x 60 mm in both modes: one page of 80 or two of 40. At 127 dpi, which is 5
    // pixels a millimetre, that makes 400 x 300 pixels.
    album.m_pageWidth = singlePage ? 80.0f : 40.0f;
    album.m_pageHeight = 60.0f;
    album.m_resolutionX = album.m_resolutionY = 127.0f;
    // For spreads, three slots need 2 * (3 - 2) = 2 pages. The check after ResetPages confirms
    // that the album came to the same number of slots as there are colours.
    album.m_pageCount = singlePage ? int(lefts.size()) : 2 * (int(lefts.size()) - 2);
    album.m_albumName = platform::Gbk("我的画册");
    album.m_typeName = "T1";
    album.ResetPages();
    EXPECT_EQ(album.GetSlotCount(), int(lefts.size()));
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        std::vector<std::unique_ptr<CRendImage>> halves;
        for (int side = 0; side < 2; ++side) {
            // Slot and side make the stream name unique. The photo refers to its picture by this
            // name, so the stream must be in the working storage before the page is rendered.
            const std::string name = "c" + std::to_string(slot) + "_" + std::to_string(side) + ".jpg";
            doc.GetWorkingStorage()->CreateStream(name)->write(
                doctest::JpegBytes(side == 0 ? lefts[size_t(slot)] : rights[size_t(slot)], 20, 30));
            auto photo = doctest::Photo(name, kImageFromStorage);
            // Two frames of 200 x 300, at x = 0 and x = 200, fill the 400 x 300 slot without a
            // gap. The 20 x 30 source has the same proportions, so nothing is cropped.
            photo->m_frameX = side * 200.0f;
            photo->m_frameY = 0;
            photo->m_frameWidth = photo->m_photoWidth = photo->m_cropWidth = photo->m_fitWidth = 200;
            photo->m_frameHeight = photo->m_photoHeight = photo->m_cropHeight = photo->m_fitHeight = 300;
            photo->m_pixelWidth = 20;
            photo->m_pixelHeight = 30;
            halves.push_back(std::move(photo));
        }
        doctest::PutPage(album, slot, std::move(halves));
    }
}

// The centre lies far from the edges, where JPEG blends neighbouring colours. Bytes that do not
// decode give an invalid colour, whose channels are zero and so match none of the colours used
// here.
QColor Centre(const QByteArray& jpeg)
{
    const QImage image = QImage::fromData(jpeg, "JPEG");
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// JPEG is lossy, so the channels may drift a little. The colours used here differ from one another
// by 255 in at least one channel, so a tolerance of 40 cannot confuse two of them.
bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The bytes are read back whatever the result was, so after a failed export they show what the
// earlier file still holds.
struct Exported {
    AlbumExport::Result result;
    QByteArray bytes;
};

// The export works on a snapshot taken here, not on the document. In picture mode path is a
// folder, and the caller uses just the result.
Exported Export(CFolvexDoc& doc, const QString& path, AlbumExport::Options o = {})
{
    o.outputPath = path;
    const AlbumPageSnapshot pages(*doc.GetAlbum());
    platform::ProgressState progress;
    std::atomic<bool> keepGoing{true};
    const AlbumExport::Result r = AlbumExport::Run(pages, o, StandInAssets(), progress, keepGoing);
    return {r, doctest::ReadFile(path)};
}

} // namespace

TEST(ViewerFile, TrailerBytesAreExact)
{
    // The tag is not set here; its default shows up as "Viewer" at byte 40 of the expected data.
    ViewerTrailer t;
    t.outputPath = "/tmp/out/album.exe";
    t.password = "secret";
    t.sum = 1000;
    t.viewerLength = 100;
    // The total is the sum, the viewer length and the trailer size together: 1000 + 100 + 264 =
    // 1364. SumHolds below depends on it.
    t.total = 1364;
    t.typeName = platform::Gbk("A4 横版");
    t.albumName = platform::Gbk("我的画册");
    t.pageWidth = 210.0f;
    t.pageHeight = 297.5f;
    t.reservedWidth = 50;
    t.reservedHeight = 20;
    t.softCoverAllowance = 3;
    t.coverWidening = 16;
    t.spineThickness = 10;
    t.pageCount = 24;
    t.dpiX = t.dpiY = 300.0f;
    t.price = 168.5f;
    t.pictureDpiX = t.pictureDpiY = 96.0f;
    // Three texts of 40 bytes, three 32-bit integers, two more texts and thirteen numbers of four
    // bytes: 120 + 12 + 80 + 52 = 264. Numbers are little-endian, so 1000 is e8 03 00 00 and
    // 210.0f is 00 00 52 43. The layout is a file format: moving a field makes existing files
    // unreadable.
    const QByteArray expected = FromHex(
        "2f 74 6d 70 2f 6f 75 74 2f 61 6c 62 75 6d 2e 65 78 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "56 69 65 77 65 72 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "73 65 63 72 65 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "e8 03 00 00 64 00 00 00 54 05 00 00 41 34 20 ba e1 b0 e6 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 00 00 00 00 00 00 00 00 00 00 ce d2 b5 c4 bb ad b2 e1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 52 43 00 c0 94 43 32 00 00 00 14 00 00 00 03 00 00 00 10 00 00 00 0a 00 00 00"
        "18 00 00 00 00 00 96 43 00 00 96 43 00 80 28 43 00 00 c0 42 00 00 c0 42");
    ASSERT_EQ(expected.size(), kTrailerSize);
    EXPECT_EQ(EncodeTrailer(t), expected);

    const ViewerTrailer back = DecodeTrailer(expected.constData());
    // Encoding the decoded trailer again compares every stored field in one step, without naming
    // them.
    EXPECT_EQ(EncodeTrailer(back), expected);
    EXPECT_TRUE(back.SumHolds());
    EXPECT_TRUE(back.HasPassword());
    EXPECT_EQ(back.albumName, platform::Gbk("我的画册"));
    EXPECT_EQ(back.price, 168.5f);
}

TEST(ViewerFile, TextsAreCutToThirtyNineBytesOnACharacterBoundary)
{
    const std::string han = platform::Gbk("画"); // two bytes
    // A 40-byte field keeps one byte for the terminating zero. 38 letters and a two-byte character
    // would need 40, so the whole character goes; 37 and the character make exactly 39, and the
    // "b" is dropped. An embedded zero ends the text at 20.
    const struct {
        std::string in;
        size_t length;
    } cases[] = {
        {std::string(39, 'a'), 39},
        {std::string(45, 'a'), 39},
        {std::string(38, 'a') + han, 38},      // the character would pass 39
        {std::string(37, 'a') + han + "b", 39}, // it fits
        {std::string(20, 'a') + std::string(1, '\0') + "zz", 20},
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::string cut = CutText(c.in);
        EXPECT_EQ(cut.size(), c.length) << c.in;
        EXPECT_EQ(cut, c.in.substr(0, c.length));
    }
    // Behind the terminating zero every byte is zero.
    ViewerTrailer t;
    t.outputPath = std::string(60, 'p');
    const QByteArray bytes = EncodeTrailer(t);
    EXPECT_EQ(bytes.mid(0, 39), QByteArray(39, 'p'));
    EXPECT_EQ(bytes.at(39), '\0');
}

TEST(ViewerFile, PictureSizesPerResolution)
{
    // Outside picture mode the box is twice as wide, because a spread is then cut into two
    // pictures. At index 6, 420 x 297 goes into 3200 x 1200: 1200 * 420 / 297 = 1696.97, truncated
    // to 1696. A picture of the whole spread has 1600 x 1200 and gets 1600 * 297 / 420 = 1131.4,
    // so 1131. A spread without width gives an invalid size instead of a division by zero.
    const struct {
        QSizeF spread;
        float dpi;
        int index;
        bool pictureMode;
        QSize size;
    } cases[] = {
        {{420, 297}, 300, 0, false, {4960, 3507}},  // the album's own: mm x dpi / 25.4, truncated
        {{420, 297}, 300, 0, true, {4960, 3507}},
        {{420, 297}, 300, 6, false, {1696, 1200}},  // 3200 x 1200: the height limits
        {{420, 297}, 300, 6, true, {1600, 1131}},   // 1600 x 1200: the width limits
        {{400, 300}, 300, 1, true, {800, 600}},     // exactly the box
        {{400, 300}, 300, 1, false, {800, 600}},
        {{576, 203.2f}, 300, 2, true, {1024, 361}},
        {{210, 297}, 200, 8, false, {848, 1200}},   // a single portrait page
        {{300, 300}, 300, 7, false, {1344, 1344}},
        {{300, 300}, 300, 4, true, {768, 768}},
        {{0, 300}, 300, 3, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSize(c.spread, c.dpi, c.dpi, c.index, c.pictureMode), c.size)
            << c.spread.width() << "x" << c.spread.height() << " index " << c.index << " " << c.pictureMode;
    EXPECT_EQ(Resolutions().size(), 9u);
    EXPECT_STREQ(Resolutions()[0].label, "影集原始数据");
    EXPECT_STREQ(Resolutions()[8].label, "屏幕分辨率: 1920x1200");
}

TEST(ViewerFile, PictureOrderAndImportTargets)
{
    using H = Half;
    EXPECT_EQ(PictureOrder(3, true), (std::vector<PictureSource>{{0, H::Whole}, {1, H::Whole}, {2, H::Whole}}));
    // The cover is slot 0: its right half is the front and comes first, its left half is the back
    // and comes last. Three slots therefore give six pictures.
    EXPECT_EQ(PictureOrder(3, false), (std::vector<PictureSource>{
                                          {0, H::Right}, {1, H::Left}, {1, H::Right}, {2, H::Left}, {2, H::Right},
                                          {0, H::Left}}));
    // The import puts every picture back where the export took it from.
    const std::vector<PictureSource> order = PictureOrder(5, false);
    for (int f = 0; f < int(order.size()); ++f)
        EXPECT_EQ(ImportTarget(f, int(order.size())), order[size_t(f)]) << f;
}

TEST(ViewerFile, SectionsAndTrailerOfATwoPageAlbum)
{
    MessageRecorder messages;
    CFolvexDoc doc;
    MakeColouredAlbum(doc, true, {Qt::red, Qt::green}, {Qt::red, Qt::green});
    doc.GetAlbum()->m_basePrice = 99.5f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album"));
    AlbumExport::Options o;
    o.resolutionIndex = 1;
    const Exported e = Export(doc, path, o);
    ASSERT_EQ(e.result, AlbumExport::Result::Written) << messages.Messages().join(';').toStdString();
    const QByteArray& f = e.bytes;

    // A section head is a length byte, the name and a 32-bit entry count: 0b for the 11 letters of
    // ".background", then 3. An entry is its kind, its length and its bytes, so "B0" is preceded
    // by 4 and 2. Here the backgrounds have the kinds 4, 2 and so on only as pairs of kind and
    // length, and the album section announces two pages.
    QByteArray expected = QByteArray("FRONT-PROGRAM") +
                          FromHex("0b 2e 62 61 63 6b 67 72 6f 75 6e 64 03 00 00 00"
                                  "04 00 00 00 02 00 00 00") + "B0" + FromHex("04 00 00 00 03 00 00 00") + "B11" +
                          FromHex("04 00 00 00 04 00 00 00") + "B222" +
                          FromHex("09 2e 61 6c 62 75 6d 73 65 63 02 00 00 00");
    ASSERT_GT(f.size(), expected.size() + kTrailerSize);
    EXPECT_EQ(f.left(expected.size()), expected);
    // Two page entries, then the trailer.
    int64_t at = expected.size();
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < 2; ++i) {
        // Page entries have kind 1. The numbers stand at odd offsets, as the front program has 13
        // bytes, so they are read with qFromLittleEndian, which needs no alignment.
        EXPECT_EQ(qFromLittleEndian<int32_t>(f.constData() + at), 1);
        const int32_t length = qFromLittleEndian<int32_t>(f.constData() + at + 4);
        jpegs.push_back(f.mid(at + 8, length));
        at += 8 + length;
    }
    // The walk over the entries must end exactly where the trailer starts, so there are no bytes
    // between or behind them.
    EXPECT_EQ(at + kTrailerSize, f.size());
    const ViewerTrailer t = DecodeTrailer(f.constData() + at);
    EXPECT_EQ(t.viewerLength, 13);
    EXPECT_EQ(t.sum, 13 + 2 + 3 + jpegs[0].size() + jpegs[1].size()); // not the archive's length
    // Readers rely on this relation: a file whose total is off by one is refused as NotViewerFile
    // in the test of damaged files below.
    EXPECT_EQ(t.total, t.sum + 13 + kTrailerSize);
    EXPECT_EQ(t.tag, "Viewer");
    // Without a password in the options the field still holds a fixed text; the spreads test sets
    // one and finds it in the trailer.
    EXPECT_EQ(t.password, "DKHJRXANIW");
    // The temporary path can be longer than the 39 bytes the field holds, so the expected value is
    // cut the same way.
    EXPECT_EQ(t.outputPath, CutText(platform::LocalPathToStored(path)));
    EXPECT_EQ(t.albumName, platform::Gbk("我的画册"));
    EXPECT_EQ(t.pageCount, 2);
    EXPECT_EQ(t.price, 99.5f);
    // A chosen resolution is recorded as 96 dpi, while dpiX keeps the album's own 127. At index 0
    // both are 127, as the spreads test shows.
    EXPECT_EQ(t.pictureDpiX, 96.0f);
    EXPECT_EQ(t.dpiX, 127.0f);
    // Single pages 80 x 60 fitted into 1600 x 600.
    EXPECT_EQ(QImage::fromData(jpegs[0]).size(), QSize(800, 600));
    EXPECT_TRUE(Near(Centre(jpegs[0]), Qt::red));
    EXPECT_TRUE(Near(Centre(jpegs[1]), Qt::green));
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    // The reader finds the same entries.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Contents c;
    ASSERT_EQ(ReadContents(file, c), ReadResult::Ok);
    ASSERT_EQ(c.backgrounds.size(), 3u);
    // ReadContents gives just the place and length of an entry; ReadEntry fetches the bytes, so
    // the file has to stay open until then.
    EXPECT_EQ(ReadEntry(file, c.backgrounds[2]), QByteArray("B222"));
    ASSERT_EQ(c.pages.size(), 2u);
    EXPECT_EQ(ReadEntry(file, c.pages[1]), jpegs[1]);
}

TEST(ViewerFile, SpreadsAreCutInHalvesCoverFirstBackCoverLast)
{
    MessageRecorder messages;
    CFolvexDoc doc;
    // Six different colours, so any swapped half or slot is noticed.
    const std::vector<QColor> lefts{Qt::red, Qt::green, Qt::blue}, rights{Qt::yellow, Qt::cyan, Qt::magenta};
    MakeColouredAlbum(doc, false, lefts, rights);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spreads.exe"));
    AlbumExport::Options o;
    o.password = "pw";
    const Exported e = Export(doc, path, o);
    ASSERT_EQ(e.result, AlbumExport::Result::Written);
    // QBuffer takes a non-const pointer, but the buffer is opened for reading and leaves the bytes
    // alone. It does not copy them, so e must outlive it.
    QBuffer buffer(const_cast<QByteArray*>(&e.bytes));
    buffer.open(QIODevice::ReadOnly);
    Contents c;
    ASSERT_EQ(ReadContents(buffer, c), ReadResult::Ok);
    EXPECT_EQ(c.announcedPages, 6);
    EXPECT_EQ(c.trailer.password, "pw");
    EXPECT_EQ(c.trailer.pictureDpiX, 127.0f); // the album's own at index 0
    // The order of PictureOrder(3, false), written out in colours: front cover, the halves of
    // slots 1 and 2, back cover.
    const std::vector<QColor> expected{rights[0], lefts[1], rights[1], lefts[2], rights[2], lefts[0]};
    ASSERT_EQ(c.pages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const QByteArray jpeg = ReadEntry(buffer, c.pages[i]);
        // At index 0 the slot of 80 x 60 mm keeps its 400 x 300 pixels, and each half has 200 x
        // 300.
        EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(200, 300)) << i;
        EXPECT_TRUE(Near(Centre(jpeg), expected[i])) << i << " " << Centre(jpeg).name().toStdString();
    }
}

TEST(ViewerFile, CancelAndFailuresLeaveThePreviousFile)
{
    MessageRecorder messages;
    CFolvexDoc doc;
    MakeColouredAlbum(doc, true, {Qt::red, Qt::green, Qt::blue}, {Qt::red, Qt::green, Qt::blue});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.exe"));
    doctest::WriteFile(path, "previous album");

    // Cancelled: nothing replaces the file.
    {
        const AlbumPageSnapshot pages(*doc.GetAlbum());
        platform::ProgressState progress;
        // The flag is down before Run starts, so the export is given up at the first look at it.
        std::atomic<bool> keepGoing{false};
        AlbumExport::Options o;
        o.outputPath = path;
        EXPECT_EQ(AlbumExport::Run(pages, o, StandInAssets(), progress, keepGoing), AlbumExport::Result::Cancelled);
        EXPECT_EQ(doctest::ReadFile(path), QByteArray("previous album"));
    }
    // A page that cannot be rendered (a record without an extent) fails the
    // export and is named.
    {
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::make_unique<CCanvasUndo>();
        doc.GetAlbum()->SetPageSlot(1, std::move(ring));
    }
    const Exported e = Export(doc, path);
    EXPECT_EQ(e.result, AlbumExport::Result::Failed);
    EXPECT_EQ(e.bytes, QByteArray("previous album"));
    // The recorder has not been cleared since the start, so a count of one also proves that
    // cancelling showed no message.
    ASSERT_EQ(messages.Messages().size(), 1);
    // Slots count from 0 and the message counts from 1, so slot 1 is named as page 2.
    EXPECT_TRUE(messages.Messages()[0].contains(QStringLiteral("第2页"))) << messages.Messages()[0].toStdString();
    // Neither the cancelled nor the failed run may leave a partly written file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.exe")});

    // A folder that does not exist.
    messages.Clear();
    // The album still has the page that cannot be rendered. That the one message is about the path
    // shows that the folder is found wrong before any page is reported.
    EXPECT_EQ(Export(doc, dir.filePath(QStringLiteral("none/x.exe"))).result, AlbumExport::Result::Failed);
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages()[0].startsWith(QStringLiteral("文件路径不正确!")));
}

TEST(ViewerFile, PictureModeWritesOnePicturePerSlot)
{
    MessageRecorder messages;
    CFolvexDoc doc;
    MakeColouredAlbum(doc, false, {Qt::red, Qt::green, Qt::blue}, {Qt::yellow, Qt::cyan, Qt::magenta});
    QTemporaryDir dir;
    AlbumExport::Options o;
    o.pictureMode = true;
    o.resolutionIndex = 6; // spreads of 80 x 60 mm fitted into 1600 x 1200
    const Exported e = Export(doc, dir.path(), o);
    ASSERT_EQ(e.result, AlbumExport::Result::Written);
    // Four files are asked for and three exist, so the list names those found and leaves out
    // page3.jpg.
    EXPECT_EQ(AlbumExport::ExistingPageFiles(dir.path(), 4),
              (QStringList{QStringLiteral("page0.jpg"), QStringLiteral("page1.jpg"), QStringLiteral("page2.jpg")}));
    const QImage page1(dir.filePath(QStringLiteral("page1.jpg")));
    EXPECT_EQ(page1.size(), QSize(1600, 1200));
    // x = 400 and x = 1200 are the middles of the two halves: one picture holds the uncut spread,
    // with its left colour on the left.
    EXPECT_TRUE(Near(page1.pixelColor(400, 600), Qt::green));
    EXPECT_TRUE(Near(page1.pixelColor(1200, 600), Qt::cyan));
    // 96 dpi is 3779.5 dots a metre, and QImage keeps whole numbers, so the value is rounded on
    // the way back.
    EXPECT_EQ(qRound(page1.dotsPerMeterX() * 0.0254), 96);
}

TEST(ViewerFile, HostileFilesAreRefusedWithoutReadingPastTheirEnd)
{
    const QByteArray front("MZ-FRONT");
    // Builds front, archive and trailer. The total is computed from whatever viewer length is
    // given, so the sum rule holds unless sumDelta breaks it, and the other cases get past it to
    // the archive itself. The sum of 1000 need not match the archive: the well-formed case is
    // accepted with it.
    auto file = [&](const QByteArray& archive, int32_t sumDelta = 0, int32_t viewerLength = -1) {
        ViewerTrailer t;
        t.viewerLength = viewerLength >= 0 ? viewerLength : int32_t(front.size());
        t.sum = 1000;
        t.total = t.sum + t.viewerLength + kTrailerSize + sumDelta;
        return front + archive + EncodeTrailer(t);
    };
    const QByteArray bg = SectionHead(kBackgroundSection, 1) + EntryHead(4, 2) + "xy";
    const QByteArray page = EntryHead(1, 3) + "abc";
    // Counts and lengths must be checked against the bytes left before they are used: 1 << 28
    // entries would need 2 GB for their heads alone. In "archive ends in the head" 0b announces 11
    // bytes and two follow; the trailer behind them must not be taken for text. An entry of
    // another kind ends the section early, so two announced pages and one found are still Ok.
    const struct {
        const char* what;
        QByteArray bytes;
        ReadResult result;
        size_t pages;
    } cases[] = {
        {"well formed", file(bg + SectionHead(kAlbumSection, 1) + page), ReadResult::Ok, 1},
        {"shorter than a trailer", QByteArray(100, 'x'), ReadResult::NotViewerFile, 0},
        {"sum rule fails", file(bg + SectionHead(kAlbumSection, 1) + page, 1), ReadResult::NotViewerFile, 0},
        {"archive offset past the end", file(bg, 0, 1 << 30), ReadResult::Damaged, 0},
        {"page count beyond the file", file(bg + SectionHead(kAlbumSection, 1 << 28) + page), ReadResult::Damaged, 0},
        {"negative page count", file(bg + SectionHead(kAlbumSection, -1) + page), ReadResult::Damaged, 0},
        {"length past the end", file(bg + SectionHead(kAlbumSection, 1) + EntryHead(1, 1 << 20) + "abc"),
         ReadResult::Damaged, 0},
        {"negative length", file(bg + SectionHead(kAlbumSection, 1) + EntryHead(1, -5) + "abc"), ReadResult::Damaged,
         0},
        {"another kind ends the section", file(bg + SectionHead(kAlbumSection, 2) + page + EntryHead(7, 0)),
         ReadResult::Ok, 1},
        {"text longer than the file", file(FromHex("ff 00 40") + "x"), ReadResult::Damaged, 0},
        {"archive ends in the head", file(FromHex("0b 2e 62")), ReadResult::Damaged, 0},
        {"no album section", file(bg + SectionHead(".other", 0)), ReadResult::Ok, 0},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Contents contents;
        EXPECT_EQ(ReadContents(buffer, contents), c.result) << c.what;
        // The page count matters for accepted files alone; for the refused ones the test does not
        // look at the contents.
        if (c.result == ReadResult::Ok) {
            EXPECT_EQ(contents.pages.size(), c.pages) << c.what;
            for (const Entry& e : contents.pages)
                EXPECT_EQ(ReadEntry(buffer, e).size(), e.length) << c.what;
        }
    }
}

// The import's own checks on files that pass the sum rule: a value no real
// album has is refused before anything is read, and the pictures are read
// only as far as the file holds them.
TEST(ViewerFile, ImportRefusesImplausibleTrailersAndReadsOnlyWhatTheFileHolds)
{
    MessageRecorder messages;
    QTemporaryDir dir;
    CFolvexDoc source;
    MakeColouredAlbum(source, true, {Qt::red, Qt::green, Qt::blue}, {Qt::red, Qt::green, Qt::blue});
    const Exported good = Export(source, dir.filePath(QStringLiteral("good")));
    ASSERT_EQ(good.result, AlbumExport::Result::Written) << messages.Messages().join(';').toStdString();
    // Comparisons with NaN are false, so a check like "below the minimum or above the maximum"
    // lets it through. That is why it is tried apart from infinity and plain values out of range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry changes one field and leaves sum, viewer length and total alone, so the file
    // still passes the sum rule and the refusal comes from the import's own checks.
    const struct {
        const char* what;
        std::function<void(ViewerTrailer&)> change;
    } refused[] = {
        {"DPI not a number", [&](ViewerTrailer& t) { t.dpiX = nan; }},
        {"infinite DPI", [&](ViewerTrailer& t) { t.dpiY = inf; }},
        {"DPI out of range", [](ViewerTrailer& t) { t.dpiX = 5.0f; }},
        {"picture DPI out of range", [](ViewerTrailer& t) { t.pictureDpiY = 1e9f; }},
        {"zero page width", [](ViewerTrailer& t) { t.pageWidth = 0.0f; }},
        {"negative page height", [](ViewerTrailer& t) { t.pageHeight = -5.0f; }},
        {"infinite page width", [&](ViewerTrailer& t) { t.pageWidth = inf; }},
        {"price not a number", [&](ViewerTrailer& t) { t.price = nan; }},
        {"no pages", [](ViewerTrailer& t) { t.pageCount = 0; }},
        {"more pages than the file could hold", [](ViewerTrailer& t) { t.pageCount = 1 << 20; }},
        {"negative reserved width", [](ViewerTrailer& t) { t.reservedWidth = -1; }},
        {"huge spine", [](ViewerTrailer& t) { t.spineThickness = 100000; }},
    };
    // The archive stays that of a good export and just the trailer is exchanged.
    const QByteArray head = good.bytes.left(good.bytes.size() - kTrailerSize);
    const ViewerTrailer trailer = DecodeTrailer(good.bytes.constData() + head.size());
    for (const auto& c : refused) {
        messages.Clear();
        ViewerTrailer t = trailer;
        c.change(t);
        const QString path = dir.filePath(QStringLiteral("hostile"));
        doctest::WriteFile(path, head + EncodeTrailer(t));
        Contents contents;
        EXPECT_FALSE(ViewerFileImport::Inspect(path, {}, contents)) << c.what;
        EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("无效的文件!")}) << c.what;
    }

    // A plausible file whose second picture is no picture and that is cut
    // short after it was inspected: the pages read are those it holds.
    const QString path = dir.filePath(QStringLiteral("damaged"));
    doctest::WriteFile(path, good.bytes);
    messages.Clear();
    Contents contents;
    // Inspect notes the offsets of the good file. The file is rewritten afterwards, so
    // ReadPictures works with positions that no longer fit it.
    ASSERT_TRUE(ViewerFileImport::Inspect(path, {}, contents));
    ASSERT_EQ(contents.pages.size(), 3u);
    QByteArray damaged = good.bytes;
    const Entry second = contents.pages[1];
    // The replacement has the same length, so the offset of the third picture stays right.
    damaged.replace(second.offset, second.length, QByteArray(second.length, 'x'));
    // The cut falls in the middle of the third picture and takes the trailer away too.
    damaged.truncate(contents.pages[2].offset + contents.pages[2].length / 2);
    doctest::WriteFile(path, damaged);
    CAlbumData album;
    // The album needs its slots from the contents before ReadPictures can put photos into them.
    ViewerFileImport::SetUpAlbum(contents, album);
    std::unique_ptr<WorkingStorage> storage = WorkingStorage::Create();
    ASSERT_TRUE(storage);
    platform::ProgressState progress;
    std::atomic<bool> keepGoing{true};
    // Pictures that cannot be read do not make the call fail; it returns true and leaves their
    // slots without a photo.
    EXPECT_TRUE(ViewerFileImport::ReadPictures(path, contents, false, album, *storage->Storage(), progress, keepGoing));
    ASSERT_EQ(album.GetSlotCount(), 3);
    std::vector<size_t> photos;
    for (int slot = 0; slot < 3; ++slot) {
        const CCanvasUndo* page = album.GetCurrentPage(slot);
        // A slot may have no page record at all, which counts as no photo.
        photos.push_back(page ? page->m_elements.size() : 0);
    }
    EXPECT_EQ(photos, (std::vector<size_t>{1, 0, 0})) << "a photo only where a whole picture was read";
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join(';').toStdString();
    // The storage is declared after the album and so destroyed before it; the pages are dropped
    // while it still exists.
    album.FreePages();
}
