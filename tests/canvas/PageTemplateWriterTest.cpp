/*
 * Checks the page and picture templates written from a canvas, and the commands that turn a
 * selected photo into a full page or a background. Written templates are either read back field by
 * field or compared with expected bytes, which pins down the order and size of their fields. The
 * commands are judged by the state they leave in the controller: frames, backgrounds, selection
 * and undo position. Questions and errors go to a message recorder, so an answer has to be queued
 * before the call that asks.
 */
#include "MouseFixture.h"

#include "canvas/PageTemplateWriter.h"
#include "canvas/PhotoPageCommands.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CanvasServices.h"
#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "document/FileKindHelpers.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/support/Hex.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScopedFileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace canvastest;
using velmora::test::FromHex;

namespace {

// A canvas with a current working storage, a folder for the written files and recorded messages.
// The storage is declared before its scope so that it is destroyed after it.
struct TemplateFixture : MouseFixture {
    TemplateFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get())
    {
        // This name is written into the head of a page template, where the byte comparison expects
        // it.
        album->m_typeName = "A4";
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
    QTemporaryDir dir;
    PageTemplateWriter writer{*controller};
    velmora::test::MessageRecorder messages;
};

// The template file read field by field in the order of the page-template
// reader.
struct ReadBack {
    int32_t kind = 0;
    float width = 0, height = 0;
    std::string version, typeName;
    int32_t crossPage = 0, layout = 0;
    CResImage base;
    // Created in advance because the record is read into an existing object, unlike the arrays,
    // which create their own.
    std::unique_ptr<CFontstyle> style = std::make_unique<CFontstyle>();
    std::vector<std::unique_ptr<CModelArea>> templateSlots;
    int32_t halfBackground = 0;
    // Entries may be null: the background array has a place for each half even when that half is
    // empty.
    std::vector<std::unique_ptr<CRendImage>> elements, backgrounds;
    std::vector<EmbeddedImageList::Entry> pictures;
    // Starts at -1 so that a file not read to the end of readBack cannot pass for one with nothing
    // left over.
    int64_t left = -1;
};

// Each read starts where the last one ended, so one field too many or too few shifts all that
// follow. The embedded pictures are written into the given storage as they are read.
ReadBack readBack(const QString& path, platform::NamedStorage* into)
{
    ReadBack r;
    QFile file(path);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function
    // returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    platform::ArchiveReader ar(file);
    r.kind = ar.ReadI32();
    r.width = ar.ReadFloat();
    r.height = ar.ReadFloat();
    r.version = ar.ReadString();
    r.typeName = ar.ReadString();
    r.crossPage = ar.ReadI32();
    r.layout = ar.ReadI32();
    r.base.ReadRecordChecked(ar, CResImage::kClassInfo.schema);
    r.style->ReadRecord(ar, CFontstyle::kClassInfo.schema);
    r.templateSlots = ar.ReadOwnedArray<CModelArea>();
    r.halfBackground = ar.ReadI32();
    r.elements = ar.ReadOwnedArray<CRendImage>();
    r.backgrounds = ar.ReadOwnedArray<CRendImage>();
    // The count comes first, then the entries; each gives the name the picture had and the name it
    // received in the target storage.
    const int32_t n = EmbeddedImageList::ReadCount(ar);
    for (int32_t i = 0; i < n; ++i)
        r.pictures.push_back(EmbeddedImageList::ReadEntry(ar, into));
    // Zero here means that the reader and the writer agree on the whole length of the file.
    r.left = ar.Remaining();
    return r;
}

TEST(PageTemplateWriter, APageBecomesSlotsElementsAndBackgroundsInMillimetres)
{
    TemplateFixture f;
    CanvasController& c = *f.controller;
    // 2 page units a millimetre: a photo at (100, 50) 200 x 100 units.
    const int photo = f.AddPhoto(100, 50, 200, 100, 30);
    CRendImage& p = *c.Elements()[size_t(photo)];
    p.m_name = "photo.jpg";
    p.m_storageKind = kImageFromStorage;
    f.storage->CreateStream("photo.jpg")->write(doctest::JpegBytes(Qt::red));
    // A library mask is written by name only, so it must not turn up among the embedded pictures.
    p.m_mask.m_name = "mask.png";
    p.m_mask.m_mode = CResImage::kLibraryMode;
    p.m_backgroundOverlay = 1;
    const int shape = f.Add(Element(kElementShape, 400, 200, 100, 40));
    // Chosen for the scale check: the frame's 100 units become 50 mm, and 50 / 25 = 2.
    c.Elements()[size_t(shape)]->m_fitWidth = 25;
    CResImage& frame = c.Elements()[size_t(shape)]->m_frame;
    frame.m_name = "frame.png";
    frame.m_mode = 2;
    frame.m_sourceKind = kImageFromStorage;
    f.storage->CreateStream("frame.png")->write(doctest::PictureBytes(Qt::blue, 4, 4, "PNG"));
    f.Add(Element(kElementSimpleText, 10, 10, 10, 10)); // not a template kind
    // Only the first background is set. Its 801 units become 400.5 mm, which shows that sizes are
    // not rounded to whole millimetres.
    c.SetBackground(0, Element(kElementPhoto, 0, 0, 801, 401));
    // The picture is passed back unchanged; the 2 is the layout expected in the head.
    c.SetBasePicture(c.BasePicture(), 2);
    c.SetHalfBackground(0);

    ASSERT_EQ(f.writer.Save(PageTemplateWriter::kActive, f.Path("t.mbk")), PageTemplateWriter::Result::Written);
    const QByteArray bytes = doctest::ReadFile(f.Path("t.mbk"));
    // Page kind 3 (a page of a single-page album), 400 x 200 mm, the version and the type name,
    // cross-page editing 1 (the type does not allow it), layout 2.
    EXPECT_EQ(bytes.left(33), FromHex("03000000 0000c843 00004843 09 56657273696f6e2033 02 4134"
                                      "01000000 02000000"));
    const TemplateFileHead head = ReadTemplateFileHeader(f.Path("t.mbk"));
    EXPECT_EQ(head.pageKind, 3);
    EXPECT_EQ(head.version, "Version 3");

    // A second storage, so a picture found there can only have come out of the template file.
    auto other = platform::NamedStorage::CreateTemporary();
    const ReadBack r = readBack(f.Path("t.mbk"), other.get());
    EXPECT_EQ(r.left, 0) << "nothing after the pictures";
    ASSERT_EQ(r.templateSlots.size(), 1u);
    const CModelArea& slot = *r.templateSlots[0];
    // At 2 units a millimetre each number is halved: 100, 50, 200, 100 become 50, 25, 100, 50.
    EXPECT_EQ(QRectF(slot.m_x, slot.m_y, slot.m_width, slot.m_height), QRectF(50, 25, 100, 50));
    EXPECT_EQ(slot.m_rotation, 30);
    EXPECT_EQ(slot.m_mask.m_name, "mask.png");
    EXPECT_EQ(slot.m_backgroundOverlay, 1);
    EXPECT_EQ(slot.m_designWidth, 400);
    EXPECT_EQ(slot.m_designHeight, 200);
    EXPECT_EQ(slot.m_layoutCode, 3);
    EXPECT_EQ(slot.m_reserved1, 0) << "its layer: the place in the drawing order";
    EXPECT_EQ(slot.m_reserved2, 1) << "a slot of an active template";
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_EQ(r.elements[0]->m_kind, kElementShape);
    EXPECT_EQ(QRectF(r.elements[0]->m_frameX, r.elements[0]->m_frameY, r.elements[0]->m_frameWidth,
                     r.elements[0]->m_frameHeight),
              QRectF(200, 100, 50, 20));
    EXPECT_FLOAT_EQ(r.elements[0]->m_legacyScale, 2.0f) << "new width over display width";
    // The photo below it has layer 0. Slots and elements are stored in separate arrays, so these
    // numbers are what keeps their common drawing order.
    EXPECT_EQ(ElementLayer(*r.elements[0]), 1);
    ASSERT_EQ(r.backgrounds.size(), 2u);
    ASSERT_TRUE(r.backgrounds[0]);
    EXPECT_FLOAT_EQ(r.backgrounds[0]->m_frameWidth, 400.5f);
    // The empty half is stored as a null entry, so the array still has two places.
    EXPECT_FALSE(r.backgrounds[1]);
    ASSERT_EQ(r.pictures.size(), 1u) << "neither the library mask nor the photo, whose place is a slot";
    EXPECT_EQ(r.pictures[0].oldName, "frame.png");
    EXPECT_EQ(doctest::ReadFile(other->StreamFilePath(r.pictures[0].newName)),
              doctest::PictureBytes(Qt::blue, 4, 4, "PNG"));
    EXPECT_EQ(Named(f.host.Deliver(), "1235"), (std::vector<Message>{{"1235", 0, 2}}));
}

TEST(PageTemplateWriter, TheRightPageOfASpreadCountsFromItsOwnLeftEdge)
{
    TemplateFixture f;
    CanvasController& c = *f.controller;
    f.album->m_singlePage = 0;
    // A spread 1000 units wide for 420 mm: only its right page is edited.
    canvastest::EditAlbumParam(c, [&](CAlbumParam& p) {
        p.m_spreadRect = IntRect{0, 0, 1000, 500};
        p.m_spreadWidth = 420;
        p.m_spreadHeight = 210;
        p.m_pageKind = 3;
    });
    const int left = f.AddPhoto(100, 100, 100, 100);
    // The value 1 puts the photo on the left page and 2 on the right; only the one marked 2 is to
    // become a slot.
    c.Elements()[size_t(left)]->m_reserved[1] = 1;
    // A photo of zero width still becomes a slot.
    const int right = f.AddPhoto(700, 100, 0, 100);
    c.Elements()[size_t(right)]->m_reserved[1] = 2;
    // Build gives the template in memory, so the numbers can be checked without a file.
    const PageTemplateWriter::PageTemplate t = f.writer.Build(PageTemplateWriter::kFixed);
    EXPECT_EQ(t.pageKind, 3);
    // Half of the spread's 420 mm.
    EXPECT_FLOAT_EQ(t.width, 210);
    ASSERT_EQ(t.templateSlots.size(), 1u) << "only the photos of the right page";
    // The spread has 420 mm for 1000 units, so 700 units lie at 294 mm, and the right page begins
    // at 210 mm.
    EXPECT_FLOAT_EQ(t.templateSlots[0]->m_x, 84) << "294 - 210";
}

TEST(PageTemplateWriter, APageWithoutPhotosAsksFirst)
{
    TemplateFixture f;
    f.Add(Element(kElementShape, 400, 200, 100, 40));
    // Queued before the save because the question is asked inside it. No must end the save before
    // a file exists.
    f.messages.QueueReply(platform::IDNO);
    EXPECT_EQ(f.writer.Save(PageTemplateWriter::kFixed, f.Path("no.mbk")), PageTemplateWriter::Result::Cancelled);
    EXPECT_FALSE(QFile::exists(f.Path("no.mbk")));
    EXPECT_EQ(f.messages.Messages(), QStringList{"您还未加入模板用照片，是否继续保存模板(Y/N)?"});
    f.messages.QueueReply(platform::IDYES);
    EXPECT_EQ(f.writer.Save(PageTemplateWriter::kFixed, f.Path("yes.mbk")), PageTemplateWriter::Result::Written);
    // After a yes the template is complete and readable, only without slots.
    EXPECT_TRUE(readBack(f.Path("yes.mbk"), f.storage.get()).templateSlots.empty());
}

TEST(PageTemplateWriter, AFileThatCantBeMadeIsReported)
{
    TemplateFixture f;
    f.AddPhoto(100, 50, 200, 100);
    // Save does not create missing folders; it reports the failure with a message and its own
    // result.
    EXPECT_EQ(f.writer.Save(PageTemplateWriter::kFixed, f.Path("missing/folder/t.mbk")),
              PageTemplateWriter::Result::Failed);
    EXPECT_EQ(f.messages.Messages(), QStringList{"系统文件创建失败，请检查系统目录后再试！"});
}

TEST(PageTemplateWriter, TwoAutomaticSavesInOneSecondGetTwoNames)
{
    TemplateFixture f;
    f.AddPhoto(100, 50, 200, 100);
    const QString folder = f.Path("template/A4/用户模板");
    // The folder does not exist yet in the new temporary directory. The save below succeeds, so
    // asking for the path has to create it.
    const QString first = PageTemplateWriter::AutomaticPath(folder);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(f.writer.Save(PageTemplateWriter::kFixed, first), PageTemplateWriter::Result::Written);
    // Asked for only after the first file is on disk, so a name already in use has to be passed
    // over.
    const QString second = PageTemplateWriter::AutomaticPath(folder);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("ut"));
    EXPECT_TRUE(second.endsWith(".mbk"));
}

TEST(PictureTemplateWriter, WritesTransparencyMaskFrameAndTheirPictures)
{
    TemplateFixture f;
    CanvasController& c = *f.controller;
    const int i = f.AddPhoto(100, 50, 200, 100);
    CRendImage& e = *c.Elements()[size_t(i)];
    e.m_transparency = 40;
    e.m_mask.m_name = "m";
    e.m_mask.m_number = 3;
    e.m_mask.m_mode = CResImage::kLibraryMode;
    e.m_mask.m_sourceKind = kImageFromFile;
    e.m_frame.m_name = "f";
    e.m_frame.m_number = 8;
    e.m_frame.m_mode = 2;
    e.m_frame.m_sourceKind = kImageFromStorage;
    // Three bytes that are no image at all: the writer must copy the stream as it is, without
    // decoding it.
    f.storage->CreateStream("f")->write("PIC");
    // The picture template is made from the selected element, so the selection has to be set
    // first.
    c.SetSelected(i);
    ASSERT_TRUE(f.writer.SavePictureTemplate(f.Path("p.pmf")));
    // Both sides are turned into hex so that a mismatch prints readably. The 28 in the head is the
    // transparency 40, and 03 and 08 are the mask and frame numbers. Only the frame's picture is
    // embedded, with its length 3 before the bytes 50 49 43, which are PIC.
    EXPECT_EQ(velmora::test::ToHex(doctest::ReadFile(f.Path("p.pmf"))),
              velmora::test::ToHex(FromHex("00000000 28000000 02000000"
                                           "04 76657233 01 6d 03000000 01000000 01000000" // mask: library file
                                           "04 76657233 01 66 08000000 02000000 02000000" // frame: a stream
                                           "01000000 01 66 02000000 03000000 504943")));  // its picture
}

TEST(TemplateWriters, AFileThatCannotBeWrittenIsToldAndLeftOut)
{
    // Brings both writers to one signature, so the same failure checks serve for each.
    struct Case {
        const char* name;
        std::function<bool(PageTemplateWriter&, const QString&)> save;
    };
    const Case cases[] = {
        {"page.mbk",
         [](PageTemplateWriter& w, const QString& path) {
             // The page writer returns a result with several values; everything but Written counts
             // as not saved.
             return w.Save(PageTemplateWriter::kFixed, path) == PageTemplateWriter::Result::Written;
         }},
        {"picture.pmf", [](PageTemplateWriter& w, const QString& path) { return w.SavePictureTemplate(path); }},
    };
    for (const Case& c : cases) {
        TemplateFixture f;
        f.controller->SetSelected(f.AddPhoto(100, 50, 200, 100));
        const QString path = f.Path(QString::fromLatin1(c.name));
        // Starts as true so that the check below passes only if the writer really returned false.
        bool saved = true;
        {
            // Four bytes are fewer than either template needs, so the file can be created but not
            // completed. The block ends the limit before the checks run.
            velmora::test::ScopedFileSizeLimit limit(4);
            saved = c.save(f.writer, path);
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(f.messages.Messages(), QStringList{QString::fromUtf8("文件读写错误!")}) << c.name;
        // The file that was begun must be gone again, so no cut-off template stays in the folder.
        EXPECT_TRUE(QDir(f.dir.path()).isEmpty()) << c.name;
    }
}

// ------------------------------------------------------------------ photo page commands

TEST(PhotoPageCommands, ThePhotoFillsThePageOrItsHalf)
{
    // The photo's x decides which half it fills: at 100 it lies on the left of the middle at 400,
    // at 500 on the right. The frames are one unit larger than the page or half, 800 + 1 and 400 +
    // 1.
    struct Case {
        int command;
        float x;
        QRectF frame;
    };
    const Case cases[] = {
        {IDD_SHOWASBACKGRD, 100, {0, 0, 801, 401}},
        {IDD_ASHALFBACKGRD, 100, {0, 0, 401, 401}},
        {IDD_ASHALFBACKGRD, 500, {400, 0, 401, 401}},
    };
    for (const Case& c : cases) {
        TemplateFixture f;
        // The rotation of 20 and the slot number 3 are there to be reset: a photo filling the page
        // is upright and belongs to no slot.
        const int i = f.AddPhoto(c.x, 100, 100, 50, 20);
        f.controller->Elements()[size_t(i)]->m_templateSlot = 3;
        f.controller->SetSelected(i);
        PhotoPageCommands commands(*f.controller);
        ASSERT_TRUE(commands.Execute(c.command));
        const CRendImage& e = *f.controller->Elements()[size_t(i)];
        EXPECT_EQ(f.Frame(i), c.frame) << c.command << " " << c.x;
        EXPECT_EQ(e.m_rotation, 0);
        EXPECT_EQ(e.m_templateSlot, -1);
        EXPECT_EQ(f.controller->Selected(), -1);
        EXPECT_EQ(f.Undos(), 1);
    }
}

TEST(PhotoPageCommands, HalfBackgroundsReplaceOnlyTheirHalf)
{
    TemplateFixture f;
    CanvasController& c = *f.controller;
    PhotoPageCommands commands(c);
    const int right = f.AddPhoto(500, 100, 100, 50);
    c.SetSelected(right);
    ASSERT_TRUE(commands.OnUseAsHalfBackground());
    ASSERT_TRUE(c.Backgrounds()[1]);
    EXPECT_FALSE(c.Backgrounds()[0]);
    // The right half is entry 1 of the backgrounds, but its half number is 2; the left half is
    // entry 0 with number 1.
    EXPECT_EQ(c.HalfBackground(), 2);
    // The photo is disabled and not removed, so indices taken earlier remain valid.
    EXPECT_EQ(c.Elements()[size_t(right)]->m_disabled, 1) << "the photo became the background";
    EXPECT_EQ(c.Backgrounds()[1]->m_reserved[0], 2);

    const int left = f.AddPhoto(100, 100, 100, 50);
    c.SetSelected(left);
    ASSERT_TRUE(commands.OnUseAsHalfBackground());
    ASSERT_TRUE(c.Backgrounds()[0]);
    ASSERT_TRUE(c.Backgrounds()[1]) << "the right half's stays";
    // The number names the half that was set last; it does not add up to 3 when both halves are
    // filled.
    EXPECT_EQ(c.HalfBackground(), 1);
    EXPECT_EQ(f.Undos(), 2);

    // The page background replaces both.
    const int whole = f.AddPhoto(100, 100, 100, 50);
    c.SetSelected(whole);
    // A whole-page background takes entry 0, empties entry 1 and sets the half number back to 0.
    ASSERT_TRUE(commands.OnUseAsBackground());
    EXPECT_FALSE(c.Backgrounds()[1]);
    EXPECT_EQ(c.HalfBackground(), 0);
    EXPECT_EQ(QRectF(c.Backgrounds()[0]->m_frameX, c.Backgrounds()[0]->m_frameY, c.Backgrounds()[0]->m_frameWidth,
                     c.Backgrounds()[0]->m_frameHeight),
              QRectF(0, 0, 801, 401));
}

TEST(PhotoPageCommands, NoPageBackgroundOnAHalfSpreadAndNothingWithoutAPhoto)
{
    TemplateFixture f;
    CanvasController& c = *f.controller;
    PhotoPageCommands commands(c);
    c.SetSelected(f.AddPhoto(100, 100, 100, 50));
    // A photo is selected here, so the refusal comes from page kind 2 alone.
    canvastest::EditAlbumParam(c, [&](CAlbumParam& p) { p.m_pageKind = 2; });
    EXPECT_FALSE(commands.OnUseAsBackground());
    c.SetSelected(f.Add(Element(kElementShape, 100, 100, 50, 50)));
    // The page kind is changed to 1 before the second call, so that this refusal is due to the
    // selected shape and not to the half spread.
    canvastest::EditAlbumParam(c, [&](CAlbumParam& p) { p.m_pageKind = 1; });
    EXPECT_FALSE(commands.OnShowAsFullPage());
    // A refused command must not leave an undo step behind.
    EXPECT_EQ(f.Undos(), 0);
    EXPECT_FALSE(c.Backgrounds()[0]);
}

} // namespace
