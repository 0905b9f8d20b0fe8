/*
 * Builds picture templates and combined pictures byte by byte, reads them back through the
 * library's loaders and checks the resulting elements, images and messages. Both formats can end
 * with a list of embedded pictures, which the element loaders copy into the current working
 * storage. The fixture makes a temporary storage current and records the messages shown. Damaged
 * files are cut from good ones, to show what a failed load leaves behind. The last test draws
 * thumbnails from the same kinds of file.
 */
#include "library/CombinedPictureFile.h"
#include "library/FileThumbnail.h"
#include "library/PictureTemplateFile.h"

#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/StorageNameHelpers.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CBlockRImage.h"
#include "elements/shapes/CShapeImage.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include "Hex.h"
#include "MessageRecorder.h"
#include "PageTemplateTestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return PngOf(image);
}

// Makes a reference to a stream in the working storage. It creates no stream, so a test decides
// separately whether the name exists.
CResImage StreamRef(const std::string& name)
{
    CResImage r;
    r.m_name = name;
    r.m_sourceKind = kImageFromStorage;
    r.m_mode = 0;
    return r;
}

// The list is a count, followed for each picture by its name, kind, byte size and raw bytes. The
// order must match what the loaders read.
void WritePictures(platform::ArchiveWriter& ar, const std::vector<TemplateSpec::Picture>& pictures)
{
    ar.WriteI32(static_cast<int32_t>(pictures.size()));
    for (const auto& p : pictures) {
        ar.WriteString(p.name);
        ar.WriteI32(p.kind);
        ar.WriteI32(static_cast<int32_t>(p.bytes.size()));
        ar.WriteRaw(p.bytes.constData(), p.bytes.size());
    }
}

// Writes a float, two integers, the mask record and the frame record. The picture list follows
// only when third is 2; with another value the pictures argument is ignored.
QByteArray PictureTemplateBytes(int32_t transparency, int32_t third, const CResImage& mask, const CResImage& frame,
                                const std::vector<TemplateSpec::Picture>& pictures)
{
    return WrittenBytes([&](platform::ArchiveWriter& ar) {
        ar.WriteFloat(0.0f);
        ar.WriteI32(transparency);
        ar.WriteI32(third);
        mask.WriteRecord(ar);
        frame.WriteRecord(ar);
        if (third == 2)
            WritePictures(ar, pictures);
    });
}

class LibraryFileReadersTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_storage = platform::NamedStorage::CreateTemporary();
        ASSERT_TRUE(m_storage);
        // The loaders take no storage argument and work on the current one, so it has to be set
        // before any test body runs. Being declared after m_storage, the scope is destroyed before
        // the storage it points to.
        m_scope = std::make_unique<ScopedWorkingStorage>(m_storage.get());
    }
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        WriteBytesTo(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::NamedStorage> m_storage;
    std::unique_ptr<ScopedWorkingStorage> m_scope;
    MessageRecorder m_messages;
};

} // namespace

TEST_F(LibraryFileReadersTest, PictureTemplateLayoutIsExact)
{
    const CResImage mask = StreamRef("m.png");
    const CResImage frame = StreamRef("f.png");
    // The two records come from their own writer, so the test pins just the layout around them: 30
    // appears as 1e 00 00 00, low byte first, and the four closing zero bytes are the count of an
    // empty list.
    const QByteArray refs = WrittenBytes([&](platform::ArchiveWriter& ar) {
        mask.WriteRecord(ar);
        frame.WriteRecord(ar);
    });
    EXPECT_EQ(ToHex(PictureTemplateBytes(30, 2, mask, frame, {})),
              ToHex(FromHex("00 00 00 00  1e 00 00 00  02 00 00 00") + refs + FromHex("00 00 00 00")));
}

// The element takes mask, frame and transparency; embedded pictures land in
// the working storage under free names and the references follow them.
TEST_F(LibraryFileReadersTest, PictureTemplateGivesTheElementItsMaskFrameAndTransparency)
{
    // Takes the name m.png in advance. The embedded mask then has to be stored under another name,
    // and the element's reference must change with it.
    ASSERT_TRUE(m_storage->CreateStream("m.png"));
    // The frame refers to a file path instead of a stream. After loading, its embedded copy is
    // used, so the source kind becomes kImageFromStorage.
    CResImage fileFrame;
    fileFrame.m_name = "c:\\lib\\frame.png";
    fileFrame.m_mode = 0;
    const QString path = Write("a.pmf", PictureTemplateBytes(30, 2, StreamRef("m.png"), fileFrame,
                                                             {{"m.png", 2, Solid(4, 4, Qt::white)},
                                                              {"c:\\lib\\frame.png", 1, Solid(4, 4, Qt::blue)}}));
    CRendImage element;
    ASSERT_TRUE(LoadPictureTemplate(element, path));
    EXPECT_EQ(element.m_transparency, 30);
    EXPECT_NE(element.m_mask.m_name, "m.png");
    EXPECT_TRUE(StorageElementExists(*m_storage, element.m_mask.m_name));
    EXPECT_EQ(element.m_frame.m_sourceKind, kImageFromStorage);
    EXPECT_TRUE(StorageElementExists(*m_storage, element.m_frame.m_name));
    EXPECT_EQ(element.m_reRender, 1);

    // Without the picture list the references stay as they are.
    CRendImage other;
    // With third at 0 no list is read. The names pass through unchanged although no such streams
    // exist, and no message appears.
    ASSERT_TRUE(LoadPictureTemplate(
        other, Write("b.pmf", PictureTemplateBytes(0, 0, StreamRef("x.png"), StreamRef("y.png"), {}))));
    EXPECT_EQ(other.m_mask.m_name, "x.png");
    EXPECT_EQ(other.m_frame.m_name, "y.png");
    EXPECT_TRUE(m_messages.Messages().isEmpty());
}

TEST_F(LibraryFileReadersTest, DamagedPictureTemplateLeavesTheElement)
{
    const QByteArray whole =
        PictureTemplateBytes(30, 2, StreamRef("m.png"), StreamRef("f.png"), {{"m.png", 2, Solid(4, 4, Qt::white)}});
    CRendImage element;
    element.m_mask = StreamRef("mine.png");
    element.m_transparency = 5;
    // The ten missing bytes belong to the embedded PNG at the end, so mask, frame and transparency
    // could still be read. The element keeps its old values all the same, and no m.png stays in
    // the storage: a failed load changes neither.
    EXPECT_FALSE(LoadPictureTemplate(element, Write("cut.pmf", whole.left(whole.size() - 10))));
    EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_EQ(element.m_mask.m_name, "mine.png");
    EXPECT_EQ(element.m_transparency, 5);
    EXPECT_EQ(StorageElementExists(*m_storage, "m.png"), 0);
    // A file that can't be opened also returns false but adds no message; the count stays at the
    // one from the damaged file.
    EXPECT_FALSE(LoadPictureTemplate(element, m_dir.filePath("none.pmf")));
    EXPECT_EQ(m_messages.Messages().size(), 1);
}

// Frame over the bitmap, alpha from the mask's grey levels, then the fade.
TEST_F(LibraryFileReadersTest, PictureTemplateImagesFrameMaskAndFade)
{
    QImage mask(20, 20, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // The left half, x 0 to 9, is black and hides the bitmap; the right half stays white and shows
    // it. The pixels checked below, x 3 and x 15, lie well inside each half.
    QPainter(&mask).fillRect(0, 0, 10, 20, Qt::black);
    const QString path =
        Write("c.pmf", PictureTemplateBytes(50, 2, StreamRef("mask.png"), CResImage(), {{"mask.png", 2, PngOf(mask)}}));
    QImage bitmap(20, 20, QImage::Format_ARGB32);
    bitmap.fill(QColor::fromRgba(kPictureTemplateGrey));
    ASSERT_TRUE(LoadPictureTemplateImages(&bitmap, path));
    EXPECT_EQ(qAlpha(bitmap.pixel(3, 10)), 0) << "masked off";
    // Transparency 50 leaves half of the full alpha: 255 x 0.5 = 127.5, hence 128 with a little
    // room for rounding.
    EXPECT_NEAR(qAlpha(bitmap.pixel(15, 10)), 128, 2) << "faded by half";
    EXPECT_EQ(StorageElementExists(*m_storage, "mask.png"), 0) << "read into a scratch storage";
}

TEST_F(LibraryFileReadersTest, CombinedPictureReadsItsGroupAndRefusesOtherFiles)
{
    auto photo = MakeElement(0, 0, 40, 20);
    photo->m_name = "p.png";
    photo->m_storageKind = kImageFromStorage;
    // The picture is 4 x 2 and its frame 40 x 20, the same 2:1 shape, so it fits without cropping
    // or empty borders.
    photo->m_photoWidth = 4;
    photo->m_photoHeight = 2;
    photo->FitImageRect(1, 0, 0, 40, 20);
    // A square shape (its line drawn) beside the photo.
    CShapeImage square(700);
    square.m_frameX = 0;
    square.m_frameY = 0;
    square.m_frameWidth = 40;
    square.m_frameHeight = 20;
    square.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    CBlockImage group;
    group.m_members.push_back(std::make_unique<CBlockRImage>(*photo));
    group.m_members.push_back(std::make_unique<CBlockRImage>(square));
    // Must come after both members are added and before the crop is set, because the crop below
    // copies the frame computed here and so covers the whole group.
    group.RecalcBounds();
    group.m_cropX = group.m_frameX;
    group.m_cropY = group.m_frameY;
    group.m_cropWidth = group.m_frameWidth;
    group.m_cropHeight = group.m_frameHeight;
    // File order: format id, version string, group record, picture list. The cut file further down
    // loses bytes from the end of that list.
    const QByteArray bytes = WrittenBytes([&](platform::ArchiveWriter& ar) {
        ar.WriteString(kCombinedPictureFormatId);
        ar.WriteString("Ver1");
        group.WriteRecord(ar);
        WritePictures(ar, {{"p.png", 2, Solid(4, 2, Qt::red)}});
    });
    const QString path = Write("g.blk", bytes);
    std::unique_ptr<CBlockImage> read = LoadCombinedPicture(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->m_members.size(), 2u);
    // The loaded group carries the path of its own file, in stored form, in three fields; the name
    // it was written with does not matter.
    const std::string stored = platform::LocalPathToStored(path);
    EXPECT_EQ(read->m_name, stored);
    EXPECT_EQ(read->m_previousName, stored);
    EXPECT_EQ(read->m_auxText, stored);
    // Nothing else holds the name p.png in this storage, so the embedded picture keeps it.
    EXPECT_TRUE(StorageElementExists(*m_storage, "p.png"));

    // The picture of the group, fitted: 40 x 20 into 100 x 100.
    const QImage picture = RenderCombinedPicture(path, 0, 0, 100, 100);
    ASSERT_EQ(picture.size(), QSize(100, 100));
    // Counts the pixels in a band of rows that are not pure white. Scaled by 2.5, the group is 100
    // x 50 and covers rows 25 to 74, so rows 0 to 19 and 80 to 99 must stay empty, with five rows
    // to spare on each side.
    auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 100; ++x)
                n += picture.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    EXPECT_GT(inked(20, 80), 0) << "the group, fitted into the middle band";
    EXPECT_EQ(inked(0, 20), 0);
    EXPECT_EQ(inked(80, 100), 0);

    // An album file (another format id): nothing, and nothing said.
    QByteArray album = bytes;
    // Everything but the id is the same as in the file that loaded above, so the refusal rests on
    // the id alone.
    album.replace(kCombinedPictureFormatId, "110000AA-FF00-FF00-F000-100000006688");
    EXPECT_FALSE(LoadCombinedPicture(Write("album.blk", album)));
    EXPECT_TRUE(m_messages.Messages().isEmpty());

    // Here the id is right and the embedded picture is cut short, so the failure is reported,
    // unlike a file of another format.
    EXPECT_FALSE(LoadCombinedPicture(Write("cut.blk", bytes.left(bytes.size() - 5))));
    EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("组合图打开失败!")});
}

TEST_F(LibraryFileReadersTest, FileThumbnailsFitTheirPictures)
{
    // A 200 x 100 thumbnail of a 400 x 400 picture shows it 100 x 100, centred.
    const QString square = Write("red.png", Solid(400, 400, Qt::red));
    const QImage thumb = MakeFileThumbnail(square, 200, 100, QImage::Format_RGB32, 2);
    ASSERT_EQ(thumb.size(), QSize(200, 100));
    // The picture covers x 50 to 149. The checks at 47, 52 and 153 keep a few pixels away from its
    // edges, where scaling may blend red with white.
    EXPECT_EQ(thumb.pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(52, 50), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(47, 50), qRgb(255, 255, 255));
    EXPECT_EQ(thumb.pixel(153, 50), qRgb(255, 255, 255));

    // A file that is no picture still gives an image of the requested size, plain white, so a
    // caller has something to draw.
    const QImage broken = MakeFileThumbnail(Write("broken.png", "not a picture"), 60, 40, QImage::Format_RGB32, 2);
    ASSERT_EQ(broken.size(), QSize(60, 40));
    EXPECT_EQ(broken.pixel(30, 20), qRgb(255, 255, 255));

    // A picture template: the grey square under its mask (here: all shown).
    const QString pmf = Write(
        "t.pmf", PictureTemplateBytes(0, 2, StreamRef("w.png"), CResImage(), {{"w.png", 2, Solid(4, 4, Qt::white)}}));
    // The mask is white and the transparency 0, so neither changes the grey and the pixel can be
    // compared exactly.
    const QImage templ = MakeFileThumbnail(pmf, 40, 40, QImage::Format_RGB32, 9);
    EXPECT_EQ(templ.pixel(20, 20), kPictureTemplateGrey);
}
