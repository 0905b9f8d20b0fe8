/*
 * Writes page and picture templates from a live canvas to files, then takes them back in, either
 * with the library reader or by dropping them on a canvas, and compares what arrives. The fixture
 * supplies a temporary working storage for the pictures and installs the template readers the
 * canvas needs for a drop. Each test builds its elements, saves, and then reads into a fresh
 * storage, a second photo or an emptied page, so that what is found must have come through the
 * file.
 */
#include "tests/canvas/MouseFixture.h"
#include "tests/document/AlbumFixtures.h"

#include "app/ui/CanvasExchangeCommands.h"
#include "canvas/CanvasDropTarget.h"
#include "canvas/CanvasTemplateReaders.h"
#include "canvas/PageTemplateWriter.h"
#include "document/CCanvasUndo.h"
#include "document/CModelArea.h"
#include "document/CurrentWorkingStorage.h"
#include "library/PageTemplateFile.h"
#include "platform/NamedStorage.h"
#include "tests/support/MessageRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Templates written by the canvas and read back by the library's readers.
struct RoundTripFixture : MouseFixture {
    RoundTripFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get())
    {
        album->m_typeName = "A4";
        CanvasExchangeCommands::InstallTemplateReaders();
    }
    // The readers are set through a free function and outlive the fixture, so they are taken out
    // again here.
    ~RoundTripFixture() { SetCanvasTemplateReaders({}); }
    // A reference to a new stream of the storage holding a small picture.
    void StoredPicture(CResImage& r, const std::string& name, QColor colour)
    {
        storage->CreateStream(name)->write(doctest::PictureBytes(colour, 8, 8, "PNG"));
        r.m_name = name;
        r.m_mode = 2;
        r.m_sourceKind = kImageFromStorage;
    }
    // Declared before scope, which is built from its raw pointer: members are destroyed in reverse
    // order, so the scope ends while the storage still exists.
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
    QTemporaryDir dir;
    velmora::test::MessageRecorder messages;
};

TEST(TemplateRoundTrip, APageTemplateReadsBackFieldForField)
{
    RoundTripFixture f;
    CanvasController& c = *f.controller;
    const int photo = f.AddPhoto(100, 50, 200, 100, 15);
    f.StoredPicture(c.Elements()[size_t(photo)]->m_frame, "frame.png", Qt::blue);
    f.Add(Element(kElementShape, 400, 200, 100, 40));
    c.SetBasePicture(c.BasePicture(), 1);
    const QString path = f.dir.filePath("t.mbk");
    ASSERT_EQ(PageTemplateWriter(c).Save(PageTemplateWriter::kActive, path), PageTemplateWriter::Result::Written);

    // A storage of its own, so the frame picture can only be found in it if the file carried the
    // bytes.
    auto into = platform::NamedStorage::CreateTemporary();
    PageTemplate read;
    QString message;
    ASSERT_EQ(ReadPageTemplate(path, into.get(), read, &message), TemplateReadStatus::Read) << message.toStdString();
    EXPECT_EQ(read.version, "Version 3");
    EXPECT_EQ(read.albumTypeName, "A4");
    EXPECT_EQ(read.pageWidth, 400);
    EXPECT_EQ(read.pageHeight, 200);
    const CCanvasUndo& page = *read.content;
    // The photo comes back as an empty slot and the shape as an element, which is why each list
    // holds one entry.
    ASSERT_EQ(page.m_templateSlots.size(), 1u);
    const CModelArea& slot = *page.m_templateSlots[0];
    // Lengths are stored at half the canvas values: 100, 50, 200, 100 become 50, 25, 100, 50, and
    // the shape's 400 becomes 200. The angle is not scaled.
    EXPECT_EQ(QRectF(slot.m_x, slot.m_y, slot.m_width, slot.m_height), QRectF(50, 25, 100, 50));
    EXPECT_EQ(slot.m_rotation, 15);
    EXPECT_EQ(doctest::ReadFile(into->StreamFilePath(slot.m_frame.m_name)),
              doctest::PictureBytes(Qt::blue, 8, 8, "PNG"))
        << "the frame picture travelled with the template";
    ASSERT_EQ(page.m_elements.size(), 1u);
    EXPECT_EQ(page.m_elements[0]->m_kind, kElementShape);
    EXPECT_EQ(page.m_elements[0]->m_frameX, 200);
}

TEST(TemplateRoundTrip, APictureTemplateDroppedOnAPhotoGivesItMaskAndFrame)
{
    RoundTripFixture f;
    CanvasController& c = *f.controller;
    const int from = f.AddPhoto(100, 50, 200, 100);
    CRendImage& source = *c.Elements()[size_t(from)];
    f.StoredPicture(source.m_mask, "mask.png", Qt::white);
    f.StoredPicture(source.m_frame, "frame.png", Qt::red);
    source.m_transparency = 25;
    c.SetSelected(from);
    const QString path = f.dir.filePath("p.pmf");
    ASSERT_TRUE(PageTemplateWriter(c).SavePictureTemplate(path));

    const int to = f.AddPhoto(400, 200, 100, 100);
    CanvasDropTarget target(c);
    // The point lies inside the second photo (400 to 500 across, 200 to 300 down) and outside the
    // first, so the hit decides which one is changed.
    ASSERT_TRUE(target.DropLibraryItem({path, 9, -1}, {450, 250}));
    const CRendImage& e = *c.Elements()[size_t(to)];
    EXPECT_EQ(e.m_transparency, 25);
    ASSERT_FALSE(e.m_mask.m_name.empty());
    EXPECT_EQ(doctest::ReadFile(f.storage->StreamFilePath(e.m_mask.m_name)),
              doctest::PictureBytes(Qt::white, 8, 8, "PNG"));
    EXPECT_EQ(doctest::ReadFile(f.storage->StreamFilePath(e.m_frame.m_name)),
              doctest::PictureBytes(Qt::red, 8, 8, "PNG"));
}

TEST(TemplateRoundTrip, APageTemplateDroppedOnAnEmptyPageGivesItsSlots)
{
    RoundTripFixture f;
    CanvasController& c = *f.controller;
    f.AddPhoto(100, 50, 200, 100);
    const QString path = f.dir.filePath("t.mbk");
    ASSERT_EQ(PageTemplateWriter(c).Save(PageTemplateWriter::kFixed, path), PageTemplateWriter::Result::Written);
    // Without this the photo would still be on the page, and the drop would not meet an empty one.
    c.ClearElements();
    CanvasDropTarget target(c);
    ASSERT_TRUE(target.DropLibraryItem({path, 6, 1}, {200, 100}));
    ASSERT_EQ(c.Slots().size(), 1u);
    EXPECT_EQ(c.UndoPosition(), 1) << "one undo step";
}

} // namespace
