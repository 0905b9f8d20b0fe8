/*
 * Checks the popup from which a comic shape is picked: where its buttons and labels lie, which
 * bitmaps each button uses, that a choice is stored in the environment, and when the extended
 * balloons can be used. Layout works on the button table alone, while the other tests go through
 * the environment or an element.
 */
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/composite/CartoonShapePicker.h"

#include <gtest/gtest.h>

using namespace cartoon_picker;

namespace {

class Picker : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
    velmora::test::MessageRecorder messages;
};

// Gives null for an id without a button, which lets Layout test the gaps between the id ranges as
// well.
const Button* find(int id)
{
    for (const Button& b : Buttons())
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace

TEST_F(Picker, Layout)
{
    struct Case {
        int id;
        QRect rect;
        int normal, hover, disabled;
    };
    // The rows sample the corners of each group. Small buttons stand eight to a row, 25 apart, so
    // 705 is at x 7 * 25 = 175 and 706 starts the next row. Large ones stand four to a row, 50
    // apart. Bitmaps follow the id within a group: 977 has 907, 937 and 957, as 970 has 900, 930
    // and 950.
    const Case cases[] = {
        {698, {0, 25, 25, 25}, 598, 648, 0},      {705, {175, 25, 25, 25}, 605, 655, 0},
        {706, {0, 50, 25, 25}, 606, 656, 0},      {721, {175, 75, 25, 25}, 621, 671, 0},
        {722, {0, 105, 25, 25}, 622, 672, 0},     {723, {25, 105, 25, 25}, 623, 673, 0},
        {850, {5, 160, 45, 40}, 800, 825, 0},     {853, {155, 160, 45, 40}, 803, 828, 0},
        {854, {5, 200, 45, 40}, 804, 829, 0},     {857, {155, 200, 45, 40}, 807, 832, 0},
        {970, {5, 275, 45, 40}, 900, 930, 950},   {973, {155, 275, 45, 40}, 903, 933, 953},
        {977, {155, 315, 45, 40}, 907, 937, 957},
    };
    for (const Case& c : cases) {
        const Button* b = find(c.id);
        ASSERT_TRUE(b) << c.id;
        EXPECT_EQ(b->rect, c.rect) << c.id;
        EXPECT_EQ(b->normalBitmap, c.normal) << c.id;
        EXPECT_EQ(b->hoverBitmap, c.hover) << c.id;
        EXPECT_EQ(b->disabledBitmap, c.disabled) << c.id;
    }
    // The ids just outside the ranges 698 to 723, 850 to 857 and 970 to 977.
    for (int id : {697, 724, 849, 858, 969, 978})
        EXPECT_FALSE(find(id)) << id;
    // No two buttons overlap, and all lie in the popup.
    for (const Button& a : Buttons()) {
        EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(a.rect)) << a.id;
        for (const Button& b : Buttons())
            EXPECT_TRUE(a.id == b.id || !a.rect.intersects(b.rect)) << a.id << " " << b.id;
    }
    // A shorter list must stop the test before Labels()[2] is read.
    ASSERT_EQ(Labels().size(), 3u);
    EXPECT_EQ(Labels()[2].text, QStringLiteral("延展漫画图形"));
    EXPECT_EQ(Labels()[2].rect, QRect(0, 245, 209, 25));
    EXPECT_EQ(Placement(600), QPoint(283, 213));
}

TEST_F(Picker, ChoiceIsRecorded)
{
    for (int id : {698, 723, 850, 977}) {
        EXPECT_EQ(Choose(id), uint32_t(id));
        EXPECT_EQ(Env().m_artShapeId, id);
    }
}

TEST_F(Picker, ExtendedBalloonsNeedASelectedComicElement)
{
    EXPECT_FALSE(ExtendedEnabled(nullptr));
    CRendImage photo;
    EXPECT_FALSE(ExtendedEnabled(&photo));
    auto comic = cartoon::NewCartoonElement(850, 0, 0, 100);
    EXPECT_TRUE(ExtendedEnabled(comic.get()));
    // The element's type alone is not enough: the same comic element is refused once it is
    // disabled.
    comic->m_disabled = 1;
    EXPECT_FALSE(ExtendedEnabled(comic.get()));
}
