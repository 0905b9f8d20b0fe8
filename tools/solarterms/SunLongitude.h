#pragma once

// The Sun's apparent geocentric longitude from the VSOP87D theory
// (Bretagnon & Francou 1988), truncated at 1e-7 rad, with the FK5 frame
// correction, nutation in longitude and annual aberration. Good to a small
// fraction of an arc second over the 20th and 21st centuries, i.e. well
// under a minute of time for the instant of a given longitude.
namespace solarterms {

// Julian day of a proleptic Gregorian calendar date (day may carry a fraction).
double JulianDay(int year, int month, double day);
// Calendar date of a Julian day; the fraction of the day is dropped.
void CalendarDate(double jd, int* year, int* month, int* day);

// TT - UT in seconds for a decimal year (polynomial fits to the observed
// values up to 2005 and the usual extrapolation after that).
double DeltaT(double decimalYear);

// Apparent longitude of the Sun in degrees [0, 360) at the given Julian
// ephemeris day (TT).
double ApparentSunLongitude(double jde);

// The Julian ephemeris day near guessJde at which the Sun's apparent
// longitude equals targetDegrees.
double SunLongitudeInstant(double targetDegrees, double guessJde);

} // namespace solarterms
