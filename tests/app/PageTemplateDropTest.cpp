/*
 * Puts page templates onto a real canvas, first by calling the drop directly and then through the
 * table of readers that the canvas uses for library drags. The template files are built in memory
 * from a spec and written to a temporary folder, so a damaged one is made by leaving out its last
 * bytes. The reader table outlives the objects of a test, so the test that fills it also empties
 * it.
 */
#include "app/PageTemplateDrop.h"

#include "app/DocumentCommands.h"
#include "canvas/CanvasTemplateReaders.h"
#include "document/CFolvexDoc.h"
#include "document/LibraryDragText.h"
#include "tests/app/DocumentFakes.h"

#include "document/CCanvasUndo.h"
#include "library/PageTemplateApply.h"

#include "MessageRecorder.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/library/PageTemplateTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

// A template dropped on the canvas's page is one undo step; a damaged one
// says so once and leaves the page and the undo ring as they were.
TEST(PageTemplateDrop, AppliesInOneUndoStepAndADamagedFileChangesNothing)
{
    canvastest::CanvasFixture f;
    MessageRecorder messages;
    QTemporaryDir dir;
    CanvasController& canvas = *f.controller;
    f.Add(canvastest::Element(1, 10, 10, 50, 50));
    // Origin 0 marks the element as part of a page template, which is why the good drop below
    // disables it.
    SetElementOrigin(*canvas.Elements()[0], 0);

    const auto element = MakeElement(20, 10, 40, 20);
    TemplateSpec spec;
    spec.kind = 5;
    spec.baseName.clear();
    // The spec keeps raw pointers, so element has to live until TemplateBytes has run.
    spec.elements = {element.get()};
    const QByteArray bytes = TemplateBytes(spec);
    const QString cut = dir.filePath("cut.mbk");
    // Just the last two bytes are missing, so the fault lies at the very end, and whatever was
    // read before it must not reach the page.
    WriteBytesTo(cut, bytes.left(bytes.size() - 2));
    EXPECT_EQ(DropPageTemplate(canvas, cut, -1, 1, nullptr), 0);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_EQ(canvas.Elements().size(), 1u);
    EXPECT_EQ(canvas.Elements()[0]->m_disabled, 0);
    // The failed drop must not take an undo step; the good one that follows on the same canvas
    // then stands at position 1.
    EXPECT_EQ(canvas.UndoPosition(), 0);

    const QString good = dir.filePath("good.mbk");
    WriteBytesTo(good, bytes);
    ASSERT_EQ(DropPageTemplate(canvas, good, -1, 1, nullptr), 1);
    ASSERT_EQ(canvas.Elements().size(), 2u);
    EXPECT_EQ(canvas.Elements()[0]->m_disabled, 1) << "the old template's element";
    EXPECT_EQ(ElementOrigin(*canvas.Elements()[1]), 0);
    EXPECT_EQ(canvas.UndoPosition(), 1);
    EXPECT_FALSE(canvas.PageBitmap().isNull());

    canvas.Undo();
    EXPECT_EQ(canvas.Elements().size(), 1u);
    EXPECT_EQ(canvas.Elements()[0]->m_disabled, 0);
}

namespace {

// Answers every callback with nothing: DocumentCommands needs a host to be built, and applying a
// template here depends on none of its calls.
class QuietHost : public DocumentCommandHost {
public:
    void StoreCanvasPage() override {}
    void StoreCanvasPageKeepingTyping() override {}
    QString AlbumPath() const override { return {}; }
    void SetAlbumPath(const QString&) override {}
    void PostInitPages() override {}
    void AlbumChanging() override {}
    void AlbumReplaced() override {}
    void ShowOpenedFirstPage() override {}
    void RefillThumbnailPane() override {}
    void UpdatePageLabel() override {}
    void AddRecentFile(const QString&) override {}
};

} // namespace

// The canvas's drops reach the library's readers once the main view has
// installed them; the drop text is the library drag's.
TEST(PageTemplateDrop, InstalledReadersTakeTheDropText)
{
    canvastest::CanvasFixture f;
    MessageRecorder messages;
    QTemporaryDir dir;
    const auto element = MakeElement(20, 10, 40, 20);
    TemplateSpec spec;
    spec.baseName.clear();
    spec.elements = {element.get()};
    const QString path = dir.filePath("t.mbk");
    WriteBytesTo(path, TemplateBytes(spec));

    CFolvexDoc doc;
    QuietHost host;
    shelltest::FakeDialogs dialogs;
    DocumentCommands commands(doc, host, dialogs);
    InstallCanvasTemplateReaders(&commands);
    const auto& readers = GetCanvasTemplateReaders();
    ASSERT_TRUE(readers.applyPageTemplate && readers.loadPictureTemplate && readers.loadCombinedPicture);
    // Category 0 without a sample album beside it: the template itself.
    EXPECT_EQ(readers.applyPageTemplate(*f.controller, library_drag::Build({path, 6, 0}), 1), 1);
    EXPECT_EQ(f.controller->Elements().size(), 1u);
    EXPECT_EQ(readers.applyPageTemplate(*f.controller, QStringLiteral("no comma"), 1), 0);
    EXPECT_FALSE(readers.loadCombinedPicture(dir.filePath("none.blk")));
    // The table was given the address of the local commands, so it is emptied before that object
    // goes away.
    InstallCanvasTemplateReaders(nullptr);
    EXPECT_FALSE(GetCanvasTemplateReaders().applyPageTemplate);
}
