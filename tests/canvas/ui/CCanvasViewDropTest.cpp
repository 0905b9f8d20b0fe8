/*
 * Sends synthetic Qt drag events to the real canvas window and checks which drops it takes and
 * what they leave on the page. A test makes a picture or text file in the fixture's temporary
 * folder, wraps it in a QMimeData and hands it to DragAndDrop, whose returned action tells whether
 * the window took it. The window needs the working storage in place before it appears and until it
 * is gone.
 */
#include "CanvasViewFixture.h"

#include "document/CurrentWorkingStorage.h"
#include "document/LibraryDragText.h"
#include "platform/NamedStorage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// The real canvas window on the wide album's empty slot 1 (an 800 x 400
// page), with a working storage for dropped photos.
struct DropViewFixture : CanvasViewFixture {
    // The member initialisers run first, so scope holds the storage before the body creates the
    // window.
    DropViewFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get()) { ShowSlot1(); }
    // The window goes while its working storage is still there.
    ~DropViewFixture() { view.reset(); }
    QString Picture(const QString& name)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::green);
        // 300 pixels at 300 dpi make one inch, 25.4 mm, which lands as 50.8 page units.
        image.setDotsPerMeterX(11811); // 300 dpi
        image.setDotsPerMeterY(11811);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Enter, move and drop at the client point, as a drag from elsewhere
    // does; the drop's answer.
    Qt::DropAction DragAndDrop(const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QWidget* target = view->viewport();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target, &move);
        // A refused move ends the drag here, as no drop follows one in a real drag.
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, keys);
        // The drop starts from the action the move settled on, not from the whole offered set.
        drop.setDropAction(move.dropAction());
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    // Declaration order matters: dir reads folder's path and scope takes storage's pointer.
    QTemporaryDir folder;
    QDir dir{folder.path()};
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
};

TEST(CanvasViewDrop, APhotoFromAFileManagerLandsOnThePage)
{
    DropViewFixture f;
    CanvasController& c = f.view->Controller();
    QMimeData data;
    // The comma and the space in the name must survive the way to the page.
    data.setUrls({QUrl::fromLocalFile(f.Picture("holiday, beach.png"))});
    const QPoint at = c.PageToClient(QPointF(200, 100));
    EXPECT_EQ(f.DragAndDrop(data, at), Qt::CopyAction);
    ASSERT_EQ(c.Elements().size(), 1u);
    const CRendImage& e = *c.Elements()[0];
    EXPECT_EQ(e.m_kind, kElementPhoto);
    // The drop point becomes the frame's left edge, give or take the rounding to whole client
    // pixels.
    EXPECT_NEAR(e.m_frameX, 200, 1);
    EXPECT_NEAR(e.m_frameWidth, 50.8, 1e-3);
    EXPECT_EQ(c.Selected(), 0);

    // On screen: the page shows the green photo where it was dropped.
    QCoreApplication::processEvents();
    const QImage shot = f.view->viewport()->grab().toImage();
    // The middle of the dropped photo: 200 + 50.8 / 2 = 225.4 across and 100 + 33.9 / 2 = 116.9
    // down.
    const QColor middle = shot.pixelColor(c.PageToClient(QPointF(225, 116)));
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 60);
}

TEST(CanvasViewDrop, ADropThatChangesNothingIsRefused)
{
    DropViewFixture f;
    CanvasController& c = f.view->Controller();
    QMimeData text;
    const QString notPicture = f.dir.filePath("notes.txt");
    {
        // The block closes the file, so its text is on disk before the drop reads it.
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello");
    }
    text.setUrls({QUrl::fromLocalFile(notPicture)});
    EXPECT_EQ(f.DragAndDrop(text, c.PageToClient(QPointF(200, 100))), Qt::IgnoreAction);

    std::unique_ptr<QMimeData> mask(library_drag::MakeMimeData({f.Picture("mask.png"), 3, -1}));
    EXPECT_EQ(f.DragAndDrop(*mask, c.PageToClient(QPointF(200, 100))), Qt::IgnoreAction) << "a mask over no element";
    EXPECT_TRUE(c.Elements().empty());
    // A refused drop must not leave an undo step either.
    EXPECT_EQ(c.UndoPosition(), 0);
}

TEST(CanvasViewDrop, ALibraryPhotoDraggedWithItsOwnTypeLands)
{
    DropViewFixture f;
    CanvasController& c = f.view->Controller();
    // This data comes from the library's own maker instead of file URLs, and its name again holds
    // a comma.
    std::unique_ptr<QMimeData> data(library_drag::MakeMimeData({f.Picture("a,b.png"), 1, -1}));
    EXPECT_EQ(f.DragAndDrop(*data, c.PageToClient(QPointF(300, 200))), Qt::CopyAction);
    ASSERT_EQ(c.Elements().size(), 1u);
    EXPECT_NEAR(c.Elements()[0]->m_frameY, 200, 1);
}

} // namespace
