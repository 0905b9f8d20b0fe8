/*
 * Checks the program's own buttons and labels in two ways: by calling their static colour,
 * geometry and picture-choice functions with plain numbers, and by painting a control into an
 * image through grab and reading single pixels. State such as m_hover or m_splitWidth is often set
 * directly, so that no real mouse or layout is needed. The last two tests leave the controls: one
 * checks that the buttons' pictures exist and are not blank, the other that a program file is
 * accepted only with a matching libsodium signature beside it.
 */
#include "platform/ui/CBmpButtonST.h"
#include "platform/ui/CButtonST.h"
#include "platform/ui/CDlgButton.h"
#include "platform/ui/CIconMenuButton.h"
#include "platform/ui/CTStatic.h"
#include "platform/ui/CXPButton.h"
#include "app/ShellPictures.h"
#include "app/SignedProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

QImage grab(QWidget& w)
{
    // One fixed format without transparency, because images are also compared whole and two images
    // of different formats are unequal.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(DialogControls, ButtonFacePaintsItsGradientRows)
{
    EXPECT_EQ(CDlgButton::FaceShade(0, false, false), QColor(255, 255, 255));
    EXPECT_EQ(CDlgButton::FaceShade(63, false, false), QColor(234, 234, 243));
    EXPECT_EQ(CDlgButton::FaceShade(63, true, true), QColor(240, 240, 234));
    EXPECT_EQ(CDlgButton::FaceShade(63, true, false), QColor(240, 240, 243));

    CDlgButton button;
    button.resize(80, 28);
    const QImage image = grab(button);
    // The face runs from row 2 (shade 0) to row 26 (shade 63), inside the edge.
    EXPECT_EQ(QColor(image.pixel(40, 2)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(4, 26)), QColor(234, 234, 243));
    // Row 14 lies 12 rows into a face of 24, so its shade is 12 * 63 / 24 = 31 in whole numbers.
    EXPECT_EQ(QColor(image.pixel(4, 14)), CDlgButton::FaceShade(12 * 63 / 24, false, false));
}

TEST(DialogControls, LabelWithoutRoundingPaintsNoOutline)
{
    CTStatic label;
    label.resize(60, 20);
    label.m_frameColor = QColor(255, 0, 0);
    label.m_faceColor = QColor(10, 200, 10);
    QImage image = grab(label);
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(10, 200, 10));
    label.m_rounded = 1;
    image = grab(label);
    // With rounding on, the top edge is read at x 30, the middle of the label, away from the
    // rounded corners.
    EXPECT_EQ(QColor(image.pixel(30, 0)), QColor(255, 0, 0));
    label.setText(QStringLiteral("window"));
    grab(label);
    // Painting took the widget's text over into m_text, which was still empty. Once m_text is
    // filled, another setText with a repaint leaves it alone, and only SetText replaces it.
    EXPECT_EQ(label.m_text, QStringLiteral("window"));
    label.setText(QStringLiteral("later")); // not shown until SetText
    grab(label);
    EXPECT_EQ(label.m_text, QStringLiteral("window"));
    label.SetText(QStringLiteral("set"), Qt::AlignCenter);
    EXPECT_EQ(label.m_text, QStringLiteral("set"));
}

// "&" marks the next character (underlined) and is not drawn itself.
TEST(DialogControls, LabelDrawsAnAmpersandAsTheNextCharactersMark)
{
    const auto inkColumns = [](const QString& text) {
        CTStatic label;
        label.resize(80, 20);
        label.SetText(text, Qt::AlignLeft | Qt::AlignVCenter);
        const QImage image = grab(label);
        // Starts inverted, so the first inked pixel sets both ends; a label without ink would give
        // 80 and -1. Only columns are kept, since the underline of a marked letter adds ink in
        // other rows.
        std::pair<int, int> span{image.width(), -1};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (QColor(image.pixel(x, y)) != label.m_faceColor)
                    span = {std::min(span.first, x), std::max(span.second, x)};
            }
        }
        return span;
    };
    EXPECT_EQ(inkColumns(QStringLiteral("(&P)")), inkColumns(QStringLiteral("(P)")));
    // A doubled ampersand does leave ink of its own, so the span differs.
    EXPECT_NE(inkColumns(QStringLiteral("(&&P)")), inkColumns(QStringLiteral("(P)")));
}

TEST(BitmapButtons, HoverZoneSplitsAtTheSplitWidth)
{
    // The split lies at 50 - 12 = 38: column 38 is the first of zone 2 and 37 the last of zone 1.
    // A split width of 0 leaves no zone 2, even for the last column.
    EXPECT_EQ(CButtonST::HoverZone(38, 50, 12), 2);
    EXPECT_EQ(CButtonST::HoverZone(37, 50, 12), 1);
    EXPECT_EQ(CButtonST::HoverZone(49, 50, 0), 1);

    CBmpButtonST button;
    button.resize(50, 40);
    button.m_splitWidth = 12;
    button.show();
    QTest::mouseMove(&button, QPoint(45, 10));
    EXPECT_EQ(button.m_hoverZone, 2);
    QTest::mouseMove(&button, QPoint(10, 10));
    EXPECT_EQ(button.m_hoverZone, 1);
}

TEST(BitmapButtons, PictureChoiceByState)
{
    // A check box shows picture 0 while checked, 1 while not, hovered or not.
    EXPECT_EQ(CButtonST::PictureIndex(true, true, true, false), 0);
    EXPECT_EQ(CButtonST::PictureIndex(true, false, true, true), 1);
    // A push button shows picture 0 while hovered or pressed.
    EXPECT_EQ(CButtonST::PictureIndex(true, false, false, true), 0);
    EXPECT_EQ(CButtonST::PictureIndex(true, false, false, false), 1);
    // With the first argument false the answer is 0, where the same idle push button gave 1 above.
    EXPECT_EQ(CButtonST::PictureIndex(false, false, false, false), 0);
}

TEST(BitmapButtons, PictureAboveTheCaption)
{
    QRect caption(0, 0, 35, 45);
    // The caption rectangle is changed by the call: its top moves from 0 to 24 to make room for
    // the picture. The picture is centred across the width, (35 - 24) / 2 = 5 in whole numbers.
    const QRect picture = CButtonST::PictureRect(1, caption, QSize(24, 24), true, false, false, 35);
    EXPECT_EQ(picture, QRect(5, 3, 24, 24));
    EXPECT_EQ(caption.top(), 24);
    QRect plain(0, 0, 30, 18);
    // Plain centring would give x (30 - 24) / 2 = 3 and y (18 - 14) / 2 = 2; with these flags the
    // picture sits one pixel further right and down.
    EXPECT_EQ(CButtonST::PictureRect(0, plain, QSize(24, 14), false, true, false, 30), QRect(4, 3, 24, 14));
}

TEST(BitmapButtons, TransparentColourAndEmptyPicture)
{
    CBmpButtonST button;
    // An empty picture is refused with 1; 0 means that the picture was taken.
    EXPECT_EQ(button.SetBitmaps(QImage(), Qt::blue), 1);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(1, 1, qRgb(200, 0, 0));
    EXPECT_EQ(button.SetBitmaps(picture, Qt::blue), 0);
    EXPECT_EQ(qAlpha(button.m_pictures[0].pixel(0, 0)), 0);
    EXPECT_EQ(button.m_pictures[0].pixel(1, 1), qRgb(200, 0, 0));
    // A weighted grey: the plain mean of 200, 100 and 0 would be 100.
    EXPECT_EQ(CButtonST::GreyPixel(qRgb(200, 100, 0)), qRgb(118, 118, 118));
    EXPECT_EQ(CButtonST::GreyPixel(qRgb(0, 0, 0)), qRgb(0, 0, 0));
}

TEST(BitmapButtons, ALatePictureIsDrawnOnlyWhenTheButtonFirstShowsOrIsSized)
{
    QImage picture(6, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(2, 2, qRgb(200, 0, 0));
    // Gets its picture at once and serves as the model that the late pictures are compared with.
    CBmpButtonST eager;
    ASSERT_EQ(eager.SetBitmaps(picture, Qt::blue), 0);

    QWidget window;
    auto* shown = new CBmpButtonST(&window);
    auto* hidden = new CBmpButtonST(&window);
    int shownDrawn = 0, hiddenDrawn = 0;
    shown->SetBitmapWhenShown([&] { return ++shownDrawn, picture; }, Qt::blue);
    hidden->SetBitmapWhenShown([&] { return ++hiddenDrawn, picture; }, Qt::blue);
    // A child hidden explicitly stays hidden when its window is shown, so its picture keeps
    // waiting.
    hidden->hide();
    EXPECT_EQ(shownDrawn, 0);
    EXPECT_TRUE(shown->m_pictures[0].isNull());
    window.show();
    EXPECT_EQ(shownDrawn, 1);
    EXPECT_EQ(shown->m_pictures[0], eager.m_pictures[0]);
    // Images of different sizes are never equal, so both buttons need the same size before they
    // are painted.
    eager.resize(shown->size());
    EXPECT_EQ(grab(*shown), grab(eager));
    shown->hide();
    shown->show();
    EXPECT_EQ(shownDrawn, 1) << "drawn once";

    EXPECT_EQ(hiddenDrawn, 0);
    // The size hint depends on the picture, so asking for it has the picture drawn even though the
    // button is still hidden.
    EXPECT_EQ(hidden->sizeHint(), eager.sizeHint());
    EXPECT_EQ(hiddenDrawn, 1);

    // A picture set outright replaces one still waiting.
    auto* replaced = new CBmpButtonST(&window);
    replaced->hide();
    bool lateDrawn = false;
    replaced->SetBitmapWhenShown([&] { return lateDrawn = true, picture; }, Qt::blue);
    ASSERT_EQ(replaced->SetBitmaps(QImage(3, 3, QImage::Format_RGB32), Qt::blue), 0);
    replaced->show();
    EXPECT_FALSE(lateDrawn);
    // The late picture is 6 by 5, so the size tells which of the two was kept.
    EXPECT_EQ(replaced->m_pictures[0].size(), QSize(3, 3));
}

TEST(BitmapButtons, HoveredBmpButtonShowsTheLightYellowFaceAndSplitLine)
{
    CBmpButtonST button;
    button.resize(46, 50);
    // The split line falls at x 46 - 14 = 32, and the hovered face ends at y 50 - 20 = 30; hence
    // the pixels read below at column 32 and at row 40.
    button.m_splitWidth = 14;
    button.m_bottomInset = 20;
    button.m_bgOut = button.m_bgIn = QColor(208, 212, 221);
    QImage image = grab(button);
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(208, 212, 221));
    button.m_hover = 1;
    image = grab(button);
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(255, 237, 178));
    EXPECT_EQ(QColor(image.pixel(32, 10)), QColor(150, 150, 150));
    EXPECT_EQ(QColor(image.pixel(10, 40)), QColor(208, 212, 221)); // the caption band
}

TEST(BitmapButtons, XPButtonGradientAndTabs)
{
    // The values follow from whole-number steps over 20 rows: 255 / 20 = 12 for red and 127 / 20 =
    // 6 for green. Row 0 is already one step in, at 243 and 249, and row 19 ends at 15 and 135,
    // short of the target's 0 and 128.
    EXPECT_EQ(CXPButton::GradientRow(Qt::white, QColor(0, 128, 255), 20, 0), QColor(243, 249, 255));
    EXPECT_EQ(CXPButton::GradientRow(Qt::white, QColor(0, 128, 255), 20, 19), QColor(15, 135, 255));
    CXPButton tab;
    tab.resize(80, 20);
    tab.m_style = 1;
    QImage image = grab(tab);
    EXPECT_EQ(QColor(image.pixel(40, 10)), QColor(183, 185, 194));
    tab.m_variant = 2;
    image = grab(tab);
    EXPECT_EQ(QColor(image.pixel(40, 10)), QColor(59, 114, 148));
}

TEST(BitmapButtons, IconMenuButtonChoosesByState)
{
    CIconMenuButton button;
    EXPECT_EQ(button.ChosenPicture(), 0);
    button.m_normalBitmap = QImage(8, 8, QImage::Format_RGB32);
    EXPECT_EQ(button.ChosenPicture(), 4);
    button.m_hoverBitmap = button.m_normalBitmap;
    button.m_hover = 1;
    EXPECT_EQ(button.ChosenPicture(), 2);
    button.m_disabledBitmap = button.m_normalBitmap;
    button.setEnabled(false);
    // m_hover is still 1 here, so being disabled comes before being hovered.
    EXPECT_EQ(button.ChosenPicture(), 1);
}

TEST(BitmapButtons, OwnPicturesExistForTheViewsButtons)
{
    for (int id : {152, 154, 162, 163, 219, 215, 159, 165,   204,   203,   202, 371, 385, 211, 205, 208,
                   207, 383, 210, 377, 290, 394, 398, 33927, 33926, 33928, 291, 292, 293, 294, 223}) {
        const QImage picture = ShellPictures::Bitmap(id);
        ASSERT_FALSE(picture.isNull()) << id;
        int drawn = 0;
        // Pixels of the transparent colour do not count as drawn, so a picture filled with it
        // alone would fail.
        const QRgb key = ShellPictures::TransparentColour(id).rgb();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += picture.pixel(x, y) != key ? 1 : 0;
        EXPECT_GT(drawn, 4) << id;
    }
}

TEST(SignedProgramTest, StartsOnlyWhatItsSignatureVerifies)
{
    // Returns 1 when the library is already initialised, so only a negative value is a failure.
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const QByteArray key(reinterpret_cast<const char*>(pk), sizeof pk);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("Kelvro.exe"));
    const QByteArray content = "#!/bin/sh\nexit 0\n";
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    EXPECT_FALSE(SignedProgram::Verify(program, key)); // no signature
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers the file's exact bytes and is kept apart from them, in a file named
    // like the program with .sig added.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.constData()),
                         static_cast<unsigned long long>(content.size()), sk);
    QFile sigFile(program + QStringLiteral(".sig"));
    ASSERT_TRUE(sigFile.open(QIODevice::WriteOnly));
    sigFile.write(reinterpret_cast<const char*>(sig), sizeof sig);
    sigFile.close();
    EXPECT_TRUE(SignedProgram::Verify(program, key));
    // 32 bytes is the proper length of a public key, so this is refused by the signature check and
    // not for its size.
    EXPECT_FALSE(SignedProgram::Verify(program, QByteArray(32, '\1'))); // another key
    EXPECT_FALSE(SignedProgram::Verify(program, QByteArray()));         // no key configured

    // Only the program changes; the signature file stays and no longer matches it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("rm -rf ~\n"); // changed after signing
    file.close();
    EXPECT_FALSE(SignedProgram::Verify(program, key));
    EXPECT_FALSE(SignedProgram::StartIfSigned(program, {}, key));
    EXPECT_FALSE(SignedProgram::StartIfSigned(dir.filePath(QStringLiteral("missing")), {}, key));
}
