/*
 * Copies samples between JUCE's separate channel arrays and an array of four-lane vectors, with
 * one vector per frame and one lane per channel. Both directions apply the same bounds check first
 * and copy nothing when it fails. Loading spreads a mono channel over all four lanes, but sets the
 * unused lanes to zero for two or three channels. Storing takes lane k for channel startChannel +
 * k, so mono comes back from the first lane.
 */
#include "SimdAudioBufferConverter.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{
namespace
{
// A request the buffer can serve: counts positive, channels and frames present.
bool fitsBuffer (const juce::AudioSampleBuffer& buffer, int numSamples, int startChannel, int numChannels) noexcept
{
    if (numSamples <= 0 || startChannel < 0 || numChannels <= 0)
        return false;
    // Subtracting avoids the overflow that startChannel + numChannels could cause with huge
    // arguments. With 6 channels and 2 requested, a start of 4 passes (6 - 2 >= 4) and a start of
    // 5 fails.
    return buffer.getNumSamples() >= numSamples && buffer.getNumChannels() - numChannels >= startChannel;
}
} // namespace

void SimdAudioBufferConverter::fromAudioSampleBuffer (Float4* destination, const juce::AudioSampleBuffer& buffer,
                                                      int numSamples, int startChannel, int numChannels) noexcept
{
    if (destination == nullptr || ! fitsBuffer (buffer, numSamples, startChannel, numChannels))
    {
        VQX_CHECK_FAILED ("fromAudioSampleBuffer");
        return;
    }

    const float* c0 = buffer.getReadPointer (startChannel);
    switch (numChannels)
    {
        case 1:
            for (int i = 0; i < numSamples; ++i)
                destination[i] = Float4 (Float4::Vector { c0[i], c0[i], c0[i], c0[i] });
            break;
        case 2:
        {
            const float* c1 = buffer.getReadPointer (startChannel + 1);
            for (int i = 0; i < numSamples; ++i)
                destination[i] = Float4 (Float4::Vector { c0[i], c1[i], 0.0f, 0.0f });
            break;
        }
        case 3:
        {
            const float* c1 = buffer.getReadPointer (startChannel + 1);
            const float* c2 = buffer.getReadPointer (startChannel + 2);
            for (int i = 0; i < numSamples; ++i)
                destination[i] = Float4 (Float4::Vector { c0[i], c1[i], c2[i], 0.0f });
            break;
        }
        case 4:
        {
            const float* c1 = buffer.getReadPointer (startChannel + 1);
            const float* c2 = buffer.getReadPointer (startChannel + 2);
            const float* c3 = buffer.getReadPointer (startChannel + 3);
            for (int i = 0; i < numSamples; ++i)
                destination[i] = Float4 (Float4::Vector { c0[i], c1[i], c2[i], c3[i] });
            break;
        }
        // A vector has four lanes, so a larger channel count that passed the bounds check leaves
        // the destination unwritten.
        default:
            break;
    }
}

void SimdAudioBufferConverter::toAudioSampleBuffer (juce::AudioSampleBuffer& buffer, const Float4* source,
                                                    int numSamples, int startChannel, int numChannels) noexcept
{
    if (source == nullptr || ! fitsBuffer (buffer, numSamples, startChannel, numChannels))
    {
        VQX_CHECK_FAILED ("toAudioSampleBuffer");
        return;
    }

    // JUCE buffers remember that they were cleared and can skip work because of it, so the mark
    // must be removed when samples are stored.
    buffer.setNotClear();
    // Requests above the lane limit write no samples, though the cleared mark is already gone by
    // then.
    if (numChannels > kMaxChannels)
        return;

    // With startChannel 2 and two channels, lane 0 goes to channel 2 and lane 1 to channel 3;
    // other channels keep their samples.
    for (int k = 0; k < numChannels; ++k)
    {
        float* channel = buffer.getWritePointer (startChannel + k);
        for (int i = 0; i < numSamples; ++i)
            channel[i] = source[i].lane[k];
    }
}

} // namespace vqxfrm
