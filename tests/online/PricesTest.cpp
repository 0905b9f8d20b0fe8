/*
 * Looks up discount rates and album prices in the tier rows of the fixture's database and checks
 * the fallbacks for unknown types, NULL columns and a lost connection. The rate follows the
 * highest tier reached, whereas the price follows the lowest tier.
 */
#include "OnlineFixtures.h"

#include "online/PriceQueries.h"
#include "platform/Gbk.h"

using namespace velmora::test;
using platform::Gbk;

namespace {

using Prices = ServiceTest;

TEST_F(Prices, DiscountRateOfTheHighestTierReached)
{
    // Tiers begin at 5 and 10 albums: 4 still pays in full, 5 through 9 get 0.95, and 10 or more
    // get 0.9. An unknown type gives 1.0.
    const std::tuple<const char*, int, float> cases[] = {
        {"经典相册", 0, 1.0f},  {"经典相册", 1, 1.0f},  {"经典相册", 4, 1.0f},   {"经典相册", 5, 0.95f},
        {"经典相册", 9, 0.95f}, {"经典相册", 10, 0.9f}, {"经典相册", 500, 0.9f}, {"没有的画册", 10, 1.0f}};
    for (const auto& [type, quantity, rate] : cases)
        EXPECT_FLOAT_EQ(GetDiscountRate(Gbk(type), quantity), rate) << type << " x" << quantity;
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Prices, AlbumPriceFromBasePriceAndPagePrice)
{
    // Pages beyond the included 20 cost extra: 21 pages make 100 + 1 * 3 = 103. Fewer pages do not
    // lower the price, and an unknown type costs a flat 100 whatever its pages.
    const std::tuple<const char*, int, float> cases[] = {
        {"经典相册", 10, 100.0f},  {"经典相册", 20, 100.0f}, {"经典相册", 21, 103.0f},
        {"精装画册", 30, 201.0f},  {"无价画册", 24, 112.0f}, // NULL columns: 100.0 for 20 pages, 3.0 a page
        {"没有的画册", 40, 100.0f}};
    for (const auto& [type, pages, price] : cases)
        EXPECT_FLOAT_EQ(GetAlbumPriceData(Gbk(type), pages), price) << type << " " << pages;
}

TEST_F(Prices, AlbumPriceComesFromTheLowestTierWhateverTheRowOrder)
{
    // Rows stored highest tier first.
    for (const char* row : {"('倒序画册', 50, 0.8, 20, 80.0, 2.0)", "('倒序画册', 1, 1.0, 20, 120.0, 4.0)"})
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(INSERT INTO "DISCOUNTRATE" VALUES %1)").arg(QString::fromUtf8(row))));
    // The tier from 1 album gives 120 + 2 * 4 = 128; taking the first stored row would give 80 + 2
    // * 2 = 84.
    EXPECT_FLOAT_EQ(GetAlbumPriceData(Gbk("倒序画册"), 22), 128.0f);
}

TEST_F(Prices, AnUnreachableServiceGivesTheDefaultsAfterAMessage)
{
    UseUnreachableService();
    EXPECT_FLOAT_EQ(GetDiscountRate(Gbk("经典相册"), 10), 1.0f);
    EXPECT_FLOAT_EQ(GetAlbumPriceData(Gbk("经典相册"), 30), 100.0f);
    EXPECT_EQ(messages.Messages().size(), 2);
}

} // namespace
