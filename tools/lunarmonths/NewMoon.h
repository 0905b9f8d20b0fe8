#pragma once

namespace lunarmonths {

// Julian ephemeris day (TT) of new moon number k (k = 0 is the new moon of
// 6 January 2000), by the mean lunation and its periodic and planetary
// corrections (Meeus, Astronomical Algorithms, ch. 49); good to well under
// a minute over these centuries.
double NewMoon(int k);

} // namespace lunarmonths
