/*
 * Rounds halves to even using the floor and its parity, then clamps to the int range.
 */
#include "Rounding.h"

#include <climits>
#include <cmath>

int R(double v)
{
    if (std::isnan(v))
        return 0;
    const double f = std::floor(v);
    const double diff = v - f;
    double r = f;
    // For -2.5 the floor -3 is odd, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}
