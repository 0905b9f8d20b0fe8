// What a new user meets in the running program: window size, photos from
// cameras, keys, titles, tips and the status bar, through the real windows.
#include "KilledChild.h"
#include "MessageRecorder.h"
#include "OtherCopy.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/imaging/CameraJpeg.h"

#include "app/AlbumLock.h"
#include "app/CommandActions.h"
#include "app/DocumentCommands.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/RibbonBar.h"
#include "app/ui/RibbonGallery.h"
#include "canvas/CPromptMessage.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CAlbumData.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "document/ImageLoader.h"
#include "document/LibraryDragText.h"
#include "document/ui/AlbumProgressDialog.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CBSpline.h"
#include "imaging/BitmapEffects.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using camerajpeg::HalvesJpeg;
using velmora::test::OtherCopy;
using camerajpeg::WithExifOrientation;

// The limits are wide because JPEG coding and scaling shift pure colours a little. White fails
// this test and the blue one alike, since its red and blue are both 255.
bool IsRedish(QRgb c)
{
    return qRed(c) > 180 && qBlue(c) < 90;
}
// No pixel can pass both tests: each wants more than 180 in the channel where the other wants less
// than 90.
bool IsBlueish(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 90;
}

// The frame, view, document, canvas, recorder, dialogs and temporary folder used below come from
// the base class; this class adds shortcuts for dropping photos and for measuring elements.
class NewUser : public shelltest::RunningProgram {
protected:
    QWidget* viewport() { return view->CanvasView()->viewport(); }

    // Drops the file as the photo list drags it, at the viewport point.
    bool dropPhoto(const QString& path, QPoint at)
    {
        // The events carry a bare pointer to this data, so it has to live until the drop has been
        // handled.
        std::unique_ptr<QMimeData> data(library_drag::MakeMimeData({path, kElementPhoto, -1}));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &drop);
        QApplication::processEvents();
        // False when the drop was refused, for example after a No to the low-resolution question.
        return drop.isAccepted();
    }
    // The canvas's list holds the element, so ask again after a page turn or after reopening an
    // album instead of keeping the reference. An index past the end makes at() throw.
    CRendImage& element(int i = 0) { return *canvas().Elements().at(size_t(i)); }
    // The element's frame as shares of the shown spread.
    QRectF share(const CRendImage& e)
    {
        // Dividing by the spread's size takes the window's scale out. On a spread of 600 by 400, a
        // frame at 30, 40 sized 90 by 60 gives 0.05, 0.1, 0.15 and 0.15, and a spread shown twice
        // as large gives the same shares.
        const IntRect& s = canvas().AlbumParam().m_spreadRect;
        const double w = s.right - s.left, h = s.bottom - s.top;
        return QRectF(e.m_frameX / w, e.m_frameY / h, e.m_frameWidth / w, e.m_frameHeight / h);
    }
    // Key events meant for shortcuts need an active window. A failed ASSERT here returns from this
    // helper, not from the test that called it.
    void activate()
    {
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
};

// Allows half a percent of the spread, 3 units on one 600 wide, for rounding when a frame is
// placed for another window size.
void ExpectSameShare(const QRectF& a, const QRectF& b, const char* where)
{
    EXPECT_NEAR(a.x(), b.x(), 0.005) << where;
    EXPECT_NEAR(a.y(), b.y(), 0.005) << where;
    EXPECT_NEAR(a.width(), b.width(), 0.005) << where;
    EXPECT_NEAR(a.height(), b.height(), 0.005) << where;
}

} // namespace

// A new window size places every page for it: the shown one at once, one
// shown before and one never shown yet, and a click lands on what is shown.
TEST_F(NewUser, AResizedWindowKeepsTheElementsOnTheirPlaceOfThePage)
{
    // Leaves any maximised state first, so that the sizes set here and below really take effect.
    frame->showNormal();
    frame->resize(1000, 720);
    QApplication::processEvents();
    frame->OnCommand(ID_NEXT_PAGE);
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_EQ(doc->m_currentSlot, 2);
    // This element stays behind on slot 2 while the window is resized with slot 1 on the canvas.
    // It shows that a page out of view is placed for the new size as well.
    canvas().AppendElementOnTop(canvastest::Element(kElementShape, 30, 40, 90, 60));
    const QRectF later = share(element());
    frame->OnCommand(ID_PREVIOUS_PAGE);
    canvas().AppendElementOnTop(canvastest::Element(kElementShape, 50, 20, 120, 80));
    canvas().RenderPage(1, 1, 1, 1);
    const QRectF before = share(element());
    const int spreadWidth = canvas().AlbumParam().m_spreadRect.right - canvas().AlbumParam().m_spreadRect.left;

    frame->resize(1280, 1000);
    QApplication::processEvents();
    // Guards the comparisons below: if the spread had kept its size, the shares would agree
    // without anything having been placed anew.
    ASSERT_NE(canvas().AlbumParam().m_spreadRect.right - canvas().AlbumParam().m_spreadRect.left, spreadWidth)
        << "the page is shown larger";
    ExpectSameShare(share(element()), before, "shown page");
    // The centre is read after the resize, so the click checks that drawing and hit testing use
    // the same new geometry.
    const QPointF centre = element().FrameCentre();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, canvas().PageToClient(centre));
    EXPECT_EQ(canvas().Selected(), 0) << "a click on the shown element takes it";

    frame->OnCommand(ID_NEXT_PAGE);
    ExpectSameShare(share(element()), later, "page not shown before");
    frame->OnCommand(ID_PREVIOUS_PAGE);
    ASSERT_EQ(canvas().Elements().size(), 1u);
    ExpectSameShare(share(element()), before, "page shown again");
}

// Qt's reading of the EXIF orientation and the element's orientation code
// turn a camera's picture alike, for each of the eight orientations.
TEST_F(NewUser, EveryExifOrientationHasTheElementCodeThatShowsItUpright)
{
    // Unequal sides and a gradient in both directions make each turn or flip of this picture look
    // different, so a wrong code cannot pass by symmetry.
    QImage stored(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x)
            stored.setPixel(x, y, qRgb(x * 40, y * 60, 200));
    }
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    stored.save(&png, "JPEG", 100);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QByteArray bytes = WithExifOrientation(png.data(), orientation);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        // Code 0 means the stored picture is already upright. Other codes are one more than the
        // number RotateFlipBitmap takes, so code 1 calls it with 0.
        const int code = PictureOrientationCode(device);
        // Reading the code must leave the device at its start, because DecodePicture reads from
        // there next.
        EXPECT_EQ(device.pos(), 0) << orientation;
        QImage asStored = DecodePicture(device);
        ASSERT_FALSE(asStored.isNull());
        if (code != 0)
            RotateFlipBitmap(code - 1, &asStored);
        // Decoding has used up the device, so it is rewound for the second reading. QImageReader
        // ignores the EXIF orientation unless auto transform is switched on.
        device.seek(0);
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        ASSERT_EQ(asStored.size(), upright.size()) << orientation;
        // Both sides come from the same JPEG bytes, so the pixels are compared exactly. The size
        // is checked first: a quarter turn makes 6 by 4 into 4 by 6.
        EXPECT_EQ(asStored.convertToFormat(QImage::Format_RGB32), upright.convertToFormat(QImage::Format_RGB32))
            << "orientation " << orientation << ", code " << code;
    }
}

// A phone's portrait photo (stored landscape, EXIF 6) is upright in the
// photo list and on the page, and a 72-dpi camera photo larger than the
// page comes in fitted to the page in view.
TEST_F(NewUser, ACameraPhotoIsUprightInTheListAndOnThePageAndFitsThePage)
{
    const QString path = dir.filePath(QStringLiteral("手机.jpg"));
    // The stored picture is red on the left and blue on the right. EXIF 6 asks for a quarter turn
    // clockwise, which brings the left half to the top and makes 4000 by 3000 into 3000 by 4000.
    doctest::WriteFile(path, WithExifOrientation(HalvesJpeg(4000, 3000), 6));
    CImageListView* list = view->ImageList();
    list->m_kind = 1;
    list->m_folder = dir.path();
    list->FillList();
    // The pane already ran its own list at the start, so the wait asks for exactly the one file of
    // this folder as well as for a stopped worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->WorkerRunning() && list->m_loadedCount == 1; }, 10000));
    const QImage thumb = list->Thumb(0);
    ASSERT_FALSE(thumb.isNull());
    // Upright: red above blue (the left half turned to the top), fitted
    // taller than wide on the white tile.
    EXPECT_TRUE(IsRedish(thumb.pixel(thumb.width() / 2, thumb.height() / 4)));
    EXPECT_TRUE(IsBlueish(thumb.pixel(thumb.width() / 2, thumb.height() * 3 / 4)));
    // A portrait picture leaves white at the sides of its tile. This point close to the left edge
    // would be coloured if the thumbnail had been stretched or left lying.
    EXPECT_EQ(thumb.pixel(thumb.width() / 8, thumb.height() / 2), qRgb(255, 255, 255));

    frame->OnCommand(ID_NEXT_PAGE);
    // The reply stands ready so that a low-resolution question could not refuse the drop. The
    // empty message list below then shows that none was asked.
    messages.QueueReply(platform::IDYES);
    ASSERT_TRUE(dropPhoto(path, viewport()->rect().center()));
    ASSERT_EQ(canvas().Elements().size(), 1u);
    const CRendImage& photo = element();
    EXPECT_EQ(photo.OrientationCode(), 1);
    // Pixel sizes are those of the upright picture, so width and height are swapped against the
    // stored file.
    EXPECT_EQ(photo.m_pixelWidth, 3000);
    EXPECT_EQ(photo.m_pixelHeight, 4000);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    // Inside the page in view, taller than wide as the photo shows.
    const IntRect page = canvas().AlbumParam().GetPageRect(*doc->GetAlbum());
    const QRectF f(photo.m_frameX, photo.m_frameY, photo.m_frameWidth, photo.m_frameHeight);
    EXPECT_GE(f.left(), page.left - 0.5);
    EXPECT_GE(f.top(), page.top - 0.5);
    EXPECT_LE(f.right(), page.right + 0.5);
    EXPECT_LE(f.bottom(), page.bottom + 0.5);
    EXPECT_NEAR(f.height() / f.width(), 4.0 / 3.0, 0.01);
    // The larger of the two ratios is 1 when the photo touches the page in one direction. Together
    // with the limits above, it is neither too large nor needlessly small.
    EXPECT_NEAR(std::max(f.height() / (page.bottom - page.top), f.width() / (page.right - page.left)), 1.0, 0.01);

    // The page shows it upright too: red above blue.
    QImage shown = viewport()->grab().toImage();
    // The samples lie a quarter of the height in from the top and from the bottom, in the middle
    // of each colour half and far from the border between them.
    const QPoint top = canvas().PageToClient(QPointF(f.center().x(), f.top() + f.height() / 4));
    const QPoint bottom = canvas().PageToClient(QPointF(f.center().x(), f.bottom() - f.height() / 4));
    // PageToClient gives widget points while the grabbed image is in device pixels. At a ratio of
    // 2, point 100, 50 is read at pixel 200, 100.
    const qreal ratio = shown.devicePixelRatio();
    EXPECT_TRUE(IsRedish(shown.pixel(top * ratio))) << std::hex << shown.pixel(top * ratio);
    EXPECT_TRUE(IsBlueish(shown.pixel(bottom * ratio))) << std::hex << shown.pixel(bottom * ratio);
}

// The low-resolution question still asks about a photo that is small at
// its real resolution, however it is placed.
TEST_F(NewUser, ASmallPhotoStillAsksTheLowResolutionQuestion)
{
    const QString path = dir.filePath(QStringLiteral("小.jpg"));
    doctest::WriteFile(path, HalvesJpeg(40, 30, 600));
    frame->OnCommand(ID_NEXT_PAGE);
    // No to the question must refuse the drop and leave the page empty; exactly one question is
    // expected.
    messages.QueueReply(platform::IDNO);
    EXPECT_FALSE(dropPhoto(path, viewport()->rect().center()));
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("图像太小，将按低分辨率调入，是否继续(Y/N)")});
    EXPECT_TRUE(canvas().Elements().empty());
}

// A click on a photo that moves nothing takes no undo step and leaves the
// album unchanged, wherever on the photo it lands.
TEST_F(NewUser, APlainClickOnAPhotoChangesNothing)
{
    const QString path = dir.filePath(QStringLiteral("花.jpg"));
    doctest::WriteFile(path, HalvesJpeg(600, 400, 150));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_TRUE(dropPhoto(path, viewport()->rect().center() - QPoint(100, 80)));
    // The drop itself changed the album and may have added undo steps, so the flag is cleared and
    // the position noted here. Whatever differs later comes from the clicks.
    doc->SetModifiedFlag(false);
    const int steps = canvas().UndoPosition();
    const CRendImage& photo = element();
    const QRectF f(photo.m_frameX, photo.m_frameY, photo.m_frameWidth, photo.m_frameHeight);
    struct Place {
        const char* name;
        QPointF at;
    };
    // Two of the places lie one unit inside the frame's edge, where a click comes closest to
    // grabbing the border instead of the picture.
    const Place places[] = {
        {"middle", f.center()},
        {"near a corner", f.topLeft() + QPointF(1, 1)},
        {"near a side", QPointF(f.right() - 1, f.center().y())},
        {"inside, off the middle", f.center() + QPointF(f.width() / 5, f.height() / 5)},
    };
    for (const Place& place : places) {
        // The second click lands on a photo that is selected already, which is a different case
        // from the click that selects it.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(viewport(), Qt::LeftButton, {}, canvas().PageToClient(place.at));
            QApplication::processEvents();
            EXPECT_EQ(canvas().UndoPosition(), steps) << place.name << ' ' << click;
            EXPECT_FALSE(doc->IsModified()) << place.name << ' ' << click;
        }
    }
    // Compared exactly, since even a tiny shift of the frame would be a change.
    EXPECT_EQ(QRectF(photo.m_frameX, photo.m_frameY, photo.m_frameWidth, photo.m_frameHeight), f);
}

TEST_F(NewUser, TheWindowTitleNamesTheAlbumAndMarksUnsavedChanges)
{
    frame->UpdateTitle();
    // [*] is Qt's placeholder in a window title: windowTitle() returns it as it stands, and the
    // window shows an asterisk there while isWindowModified() is true. The text is therefore the
    // same for saved and unsaved albums.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("无标题[*] - Velmora"));
    EXPECT_FALSE(frame->isWindowModified());
    frame->OnCommand(ID_NEXT_PAGE);
    // Recording an undo step with true marks the album as changed, without any real edit.
    canvas().PushUndo(true);
    frame->UpdateTitle();
    EXPECT_TRUE(frame->isWindowModified());

    dialogs.savePath = dir.filePath(QStringLiteral("旅行.vlm"));
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(dialogs.savePath));
    // The idle update shows it without a call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isWindowModified(); }, 2000));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("旅行[*] - Velmora"));
}

// Page keys turn pages unless a text is typed into; Ctrl+Y redoes.
TEST_F(NewUser, PageKeysTurnPagesAndCtrlYRedoes)
{
    activate();
    const int last = doc->GetAlbum()->GetLastSlot();
    struct Case {
        Qt::Key key;
        int slot;
    };
    // The cases build on each other, each starting on the slot the one before left: 0, 1, 2, 1,
    // the last slot and back to 0. Their order cannot be changed freely.
    for (const Case& c : {Case{Qt::Key_PageDown, 1}, Case{Qt::Key_PageDown, 2}, Case{Qt::Key_PageUp, 1},
                          Case{Qt::Key_End, last}, Case{Qt::Key_Home, 0}}) {
        QTest::keyClick(frame, c.key);
        EXPECT_EQ(doc->m_currentSlot, c.slot) << QKeySequence(c.key).toString().toStdString();
    }

    QTest::keyClick(frame, Qt::Key_PageDown);
    canvas().AppendElementOnTop(canvastest::Element(kElementShape, 30, 40, 90, 60));
    canvas().PushUndo(true);
    // The undo step was recorded with x at 30 and the frame is moved directly afterwards. Undo
    // must therefore bring back 30, and redo must return to 70.
    canvas().Elements().front()->m_frameX = 70;
    QApplication::processEvents(); // the undo state reaches the main view
    // A disabled action does not answer its shortcut, so the states are refreshed before the key.
    // The same goes for Ctrl+Y below, as there is nothing to redo until the undo has run.
    frame->UpdateCommandStates();
    QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(element().m_frameX, 30);
    QApplication::processEvents();
    frame->UpdateCommandStates();
    QTest::keyClick(frame, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(element().m_frameX, 70);

    // While typing, Home and End move the caret, not the page.
    canvas().SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().center() + QPoint(0, 100));
    ASSERT_NE(canvas().TypedText(), nullptr);
    QTest::keyClicks(view->CanvasView(), QStringLiteral("ab"));
    QTest::keyClick(view->CanvasView(), Qt::Key_End);
    // Page Down is held back while typing too, so slot 1 stays in view.
    QTest::keyClick(view->CanvasView(), Qt::Key_PageDown);
    EXPECT_EQ(doc->m_currentSlot, 1);
}

// Ctrl+V while typing pastes the clipboard's text at the caret, as the
// typing menu's paste does.
TEST_F(NewUser, CtrlVPastesIntoTheTextBeingTyped)
{
    activate();
    frame->OnCommand(ID_NEXT_PAGE);
    canvas().SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().center());
    ASSERT_NE(canvas().TypedText(), nullptr);
    QTest::keyClicks(view->CanvasView(), QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    QTest::keyClick(view->CanvasView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_NE(canvas().TypedText(), nullptr);
    // The caret stands behind the typed letters, so the paste is added after them. Shift+Insert is
    // a second key for the same paste and adds the text once more.
    EXPECT_EQ(canvas().TypedText()->m_text, "abXY");
    QTest::keyClick(view->CanvasView(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(canvas().TypedText()->m_text, "abXYXY");
    // The clipboard is shared by the whole process, so later tests should not find this text in
    // it.
    QApplication::clipboard()->clear();
}

// Qt's own buttons speak the program's language.
TEST_F(NewUser, StandardButtonsAreInChinese)
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // Compares the first character alone, so a mnemonic such as (&Y) after the word does not
    // matter.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().left(1), QStringLiteral("是"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().left(1), QStringLiteral("否"));
}

TEST_F(NewUser, NoRibbonButtonCarriesAPlaceholderLabel)
{
    // Matches a label that is nothing but Button and digits: Button12 is caught, while Button or
    // Button12 with more text is not.
    const QRegularExpression placeholder(QStringLiteral("^Button\\d+$"));
    // Every category is shown once, so that all of its panels are built.
    RibbonBar* ribbon = frame->Ribbon();
    // Categories are numbered from 1 up to and including the count of names.
    for (int category = 1; category <= int(ribbon->CategoryNames().size()); ++category)
        ribbon->SetActiveCategory(category);
    const auto buttons = ribbon->findChildren<QToolButton*>();
    // Without this check an empty list would let the loop below pass without testing a label.
    ASSERT_FALSE(buttons.isEmpty());
    for (const QToolButton* b : buttons)
        EXPECT_FALSE(placeholder.match(b->text()).hasMatch()) << b->toolTip().toStdString();
    for (int id : {IDC_PHOTOSETTRANSPARENT, IDC_RESETPHOTOCOLOR, IDD_PHOTOSIZE})
        EXPECT_FALSE(placeholder.match(frame->Actions().Action(id)->text()).hasMatch()) << id;
}

// The status bar shows the selected photo's size after a drop, after
// another selection and after a flip, never negative.
TEST_F(NewUser, TheStatusBarSizeFollowsTheSelection)
{
    const QString path = dir.filePath(QStringLiteral("叶.jpg"));
    doctest::WriteFile(path, HalvesJpeg(600, 300, 150));
    frame->OnCommand(ID_NEXT_PAGE);
    const float mm = canvas().AlbumParam().GetMmPerPixel();
    // Builds the text the way the pane should show it: the size in millimetres without its sign,
    // cut off rather than rounded. A frame width of -60 at 0.5 mm per pixel gives 30, and 30.9 mm
    // also gives 30.
    auto expected = [&](const CRendImage& e) {
        return QStringLiteral("%1x%2毫米")
            .arg(int(std::fabs(e.m_frameWidth * mm)))
            .arg(int(std::fabs(e.m_frameHeight * mm)));
    };
    ASSERT_TRUE(dropPhoto(path, viewport()->rect().center() - QPoint(150, 100)));
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_SIZE), expected(element(0)));
    // The new element lies on top at index 1, so the click at its centre takes it and not the
    // photo below.
    canvas().AppendElementOnTop(canvastest::Element(kElementShape, 300, 200, 60, 90));
    canvas().RenderPage(1, 1, 1, 1);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, canvas().PageToClient(element(1).FrameCentre()));
    ASSERT_EQ(canvas().Selected(), 1);
    EXPECT_EQ(frame->StatusPaneText(ID_STATUS_SIZE), expected(element(1)));

    // A flipped element can carry a negative frame width, which must not reach the status bar as a
    // minus sign.
    frame->OnCommand(IDC_HORZFLIP);
    QTest::mouseMove(viewport(), canvas().PageToClient(element(1).FrameCentre()));
    EXPECT_FALSE(frame->StatusPaneText(ID_STATUS_SIZE).contains(QLatin1Char('-')))
        << frame->StatusPaneText(ID_STATUS_SIZE).toStdString();
}

// The photo's tip names the user's file and breaks its lines inside its box.
TEST_F(NewUser, ThePhotoTipNamesTheFileAndKeepsItsLinesInsideItsBox)
{
    const QString path = dir.filePath(QStringLiteral("湖边.jpg"));
    doctest::WriteFile(path, HalvesJpeg(300, 200, 72));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_TRUE(dropPhoto(path, viewport()->rect().center() - QPoint(100, 80)));
    const QString tip = canvas().GetPhotoInfoText(0);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("照片文件：湖边.jpg\r\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("照片分辨率过低"))) << tip.toStdString();

    // The tip is drawn by a prompt of its own, put straight into the shown state, so that the test
    // does not depend on hover timing.
    CPromptMessage prompt;
    prompt.m_clientRect = QRect(0, 0, 800, 600);
    prompt.m_text = tip;
    prompt.m_state = CPromptMessage::Shown;
    prompt.m_anchor = QPoint(20, 20);
    // Uses the canvas's own fill, so the text is judged against the colour it really has behind
    // it.
    prompt.m_fillColor = canvas().Prompt().m_fillColor;
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    prompt.Draw(painter);
    painter.end();
    // Draw works out the text box, so it is read after painting. An empty box would make the
    // counts below meaningless.
    const QRect box = prompt.m_textBox.toAlignedRect();
    ASSERT_FALSE(box.isEmpty());
    int darkOutside = 0, darkRows = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool rowDark = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 100;
            // The box is grown by one pixel on each side here, so its own border does not count as
            // text outside it. The row check further down shrinks the box instead, so the border
            // does not count as text inside it either.
            if (dark && !box.adjusted(-1, -1, 1, 1).contains(x, y))
                ++darkOutside;
            if (dark && x > box.left() + 1 && x < box.right() - 1 && y > box.top() + 1 && y < box.bottom() - 1)
                rowDark = true;
        }
        darkRows += rowDark ? 1 : 0;
    }
    EXPECT_EQ(darkOutside, 0) << "the text stays inside its box";
    // Lines that run together on one row would darken just a few rows. In a box 80 high, at least
    // 41 rows must hold some dark pixel.
    EXPECT_GT(darkRows, box.height() / 2) << "its lines fill the box from top to bottom";
}

namespace {

// The program after a run that autosaved an untitled album and was killed.
class AfterACrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::PrepareProgramStart(library);
        Env().m_startFolder = start.path() + QLatin1Char('/');
        const velmora::test::ChildRun run = velmora::test::RunInKilledChild([] {
            // DieNow ends the child before this document can be destroyed, so the autosave stays
            // behind as it would after a real crash.
            CFolvexDoc crashed;
            if (!crashed.OnNewDocument())
                velmora::test::DieNow(); // without "saved" the parent fails
            crashed.GetAlbum()->m_albumName = platform::Gbk("我的画册");
            crashed.SetModifiedFlag(true);
            if (crashed.WriteAutosave(DocumentCommands::UntitledPath()))
                velmora::test::SendToParent("saved");
            velmora::test::DieNow();
        });
        // Proves that the child wrote its autosave. Otherwise the program would start normally and
        // the tests would check nothing about recovery.
        ASSERT_EQ(run.sent, "saved");
        ASSERT_TRUE(app.InitInstance({}, false));
        app.View()->SetDocumentDialogs(&dialogs);
        QApplication::processEvents();
    }
    void TearDown() override { Env().m_pLibraryServices = nullptr; }

    // Declared first, so it is in force before the other members are built and ends after the
    // program is gone.
    velmora::test::ScopedCacheHome home;
    QTemporaryDir start, saved;
    velmora::test::MessageRecorder messages;
    shelltest::FakeDialogs dialogs;
    shelltest::FakeLibrary library;
    CFolvexApp app;
};

} // namespace

// The recovered work is announced, and saving it at the close asks where,
// starting in the documents folder, instead of writing "无标题.vlm" into the
// start folder.
TEST_F(AfterACrash, TheRecoveredAlbumIsAnnouncedAndItsSaveAsksWhere)
{
    ASSERT_TRUE(app.Document()->IsModified());
    ASSERT_EQ(messages.Messages().size(), 1) << messages.Messages().join('|').toStdString();
    EXPECT_TRUE(messages.Messages().front().contains(QStringLiteral("已经恢复")));
    app.MainFrame()->UpdateTitle();
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("无标题[*] - Velmora"));

    // Yes answers the question about unsaved changes at the close, and savePath then answers the
    // dialog asking where to save.
    messages.QueueReply(platform::IDYES);
    dialogs.savePath = saved.filePath(QStringLiteral("找回.vlm"));
    EXPECT_TRUE(app.MainFrame()->close());
    EXPECT_EQ(dialogs.offeredNames, QStringList{DocumentCommands::DefaultSavePath(QStringLiteral("无标题"))});
    EXPECT_TRUE(QFileInfo::exists(dialogs.savePath));
    // Neither the start folder nor the working directory may receive the untitled file; the
    // relative name below covers the latter.
    EXPECT_FALSE(QFileInfo::exists(start.filePath(QStringLiteral("无标题.vlm"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("无标题.vlm")));
}

// An album open in another running copy is refused with a word, for the
// open command and for a save over it; once that copy has ended (or died)
// it opens.
TEST_F(NewUser, AnAlbumOpenInAnotherCopyIsNotOpenedTwice)
{
    const QString album = dir.filePath(QStringLiteral("共用.vlm"));
    dialogs.savePath = album;
    frame->OnCommand(IDD_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(album));
    // Starting a new album lets go of the saved one. Without that, the other copy could not take
    // it below.
    frame->OnCommand(IDD_FILE_NEW);
    QApplication::processEvents();
    ASSERT_TRUE(DocumentCommands::IsUntitled(view->AlbumPath()));

    OtherCopy other(album);
    ASSERT_TRUE(other.Holding());
    messages.Clear();
    dialogs.openPath = album;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents();
    EXPECT_TRUE(DocumentCommands::IsUntitled(view->AlbumPath())) << "not opened";
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages().front().contains(QStringLiteral("另一个运行的程序")));

    messages.Clear();
    // The untitled album needs something to save. Its save dialog still answers with the path of
    // the held album, so this tries to write over it, and comparing the bytes shows that it did
    // not.
    doc->SetModifiedFlag(true);
    const QByteArray before = doctest::ReadFile(album);
    frame->OnCommand(IDD_FILE_SAVE);
    EXPECT_EQ(doctest::ReadFile(album), before) << "not saved over";
    EXPECT_EQ(messages.Messages().size(), 1);

    other.End();
    messages.Clear();
    // Clears the change mark set above, so that opening does not first have unsaved work to ask
    // about and the message list can stay empty.
    doc->SetModifiedFlag(false);
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents();
    EXPECT_EQ(view->AlbumPath(), album);
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    // A second attempt to hold the file fails because the program that just opened it holds it.
    EXPECT_FALSE(OtherCopy(album).Holding()) << "this copy holds it now";
}

// The ribbon's states read every part of the selection the update rules
// name: each case puts one selected element on the page, as the program
// has it, and the command that shows the part.
TEST_F(NewUser, RibbonStatesFollowEveryPartOfTheSelection)
{
    frame->OnCommand(ID_NEXT_PAGE);
    // The element is a function because the canvas takes ownership, so each case needs a fresh
    // one. The environment function sets the shared values after the defaults, and a check of -1
    // means the action's checked state is not examined.
    struct Case {
        const char* part;
        std::function<std::unique_ptr<CRendImage>()> element;
        std::function<void()> environment;
        int id;
        bool enabled;
        int check;
    };
    const auto text = [] { return std::unique_ptr<CRendImage>(new CArtfont()); };
    const auto photo = [] {
        auto e = doctest::Photo("p.jpg", kImageFromStorage);
        return e;
    };
    // Makes an outline with a given number of nodes in a zigzag; four nodes lie at 0,0, 10,10,
    // 20,0 and 30,10. Four and five are used below because deleting a node is allowed from five
    // on.
    const auto curve = [](int nodes) {
        return [nodes] {
            auto e = std::make_unique<CShapeImage>();
            e->m_kind = kElementShape;
            e->m_shapeId = 699;
            std::vector<QPointF> points;
            for (int i = 0; i < nodes; ++i)
                points.emplace_back(i * 10, (i % 2) * 10);
            e->m_outline.push_back(std::make_unique<CBSpline>(points, 0));
            e->m_selectedNode = 1;
            e->m_frameWidth = e->m_frameHeight = 50;
            return std::unique_ptr<CRendImage>(std::move(e));
        };
    };
    const auto calendar = [] {
        auto e = std::make_unique<CCalendarImage>();
        e->m_cells.push_back(std::make_unique<CArtfont>());
        e->m_selectedCell = 0;
        return std::unique_ptr<CRendImage>(std::move(e));
    };
    // Adds lead tips until the balloon has the wanted number. It does not remove any, so the case
    // with one tip relies on the balloon starting with no more than one.
    const auto comic = [](int tips, int state) {
        return [tips, state] {
            auto e = std::make_unique<CCartoonImage>();
            e->BuildForInsertion(850, QSizeF(120, 120));
            e->m_frameWidth = e->m_frameHeight = 120;
            while (int(e->m_balloons.front()->m_tips.size()) < tips)
                e->m_balloons.front()->m_tips.emplace_back(10, 130);
            e->m_activeOutline = 0;
            e->m_editState = state;
            return std::unique_ptr<CRendImage>(std::move(e));
        };
    };
    const auto none = [] {};
    const Case cases[] = {
        {"fit to outline: 外形 enabled", text, [] { Env().m_fixedDesignSize = 1; }, IDC_FONTSHAPE, true, -1},
        {"fit to outline: 调整 checked", text, [] { Env().m_fixedDesignSize = 1; }, IDC_REFITFONT, true, 1},
        {"fit off: 调整 clear", text, [] { Env().m_fixedDesignSize = 0; }, IDC_REFITFONT, true, 0},
        {"upright letters", text,
         [] {
             Env().m_textDirection = 2;
             Env().m_rotateAll = 1;
         },
         IDC_FONT_VERT_DIRECTSHOW, true, 1},
        {"photo's visible part: a whole photo enlarges", photo, none, IDC_PHOTOZOOMOUT, true, -1},
        {"photo's visible part: a whole photo does not shrink", photo, none, IDC_PHOTOZOOMIN, false, -1},
        {"selected node", curve(4), none, IDC_INSERTVERTEX, true, -1},
        {"first outline's nodes", curve(5), none, IDC_DELETEVERTEX, true, -1},
        {"first outline's nodes: four are the least", curve(4), none, IDC_DELETEVERTEX, false, -1},
        {"calendar cell", calendar, none, IDC_FONTBACKGRD, true, -1},
        {"balloon editing state", comic(1, CCartoonImage::kEditText), none, IDM_DELCARTNODE, true, -1},
        {"balloon lead tips", comic(2, CCartoonImage::kEditText), none, IDC_DELETELEADLINE, true, -1},
        {"balloon lead tips: one stays", comic(1, CCartoonImage::kEditText), none, IDC_DELETELEADLINE, false, -1},
    };
    for (const Case& c : cases) {
        // Env() is shared by the cases, so each starts from these defaults; otherwise the values
        // of the case before would decide the result.
        Env().m_fixedDesignSize = 0;
        Env().m_textDirection = 1;
        Env().m_rotateAll = 0;
        canvas().ClearElements();
        canvas().AppendElementOnTop(c.element());
        canvas().SetSelected(0);
        // The single and the multiple selection are separate values, so both are set to describe
        // one selected element.
        canvas().SetMultiSelection({0});
        c.environment();
        frame->UpdateCommandStates();
        const QAction* action = frame->Actions().Action(c.id);
        ASSERT_NE(action, nullptr) << c.part;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.part;
        if (c.check >= 0) {
            EXPECT_EQ(action->isChecked(), c.check == 1) << c.part;
        }
    }

    // 编辑 of a balloon under editing shows its outline's adjust switch and
    // toggles it.
    canvas().ClearElements();
    {
        // A balloon whose outline has an adjust handle.
        auto e = std::make_unique<CCartoonImage>();
        e->BuildForInsertion(851, QSizeF(120, 120));
        e->m_frameWidth = e->m_frameHeight = 120;
        e->m_activeOutline = 0;
        e->m_editState = CCartoonImage::kEditText;
        canvas().AppendElementOnTop(std::move(e));
    }
    canvas().SetSelected(0);
    canvas().SetMultiSelection({0});
    auto* balloon = dynamic_cast<CCartoonImage&>(*canvas().Elements().front()).m_balloons.front().get();
    ASSERT_EQ(balloon->m_outline->m_handleEnabled, 1);
    frame->UpdateCommandStates();
    const QAction* edit = frame->Actions().Action(IDC_EDITCARTOONFEATHER);
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isChecked());
    // The states are read straight after the command, without another UpdateCommandStates, so the
    // command has to refresh them itself. The handle goes from 1 to 0 here and back with the
    // second call.
    frame->OnCommand(IDC_EDITCARTOONFEATHER);
    EXPECT_EQ(balloon->m_outline->m_handleEnabled, 0);
    EXPECT_TRUE(edit->isEnabled()) << "a switch that is off can be turned on";
    EXPECT_FALSE(edit->isChecked());
    frame->OnCommand(IDC_EDITCARTOONFEATHER);
    EXPECT_TRUE(edit->isChecked());

    // An element sent behind the background can come up again though it is
    // last in the drawing order.
    canvas().ClearElements();
    canvas().AppendElementOnTop(canvastest::Element(kElementShape, 30, 40, 90, 60));
    canvas().SetSelected(0);
    canvas().SetMultiSelection({0});
    // This element is alone and so already the topmost in the list. The overlay mark is what keeps
    // the command enabled.
    canvas().Elements().front()->m_backgroundOverlay = 1;
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Actions().Action(IDC_TOP)->isEnabled());

    // A text path with four points entered can be finished.
    canvas().ClearElements();
    canvas().AppendElementOnTop(text());
    canvas().SetSelected(0);
    canvas().SetMultiSelection({0});
    canvas().SetToolMode(TM_TEXT_PATH);
    canvas().Elements().front()->m_enteredPoints = {{0, 0}, {10, 0}, {20, 10}, {30, 0}};
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Actions().Action(IDD_BSPLINEOK)->isEnabled());
    // Leaves the path tool before the test ends, as its entered points belong to an unfinished
    // path.
    canvas().SetToolMode(TM_SELECT);
}

// A damaged album's message shows once the progress dialog has closed, not
// over a dialog whose reader waits for the answer.
TEST_F(NewUser, ADamagedAlbumIsReportedAfterItsProgressDialogClosed)
{
    const QString damaged = dir.filePath(QStringLiteral("坏.vlm"));
    // The doubled backslash writes a backslash and the digit 0 rather than a NUL byte, so
    // QByteArray takes in the whole text.
    doctest::WriteFile(damaged, QByteArray("VLM\\0 this is no album").repeated(40));
    QStringList shown;
    bool overDialog = false;
    // Replaces the recorder for this test, because the open windows have to be looked at in the
    // moment the message appears, not afterwards.
    platform::SetMessageHandler([&](const QString& text, unsigned type, const QString&) {
        shown << text;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<AlbumProgressDialog*>(w) && w->isVisible())
                overDialog = true;
        }
        return platform::DefaultResult(type);
    });
    dialogs.openPath = damaged;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents();
    // The handler refers to local variables of this test, so it is replaced before any ASSERT can
    // leave the function.
    velmora::test::MessageRecorder::InstallGlobal();
    ASSERT_EQ(shown, QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_FALSE(overDialog);
    EXPECT_NE(view->AlbumPath(), damaged);
}

// The shape and balloon galleries show their shapes, not numbered tiles: the
// rectangle's tile is drawn to its corners, the ellipse's is not, and each
// balloon's tile is its own.
TEST_F(NewUser, ShapeGalleriesShowTheShapes)
{
    // Collects the icons of a gallery's tiles in order. A missing gallery or menu gives an empty
    // list, which the size checks below turn into a failure.
    auto tiles = [&](int galleryId) {
        RibbonGallery* gallery = frame->Ribbon()->Gallery(galleryId);
        QList<QImage> images;
        if (!gallery)
            return images;
        QMenu* menu = gallery->findChild<QMenu*>();
        if (!menu)
            return images;
        // Sent by hand so that the grids are prepared as for an opening menu, without a popup that
        // would have to be closed again.
        emit menu->aboutToShow();
        for (const QListWidget* grid : menu->findChildren<QListWidget*>()) {
            for (int i = 0; i < grid->count(); ++i)
                images << grid->item(i)->icon().pixmap(grid->iconSize()).toImage();
        }
        return images;
    };
    const QList<QImage> shapes = tiles(IDC_SHAPEINSERT);
    ASSERT_EQ(shapes.size(), 26);
    const QImage rectangle = shapes[2], ellipse = shapes[3];
    const int s = rectangle.width();
    // Lies 15 percent in from the left and the top, pixel 6, 6 on a tile of 40. The rectangle
    // covers that point, while the ellipse curves away from it and leaves it transparent.
    const QPoint nearCorner(s * 3 / 20, s * 3 / 20);
    EXPECT_GT(qAlpha(rectangle.pixel(nearCorner)), 128);
    EXPECT_LT(qAlpha(ellipse.pixel(nearCorner)), 64);
    const QList<QImage> balloons = tiles(IDC_CARTOON);
    ASSERT_EQ(balloons.size(), 7);
    for (int i = 1; i < balloons.size(); ++i)
        EXPECT_NE(balloons[i], balloons[0]) << i;
}

// The window opens inside the screen, also a small or scaled one.
TEST_F(NewUser, TheWindowOpensInsideItsScreen)
{
    const QSize screen = frame->screen()->availableGeometry().size();
    EXPECT_LE(frame->width(), screen.width());
    EXPECT_LE(frame->height(), screen.height());
}

namespace {

// The part of the shown canvas over the page rectangle.
QImage ShownPart(QWidget* viewport, const CanvasController& c, const QRectF& page)
{
    const QImage shown = viewport->grab().toImage();
    // The corners are normalized because a mirrored area can have them the wrong way round. The
    // result is scaled to device pixels below, since QImage::copy works in those.
    const QRect r = QRect(c.PageToClient(page.topLeft()), c.PageToClient(page.bottomRight())).normalized();
    return shown.copy(QRect(r.topLeft() * shown.devicePixelRatio(), r.size() * shown.devicePixelRatio()))
        .convertToFormat(QImage::Format_RGB32);
}

// Adds up the grey differences over the area both pictures share, so sizes that differ by a
// rounded pixel do no harm. Equal pictures give 0; grey values 10 and 250 against 20 and 250 give
// 10. The sum grows with the area, so compare it with sums over areas of similar size.
double Distance(const QImage& a, const QImage& b)
{
    double d = 0;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            d += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    }
    return d;
}

} // namespace

// A balloon flipped left to right keeps its text readable: the text moves
// with its balloon but is not mirrored.
TEST_F(NewUser, AFlippedBalloonKeepsItsTextReadable)
{
    frame->OnCommand(ID_NEXT_PAGE);
    frame->OnCommand(IDC_CARTOON, 0);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().center() - QPoint(150, 120));
    ASSERT_EQ(canvas().Elements().size(), 1u);
    auto* comic = dynamic_cast<CCartoonImage*>(&element());
    ASSERT_NE(comic, nullptr);
    CArtfont& text = *comic->m_balloons.front()->m_text;
    text.InsertText("FR", nullptr);
    comic->m_reRender = 1;
    text.m_reRender = 1;
    // Deselects first, so that selection marks do not appear in the pictures that are compared.
    canvas().SetSelected(-1);
    canvas().SetMultiSelection({});
    canvas().RenderPage(1, 1, 1, 1);
    // Maps two opposite corners of the text from the balloon to the page. After the flip the first
    // corner lies to the right of the second, which normalized() puts in order.
    const auto textBox = [&] {
        const QPointF a = comic->LocalToPage(QPointF(text.m_frameX, text.m_frameY));
        const QPointF b =
            comic->LocalToPage(QPointF(text.m_frameX + text.m_frameWidth, text.m_frameY + text.m_frameHeight));
        return QRectF(a, b).normalized();
    };
    const QImage before = ShownPart(viewport(), canvas(), textBox());
    // If the text looked the same mirrored, the comparison after the flip could not tell right
    // from wrong.
    ASSERT_GT(Distance(before, before.mirrored(true, false)), 0) << "the text is not symmetric";

    canvas().SetSelected(0);
    canvas().SetMultiSelection({0});
    frame->OnCommand(IDC_HORZFLIP);
    ASSERT_LT(comic->m_frameWidth, 0) << "the balloon is mirrored";
    canvas().SetSelected(-1);
    canvas().SetMultiSelection({});
    canvas().RenderPage(1, 1, 1, 1);
    const QImage after = ShownPart(viewport(), canvas(), textBox());
    // An exact match is not asked for, because the text is rendered again. It has to be closer to
    // the earlier picture than to that picture's mirror image.
    EXPECT_LT(Distance(after, before), Distance(after, before.mirrored(true, false)));

    // Typing into it, a click at either end of the shown text puts the
    // caret at that end.
    struct Case {
        double share; // across the shown text box
        int character;
    };
    // With a shown box 200 wide starting at 300, the clicks land at 320 and 480. They must give
    // character 0 and character 2, the end of the two letters, and not the reverse, although the
    // balloon's frame is mirrored.
    for (const Case c : {Case{0.1, 0}, Case{0.9, 2}}) {
        canvas().SetSelected(0);
        canvas().SetMultiSelection({0});
        canvas().SetToolMode(TM_EDIT_CONTENT);
        const QRectF box = textBox();
        QTest::mouseClick(viewport(), Qt::LeftButton, {},
                          canvas().PageToClient(QPointF(box.left() + c.share * box.width(), box.center().y())));
        ASSERT_EQ(comic->EditedBalloonText(), &text) << c.share;
        std::array<int32_t, 14> caret{};
        canvas().GetTextEditState(caret);
        ASSERT_TRUE(caret[CanvasController::kCaretFound]) << c.share;
        EXPECT_EQ(caret[CanvasController::kCaretCharacter], c.character) << c.share;
    }
}

// Glyph editing gives the characters the user glyph face while the spaces
// keep theirs: the font box shows that face, also after the album was
// saved and opened again, and the text keeps its look.
TEST_F(NewUser, TheFontBoxShowsTheGlyphEditingFace)
{
    activate();
    frame->OnCommand(ID_NEXT_PAGE);
    canvas().SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().center());
    ASSERT_NE(canvas().TypedText(), nullptr);
    QTest::keyClicks(view->CanvasView(), QStringLiteral("Ab Cd"));
    QComboBox* box = frame->Ribbon()->Combo(IDC_FONTNAMECOMBO);
    const int item = box->findText(QStringLiteral("DejaVu Sans Mono"));
    ASSERT_GE(item, 0);
    box->setCurrentIndex(item);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // the test emits it.
    emit box->activated(item);
    QApplication::processEvents();
    ASSERT_EQ(box->currentText(), QStringLiteral("DejaVu Sans Mono"));
    const QString glyphFace = platform::FromGbk(CArtfont::UserFontFace());

    // The command is run twice, once to start glyph editing and once to end it; the font box must
    // show the glyph face after both.
    frame->OnCommand(IDC_FONTMORPH);
    EXPECT_EQ(box->currentText(), glyphFace) << "on";
    frame->OnCommand(IDC_FONTMORPH);
    EXPECT_EQ(box->currentText(), glyphFace) << "off";
    auto* text = dynamic_cast<CArtfont*>(&element());
    ASSERT_NE(text, nullptr);
    // Character 2 of the typed text is the space between the two words.
    EXPECT_EQ(platform::FromGbk(text->GetCharStyle(0, 2).FaceName()), QStringLiteral("DejaVu Sans Mono"))
        << "the space keeps its face";

    // Clicks near the corner of the canvas, away from the text, so that typing ends and no caret
    // or marks are in the pictures.
    const auto clickAway = [&] {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().topLeft() + QPoint(60, 60));
        QApplication::processEvents();
    };
    const auto textBox = [&] {
        return QRectF(text->m_frameX, text->m_frameY, text->m_frameWidth, text->m_frameHeight);
    };
    clickAway();
    const QImage look = ShownPart(viewport(), canvas(), textBox());
    dialogs.savePath = dir.filePath(QStringLiteral("变形.vlm"));
    frame->OnCommand(IDD_FILE_SAVE);
    // A new album in between makes sure the text seen later was read from the file and not left
    // over in memory.
    frame->OnCommand(IDD_FILE_NEW);
    QApplication::processEvents();
    dialogs.openPath = dialogs.savePath;
    frame->OnCommand(IDD_FILE_OPEN);
    QApplication::processEvents();
    frame->OnCommand(ID_NEXT_PAGE);
    // The earlier element belonged to the closed album, so the pointer is fetched again before
    // use. The textBox lambda captured it by reference and therefore follows the new element.
    text = dynamic_cast<CArtfont*>(&element());
    ASSERT_NE(text, nullptr);
    // A blank sheet of the same size gives the measure: the reopened text may differ from the
    // earlier picture by less than a twentieth of what separates that picture from plain white.
    QImage paper = look;
    paper.fill(Qt::white);
    EXPECT_LT(Distance(ShownPart(viewport(), canvas(), textBox()), look), Distance(look, paper) / 20)
        << "the same look";
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, canvas().PageToClient(textBox().center()));
    QApplication::processEvents();
    ASSERT_EQ(canvas().GetSelectedElement(), text);
    EXPECT_EQ(box->currentText(), glyphFace) << "reopened";
    canvas().SetSelected(-1);
    canvas().SetMultiSelection({});
}

// A text laid along an arc runs its lines along the curve: the box's width
// does not break them into more lines, which would lie over each other.
TEST_F(NewUser, TextAlongAnArcKeepsItsLinesWhole)
{
    activate();
    frame->OnCommand(ID_NEXT_PAGE);
    canvas().SetToolMode(TM_INSERT_TEXT);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, viewport()->rect().center());
    ASSERT_NE(canvas().TypedText(), nullptr);
    QTest::keyClicks(view->CanvasView(), QStringLiteral("Happy Birthday"));
    // Return makes a second line of the user's own, so two lines are the right number for any box
    // width.
    QTest::keyClick(view->CanvasView(), Qt::Key_Return);
    QTest::keyClicks(view->CanvasView(), QStringLiteral("to you"));
    auto* text = dynamic_cast<CArtfont*>(&element());
    ASSERT_NE(text, nullptr);
    Env().m_wrap = 1;
    frame->OnCommand(IDC_FONTSHAPE, 3); // the first arc of 跟随转换
    QApplication::processEvents();
    ASSERT_FALSE(text->m_outline.empty()) << "laid along the arc";
    ASSERT_TRUE(text->m_wrap);
    // The height of exactly these two lines. A third line made by wrapping would go well past the
    // one percent of slack allowed below.
    const float lines = float(text->GetLineHeight(0) + text->GetLineHeight(1));
    // 40 is far too narrow for the first line, so wrapping by the box would show there; 400 is the
    // roomy case to compare with.
    for (const float width : {400.0f, 40.0f}) {
        text->m_frameWidth = width;
        text->m_reRender = 1;
        canvas().RenderPage(1, 1, 1, 1);
        EXPECT_LE(text->MeasureText().height(), lines * 1.01f) << width;
    }
    canvas().SetSelected(-1);
    canvas().SetMultiSelection({});
}

// On a screen of two device pixels per canvas pixel the canvas is composed
// at that density: a photo's fine stripes show in device pixels, not as a
// picture of canvas pixels scaled up.
TEST_F(NewUser, TheCanvasIsDrawnAtTheScreensPixelDensity)
{
    // Black and white bands of three picture pixels each: columns 0 to 2 are black, 3 to 5 white,
    // and so on.
    QImage stripes(800, 600, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, (x / 3) % 2 ? 0xFFFFFFFF : 0xFF000000);
    }
    // Converts 150 dots per inch to dots per metre: 150 / 0.0254 is about 5905.5, rounded to 5906.
    stripes.setDotsPerMeterX(qRound(150 / 0.0254));
    stripes.setDotsPerMeterY(qRound(150 / 0.0254));
    const QString path = dir.filePath(QStringLiteral("条纹.jpg"));
    ASSERT_TRUE(stripes.save(path, "JPEG", 98));
    frame->OnCommand(ID_NEXT_PAGE);
    ASSERT_TRUE(dropPhoto(path, viewport()->rect().center()));
    ASSERT_EQ(canvas().Elements().size(), 1u);
    canvas().SetSelected(-1);
    canvas().SetMultiSelection({});
    const CRendImage& photo = element();
    // Drawn in by four points on each side, so that the photo's own edge does not add to the
    // differences measured.
    const QRect shown =
        QRect(canvas().PageToClient(QPointF(photo.m_frameX, photo.m_frameY)),
              canvas().PageToClient(QPointF(photo.m_frameX + photo.m_frameWidth, photo.m_frameY + photo.m_frameHeight)))
            .normalized()
            .adjusted(4, 4, -4, -4);
    ASSERT_GT(shown.width(), 20);

    // Within each pair of device pixels of one canvas pixel.
    const auto pairDifference = [&](const QImage& composed) {
        // At a ratio of 2, the walk starts on an even column and moves by two, so x and x + 1
        // belong to the same canvas pixel. A picture merely enlarged by doubling its pixels would
        // give 0, whereas real detail gives a difference. Without any pairs the result is 0 rather
        // than a division by zero.
        const qreal r = composed.devicePixelRatio();
        double d = 0;
        int pairs = 0;
        for (int y = int(shown.top() * r); y < int(shown.bottom() * r); y += 2) {
            for (int x = int(shown.left() * r); x + 1 < int(shown.right() * r); x += 2, ++pairs)
                d += std::abs(qGray(composed.pixel(x, y)) - qGray(composed.pixel(x + 1, y)));
        }
        return pairs ? d / pairs : 0.0;
    };
    // The density is set on the controller directly, so the test needs no screen of that kind.
    canvas().SetDevicePixelRatio(2);
    const QImage dense = canvas().PaintCanvas(viewport()->size(), canvas().SelectionPaintArgs(0));
    EXPECT_EQ(dense.size(), viewport()->size() * 2);
    EXPECT_EQ(dense.devicePixelRatio(), 2);
    EXPECT_GT(pairDifference(dense), 20) << "the stripes' edges fall inside canvas pixels";

    // Back on a plain screen the canvas is as before.
    canvas().SetDevicePixelRatio(1);
    const QImage plain = canvas().PaintCanvas(viewport()->size(), canvas().SelectionPaintArgs(0));
    EXPECT_EQ(plain.size(), viewport()->size());
    EXPECT_EQ(canvas().PageBitmap().devicePixelRatio(), 1);
}
