#pragma once

#include <string>

// Prices and quantity discounts of album types (DISCOUNTRATE). Names are GBK.

// The rate of the highest tier whose smallest quantity does not exceed the
// quantity; 1.0 when there is none or it cannot be read.
float GetDiscountRate(const std::string& albumType, int quantity);
// The price of one album of the type with that many pages, from its lowest
// quantity tier: the base price up to the base page count, each further page
// at the page price; 100.0
// when the type has no row or it cannot be read.
float GetAlbumPriceData(const std::string& albumType, int pageCount);
