#include "Integral3.h"

#include <cmath>

namespace DjController
{

namespace
{
constexpr double kNinth = 1.0 / 9.0;
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kThird = 1.0 / 3.0;
} // namespace

double Integral3::process (double x)
{
    const double input = held + x;
    const double y = std::fma (input, kNinth, state * kTwoThirds);
    state = std::fma (std::fma (input, kTwoThirds, -state), kThird, state * kTwoThirds);
    held = input - y;
    return y;
}

double Integral3::flush()
{
    const double rest = held;
    state = held = 0.0;
    return rest;
}

} // namespace DjController
