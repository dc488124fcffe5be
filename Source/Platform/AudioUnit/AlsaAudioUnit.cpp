/*
 * Moves audio from the render callback to an ALSA device on a thread of its own. Starting opens
 * and configures the device, sizes the two sample blocks from the period it grants, and launches
 * the thread last; the thread then repeats render, channel mapping and write. The handle, period
 * and blocks are shared without a lock, which holds only because they are set before the thread
 * starts and released after it has been stopped.
 */
#include "AlsaAudioUnit.h"

#include "LateBlockCounter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"
#include "Source/Platform/AudioSession/AudioSession.h"

#include <alsa/asoundlib.h>

#include <chrono>

namespace platform
{

// Only forwards to renderLoop. It holds a plain reference, so the unit must outlive the thread.
class AlsaAudioUnit::RenderThread : public juce::Thread
{
public:
    explicit RenderThread (AlsaAudioUnit& u) : juce::Thread ("AlsaOutputUnit"), unit (u) {}
    void run() override { unit.renderLoop (*this); }

private:
    AlsaAudioUnit& unit;
};

AlsaAudioUnit::AlsaAudioUnit (std::shared_ptr<AlsaAudioSession> s) : session (std::move (s)) {}

// Must stop here, while the members the thread uses still exist; from the base destructor a
// virtual call would no longer reach this class's stopRendering.
AlsaAudioUnit::~AlsaAudioUnit() { stop(); }

AudioStatus AlsaAudioUnit::startRendering()
{
    if (session == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;

    // The target is read once per start, so the device opened and the channel mapping used by the
    // loop stay in step for the whole run.
    target = session->getPlaybackTarget();
    const auto rate = (unsigned int) AudioSession::shared().getSampleRate();
    std::uint32_t frames = 0;
    getMaximumFramesPerSlice (frames);
    const int channels = getStreamChannels();
    if (rate == 0 || frames == 0 || channels == 0)
        return kAudioUnitErr_FormatNotSupported;

    snd_pcm_t* handle = nullptr;
    // Mode 0 opens the device in blocking mode; the waiting in snd_pcm_writei is what paces
    // renderLoop.
    if (snd_pcm_open (&handle, target.pcmName.toRawUTF8(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return kAudioUnitErr_CannotDoInCurrentContext;

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca (&hw);
    unsigned int actualRate = rate;
    snd_pcm_uframes_t period = frames;
    // Asks for three periods of buffering: 512 frames give 1,536, or 32 ms at 48,000 Hz.
    snd_pcm_uframes_t bufferFrames = (snd_pcm_uframes_t) frames * 3;
    int dir = 0;

    // The chain stops at the first refusal. The "near" calls write the value the device chose back
    // into their argument, so period may differ from the frames requested.
    const bool configured = snd_pcm_hw_params_any (handle, hw) >= 0
                         && snd_pcm_hw_params_set_access (handle, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0
                         && snd_pcm_hw_params_set_format (handle, hw, SND_PCM_FORMAT_S16) >= 0
                         && snd_pcm_hw_params_set_channels (handle, hw, (unsigned int) target.hardwareChannels) >= 0
                         && snd_pcm_hw_params_set_rate_near (handle, hw, &actualRate, &dir) >= 0
                         && snd_pcm_hw_params_set_period_size_near (handle, hw, &period, &dir) >= 0
                         && snd_pcm_hw_params_set_buffer_size_near (handle, hw, &bufferFrames) >= 0
                         && snd_pcm_hw_params (handle, hw) >= 0 && snd_pcm_prepare (handle) >= 0;
    if (! configured)
    {
        snd_pcm_close (handle);
        return kAudioUnitErr_FormatNotSupported;
    }

    // The render callback is asked for exactly the blocks the device takes.
    pcm = handle;
    periodFrames = (std::uint32_t) period;
    // Both blocks hold one period of interleaved samples: 480 frames take 960 samples for a stereo
    // stream and 3,840 for a device with eight channels.
    streamBlock.assign ((size_t) periodFrames * (size_t) channels, 0);
    hardwareBlock.assign ((size_t) periodFrames * (size_t) target.hardwareChannels, 0);

    // Comes last, because renderLoop reads the handle, the period and the blocks as soon as it
    // runs.
    renderThread = std::make_unique<RenderThread> (*this);
    renderThread->startThread (juce::Thread::Priority::highest);
    return kAudioNoError;
}

void AlsaAudioUnit::stopRendering()
{
    // The thread has to end before the handle is closed, since it may be inside a write on it.
    // Null checks make a repeated stop, or one after a failed start, harmless.
    if (renderThread != nullptr)
        renderThread->stopThread (5000);
    renderThread.reset();

    if (pcm != nullptr)
    {
        auto* handle = static_cast<snd_pcm_t*> (pcm);
        // Discards the frames still queued instead of waiting for them to play out.
        snd_pcm_drop (handle);
        snd_pcm_close (handle);
        pcm = nullptr;
    }
}

void AlsaAudioUnit::renderLoop (juce::Thread& thread)
{
    RealtimeScheduling::promoteAudioThread();

    using Clock = std::chrono::steady_clock;
    auto& lateBlocks = LateBlockCounter::device();
    const auto period = std::chrono::duration_cast<Clock::duration> (
        std::chrono::duration<double> (periodFrames / AudioSession::shared().getSampleRate()));
    auto lastWritten = Clock::now();

    auto* handle = static_cast<snd_pcm_t*> (pcm);
    std::uint32_t sliceFrames = periodFrames;
    getMaximumFramesPerSlice (sliceFrames);
    const auto channels = (size_t) getStreamChannels();

    while (! thread.threadShouldExit())
    {
        // Lateness is passed as zero because the blocking write sets the pace and there is no
        // deadline to compare with; dropouts show up below as under-runs.
        lateBlocks.noteBlockStart (Clock::duration::zero(), period);
        // The device may have settled on a period longer than the largest
        // block the render callback was prepared for: render it in slices.
        for (std::uint32_t done = 0; done < periodFrames;)
        {
            // A period of 1,024 with slices of 480 is rendered as 480, 480 and 64 frames.
            const auto n = std::min (sliceFrames, periodFrames - done);
            renderBlock (streamBlock.data() + (size_t) done * channels, n);
            done += n;
        }
        mapToHardware (streamBlock.data(), hardwareBlock.data(), target.hardwareChannels, target.firstRouteChannel,
                       periodFrames);

        snd_pcm_uframes_t written = 0;
        // A write may take fewer frames than offered, so the rest is sent from where it stopped.
        // Checking for exit here lets a stop request end the loop between partial writes.
        while (written < periodFrames && ! thread.threadShouldExit())
        {
            const auto result = snd_pcm_writei (handle, hardwareBlock.data() + written * (size_t) target.hardwareChannels,
                                                periodFrames - written);
            if (result >= 0)
            {
                written += (snd_pcm_uframes_t) result;
                lastWritten = Clock::now();
                continue;
            }
            // The device played its buffer dry (or was suspended): a dropout.
            if (result == -EPIPE || result == -ESTRPIPE)
                lateBlocks.noteUnderrun (Clock::now() - lastWritten);
            // After a successful recovery the loop retries the frames not yet written. The last
            // argument keeps ALSA from printing the error.
            if (snd_pcm_recover (handle, (int) result, 1) < 0)
                return; // the device is gone: the hot-plug scan reports the route change
        }
    }
}

} // namespace platform
