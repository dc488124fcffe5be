#pragma once

#include <array>
#include <cstdint>

namespace vqxfrm::eqtables
{

// Shared constant tables of the channel tone controls, built on first use.

constexpr int kGainEntries = 488;
constexpr int kCentreIndex = 238;   // 0 dB

// Knob 0..255 -> gain-table index (centre detent 124..131 -> 238, 253..255
// -> 487).
const std::array<std::uint16_t, 256>& knobIndex();
// Gain in dB per index: 20 log10 (1 + 0.004 (i - 238)), -26.375 .. +6.0032.
const std::array<float, kGainEntries>& gainDb();
// Q per index for band 0 and 2 (band 0 and 2 share it) or band 1.
const std::array<float, kGainEntries>& qTable (int band);
// Isolator band gain per knob (0 removes the band, 254/255 +6 dB).
const std::array<float, 256>& isolatorGain();

} // namespace vqxfrm::eqtables
