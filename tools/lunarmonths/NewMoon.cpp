/*
 * Evaluates the instant of one new moon as a polynomial for the mean date plus corrections in
 * days. The larger corrections are sines of four slowly drifting angles, and the smaller ones come
 * from a table of arguments linear in k. No state is kept between calls, so lunations can be
 * computed in whatever order suits the caller.
 */
#include "NewMoon.h"

#include <cmath>

namespace lunarmonths {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

double NewMoon(int kIndex)
{
    const double k = kIndex;
    // 1236.85 lunations make a century, so k = -1264 gives T of about -1.022.
    const double T = k / 1236.85;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
    // E stays near 1 and scales the larger terms in M once per multiple: sin(M) takes E, sin(2 *
    // M) takes E * E.
    const double E = 1 - 0.002516 * T - 0.0000074 * T2;
    // The angles are not reduced to one turn, as sine repeats anyway; kDeg converts them to
    // radians.
    const double M = (2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3) * kDeg;
    const double Mp = (201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4) * kDeg;
    const double F = (160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4) * kDeg;
    const double Om = (124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3) * kDeg;

    jde += -0.40720 * std::sin(Mp) + 0.17241 * E * std::sin(M) + 0.01608 * std::sin(2 * Mp) +
           0.01039 * std::sin(2 * F) + 0.00739 * E * std::sin(Mp - M) - 0.00514 * E * std::sin(Mp + M) +
           0.00208 * E * E * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) - 0.00057 * std::sin(Mp + 2 * F) +
           0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) + 0.00042 * E * std::sin(M + 2 * F) +
           0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) - 0.00017 * std::sin(Om) -
           0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) + 0.00004 * std::sin(3 * M) +
           0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F) -
           0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F) -
           0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);

    // Planetary arguments: constant and rate per lunation (degrees), and
    // the amplitude in days.
    struct Planetary {
        double a, b, amplitude;
    };
    static const Planetary kPlanetary[] = {
        {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
    };
    // The bound equals the number of table rows and must change with them.
    for (int i = 0; i < 14; ++i) {
        double arg = kPlanetary[i].a + kPlanetary[i].b * k;
        // Only the first row has a quadratic part, so it is applied here instead of through
        // another column.
        if (i == 0)
            arg -= 0.009173 * T2;
        jde += kPlanetary[i].amplitude * std::sin(arg * kDeg);
    }
    return jde;
}

} // namespace lunarmonths
