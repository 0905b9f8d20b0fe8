/*
 * Works the real canvas window with synthetic mouse, keyboard, input method and menu events, then
 * checks the controller's state and the pixels grabbed from the viewport. The fixture puts one red
 * photo on the page as element 0; tests that need a shape, text or balloon set a tool mode and
 * insert it with the mouse as element 1. At the starting zoom a page unit is one client pixel, so
 * most points are written directly as page positions. Handles belong to the selected element, so a
 * test selects before it presses one.
 */
#include "CanvasViewFixture.h"
#include "tests/document/AlbumFixtures.h"

#include "document/CCanvasUndo.h"
#include "document/CommandIds.h"
#include "document/CurrentWorkingStorage.h"
#include "elements/composite/CCartoonElement.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/text/CArtfont.h"
#include "elements/text/ui/CPhotoManu.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// The real canvas window showing the wide album's slot 1, which holds a red
// photo at (100, 100) 200 x 100 on its 800 x 400 page.
struct ViewFixture : CanvasViewFixture {
    // Builds the page by hand: a JPEG on disk, a photo element that names it, a page that owns the
    // element, and a ring that owns the page. The ring must be in slot 1 before ShowSlot1, which
    // shows what the slot holds at that moment.
    ViewFixture()
    {
        const QString path = dir.path() + "/red.jpg";
        // 64 x 32 has the same 2:1 shape as the 200 x 100 frame, so the photo fills it
        // undistorted.
        doctest::WriteFile(path, doctest::JpegBytes(Qt::red, 64, 32));
        auto photo = doctest::Photo(platform::LocalPathToStored(path), kImageFromFile);
        photo->m_frameX = 100;
        photo->m_frameY = 100;
        // Frame, photo, crop and fit sizes are equal, so the picture is neither cropped nor offset
        // in its frame.
        photo->m_frameWidth = photo->m_photoWidth = photo->m_cropWidth = photo->m_fitWidth = 200;
        photo->m_frameHeight = photo->m_photoHeight = photo->m_cropHeight = photo->m_fitHeight = 100;
        photo->m_pixelWidth = 64;
        photo->m_pixelHeight = 32;
        auto page = std::make_unique<CCanvasUndo>();
        page->m_pageRect = IntRect{0, 0, 800, 400};
        // The page rectangle moved by (2, 25): 0 + 2, 0 + 25, 800 + 2, 400 + 25. The first test
        // finds the window at that place.
        page->m_pageExtent = IntRect{2, 25, 802, 425};
        page->m_pageWidth = 400;
        page->m_pageHeight = 200;
        page->m_elements.push_back(std::move(photo));
        // The draw order holds indexes into m_elements, here just the photo's.
        page->m_drawOrder = {0};
        auto ring = CAlbumData::MakeRing();
        // The page takes the last place of the new ring.
        ring->back() = std::move(page);
        album->SetPageSlot(1, std::move(ring));
        ShowSlot1();
    }
    // One fixed format without alpha lets two shots be compared whole and single pixels be
    // compared with plain colours.
    QImage Shot() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir;
};

TEST(CanvasView, ShowsThePageAndSelectsByClicking)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    EXPECT_EQ(f.view->geometry(), QRect(2, 25, 800, 400)) << "placed in the canvas area";
    QImage shot = f.Shot();
    // The photo went through lossy JPEG, so the colour is checked by limits and not for equality.
    EXPECT_GT(QColor(shot.pixel(150, 150)).red(), 240);
    EXPECT_LT(QColor(shot.pixel(150, 150)).green(), 60);

    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(c.Selected(), 0);
    EXPECT_EQ(c.MultiSelection(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(c.ToolMode(), TM_SELECT) << "the release ends the press";
    shot = f.Shot();
    // The handle stands 20 pixels above the middle of the top edge: x = 100 + 200 / 2, y = 100 -
    // 20.
    EXPECT_EQ(QColor(shot.pixel(200, 80)), QColor(Qt::green)) << "rotation handle";
    // The right edge is at 100 + 200 = 300 and its middle at 100 + 100 / 2 = 150.
    EXPECT_EQ(QColor(shot.pixel(300, 150)), QColor(Qt::white)) << "right side handle";

    // This point is outside the photo, which spans 100 to 300 across and 100 to 200 down, so the
    // click clears the selection.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_EQ(c.Selected(), -1);
    EXPECT_TRUE(c.MultiSelection().empty());
    EXPECT_NE(QColor(f.Shot().pixel(200, 80)), QColor(Qt::green));
}

TEST(CanvasView, DragArmsTheHandleUnderThePressAndShowsItsCursor)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    QWidget* vp = f.view->viewport();
    // The photo is selected first, so that the next press at its edge meets a handle.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(130, 130));
    ASSERT_EQ(c.Selected(), 0);

    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(300, 150));
    // The side handles count up from TM_SIZE_SIDE1, and the right one has index 1.
    EXPECT_EQ(c.ToolMode(), TM_SIZE_SIDE1 + 1) << "the right side handle";
    QTest::mouseMove(vp, QPoint(340, 160));
    EXPECT_EQ(vp->cursor().shape(), Qt::CrossCursor) << "a resize shows the cross while the button is down";
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(340, 160));
    EXPECT_EQ(c.ToolMode(), TM_SELECT);
    // The pointer went from x = 300 to 340, so the width grows from 200 to 240; the 10 pixels
    // downwards add nothing to it.
    EXPECT_FLOAT_EQ(c.Elements()[0]->m_frameWidth, 240) << "the right side followed the pointer";
    QTest::mouseMove(vp, QPoint(130, 130));
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeAllCursor);
    // The resized photo is 240 wide, which moves its rotation handle to x = 100 + 240 / 2 = 220.
    QTest::mouseMove(vp, QPoint(220, 80));
    // The rotation handle shows the program's curved arrow, not the cross.
    EXPECT_EQ(vp->cursor().shape(), Qt::BitmapCursor) << "rotation handle";
    const QImage arrow = vp->cursor().pixmap().toImage();
    ASSERT_FALSE(arrow.isNull());
    // The hot spot is the middle of the arrow's circle; the checks below read that empty middle
    // and a point 10 pixels above it.
    EXPECT_EQ(vp->cursor().hotSpot(), QPoint(16, 16));
    EXPECT_EQ(qAlpha(arrow.pixel(16, 16)), 0) << "the arrow curves round an empty middle";
    EXPECT_GT(qAlpha(arrow.pixel(16, 6)), 0) << "the arc at its top";
}

TEST(CanvasView, ZoomScrollsThePage)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    f.view->SetZoom(3);
    // The argument of SetZoom is a step and not a factor: step 3 shows the 800 x 400 page at 2.5,
    // which gives 2000 x 1000.
    EXPECT_EQ(c.PageBitmap().size(), QSize(2000, 1000));
    EXPECT_GT(f.view->horizontalScrollBar()->maximum(), 0);
    f.view->horizontalScrollBar()->setValue(500);
    EXPECT_EQ(c.ScrollPosition().x(), 500);
    EXPECT_EQ(c.LastScrollBar(), 0);
    // 100 page units at 2.5 lie at 250 - 500 on the window.
    EXPECT_EQ(c.PageToClient(QPointF(300, 0)).x(), 250);
    // At step 1 the page fits the window again, so the old scroll position of 500 must fall back
    // to zero with the bar's range.
    f.view->SetZoom(1);
    EXPECT_EQ(c.ScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(f.view->horizontalScrollBar()->maximum(), 0);
}

TEST(CanvasView, DrawsAShapeWithTheShapeTool)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    QWidget* vp = f.view->viewport();
    c.SetToolMode(TM_INSERT_SHAPE);
    // The shape to insert is read from the shared environment, so it is set before the press.
    Env().m_artShapeId = 701;
    const QImage before = f.Shot();
    // The spot is white beforehand, so a different colour there later comes from the new shape.
    EXPECT_EQ(QColor(before.pixel(550, 250)), QColor(Qt::white));

    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(500, 200));
    QTest::mouseMove(vp, QPoint(560, 260));
    QTest::mouseMove(vp, QPoint(600, 300));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(600, 300));
    ASSERT_EQ(c.Elements().size(), 2u);
    const CRendImage& shape = *c.Elements()[1];
    EXPECT_EQ(shape.m_kind, kElementShape);
    // The expected frame runs from the press point to the release point, both converted as the
    // canvas converts them.
    EXPECT_EQ(QRectF(shape.m_frameX, shape.m_frameY, shape.m_frameWidth, shape.m_frameHeight),
              QRectF(c.ClientToPage(QPoint(500, 200)), c.ClientToPage(QPoint(600, 300))));
    EXPECT_EQ(c.Selected(), 1);
    // The tool falls back to selecting after one shape, so the next press does not draw another.
    EXPECT_EQ(c.ToolMode(), TM_SELECT);
    EXPECT_NE(QColor(f.Shot().pixel(550, 250)), QColor(Qt::white)) << "the shape is drawn";

    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(550, 250));
    EXPECT_EQ(c.Selected(), 1) << "a double click on a shape keeps it selected";
}

TEST(CanvasView, TypesIntoTheTextUnderTheCaret)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    const QImage before = f.Shot();
    // The text tool's click makes a text and starts typing in it.
    c.SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(450, 220));
    ASSERT_EQ(c.Elements().size(), 2u);
    // The pointer leads into the controller's element list and is used to the end of the test, so
    // typing has to change this element in place and not swap it for another.
    auto* t = dynamic_cast<CArtfont*>(c.Elements()[1].get());
    ASSERT_TRUE(t);
    ASSERT_EQ(c.EditState(), 1);
    ASSERT_EQ(c.TypedText(), t);

    // The window's Del shortcut (the frame's delete command) does not take
    // the key from the text.
    int shortcutDeletes = 0;
    // Qt first offers a shortcut's key to the focused widget as an override event. If the widget
    // accepts it, the key arrives as an ordinary key press and the shortcut does not fire, so the
    // counter stays at 0.
    QShortcut del(QKeySequence(Qt::Key_Delete), f.view.get());
    QObject::connect(&del, &QShortcut::activated, [&] { ++shortcutDeletes; });

    QTest::keyClicks(f.view.get(), "Hi");
    QInputMethodEvent commit;
    // Text composed in an input method arrives as a commit string and not as key presses, so it
    // takes another way into the text than "Hi" does.
    commit.setCommitString(QStringLiteral("中文"));
    QCoreApplication::sendEvent(f.view.get(), &commit);
    EXPECT_EQ(t->m_text, platform::Gbk("Hi中文"));
    // The caret counts GBK bytes: "Hi" takes 2 and the two Chinese characters take 2 each, which
    // makes 6.
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 6);

    // Backspace takes away both bytes of the last character, so the caret goes from 6 to 4. Left
    // steps over the other Chinese character to 2, and Shift+Left goes on to 1 while selecting
    // byte 1, the "i".
    QTest::keyClick(f.view.get(), Qt::Key_Backspace);
    QTest::keyClick(f.view.get(), Qt::Key_Left);
    QTest::keyClick(f.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(t->m_text, platform::Gbk("Hi中"));
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 1);
    EXPECT_EQ(t->m_selStartChar, 1);
    EXPECT_EQ(t->m_selEndChar, 2);
    // With a selection, Delete removes the selected "i" and leaves the caret behind "H".
    QTest::keyClick(f.view.get(), Qt::Key_Delete);
    EXPECT_EQ(shortcutDeletes, 0);
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    // Return puts the two bytes of a line break at the caret, between "H" and the Chinese
    // character.
    EXPECT_EQ(t->m_text, platform::Gbk("H\r\n中"));
    EXPECT_NE(f.Shot(), before) << "the typed text is on the page";
    // The question goes through QWidget, where inputMethodQuery is public; the call is virtual, so
    // the view's own answer is tested.
    EXPECT_TRUE(static_cast<QWidget*>(f.view.get())->inputMethodQuery(Qt::ImEnabled).toBool());

    // A drag across "H" (the first line) selects it.
    auto at = [&](int k, float part) {
        // Finds the client point that lies the given part of the way across glyph k. The point
        // goes through the text's path first, then through the element's matrix, then to the
        // window, in the order of the nested coordinate systems.
        const CFontstyle& s = *t->m_styles[size_t(k)];
        const float x = s.m_glyphOriginX + part * float(s.m_glyphMetrics.gmCellIncX);
        QPointF p = t->MapPointOnPath(0, x, s.m_glyphOriginY - 4, 0, 0);
        // The matrix may be null, and then the path's point already is the page point.
        if (t->m_matrix)
            p = t->m_matrix->map(p);
        return c.PageToClient(p);
    };
    QWidget* vp = f.view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, at(0, 0.2f));
    EXPECT_EQ(c.ToolMode(), TM_TEXT_PRESS);
    QTest::mouseMove(vp, at(0, 0.9f));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(0, 0.9f));
    // The press in the left part of "H" counts as before it and the release in the right part as
    // after it, so the range runs from 0 to 1.
    EXPECT_EQ(t->m_selStartChar, 0);
    EXPECT_EQ(t->m_selEndChar, 1);
    EXPECT_EQ(c.EditState(), 1) << "typing goes on after the selection";

    QTest::keyClick(f.view.get(), Qt::Key_Escape);
    EXPECT_EQ(c.EditState(), 0);
    // Once typing ends the window must stop asking for text, or the input method would go on
    // catching keys meant for commands.
    EXPECT_FALSE(static_cast<QWidget*>(f.view.get())->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(CanvasView, ARightClickShowsTheMenuOfTheElementAndRunsItsChoice)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    QWidget* vp = f.view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(150, 150));
    ASSERT_EQ(c.Selected(), 0);

    // The menu that opens: its items as the canvas gave them; the delete
    // item chosen.
    QStringList texts;
    bool maskItemEnabled = true;
    // The open menu holds up sendEvent below until it closes, so its handling is queued beforehand
    // and runs inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            texts << a->text();
            // Items are told apart by the command number in their data, which does not depend on
            // the wording.
            if (a->data().toInt() == IDR_MASKCANCEL)
                maskItemEnabled = a->isEnabled();
            if (a->data().toInt() == IDC_DELETEIMAGE)
                chosen = a;
        }
        ASSERT_TRUE(chosen);
        // Return runs the active item and closes the menu, which lets the blocked sendEvent
        // return.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(150, 150), vp->mapToGlobal(QPoint(150, 150)));
    QCoreApplication::sendEvent(vp, &click);
    EXPECT_TRUE(texts.contains(QStringLiteral("裁剪区域取反"))) << "the photo's menu";
    EXPECT_FALSE(maskItemEnabled) << "the photo has no mask";
    // Deleting marks the element as disabled and keeps it in the list, so index 0 can still be
    // read here.
    EXPECT_EQ(c.Elements()[0]->m_disabled, 1) << "the chosen delete ran";
    EXPECT_EQ(c.Selected(), -1);
}

} // namespace

TEST(CanvasView, TypesIntoABalloonThroughTheInputMethod)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    // Input method queries go to the focused widget, so the window must be active and hold the
    // focus before they can be counted.
    f.view->activateWindow();
    f.view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    // Input methods ask the focused window whether it takes text only when
    // told that the answer changed.
    int asked = 0;
    struct QueryCounter : QObject {
        int* asked;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Counts just the queries that ask about ImEnabled; others, such as those for the
            // cursor's place, say nothing about typing being on or off.
            if (e->type() == QEvent::InputMethodQuery &&
                (static_cast<QInputMethodQueryEvent*>(e)->queries() & Qt::ImEnabled))
                ++*asked;
            // False passes the event on, so the view still answers it.
            return false;
        }
    } counter;
    counter.asked = &asked;
    f.view->installEventFilter(&counter);

    Env().m_artShapeId = 855;
    c.SetToolMode(TM_INSERT_CARTOON);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(500, 200));
    ASSERT_EQ(c.Elements().size(), 2u);
    auto* comic = dynamic_cast<CCartoonImage*>(c.Elements()[1].get());
    ASSERT_TRUE(comic);
    const CCartoonElement& balloon = *comic->m_balloons[0];
    // The balloon's frame is in the comic element's own coordinates, so its centre goes from there
    // to the page and then to the window.
    const QPoint centre = c.PageToClient(comic->LocalToPage(balloon.Frame().center()));
    // Inserting a balloon does not start typing, unlike the text tool's click; that takes the
    // double click below.
    EXPECT_EQ(c.TypedText(), nullptr);

    // Queries sent while the balloon was inserted must not count for the double click.
    asked = 0;
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, centre);
    // The typed text is the object the balloon owns, not an element of the page.
    ASSERT_EQ(c.TypedText(), balloon.m_text.get()) << "the double click starts typing in the balloon";
    EXPECT_GT(asked, 0) << "the input method was told";
    EXPECT_TRUE(static_cast<QWidget*>(f.view.get())->inputMethodQuery(Qt::ImEnabled).toBool());

    QTest::keyClicks(f.view.get(), "A");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QCoreApplication::sendEvent(f.view.get(), &commit);
    EXPECT_EQ(balloon.m_text->m_text, platform::Gbk("A中文"));

    asked = 0;
    QTest::keyClick(f.view.get(), Qt::Key_Escape);
    EXPECT_EQ(c.TypedText(), nullptr);
    EXPECT_GT(asked, 0) << "the input method was told that typing ended";
    f.view->removeEventFilter(&counter);
}

// Typing in a balloon: the balloon's own frame and handles show, in green,
// in place of the element's red frame and rotation handle.
TEST(CanvasView, ABalloonTypedInShowsItsOwnGreenFrame)
{
    ViewFixture f;
    CanvasController& c = f.view->Controller();
    QWidget* vp = f.view->viewport();
    Env().m_artShapeId = 855;
    c.SetToolMode(TM_INSERT_CARTOON);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(500, 200));
    ASSERT_EQ(c.Elements().size(), 2u);
    auto* comic = dynamic_cast<CCartoonImage*>(c.Elements()[1].get());
    ASSERT_TRUE(comic);
    const CCartoonElement& balloon = *comic->m_balloons[0];
    // The two rectangles are taken in client pixels, so the grabbed shots can be read at their
    // edges directly.
    const QRect element =
        QRectF(c.PageToClient(QPointF(comic->m_frameX, comic->m_frameY)),
               c.PageToClient(QPointF(comic->m_frameX + comic->m_frameWidth, comic->m_frameY + comic->m_frameHeight)))
            .normalized()
            .toRect();
    const QRect own = QRectF(c.PageToClient(comic->LocalToPage(balloon.Frame().topLeft())),
                             c.PageToClient(comic->LocalToPage(balloon.Frame().bottomRight())))
                          .normalized()
                          .toRect();
    // The bottom edges must lie well apart, because the colour checks below tell the two frames
    // apart by them and allow a pixel of error.
    ASSERT_GT(element.bottom() - own.bottom(), 10) << "the tip reaches below the balloon";
    // A line of the colour within a pixel of the point, across it.
    const auto near = [](const QImage& shot, int x, int y, QColor colour) {
        // The frame line is horizontal here, and rounding may put it one row higher or lower.
        for (int d = -1; d <= 1; ++d) {
            if (QColor(shot.pixel(x, y + d)) == colour)
                return true;
        }
        return false;
    };
    // Between the side and corner handles, clear of the lead line's handles.
    const int quarter = own.left() + 3 * own.width() / 4;
    // The rotation handle stands 20 pixels above the top edge, as on the photo.
    const QPoint knob(element.center().x(), element.top() - 20);

    QImage shot = f.Shot();
    EXPECT_TRUE(near(shot, quarter, element.bottom(), Qt::red)) << "the element's frame while it is selected";
    EXPECT_EQ(QColor(shot.pixel(knob)), QColor(Qt::green)) << "and its rotation handle";

    QTest::mouseDClick(vp, Qt::LeftButton, {}, c.PageToClient(comic->LocalToPage(balloon.Frame().center())));
    ASSERT_EQ(comic->m_editState, CCartoonImage::kEditText);
    ASSERT_EQ(comic->m_editedBalloon, 0);
    shot = f.Shot();
    EXPECT_TRUE(near(shot, quarter, own.bottom(), Qt::green)) << "the balloon's frame";
    EXPECT_EQ(QColor(shot.pixel(own.center().x(), own.bottom())), QColor(Qt::green)) << "its side handle";
    EXPECT_EQ(QColor(shot.pixel(own.right(), own.bottom())), QColor(Qt::green)) << "its corner handle";
    EXPECT_FALSE(near(shot, quarter, element.bottom(), Qt::red)) << "no element frame";
    EXPECT_NE(QColor(shot.pixel(knob)), QColor(Qt::green)) << "no rotation handle";
}

// A double click on a photo opens the photo processing dialog; greyscale and
// a quarter turn become a new picture in one undo step, and undo brings the
// old picture back.
TEST(CanvasView, EditsAPhotoThroughItsDialogAndUndoesIt)
{
    ViewFixture f;
    auto storage = platform::NamedStorage::CreateTemporary();
    // The edited picture is written as a stream into this storage, so it must be set before the
    // dialog opens.
    SetDocumentWorkingStorage(storage.get());
    CanvasController& c = f.view->Controller();
    const std::string before = c.Elements()[0]->m_name;
    int dialogs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<CPhotoManu*>(w);
            if (!d || !d->isVisible())
                continue;
            // Stopped before the clicks, so that a timeout during them cannot work the dialog a
            // second time.
            poll.stop();
            ++dialogs;
            QTest::mouseClick(qobject_cast<QPushButton*>(d->Control(1007)), Qt::LeftButton); // 灰度图
            QTest::mouseClick(qobject_cast<QPushButton*>(d->Control(1162)), Qt::LeftButton); // 翻转90度
            QTest::mouseClick(qobject_cast<QPushButton*>(d->Control(1)), Qt::LeftButton);    // OK
        }
    });
    // The timer starts before the double click, so it can find the dialog even while that call is
    // still busy showing it.
    poll.start(10);
    const int undos = c.UndoPosition();
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    QTRY_COMPARE(dialogs, 1);
    QCoreApplication::processEvents();

    const CRendImage& edited = *c.Elements()[0];
    EXPECT_NE(edited.m_name, before);
    EXPECT_TRUE(storage->StreamExists(edited.m_name));
    EXPECT_EQ(edited.m_storageKind, kImageFromStorage);
    EXPECT_EQ(QSizeF(edited.m_pixelWidth, edited.m_pixelHeight), QSizeF(32, 64)) << "turned a quarter";
    // A 32 x 64 picture fits the 200 x 100 frame at full height and a width of 50, centred at 100
    // + (200 - 50) / 2 = 175.
    EXPECT_EQ(QRectF(edited.m_frameX, edited.m_frameY, edited.m_frameWidth, edited.m_frameHeight),
              QRectF(175, 100, 50, 100))
        << "the turned photo fitted into the old frame";
    // Both changes were confirmed by one OK, so they make one undo step.
    EXPECT_EQ(c.UndoPosition(), undos + 1);
    // Copied because undo changes what the element holds, while redo is compared with this name
    // later.
    const std::string editedName = edited.m_name;
    f.view->viewport()->repaint();
    // The turned photo covers 175 to 225 across, so x = 200 is inside it while the earlier probe
    // at 150 no longer is.
    QColor shown(f.Shot().pixel(200, 150));
    EXPECT_NEAR(shown.red(), shown.green(), 3) << "grey";

    c.Undo();
    EXPECT_EQ(c.Elements()[0]->m_name, before);
    EXPECT_EQ(c.Elements()[0]->m_storageKind, kImageFromFile);
    f.view->viewport()->repaint();
    shown = QColor(f.Shot().pixel(150, 150));
    EXPECT_GT(shown.red(), 240);
    EXPECT_LT(shown.green(), 60);
    c.Redo();
    EXPECT_EQ(c.Elements()[0]->m_name, editedName) << "redo brings the edited picture back";
    EXPECT_EQ(c.Elements()[0]->m_pixelWidth, 32);
    // The local storage is destroyed before the fixture's window, so the document must let go of
    // it first.
    SetDocumentWorkingStorage(nullptr);
}
