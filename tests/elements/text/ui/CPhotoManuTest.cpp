/*
 * Checks the photo dialog: its controls change a preview, and OK hands over a result with crop and
 * transparency. Steps are queued on a timer and run inside exec, where controls are fetched by
 * their ids and the logic object shows the state behind them. Button 1 confirms and button 2
 * cancels. The second test covers a result that cannot be written and a photo that cannot be
 * loaded.
 */
#include "../PhotoTestUtil.h"
#include "MessageRecorder.h"

#include "elements/text/ui/CPhotoManu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using velmora::test::PhotoTest;

namespace {

class PhotoDialog : public PhotoTest {
protected:
    // EXPECT_NE only reports a wrong id or widget type. The ASSERT macros cannot be used here
    // because the function returns a value.
    template <class W> static W* control(CPhotoManu& d, int id)
    {
        auto* w = qobject_cast<W*>(d.Control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
};

TEST_F(PhotoDialog, ControlsEditThePreviewAndOkHandsOverTheResult)
{
    CPhotoManu dialog(element.get(), 20);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(control<QSpinBox>(dialog, 990)->value(), 20);
        EXPECT_EQ(control<QLineEdit>(dialog, 1133)->text(), QStringLiteral("200"));
        EXPECT_EQ(control<QLineEdit>(dialog, 1134)->text(), QStringLiteral("100"));
        // A typed brightness beyond the range is set to the bound; the slider follows.
        auto* brightness = control<QLineEdit>(dialog, 991);
        brightness->selectAll();
        QTest::keyClicks(brightness, "150");
        EXPECT_EQ(brightness->text(), QStringLiteral("100"));
        // The slider is offset by 100 from the brightness: 100 stands at 200, and 0 stands at 100.
        EXPECT_EQ(control<QSlider>(dialog, 1009)->value(), 200);
        EXPECT_EQ(dialog.Logic().Brightness(), 100);
        QTest::mouseClick(control<QPushButton>(dialog, 1008), Qt::LeftButton); // 原图
        EXPECT_EQ(brightness->text(), QStringLiteral("0"));
        EXPECT_EQ(control<QSlider>(dialog, 1009)->value(), 100);

        // The right edge of the crop dragged to the middle of the preview.
        const QRectF crop = dialog.Logic().Crop();
        const QPoint edge(int(crop.right()), int(crop.center().y()));
        // Press, move and release keep the same y, so only the width changes. The drag to x = 415
        // halves it, from 200 to 100.
        QTest::mousePress(&dialog, Qt::LeftButton, {}, edge);
        QTest::mouseMove(&dialog, QPoint(415, edge.y()));
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(415, edge.y()));
        EXPECT_EQ(control<QLineEdit>(dialog, 1133)->text(), QStringLiteral("100"));

        // "设置" with a typed height.
        auto* height = control<QLineEdit>(dialog, 1134);
        // setText alone does not move the crop; button 1020 applies it. A height of 50 then
        // measures 190 in the preview, 3.8 preview units for each unit typed.
        height->setText(QStringLiteral("50"));
        QTest::mouseClick(control<QPushButton>(dialog, 1020), Qt::LeftButton);
        EXPECT_NEAR(dialog.Logic().Crop().height(), 190, 0.01);
        control<QSpinBox>(dialog, 990)->setValue(35);
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const PhotoProcessing::Result& r = dialog.Result();
    EXPECT_FALSE(r.replaced);
    // The result uses another scale than the edits: the 100 by 50 shown there comes back as 200 by
    // 100.
    EXPECT_NEAR(r.crop.width(), 200, 0.5);
    EXPECT_NEAR(r.crop.height(), 100, 0.5);
    EXPECT_EQ(r.transparency, 35);
}

TEST_F(PhotoDialog, AFailedWriteKeepsTheDialogOpenAndAPhotoThatCannotBeDrawnEndsIt)
{
    velmora::test::MessageRecorder messages;
    // Without a working storage the changed picture cannot be written, so OK reports one message
    // and stays open. Button 2 is then needed to end exec.
    SetDocumentWorkingStorage(nullptr);
    CPhotoManu dialog(element.get(), 0);
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(control<QPushButton>(dialog, 1007), Qt::LeftButton); // 灰度图
        QTest::mouseClick(control<QPushButton>(dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "nothing was written, so nothing is handed over";
        EXPECT_EQ(messages.Messages().size(), 1);
        QTest::mouseClick(control<QPushButton>(dialog, 2), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);

    element->m_name = platform::LocalPathToStored(folder.path() + QStringLiteral("/gone.png"));
    // No steps are queued for this dialog. exec has to return by itself when the photo cannot be
    // drawn, otherwise the test would wait in the modal loop.
    CPhotoManu broken(element.get(), 0);
    EXPECT_EQ(broken.exec(), QDialog::Rejected);
}

} // namespace
