/*
 * Drives copy, cut, paste and save-as-picture of the canvas selection, both through the system
 * clipboard and through a named file. A test puts elements on the canvas, selects them, calls the
 * clipboard object and then checks frames, storage streams, undo position and recorded messages.
 * Pictures travel with the elements, so the result of a paste depends on which working storage is
 * current at that moment. The system clipboard outlives a fixture, so a test that pastes from it
 * first copies or sets its own data.
 */
#include "MouseFixture.h"

#include "canvas/CSelectImage.h"
#include "canvas/ElementClipboard.h"
#include "document/CurrentWorkingStorage.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/support/Hex.h"
#include "tests/support/MessageRecorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace canvastest;
using velmora::test::FromHex;

namespace {

// The wide album's page (800 x 400 page units, 200 mm high at 100 dpi) with
// a working storage; a grid of 20 dots is 10 page units.
struct ClipboardFixture : MouseFixture {
    // The scope makes the temporary storage the current one for as long as the fixture lives.
    ClipboardFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get())
    {
        Env().m_gridStep = 20;
    }
    // A photo whose picture is a stream of the storage.
    int AddStoredPhoto(float x, float y, float w, float h)
    {
        const int i = AddPhoto(x, y, w, h);
        CRendImage& e = *controller->Elements()[size_t(i)];
        e.m_name = "photo.jpg";
        e.m_storageKind = kImageFromStorage;
        e.m_pixelWidth = 32;
        e.m_pixelHeight = 24;
        // The stream name has to equal m_name, because an element of kind kImageFromStorage finds
        // its picture by that name.
        auto stream = storage->CreateStream("photo.jpg");
        stream->write(doctest::JpegBytes(Qt::red));
        return i;
    }
    // The last index becomes the single selection, so the list must not be empty: back() on an
    // empty vector is undefined.
    void Select(std::vector<int> indices)
    {
        controller->SetSelected(indices.back());
        controller->SetMultiSelection(std::vector<uint32_t>(indices.begin(), indices.end()));
    }
    // Declared before the scope that points to it: members are built in this order and destroyed
    // in reverse, so the storage outlives its use as the working storage.
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
    ElementClipboard clipboard{*controller};
    velmora::test::MessageRecorder messages;
};

TEST(ElementClipboard, PastesLandOneGridStepFurtherEachTime)
{
    ClipboardFixture f;
    const int a = f.AddStoredPhoto(100, 100, 100, 50);
    const int b = f.Add(Element(kElementShape, 300, 100, 60, 60));
    f.Select({a, b});
    ASSERT_EQ(f.clipboard.Copy(), ElementClipboard::CopyResult::Written);
    ASSERT_TRUE(ElementClipboard::HasElements());
    // Takes out the messages posted so far, so the check after the paste sees only the paste's
    // own.
    f.host.Deliver();

    ASSERT_TRUE(f.clipboard.Paste());
    ASSERT_EQ(f.controller->Elements().size(), 4u);
    EXPECT_EQ(f.Frame(2), QRectF(110, 110, 100, 50)) << "one grid step right and down";
    EXPECT_EQ(f.Frame(3), QRectF(310, 110, 60, 60));
    EXPECT_EQ(f.controller->MultiSelection(), (std::vector<uint32_t>{2, 3})) << "the pasted become the selection";
    EXPECT_EQ(f.controller->Selected(), 3);
    EXPECT_EQ(f.controller->Elements()[2]->m_name, "photo.jpg")
        << "copied by this run into this storage: the picture is the same stream";
    // Two elements were pasted, yet the paste is a single undo step.
    EXPECT_EQ(f.Undos(), 1);
    EXPECT_EQ(Named(f.host.Deliver(), "1235"), (std::vector<Message>{{"1235", 0, 1}}));

    ASSERT_TRUE(f.clipboard.Paste());
    // The clipboard still holds the frame at 100, so the second paste moves it two steps: 100 + 2
    // x 10 = 120.
    EXPECT_EQ(f.Frame(4), QRectF(120, 120, 100, 50)) << "the first copies now take the first step";
    // One undo for each paste takes the count from 6 to 4 and then to 2.
    f.controller->Undo();
    f.controller->Undo();
    EXPECT_EQ(f.controller->Elements().size(), 2u);
}

TEST(ElementClipboard, APasteOntoALargerPageKeepsTheSizeRelativeToThePage)
{
    ClipboardFixture f;
    const int photo = f.AddStoredPhoto(100, 100, 100, 50);
    // The two kinds start with different scales, 0.5 and 1.0, and both must read 1.0 after the
    // doubling: the photo's because it is multiplied by 2, the art font's because it is left
    // alone.
    f.controller->Elements()[size_t(photo)]->m_legacyScale = 0.5f;
    const int text = f.Add(Element(kElementArtFont, 300, 100, 60, 20));
    f.controller->Elements()[size_t(text)]->m_legacyScale = 1.0f;
    f.Select({photo, text});
    ASSERT_EQ(f.clipboard.Copy(), ElementClipboard::CopyResult::Written);
    // Another page: twice as large, nothing on it.
    f.controller->ClearElements();
    canvastest::EditAlbumParam(*f.controller, [&](CAlbumParam& p) { p.m_spreadRect = IntRect{0, 0, 1600, 800}; });
    ASSERT_TRUE(f.clipboard.Paste());
    ASSERT_EQ(f.controller->Elements().size(), 2u);
    // Positions and sizes double with the page, 800 to 1600 units wide. No grid step is added on
    // the emptied page: 100 x 2 is exactly 200.
    EXPECT_EQ(f.Frame(0), QRectF(200, 200, 200, 100));
    EXPECT_EQ(f.Frame(1), QRectF(600, 200, 120, 40));
    EXPECT_FLOAT_EQ(f.controller->Elements()[0]->m_legacyScale, 1.0f) << "a photo's scale follows";
    EXPECT_FLOAT_EQ(f.controller->Elements()[1]->m_legacyScale, 1.0f) << "an art font's does not";
}

TEST(ElementClipboard, TheFileStartsWithThePageRectangleTheStampAndTheVersion)
{
    ClipboardFixture f;
    f.Select({f.AddStoredPhoto(100, 100, 100, 50)});
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.tmp");
    ASSERT_EQ(f.clipboard.WriteFile(path), ElementClipboard::CopyResult::Written);
    const QByteArray bytes = doctest::ReadFile(path);
    // The checks below read up to index 36, so at least 37 bytes are needed.
    ASSERT_GT(bytes.size(), 36);
    // Four little-endian 32-bit integers: 0x0320 is 800 and 0x0190 is 400.
    EXPECT_EQ(bytes.left(16), FromHex("00000000 00000000 20030000 90010000")) << "0, 0, 800, 400";
    EXPECT_EQ(bytes.at(16), 12) << "the stamp yyMMddHHmmss";
    // toLongLong gives 0 for text that is not a number, so a positive value shows that the twelve
    // bytes after the length are digits.
    EXPECT_TRUE(QByteArray(bytes.mid(17, 12)).toLongLong() > 0);
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, \x051 would be a single character and the length byte 5 would be lost.
    EXPECT_EQ(bytes.mid(29, 6), QByteArray("\x05"
                                           "1.6.0"));
    EXPECT_EQ(bytes.mid(35, 2), FromHex("0100")) << "one element";
}

TEST(ElementClipboard, ADamagedFileIsReportedAndChangesNothing)
{
    ClipboardFixture f;
    f.Select({f.AddStoredPhoto(100, 100, 100, 50)});
    QTemporaryDir dir;
    const QString path = dir.filePath("copy.tmp");
    ASSERT_EQ(f.clipboard.WriteFile(path), ElementClipboard::CopyResult::Written);
    const QByteArray whole = doctest::ReadFile(path);
    // The count before any paste, against which pictures left over from a failed paste are
    // noticed.
    const size_t streams = f.storage->StreamNames().size();
    f.controller->SetMultiSelection({});
    // Cut inside the page rectangle, inside the element, and inside the
    // picture bytes (the last streams are already written then).
    for (qsizetype size : {qsizetype(10), qsizetype(60), whole.size() - 5}) {
        doctest::WriteFile(path, whole.left(size));
        // Cleared in each round, so exactly one message per failed paste is required.
        f.messages.Clear();
        EXPECT_FALSE(f.clipboard.PasteFile(path)) << size;
        EXPECT_EQ(f.messages.Messages(), QStringList{"黏贴失败!"}) << size;
        EXPECT_EQ(f.controller->Elements().size(), 1u);
        EXPECT_EQ(f.Undos(), 0);
        EXPECT_EQ(f.storage->StreamNames().size(), streams) << "no picture left behind";
    }
}

TEST(ElementClipboard, APhotoFromADiskFileArrivesAsAStoredPicture)
{
    ClipboardFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath("beach.jpg");
    doctest::WriteFile(file, doctest::JpegBytes(Qt::blue));
    const int i = f.AddPhoto(100, 100, 100, 50);
    // The element keeps the path in its stored form, not as the QString the dialog or file classes
    // use.
    f.controller->Elements()[size_t(i)]->m_name = platform::LocalPathToStored(file);
    f.controller->Elements()[size_t(i)]->m_storageKind = kImageFromFile;
    f.Select({i});
    ASSERT_EQ(f.clipboard.Copy(), ElementClipboard::CopyResult::Written);
    ASSERT_TRUE(f.clipboard.Paste());
    // Pasted elements are appended, so the newest one is at the back.
    const CRendImage& pasted = *f.controller->Elements().back();
    EXPECT_EQ(pasted.m_storageKind, kImageFromStorage);
    EXPECT_EQ(QString::fromStdString(pasted.m_name).right(4), ".jpg");
    EXPECT_EQ(pasted.m_name.size(), 16u) << "yyMMddHHmmss.jpg";
    // The picture's bytes are carried over unchanged, not encoded again.
    EXPECT_EQ(doctest::ReadFile(f.storage->StreamFilePath(pasted.m_name)), doctest::JpegBytes(Qt::blue));
}

TEST(ElementClipboard, ACopyIntoAnotherStorageRenamesItsPictures)
{
    ClipboardFixture f;
    f.Select({f.AddStoredPhoto(100, 100, 100, 50)});
    ASSERT_EQ(f.clipboard.Copy(), ElementClipboard::CopyResult::Written);
    // Another album, whose storage has another picture of that name.
    auto other = platform::NamedStorage::CreateTemporary();
    other->CreateStream("photo.jpg")->write(doctest::JpegBytes(Qt::green));
    // The working storage changes between the copy and the paste, so the picture must be brought
    // from the first storage into this one.
    ScopedWorkingStorage otherScope(other.get());
    ASSERT_TRUE(f.clipboard.Paste());
    const CRendImage& pasted = *f.controller->Elements().back();
    EXPECT_NE(pasted.m_name, "photo.jpg") << "never the other album's picture";
    // Red is the copied picture and green the one already here, so the colour tells which bytes
    // the new name leads to.
    EXPECT_EQ(doctest::ReadFile(other->StreamFilePath(pasted.m_name)), doctest::JpegBytes(Qt::red));
}

TEST(ElementClipboard, CutDeletesOnlyWhatItCopiedAndUndoBringsItBack)
{
    ClipboardFixture f;
    const int a = f.AddStoredPhoto(100, 100, 100, 50);
    f.Add(Element(kElementShape, 300, 100, 60, 60));
    f.Select({a});
    f.host.Deliver();
    ASSERT_TRUE(f.clipboard.Cut());
    // Cutting marks the element as disabled and keeps it in the list, so indices stay valid and
    // undo only has to clear the mark.
    EXPECT_EQ(f.controller->Elements()[size_t(a)]->m_disabled, 1);
    EXPECT_EQ(f.controller->Elements()[1]->m_disabled, 0);
    EXPECT_EQ(f.controller->Selected(), -1);
    EXPECT_TRUE(f.controller->MultiSelection().empty());
    EXPECT_EQ(Named(f.host.Deliver(), "1235"), (std::vector<Message>{{"1235", 0, 1}}));
    f.controller->Undo();
    EXPECT_EQ(f.controller->Elements()[size_t(a)]->m_disabled, 0);

    // Nothing selected: nothing copied, nothing cut.
    f.controller->SetSelected(-1);
    EXPECT_EQ(f.clipboard.Copy(), ElementClipboard::CopyResult::Nothing);
    EXPECT_FALSE(f.clipboard.Cut());
}

TEST(ElementClipboard, AnotherProgramsPathIsNeverRead)
{
    ClipboardFixture f;
    QTemporaryDir dir;
    const QString planted = dir.filePath("planted.tmp");
    f.Select({f.AddStoredPhoto(100, 100, 100, 50)});
    // The file is a complete one from WriteFile, so the refusal rests on its path and not on
    // damaged content.
    ASSERT_EQ(f.clipboard.WriteFile(planted), ElementClipboard::CopyResult::Written);
    // The clipboard takes ownership in setMimeData, so the object is not deleted here.
    auto* data = new QMimeData;
    // The clipboard data is the file path in UTF-8 with a closing zero byte.
    data->setData(ElementClipboard::kFormat, planted.toUtf8() + '\0');
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(f.clipboard.Paste());
    EXPECT_EQ(f.controller->Elements().size(), 1u);
    EXPECT_EQ(f.messages.Messages(), QStringList{"黏贴失败!"});
}

TEST(ElementClipboard, TheSelectionIsSavedAsPngWhateverTheName)
{
    ClipboardFixture f;
    const int a = f.AddStoredPhoto(100, 100, 60, 60);
    const int b = f.AddStoredPhoto(300, 100, 60, 60);
    f.Select({a, b});
    // The page is 400 mm wide for 800 units, which at 100 dpi gives about 1.97 dots a unit.
    EXPECT_DOUBLE_EQ(f.clipboard.OutputScale(), 100 * 400 / 25.4 / 800) << "album dots per page unit";
    QTemporaryDir dir;
    const QString path = dir.filePath("both.jpg");
    ASSERT_TRUE(f.clipboard.SaveSelectionAsPicture(path));
    const QByteArray bytes = doctest::ReadFile(path);
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    const QImage picture = QImage::fromData(bytes);
    // The extent runs from 100 to 300 + 60 = 360, so 260 units or about 512 pixels; the tolerance
    // of 2 allows for rounding at the edges.
    EXPECT_NEAR(picture.width(), 260 * f.clipboard.OutputScale(), 2) << "both elements' extent";

    // Saving again to the same path must replace the first picture: the width drops to about 118
    // pixels.
    f.Select({b});
    ASSERT_TRUE(f.clipboard.SaveSelectionAsPicture(path));
    EXPECT_NEAR(QImage::fromData(doctest::ReadFile(path)).width(), 60 * f.clipboard.OutputScale(), 2) << "one";
}

} // namespace
