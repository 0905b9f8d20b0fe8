/*
 * Sends mouse moves, clicks, double clicks and wheel turns to CanvasController and checks the
 * cursor, hint bubble, crop, scroll position and edit state that follow. Timers run on the
 * fixture's clock, so a test fires them with Tick and does not wait. Work that the controller
 * posts is done when the test calls host.Deliver, which lets a test look at the state before and
 * after. Photo editing goes through a replaceable dialog callback, so no window opens.
 */
#include "MouseFixture.h"

#include "canvas/CPromptMessage.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Follows the bubble through its states: a move without buttons starts the show timer, the tick
// shows the bubble, and a move with the left button down hides it and leaves no hide timer
// running.
TEST(MouseInput, HintBubbleWaitsOverAPhotoAndHidesAtAPress)
{
    MouseFixture f;
    const int i = f.AddPhoto(100, 100, 100, 50);
    CRendImage& e = *f.controller->Elements()[size_t(i)];
    // Names are stored as GBK bytes, so the UTF-8 literal is converted first.
    e.m_name = platform::Gbk("C:\\照片\\海边.jpg");
    e.m_pixelWidth = 1000;
    e.m_pixelHeight = 500;
    f.Move(120, 110, 0);
    EXPECT_TRUE(f.clock.IsRunning(CanvasController::kTimerBubbleShow)) << "shown after a second";
    f.clock.Tick(CanvasController::kTimerBubbleShow);
    EXPECT_EQ(f.controller->Prompt().m_state, CPromptMessage::Shown);
    f.Move(121, 110, MK_LBUTTON);
    EXPECT_EQ(f.controller->Prompt().m_state, CPromptMessage::Hidden) << "a pressed button hides it at once";
    EXPECT_FALSE(f.clock.IsRunning(CanvasController::kTimerBubbleHide));
}

// The resolution is picture pixels over printed inches: 100 units are 50 mm, or 1.9685 inches, so
// 1000 pixels give 508 dpi and 250 give 127. The low case adds a warning at the end of the text
// and changes the bubble's colour.
TEST(MouseInput, PhotoInfoTellsSizeAndResolution)
{
    // 100 x 50 units of a page at 0.5 mm per unit: 5.0 x 2.5 cm.
    struct Case {
        float pixelWidth;
        const char* resolution;
        bool low;
    } cases[] = {
        {1000, "照片分辨率：508dpi", false},
        {250, "照片分辨率：127dpi", true},
    };
    for (const Case& c : cases) {
        MouseFixture f;
        const int i = f.AddPhoto(100, 100, 100, 50);
        CRendImage& e = *f.controller->Elements()[size_t(i)];
        e.m_name = platform::Gbk("C:\\照片\\海边.jpg");
        e.m_pixelWidth = c.pixelWidth;
        // Half the width, to match the 2:1 frame, so both directions give the same resolution.
        e.m_pixelHeight = c.pixelWidth / 2;
        const QString text = f.controller->GetPhotoInfoText(i);
        // Only the file name appears, without its folder.
        EXPECT_TRUE(text.startsWith(QStringLiteral("照片文件：海边.jpg\r\n照片尺寸： 5.0X 2.5cm\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.resolution))) << text.toStdString();
        EXPECT_EQ(text.endsWith(QStringLiteral("照片分辨率过低，\r\n可能导致画册模糊!")), c.low);
        // GetPhotoInfoText also sets the prompt's fill colour as a side effect, so the call above
        // must come before this check.
        EXPECT_EQ(f.controller->Prompt().m_fillColor, c.low ? MakeColorRef(246, 142, 85) : MakeColorRef(252, 255, 170));
    }
    MouseFixture f;
    // A shape, a negative index and an index past the single element all give an empty text.
    const int shape = f.Add(Element(kElementShape, 0, 0, 10, 10));
    EXPECT_TRUE(f.controller->GetPhotoInfoText(shape).isEmpty());
    EXPECT_TRUE(f.controller->GetPhotoInfoText(-1).isEmpty());
    EXPECT_TRUE(f.controller->GetPhotoInfoText(7).isEmpty());
}

TEST(MouseInput, CursorsByToolAndPlace)
{
    MouseFixture f;
    f.AddPhoto(100, 100, 100, 50);
    // Selects the photo, whose frame runs from (100, 100) to (200, 150). The select rows below
    // probe its right edge, bottom edge, corner, inside and exact centre, then a point well
    // outside.
    f.Click(120, 110);
    struct Case {
        int mode;
        QPointF at;
        int flags;
        int cursor;
    } cases[] = {
        {TM_SELECT, {200, 125}, 0, CURSOR_SIZE_WE},       {TM_SELECT, {150, 150}, 0, CURSOR_SIZE_NS},
        {TM_SELECT, {200, 150}, 0, CURSOR_SIZE_DIAGONAL}, {TM_SELECT, {120, 110}, 0, CURSOR_MOVE},
        {TM_SELECT, {150, 125}, 0, CURSOR_GRAB},          {TM_SELECT, {500, 300}, 0, CURSOR_UNCHANGED},
        {TM_INSERT_SHAPE, {120, 110}, 0, CURSOR_CROSS},   {TM_SPLINE_INPUT, {120, 110}, 0, CURSOR_CROSS},
        {TM_ZOOM_WINDOW, {120, 110}, 0, CURSOR_ZOOM},
    };
    for (const Case& c : cases) {
        // The mode is set before the move because Move returns the cursor for the current tool:
        // the same point (120, 110) gives the move, cross or zoom cursor.
        f.controller->SetToolMode(c.mode);
        EXPECT_EQ(f.Move(c.at.x(), c.at.y(), c.flags), c.cursor) << c.mode << " at " << c.at.x() << "," << c.at.y();
    }
    f.controller->SetToolMode(TM_SELECT);
    // This flag wins over the place: both the empty spot and the photo now give the same cursor.
    Env().m_addToSelection = 1;
    EXPECT_EQ(f.Move(500, 300, 0), CURSOR_ADD_SELECTION);
    EXPECT_EQ(f.Move(120, 110, 0), CURSOR_ADD_SELECTION) << "everywhere on the canvas";
}

// The second argument chooses between two hints of one tool, as the text tool shows. Tools without
// a hint give an empty string.
TEST(MouseInput, StatusHintsOfTheArmedTools)
{
    EXPECT_EQ(CanvasController::ToolHint(TM_INSERT_TEXT, false),
              QStringLiteral("点击左键确定文档位置，移动光标获得文档矩形"));
    EXPECT_EQ(CanvasController::ToolHint(TM_INSERT_TEXT, true), QStringLiteral("按下Ctrl键可创建示例文字"));
    EXPECT_EQ(CanvasController::ToolHint(TM_INSERT_CALENDAR, false), QStringLiteral("在画册区中点击左键确定日历位置"));
    EXPECT_TRUE(CanvasController::ToolHint(TM_INSERT_CARTOON, true).isEmpty());
    EXPECT_TRUE(CanvasController::ToolHint(TM_MOVE, false).isEmpty());
}

// A notch scales the crop by a tenth about its centre: width 100 becomes 110 and x goes from 100
// to 95. A step that breaks a limit is refused whole, not clamped, so the last three rows come
// back unchanged. In the last one 55 would shrink to 49.5, under a sixth of 300.
TEST(MouseInput, TheWheelZoomsTheCropOfTheSelectedPhoto)
{
    struct Case {
        int delta;
        QRectF crop; // before
        QRectF after;
    } cases[] = {
        {120, {100, 50, 100, 50}, {95, 47.5, 110, 55}},   // 10 % more of the picture
        {-120, {100, 50, 100, 50}, {105, 52.5, 90, 45}},  // 10 % less
        {120, {0, 50, 100, 50}, {0, 50, 100, 50}},        // would leave the picture on the left
        {120, {10, 10, 290, 145}, {10, 10, 290, 145}},    // would exceed the picture's width
        {-120, {100, 50, 55, 27.5}, {100, 50, 55, 27.5}}, // would fall to a sixth
    };
    for (const Case& c : cases) {
        MouseFixture f;
        const int i = f.AddPhoto(100, 100, 100, 50);
        CRendImage& e = *f.controller->Elements()[size_t(i)];
        // The whole picture is 300 x 150, the bounds that the crop is tested against.
        e.m_photoWidth = 300;
        e.m_photoHeight = 150;
        e.m_cropX = float(c.crop.x());
        e.m_cropY = float(c.crop.y());
        e.m_cropWidth = float(c.crop.width());
        e.m_cropHeight = float(c.crop.height());
        f.Click(120, 110);
        // Read after the click, so that only the wheel's effect on the undo count is compared.
        const int before = f.Undos();
        f.controller->OnMouseWheel(0, c.delta, f.At(120, 110));
        EXPECT_NEAR(e.m_cropX, c.after.x(), 1e-4) << c.delta << " " << c.crop.x();
        EXPECT_NEAR(e.m_cropY, c.after.y(), 1e-4);
        EXPECT_NEAR(e.m_cropWidth, c.after.width(), 1e-4);
        EXPECT_NEAR(e.m_cropHeight, c.after.height(), 1e-4);
        EXPECT_EQ(f.Undos(), before) << "no undo step";
    }
}

// With no photo selected the wheel scrolls: a negative delta moves down, and the opposite notch
// moves back by the same 50 pixels.
TEST(MouseInput, TheWheelScrollsOnlyWhenZoomedIn)
{
    MouseFixture f;
    f.controller->OnMouseWheel(0, -120, f.At(400, 200));
    EXPECT_EQ(f.controller->ScrollPosition(), QPoint(0, 0)) << "nothing at the whole view";
    f.controller->SetZoom(3);
    f.controller->OnMouseWheel(0, -120, QPoint(100, 100));
    EXPECT_EQ(f.controller->ScrollPosition().y(), 50) << "20 x 2.5 pixels down";
    f.controller->OnMouseWheel(0, 120, QPoint(100, 100));
    EXPECT_EQ(f.controller->ScrollPosition().y(), 0);
}

// Typing starts in two stages. The double click selects the text and sets the blink count, but
// EditState stays 0 until the posted message is delivered; the caret timer is checked after that.
TEST(MouseInput, ADoubleClickOnATextStartsTyping)
{
    MouseFixture f;
    auto text = std::make_unique<CArtfont>();
    text->m_frameX = 100;
    text->m_frameY = 100;
    text->m_frameWidth = 200;
    text->m_frameHeight = 50;
    text->m_text = "abc";
    const int i = f.Add(std::move(text));
    f.controller->OnLButtonDblClk(0, f.At(150, 120));
    EXPECT_EQ(f.controller->Selected(), i);
    EXPECT_EQ(f.controller->CaretBlink(), 10);
    EXPECT_EQ(f.controller->EditState(), 0) << "typing starts from the posted edit message";
    f.host.Deliver();
    EXPECT_EQ(f.controller->EditState(), 1);
    EXPECT_EQ(f.controller->EditedElement(), i);
    EXPECT_TRUE(f.clock.IsRunning(CanvasController::kTimerCaret));
}

TEST(MouseInput, EditingAPhotoFitsItsFrameToTheChosenCrop)
{
    MouseFixture f;
    // The negative width mirrors the photo: its origin is the right edge at 300 and it covers x
    // from 100 to 300.
    const int i = f.AddPhoto(300, 100, -200, 100);
    CRendImage& e = *f.controller->Elements()[size_t(i)];
    // Stands in for the dialog: it fills in the result and returns true, which counts as accepting
    // it.
    f.controller->SetPhotoDialog([](CRendImage&, PhotoEditResult& r) {
        r.crop = QRectF(10, 20, 50, 50);
        r.transparency = 30;
        r.newPicture = "stream.jpg";
        return true;
    });
    f.controller->SetSelected(i);
    const int before = f.Undos();
    f.controller->EditElement(&e, 0);
    // The crop is 1:1, and the largest square in 200 x 100 is 100 x 100. Centred on x 200 it
    // covers 150 to 250, so the mirrored frame starts at 250 with width -100.
    EXPECT_EQ(f.Frame(i), QRectF(250, 100, -100, 100)) << "a square in the old frame, still mirrored";
    EXPECT_EQ(QRectF(e.m_cropX, e.m_cropY, e.m_cropWidth, e.m_cropHeight), QRectF(10, 20, 50, 50));
    EXPECT_EQ(e.m_transparency, 30);
    EXPECT_EQ(e.m_name, "stream.jpg");
    EXPECT_EQ(e.m_storageKind, kImageFromStorage);
    EXPECT_EQ(f.Undos(), before + 1);

    f.controller->SetPhotoDialog([](CRendImage&, PhotoEditResult& r) {
        // The frame is now 100 x 100, so a 100:1 crop would leave it 1 unit high. The edit is
        // dropped without an undo step, although the dialog was accepted.
        r.crop = QRectF(0, 0, 100, 1);
        return true;
    });
    f.controller->EditElement(&e, 0);
    EXPECT_EQ(f.Frame(i), QRectF(250, 100, -100, 100)) << "a frame of 6 units or less is refused";
    EXPECT_EQ(f.Undos(), before + 1);
}

} // namespace
