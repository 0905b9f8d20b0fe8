/*
 * Drives the format toolbar of the running program with mouse clicks and checks what reaches the
 * document. The fixture starts the program for each test; tests that format something put an
 * element on the page, select it and report the selection, which sets the toolbar's mode. A
 * formatting click such as bold changes the shared style in Env() at once, while the element and
 * the undo count follow when the event loop runs, hence the processEvents calls before those are
 * checked. Modal dialogs block the click that opens them, so their steps are queued beforehand
 * with a timer.
 */
#include "MessageRecorder.h"
#include "tests/app/DocumentFakes.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/elements/text/ArtfontTestUtil.h"

#include "app/ui/CArtfontshapeView.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CWizFontNamesComboBox.h"
#include "app/ui/CWizFontSizesComboBox.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CommandIds.h"
#include "elements/text/CArtfont.h"
#include "elements/text/FormatToolbar.h"
#include "elements/text/ui/CArtfontshapeDlg.h"
#include "elements/text/ui/CArtfontstylesetDlg.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"
#include "elements/text/ui/CFillmodeSet.h"
#include "elements/text/ui/CGradientSet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

// The real program offscreen in the classic style, with its format toolbar.
class FormatToolbarWindow : public ::testing::Test {
protected:
    // The style is set before InitInstance so that the program starts in the classic one.
    // processEvents then runs what the start has queued, which keeps it apart from a test's own
    // events.
    void SetUp() override
    {
        shelltest::PrepareProgramStart(library);
        Env().m_interfaceStyle = 0;
        ASSERT_TRUE(app.InitInstance({}, false));
        view = app.View();
        toolbar = view->FormatToolbar();
        ASSERT_NE(toolbar, nullptr);
        QApplication::processEvents();
    }
    // Env() outlives the fixture but the fake library is a member of it, so the global pointer is
    // cleared before the members are destroyed.
    void TearDown() override { Env().m_pLibraryServices = nullptr; }

    CanvasController& canvas() { return view->CanvasView()->Controller(); }

    // An art font on the page, selected, as the canvas reports it (1130).
    CArtfont& selectArtFont()
    {
        auto text = velmora::test::MakeArtfont("Album", "Arial", 30, 200, 60);
        // Taken before the move: the element stays where it is when its owning pointer passes to
        // the canvas, so the reference holds for as long as the canvas keeps the element.
        CArtfont& a = *text;
        canvas().AppendElementOnTop(std::move(text));
        canvas().SetSelected(int(canvas().Elements().size() - 1));
        canvas().SetMultiSelection({uint32_t(canvas().Selected())});
        // The element's style becomes the current style in Env(), the one the toolbar's buttons
        // change. Without this a click would start from whatever style was current before.
        a.CopyStyleToCurrent();
        // Kind 2 puts the toolbar into mode 10; kind 3, used for a shape below, gives mode 11.
        view->OnSelectionKind(2);
        return a;
    }
    int undoSteps() { return canvas().UndoPosition(); }

    MessageRecorder messages;
    // Declared before app: members are destroyed in reverse order, so the library is still there
    // while the program goes down.
    shelltest::FakeLibrary library;
    CFolvexApp app;
    CFolvexView* view = nullptr;
    CArtfontshapeView* toolbar = nullptr;
};

} // namespace

TEST_F(FormatToolbarWindow, EachModeShowsItsControlsOnly)
{
    selectArtFont();
    // isVisible is false for a child of a hidden window, so the toolbar must be shown before the
    // checks per control mean anything.
    EXPECT_TRUE(toolbar->isVisible());
    for (int mode : {1, 10, 11, 13}) {
        view->SetToolbarMode(mode);
        toolbar->UpdateToolbarState();
        for (const FormatToolbar::Control& c : FormatToolbar::Controls()) {
            const QWidget* w = toolbar->Button(c.id);
            if (c.id == FormatToolbar::kFaceCombo)
                w = toolbar->FaceCombo();
            else if (c.id == FormatToolbar::kSizeCombo)
                w = toolbar->SizeCombo();
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_EQ(w->isVisible(), FormatToolbar::VisibleIn(c.id, mode)) << "mode " << mode << " id " << c.id;
        }
    }
}

TEST_F(FormatToolbarWindow, BoldClickFormatsTheSelectedArtFontInOneStep)
{
    CArtfont& text = selectArtFont();
    ASSERT_EQ(toolbar->Mode(), 10);
    ASSERT_TRUE(toolbar->Button(FormatToolbar::kBold)->isEnabled());
    const int before = undoSteps();
    QTest::mouseClick(toolbar->Button(FormatToolbar::kBold), Qt::LeftButton);
    EXPECT_EQ(Env().m_pCurrentStyle->m_font.lfWeight, 700);
    // Checked before the event loop runs: the flag stays set until the queued message has reached
    // the element.
    EXPECT_EQ(Env().m_changeFlags[ChangeBold], 1);
    QApplication::processEvents();
    EXPECT_EQ(undoSteps(), before + 1) << "one message 1129, one undo step";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text.GetCharStyle(0, i).m_font.lfWeight, 700) << i;
    EXPECT_EQ(Env().m_changeFlags[ChangeBold], 0) << "the element took the flag";

    // An alignment button: the list and the exclusive checks.
    QTest::mouseClick(toolbar->Button(FormatToolbar::kCentre), Qt::LeftButton);
    EXPECT_EQ(Env().m_lineAlignments, std::vector<uint32_t>{1});
    EXPECT_TRUE(toolbar->Button(FormatToolbar::kCentre)->isChecked());
    EXPECT_FALSE(toolbar->Button(FormatToolbar::kLeft)->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(FormatToolbarWindow, ShapeButtonOpensTheGalleryOnThePlainLayout)
{
    selectArtFont();
    // Starting from -1 shows that opening the gallery itself sets the id to 500 and focuses that
    // button.
    Env().m_artShapeId = -1;
    QTest::mouseClick(toolbar->Button(FormatToolbar::kShapePopup), Qt::LeftButton);
    ASSERT_TRUE(toolbar->Gallery()->isVisible());
    EXPECT_EQ(Env().m_artShapeId, 500);
    EXPECT_EQ(toolbar->Gallery()->focusWidget(), static_cast<QWidget*>(toolbar->Gallery()->Button(500)));
    // Under the shape button (the test platform draws a frame around windows).
    const QMargins frame = toolbar->Gallery()->windowHandle()->frameMargins();
    EXPECT_EQ(toolbar->Gallery()->geometry().topLeft() - QPoint(frame.left(), frame.top()),
              toolbar->mapToGlobal(QPoint(274, 20)));
    // Choosing an arch lays the selected art font into it.
    QTest::mouseClick(toolbar->Gallery()->Button(503), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(canvas().Elements().back()->m_shapeId, 503);
}

TEST_F(FormatToolbarWindow, CanvasCommandsAndPhotoButtonsGoToTheCanvas)
{
    std::vector<int> sent;
    // The recorder takes the place of the toolbar's route to the canvas, so the ids are collected
    // and no command is carried out.
    toolbar->m_canvasCommand = [&sent](int id) { sent.push_back(id); };
    // The multiple selection's commands pass unchanged, whatever the mode.
    view->SetToolbarMode(10);
    for (int id = ID_ALIGN_LEFT; id <= ID_SAME_SIZE; ++id)
        EXPECT_TRUE(toolbar->OnCommand(id));
    view->SetToolbarMode(1);
    toolbar->UpdateToolbarState();
    // Photo zoom: a wheel step of the canvas (the larger picture first).
    QTest::mouseClick(toolbar->Button(IDC_PHOTOZOOMOUT), Qt::LeftButton);
    QTest::mouseClick(toolbar->Button(IDC_PHOTOZOOMIN), Qt::LeftButton);
    // The photo size button's main part: the photo at its own size.
    QTest::mouseClick(toolbar->Button(FormatToolbar::kPhotoSize), Qt::LeftButton, {}, QPoint(5, 10));
    std::vector<int> expected;
    for (int id = ID_ALIGN_LEFT; id <= ID_SAME_SIZE; ++id)
        expected.push_back(id);
    // Both zoom ids arrive unchanged, while the click on kPhotoSize arrives as ID_RAWSIZE.
    expected.insert(expected.end(), {IDC_PHOTOZOOMOUT, IDC_PHOTOZOOMIN, ID_RAWSIZE});
    EXPECT_EQ(sent, expected);
}

TEST_F(FormatToolbarWindow, FormatDialogAppliesLiveToTheElementAndCancelPutsItBack)
{
    CArtfont& text = selectArtFont();
    const int before = undoSteps();
    const COLORREF colour = text.GetCharStyle(0, 0).m_fillColor;
    CArtfontstylesetDlg* dialog = toolbar->FormatDialog();
    // Queued before the click, because the click does not return until the dialog has closed. The
    // dialog's own event loop runs the lambda, which therefore has to end by closing the dialog.
    QTimer::singleShot(0, dialog, [&] {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置艺术字格式"));
        QTest::mouseClick(dialog->FillButton(), Qt::LeftButton);
        CColorMenu* menu = dialog->OpenColourMenu(ElementFormatSession::kFillMenu);
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu->Button(ColorMenuModel::IdStandardFirst + 3), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(text.GetCharStyle(0, 0).m_fillColor, Env().m_standardColors[3]) << "applied live";
        dialog->CancelButton()->click();
    });
    QTest::mouseClick(toolbar->Button(TOOLBAR_FORMAT_DIALOG), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(text.GetCharStyle(0, 0).m_fillColor, colour);
    // Cancel restores the colour but does not take the undo step back: the position is one higher
    // although the colour is the same.
    EXPECT_EQ(undoSteps(), before + 1) << "one step for the whole run";
}

TEST_F(FormatToolbarWindow, FillEffectsFromTheFormatDialogGiveTheShapeAGradient)
{
    auto shape = std::make_unique<CRendImage>();
    shape->m_kind = kElementShape;
    shape->m_frameWidth = shape->m_frameHeight = 80;
    CRendImage& e = *shape;
    canvas().AppendElementOnTop(std::move(shape));
    canvas().SetSelected(int(canvas().Elements().size() - 1));
    canvas().SetMultiSelection({uint32_t(canvas().Selected())});
    e.CopyStyleToCurrent();
    view->OnSelectionKind(3);
    ASSERT_EQ(toolbar->Mode(), 11);
    const int before = undoSteps();

    CArtfontstylesetDlg* dialog = toolbar->FormatDialog();
    bool fillEffectsShown = false;
    QTimer::singleShot(0, dialog, [&] {
        QTest::mouseClick(dialog->FillButton(), Qt::LeftButton);
        CColorMenu* menu = dialog->OpenColourMenu(ElementFormatSession::kFillMenu);
        ASSERT_NE(menu, nullptr);
        // Message 1133: the main view runs the fill effects dialog.
        QTimer::singleShot(0, dialog, [&] {
            auto* effects = qobject_cast<CFillmodeSet*>(QApplication::activeModalWidget());
            ASSERT_NE(effects, nullptr);
            fillEffectsShown = true;
            effects->GradientPage()->Button(1146)->click();
            effects->OkButton()->click();
        });
        // The fill effects dialog runs within this click or the processEvents after it, as a
        // second modal loop inside the first. The timer queued above fires in that loop, where
        // activeModalWidget gives the inner dialog; the format dialog is confirmed only after that
        // one has closed.
        QTest::mouseClick(menu->Button(ColorMenuModel::IdFillEffects), Qt::LeftButton);
        QApplication::processEvents();
        dialog->OkButton()->click();
    });
    QTest::mouseClick(toolbar->Button(TOOLBAR_FORMAT_DIALOG), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(fillEffectsShown);
    ASSERT_FALSE(e.m_styles.empty());
    EXPECT_EQ(e.m_styles.front()->m_fillMode, CFontstyle::kGradientFill);
    EXPECT_EQ(e.m_styles.front()->m_gradientColorKind, CFontstyle::kTwoColors);
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(FormatToolbarWindow, AMissingDefaultFaceBecomesTheFirstListedOneAndAnAliasStays)
{
    // 宋体 reaches an installed face through the font configuration.
    EXPECT_EQ(Env().m_defaultFaceName, platform::Gbk("宋体"));
    Env().m_defaultFaceName = "NoSuchFaceAnywhere";
    // Building a second toolbar is what settles the default face again: its constructor writes the
    // replacement to Env().
    CArtfontshapeView another;
    ASSERT_GT(another.FaceCombo()->count(), 0);
    EXPECT_EQ(platform::FromGbk(Env().m_defaultFaceName.Get()), another.FaceCombo()->itemText(0));
}

// The ribbon's start settles the default face before the toolbar exists,
// listing the faces only for a missing one: it picks what the toolbar would.
TEST_F(FormatToolbarWindow, TheStartSettlesTheDefaultFaceAsTheToolbarDoes)
{
    for (const std::string& face : {platform::Gbk("宋体"), std::string("NoSuchFaceAnywhere")}) {
        Env().m_defaultFaceName = face;
        CArtfontshapeView::SettleDefaultFace();
        const std::string atStart = Env().m_defaultFaceName.Get();
        // The first call may have replaced the name, so it is put back; otherwise the second
        // overload would only see an already settled face.
        Env().m_defaultFaceName = face;
        CWizFontsEnumerator fonts;
        fonts.Initialize();
        CArtfontshapeView::SettleDefaultFace(fonts);
        EXPECT_EQ(atStart, Env().m_defaultFaceName.Get()) << face;
    }
    // The loop alone would also pass if both overloads did nothing. The missing name comes last,
    // so this shows that it was replaced.
    EXPECT_NE(Env().m_defaultFaceName.Get(), "NoSuchFaceAnywhere");
}
