#pragma once

#include <array>
#include <cstdint>

namespace vqxfrm::mixercurves
{

// The read-only curve tables of the mixer's gain stages, built once on first
// use (before any audio runs: the strips touch them when they are built).

constexpr int kTrimSteps = 256;
constexpr int kFaderSteps = 1024;
constexpr int kTypeOneCurves = 33;

// Linear gain per trim step; 127 is 0.36351 (-8.79 dB), 253..255 unity.
const std::array<float, kTrimSteps>& trimCurve();

// Channel fader curves 0, 1 and 2: linear gain per fader step, silent at the
// bottom and unity at the top.
const std::array<float, kFaderSteps>& faderCurve (int curve);

// Crossfader curves, 32767 = unity, indexed by the crossfader step: type 0
// has curves 0..2, type 1 curves 0..32.
const std::array<std::int16_t, kFaderSteps>& crossFaderCurve (int type, int curve);

// Master volume: 1024 entries stored in reverse (the entry for step p is at
// index 1023 - p), 32767 = +5 dB.
const std::array<std::int16_t, kFaderSteps>& masterCurve();
float masterGain (int step);   // entry for step x 10^(5/20) / 32767

// Headphone level (0 for steps 0..2, ((i - 2)/251)^2.6, unity from 253) and
// headphone mix (0 for 0..2, (i - 2)/122, unity from 124).
const std::array<float, kTrimSteps>& headphoneLevelCurve();
const std::array<float, kTrimSteps>& headphoneMixCurve();

} // namespace vqxfrm::mixercurves
