#pragma once

namespace waveform
{

// The zoom waveform's columns: one per millisecond of audio, six 32-bit
// float channels each, always in this order.
enum WaveChannel
{
    kChannelMaximum = 0, // largest mono sample x 32,768 (signed)
    kChannelMinimum,     // smallest mono sample x 32,768 (signed)
    kChannelOneColour,   // largest magnitude of the 150 Hz low-passed mono signal x 32,768
    kChannelLow,         // largest magnitude of the low band x 32,768
    kChannelMid,
    kChannelHigh,
    kNumWaveChannels
};

constexpr int kColumnRate = 1000;     // columns per second of audio
constexpr int kBlockColumns = 512;    // columns per stored block

} // namespace waveform
