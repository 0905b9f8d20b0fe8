#pragma once

#include "online/tagUSERINFO.h"

#include <string>

// Orders on the service (ORDERINFO). Order numbers are the server's date as
// eight digits and the day's counter as at least six ("20100503000001").

// Reuses the account's open reservation of the same album type and page
// count, or adds a row under the day's next number ("预约单" when
// reservation is non-zero, else "自制"). Sets the record's order number,
// submit date and, for a new row, status. The number, empty on failure.
std::string CreateOrder(int reservation, tagUSERINFO& record);
// Put the order's status or uploaded file length; nothing when there is no
// such order.
void SetOrderStatus(const std::string& orderNumber, const std::string& status);
void SetOrderFileLength(const std::string& orderNumber, int length);
// Removes the order's row while it is still only reserved ("预约单"): a
// submission cancelled during its upload leaves no order behind.
void DeleteReservation(const std::string& orderNumber);
// The order's status; "定单已过期" when there is no such order, it has no
// status or the service cannot be asked.
std::string GetOrderStatus(const std::string& orderNumber);

namespace order_numbers {
// The number of the day prefix (eight digits) and counter, zero-padded to six.
std::string Make(const std::string& dayPrefix, int64_t counter);
// The counter after the day's last number: its rest plus one when it
// belongs to the day, else 1.
int64_t NextCounter(const std::string& lastNumber, const std::string& dayPrefix);
} // namespace order_numbers
