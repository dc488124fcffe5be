/*
 * Turns a beat unit and a ratio into a margin in beats: ratios from 0.125 up scale the unit,
 * smaller ones give the ratio itself or half the unit.
 */
#include "DjPlayerQuantizePolicy.h"

namespace vqxfrm
{

double DjPlayerQuantizePolicy::getMarginBeats (Beats unit, double ratio) const
{
    const double u = unit.denominator == 0 ? 1.0 : static_cast<double> (unit.numerator) / unit.denominator;
    if (ratio >= 0.125)
        return u * ratio;
    if (u > ratio)
        return ratio;

    // Half the unit, in the unit's own 16-bit terms.
    if (unit.numerator > 1 && unit.numerator % 2 == 0)
        return unit.denominator == 0 ? 1.0 : static_cast<double> (unit.numerator / 2) / unit.denominator;
    // Doubling 32768 wraps to 0 here, hence the fallback; 1/32 gives 1/64.
    const auto doubled = static_cast<unsigned short> (unit.denominator * 2);
    return doubled == 0 ? 1.0 : static_cast<double> (unit.numerator) / doubled;
}

} // namespace vqxfrm
