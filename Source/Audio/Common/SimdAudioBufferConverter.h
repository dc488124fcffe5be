#pragma once

#include "Source/Common/SIMD/Float4.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vqxfrm
{

// Converts between a planar framework buffer (one float array per channel)
// and an interleaved array of Float4 frames, so that up to four channels are
// processed together by four-lane code: lane k of element i carries sample i
// of channel startChannel + k.
//
// Stateless; runs on the audio thread (no allocation, no lock).
class SimdAudioBufferConverter
{
public:
    // Fills destination[0 .. numSamples - 1] from channels startChannel ..
    // startChannel + numChannels - 1. One channel goes into all four lanes;
    // with two or three channels the lanes above them are 0.
    static void fromAudioSampleBuffer (Float4* destination, const juce::AudioSampleBuffer& buffer,
                                       int numSamples, int startChannel, int numChannels) noexcept;

    // Writes lane k of source[i] to sample i of channel startChannel + k, for
    // k below numChannels (one channel takes lane 0 only), and marks the
    // buffer as not clear.
    static void toAudioSampleBuffer (juce::AudioSampleBuffer& buffer, const Float4* source,
                                     int numSamples, int startChannel, int numChannels) noexcept;

    // More channels than this are not converted.
    static constexpr int kMaxChannels = 4;
};

} // namespace vqxfrm
