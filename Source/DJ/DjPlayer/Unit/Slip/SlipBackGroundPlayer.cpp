/*
 * Moves a silent play position through the track block by block and keeps the audio around it
 * buffered. startRunning and stopRunning switch the state and take or give back the buffered span;
 * advance and setLoopRange move the position and exchange the old span for the new. Every hold is
 * taken at the whole sample of the position, so code that changes the position of a running player
 * has to exchange the span as well.
 */
#include "SlipBackGroundPlayer.h"

#include "Source/Audio/Messaging/RecievableAudioRenderer.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/LoopingSpace.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"

#include <algorithm>

namespace vqxfrm
{

SlipBackGroundPlayer::SlipBackGroundPlayer (const DjPlayerConfig& configIn, const RecievableAudioRenderer& rendererIn) noexcept
    : config (configIn), renderer (rendererIn)
{
}

SlipBackGroundPlayer::~SlipBackGroundPlayer()
{
    source.reset();
    beatGrid.reset();
}

void SlipBackGroundPlayer::spanAround (int sample, bool hold)
{
    auto* s = source.get();
    if (s == nullptr || ! ExistenceConfirmable::confirm (s))
        return;
    const int rate = renderer.getOutputSampleRate() == 0 ? RecievableAudioRenderer::kDefaultSampleRate
                                                          : renderer.getOutputSampleRate();
    // The low four bits are cleared, which makes half a multiple of 16: 0.5 s at 44100 Hz gives
    // 22050 and becomes 22048.
    const int half = static_cast<int> (config.cueBufferSeconds * static_cast<float> (rate)) & ~15;
    const int end = sample + half;
    // The start is clamped to 0 near the head of the track, and to end so that the range can't be
    // inverted.
    juce::Range<int> range (std::min (std::max (0, sample - half), end), end);
    if (hold)
        s->ensureBufferedRange (range);
    else
        s->lockBufferedRange (range, false);
}

bool SlipBackGroundPlayer::startRunning (int start)
{
    if (! ExistenceConfirmable::confirm (source.get()))
    {
        VQX_CHECK_FAILED ("startRunning");
        return false;
    }
    const int now = getState();
    if (now == kRunning)
        return false;
    if (now == kIdle)
        position.store (start, std::memory_order_relaxed);
    state.store (kRunning, std::memory_order_relaxed);
    spanAround (static_cast<int> (getPosition()), true);
    return true;
}

void SlipBackGroundPlayer::stopRunning()
{
    if (getState() != kRunning)
        return;
    state.store (kStopped, std::memory_order_relaxed);
    spanAround (static_cast<int> (getPosition()), false);
}

void SlipBackGroundPlayer::advance (int blockSamples, float speed)
{
    // The stopped state ends at the next call, after which startRunning takes its start argument
    // again.
    if (getState() == kStopped)
        state.store (kIdle, std::memory_order_relaxed);
    auto* s = source.get();
    if (s == nullptr || getState() != kRunning)
        return;

    const double old = getPosition();
    double next = old + static_cast<double> (blockSamples) * static_cast<double> (speed);
    if (loopIn >= 0.0 && loopOut >= 0.0)
        next = LoopingSpace::loopConsideredPosition (next, loopIn, loopOut);
    // At the end of the track the position stays on the last sample and the state remains running.
    next = std::min (next, static_cast<double> (s->getLength() - 1));
    // Spans are keyed by whole samples, so a move within one sample keeps the present hold.
    if (static_cast<int> (next) != static_cast<int> (old))
    {
        spanAround (static_cast<int> (old), false);
        spanAround (static_cast<int> (next), true);
    }
    position.store (next, std::memory_order_relaxed);
}

void SlipBackGroundPlayer::setLoopRange (int in, int out)
{
    loopIn = in;
    loopOut = out;
    // A range set during a run pulls the position in at once; a negative bound leaves it where it
    // is.
    if (isRunning() && in >= 0 && out >= 0)
    {
        const double old = getPosition();
        const double next = LoopingSpace::loopConsideredPosition (old, loopIn, loopOut);
        if (static_cast<int> (next) != static_cast<int> (old))
        {
            spanAround (static_cast<int> (old), false);
            spanAround (static_cast<int> (next), true);
        }
        position.store (next, std::memory_order_relaxed);
    }
}

void SlipBackGroundPlayer::setAudioSource (IStereoAudioSource* newSource, const FormattedBeatGridPtr& grid)
{
    if (newSource != nullptr && ! ExistenceConfirmable::confirm (newSource))
    {
        VQX_CHECK_FAILED ("setAudioSource");
        newSource = nullptr;
    }
    // Counted references: an old source or grid released last here goes to
    // its deleter, never deleted on this thread.
    source = newSource;
    FormattedBeatGridPtr taken;
    if (grid.get() != nullptr && ExistenceConfirmable::confirm (grid.get()))
        taken.takeFrom (grid);
    else if (grid.get() != nullptr)
        VQX_CHECK_FAILED ("setAudioSource");
    beatGrid = std::move (taken);
}

} // namespace vqxfrm
