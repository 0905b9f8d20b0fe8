/*
 * Reads an album type's discount and price from the DISCOUNTRATE table, falling back to fixed
 * defaults when there is no row or the query fails.
 */
#include "online/PriceQueries.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "platform/Gbk.h"

using database_client::Errors;

float GetDiscountRate(const std::string& albumType, int quantity)
{
    float rate = 1.0f;
    // A failure is shown; the rate stays 1.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery tier(connection);
        // Descending order puts the highest tier reached first: with tiers 1, 10 and 50, a
        // quantity of 12 takes tier 10. A quantity below the lowest tier finds no row and keeps
        // rate 1.
        tier.Run(QStringLiteral(R"(SELECT * FROM "DISCOUNTRATE" WHERE "AlbumType" = ? AND "AlbumNum" <= ? )"
                                R"(ORDER BY "AlbumNum" DESC)"),
                 {platform::FromGbk(albumType), quantity});
        if (tier.Next())
            tier.ReadFloat("DisCountRate", rate);
    });
    return rate;
}

float GetAlbumPriceData(const std::string& albumType, int pageCount)
{
    float price = 100.0f;
    // A failure is shown; the price stays the default.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        // The row with the smallest AlbumNum supplies the price.
        row.Run(QStringLiteral(R"(SELECT * FROM "DISCOUNTRATE" WHERE "AlbumType" = ? ORDER BY "AlbumNum")"),
                {platform::FromGbk(albumType)});
        if (!row.Next())
            return;
        int32_t basePages = 20;
        float basePrice = 100.0f;
        float pagePrice = 3.0f;
        row.ReadInt("BasePageNum", basePages);
        row.ReadFloat("BasePrice", basePrice);
        row.ReadFloat("PricePerPage", pagePrice);
        // With 20 base pages at 100 and 3 per page, 26 pages cost 100 + 6 * 3 = 118. Fewer pages
        // than the base do not lower the price.
        price = pageCount > basePages ? basePrice + static_cast<float>(pageCount - basePages) * pagePrice : basePrice;
    });
    return price;
}
