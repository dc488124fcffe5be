// The render callback of MultiRouteAudioIODevice: runs the installed
// framework callback on float buffers, limits the result to full scale and
// writes the unit's interleaved signed 16-bit frames. Real-time thread: it
// never waits for a lock and never allocates.

#include "MultiRouteAudioIODevice.h"

#include <cstring>

namespace vqxfrm
{
namespace
{
constexpr float kFullScale = 32767.0f;
constexpr float kHalfScale = 16383.5f; // half of 32767: each folded channel

inline std::int16_t toSample (float value, float scale) noexcept { return (std::int16_t) (int) (value * scale); }

void writeSilence (std::int16_t* destination, std::uint32_t frames, std::uint32_t channels) noexcept
{
    std::memset (destination, 0, (size_t) frames * channels * sizeof (std::int16_t));
}

// Clips the engine channels that reach the unit and writes them interleaved.
// `streamChannels` is the unit buffer's channel count (2, or 4 for four
// channels without the fold).
void writeBlock (float* const* engine, int numEngineChannels, bool fold, int frames, std::int16_t* out,
                 int streamChannels) noexcept
{
    const int clipped = numEngineChannels == 4 ? 4 : std::min (numEngineChannels, 2);
    for (int c = 0; c < clipped; ++c)
        juce::FloatVectorOperations::clip (engine[c], engine[c], -1.0f, 1.0f, frames);

    if (numEngineChannels == 4 && fold && streamChannels == 2)
    {
        // Master in mono on the left, headphone cue in mono on the right.
        for (int f = 0; f < frames; ++f)
        {
            out[2 * f] = (std::int16_t) (toSample (engine[0][f], kHalfScale) + toSample (engine[1][f], kHalfScale));
            out[2 * f + 1] = (std::int16_t) (toSample (engine[2][f], kHalfScale) + toSample (engine[3][f], kHalfScale));
        }
        return;
    }

    if (numEngineChannels == 4 && ! fold && streamChannels == 4)
    {
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 4; ++c)
                out[4 * f + c] = toSample (engine[c][f], kFullScale);
        return;
    }

    if (streamChannels != 2 || numEngineChannels <= 0 || numEngineChannels == 4)
    {
        writeSilence (out, (std::uint32_t) frames, (std::uint32_t) streamChannels);
        return;
    }

    // Two or three channels: the first two (a third is dropped); one channel
    // fills both samples of the frame.
    const float* left = engine[0];
    const float* right = numEngineChannels >= 2 ? engine[1] : engine[0];
    for (int f = 0; f < frames; ++f)
    {
        out[2 * f] = toSample (left[f], kFullScale);
        out[2 * f + 1] = toSample (right[f], kFullScale);
    }
}
} // namespace

platform::AudioStatus MultiRouteAudioIODevice::renderCallback (void* refCon, platform::AudioUnitRenderActionFlags*,
                                                            const platform::AudioTimeStamp* timeStamp, std::uint32_t,
                                                            std::uint32_t numberFrames, platform::AudioBufferList* ioData)
{
    if (refCon == nullptr || ioData == nullptr || ioData->numberBuffers < 1 || ioData->buffers[0].data == nullptr)
        return platform::kAudioNoError;

    auto& device = *static_cast<MultiRouteAudioIODevice*> (refCon);
    auto* destination = static_cast<std::int16_t*> (ioData->buffers[0].data);
    const auto channels = ioData->buffers[0].numberChannels;

    if (! device.callbackLock.try_lock())
    {
        writeSilence (destination, numberFrames, channels);
        return platform::kAudioNoError;
    }

    const std::lock_guard<PriorityInheritanceMutex> locked (device.callbackLock, std::adopt_lock);

    if (device.callback == nullptr || device.hardwareSampleRate == 0.0 || device.actualBufferSize == 0
        || numberFrames == 0)
    {
        writeSilence (destination, numberFrames, channels);
        return platform::kAudioNoError;
    }

    juce::AudioIODeviceCallbackContext context;
    context.hostTimeNs = timeStamp != nullptr ? &timeStamp->hostTime : nullptr;

    // A platform block longer than the float buffer is rendered in slices of
    // the buffer's length instead of growing the buffer on this thread.
    const auto sliceFrames = device.numOutputChannels > 0 ? (std::uint32_t) device.floatData.getNumSamples()
                                                          : numberFrames;

    for (std::uint32_t done = 0; done < numberFrames;)
    {
        const auto n = std::min (sliceFrames, numberFrames - done);
        device.callback->audioDeviceIOCallbackWithContext (nullptr, 0, device.outputChannels.data(),
                                                           device.numOutputChannels, (int) n, context);
        writeBlock (device.outputChannels.data(), device.numOutputChannels, device.audioSplitActive, (int) n,
                    destination + (size_t) done * channels, (int) channels);
        done += n;
    }

    return platform::kAudioNoError;
}

} // namespace vqxfrm
