/*
 * Checks how the template list is read from the service the shared fixture provides: which rows a
 * set selects, how nulls are read, and that rows are appended to the caller's list. Expected names
 * pass through Gbk because the strings are compared as GBK bytes.
 */
#include "OnlineFixtures.h"

#include "online/TemplateQueries.h"
#include "platform/Gbk.h"

using namespace velmora::test;
using platform::Gbk;

namespace {

using Templates = ServiceTest;

std::vector<std::string> names(const std::vector<tagTEMPLATEINFO>& list)
{
    std::vector<std::string> result;
    for (const tagTEMPLATEINFO& info : list)
        result.push_back(info.strings[1]);
    return result;
}

TEST_F(Templates, SetsSelectRowsInTheServersOrder)
{
    // Set 0 selects across the sets. 童年 also appears under set 1 because its set is null and
    // counts as 1.
    const std::pair<int, std::vector<const char*>> cases[] = {
        {0, {"春天", "婚礼", "童年"}}, {1, {"春天", "童年"}}, {3, {"婚礼"}}, {7, {}}};
    for (const auto& [set, expected] : cases) {
        std::vector<tagTEMPLATEINFO> list;
        ReadTemplateList(list, set);
        std::vector<std::string> want;
        for (const char* name : expected)
            want.push_back(Gbk(name));
        EXPECT_EQ(names(list), want) << "set " << set;
    }
}

TEST_F(Templates, ReadsEveryFieldWithDefaultsForNulls)
{
    std::vector<tagTEMPLATEINFO> list;
    ReadTemplateList(list, 0);
    ASSERT_EQ(list.size(), 3u);
    tagTEMPLATEINFO wedding;
    wedding.strings = {Gbk("经典相册"), Gbk("婚礼"), "http://127.0.0.1/t/wedding.vlm", "http://127.0.0.1/t/wedding.jpg",
                       "wedding", ""};
    wedding.downloadMode = 1;
    wedding.templateSet = 3;
    EXPECT_EQ(list[1], wedding);
    EXPECT_EQ(list[2].downloadMode, 0); // NULL: by HTTP
    EXPECT_EQ(list[2].templateSet, 1);  // NULL: set 1
    EXPECT_EQ(list[2].strings[3], "");
}

TEST_F(Templates, AppendsToTheList)
{
    std::vector<tagTEMPLATEINFO> list;
    ReadTemplateList(list, 3);
    ReadTemplateList(list, 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{Gbk("婚礼"), Gbk("婚礼")}));

    // A failed query must leave the two rows read before in place and show no message.
    UseUnreachableService();
    ReadTemplateList(list, 0);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

} // namespace
