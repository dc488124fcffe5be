#pragma once

#include <array>

namespace djplay
{

constexpr int kNumTransitionFxNames = 11;

// The transition effects' names: position i names transition effect number
// i (the engine's selection, the chooser's buttons, automix's choice).
// Built during static initialisation, never changed.
extern const std::array<const char*, kNumTransitionFxNames> transitionFxNames;

} // namespace djplay
