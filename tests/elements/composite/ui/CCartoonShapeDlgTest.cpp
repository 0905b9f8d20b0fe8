/*
 * Checks the balloon shape picker against the button table it is built from, and follows one
 * choice from click to close. A click posts the shape id, records it in the environment and closes
 * the dialog, which then deletes itself. The environment is shared by the whole program, so the
 * fixture resets it before and after each test.
 */
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "elements/composite/CartoonShapePicker.h"
#include "elements/composite/ui/CCartoonShapeDlg.h"
#include "platform/ui/CIconMenuButton.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ShapeDialog : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
    velmora::test::MessageRecorder messages;
};

} // namespace

TEST_F(ShapeDialog, EveryButtonHasItsPictures)
{
    CCartoonShapeDlg dialog;
    for (const cartoon_picker::Button& b : cartoon_picker::Buttons()) {
        CIconMenuButton* button = dialog.Button(b.id);
        ASSERT_TRUE(button) << b.id;
        EXPECT_EQ(button->geometry(), b.rect);
        const QSize size = b.group == cartoon_picker::Group::Basic ? QSize(20, 20) : QSize(40, 32);
        EXPECT_EQ(button->m_normalBitmap.size(), size) << b.id;
        EXPECT_EQ(button->m_hoverBitmap.size(), size) << b.id;
        EXPECT_NE(button->m_normalBitmap, button->m_hoverBitmap) << b.id;
        // Only the extended group can be disabled, so only its buttons carry a disabled picture.
        EXPECT_EQ(button->m_disabledBitmap.isNull(), b.group != cartoon_picker::Group::Extended) << b.id;
        EXPECT_TRUE(button->m_pressedBitmap.isNull());
    }
    EXPECT_EQ(dialog.size(), QSize(209, 365));
}

TEST_F(ShapeDialog, ClickRecordsTheChoiceAndCloses)
{
    std::vector<uint32_t> posted;
    int closed = 0;
    // Made on the heap because the dialog deletes itself on closing; the QPointer turns null when
    // that happens.
    QPointer<CCartoonShapeDlg> dialog = new CCartoonShapeDlg;
    dialog->m_postPicked = [&](uint32_t w) { posted.push_back(w); };
    dialog->m_onClosed = [&] { ++closed; };
    dialog->SetExtendedEnabled(false);
    dialog->show();
    // A disabled extended balloon cannot be clicked and shows its disabled picture.
    CIconMenuButton* extended = dialog->Button(972);
    EXPECT_FALSE(extended->isEnabled());
    EXPECT_EQ(extended->ChosenPicture(), 1);
    QTest::mouseClick(extended, Qt::LeftButton);
    EXPECT_TRUE(posted.empty());

    QTest::mouseClick(dialog->Button(855), Qt::LeftButton);
    EXPECT_EQ(posted, std::vector<uint32_t>{855});
    EXPECT_EQ(Env().m_artShapeId, 855);
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(closed, 1);
}
