/*
 * Converts a linear gain to decibels (0.5 gives about -6.02) and screens stored gains.
 */
#include "StoredGainInfo.h"

#include <cmath>

namespace djplay
{

float StoredGainInfo::getGainDb() const { return 20.0f * std::log10 (gain); }

bool StoredGainInfo::isUsable (float value) noexcept { return std::isfinite (value) && value > 0.0f; }

} // namespace djplay
