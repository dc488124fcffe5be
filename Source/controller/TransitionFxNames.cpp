#include "TransitionFxNames.h"

namespace djplay
{

const std::array<const char*, kNumTransitionFxNames> transitionFxNames { "ROLL CUT IN",     "NOISE ECHO CUT IN", "NOISE SPIN CUT IN",
                                                                         "ROLL MIX",        "NOISE ECHO MIX",    "NOISE SPIN MIX",
                                                                         "ECHO OUT CUT IN", "ECHO SPIN CUT IN",  "ECHO OUT MIX",
                                                                         "ECHO SPIN MIX",   "FILTER MIX" };

} // namespace djplay
