/*
 * Runs a two-state echo-out on a sample counter that starts at zero on turn-on. While feeding, the
 * gated input fills the core and only the dry level is up; once the counter reaches the echo time,
 * enterState closes the gate and swaps the levels, and the core goes on repeating what it holds.
 * process splits the block at that point, because the levels are applied by the base class around
 * processCore. Both re-read the parameters, so the echo time can change while the effect runs.
 */
#include "ReleaseEcho.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

ReleaseEcho::ReleaseEcho (int rate, int frames)
    : EffectBase (rateOrDefault (rate), frames, kTransitionKind),
      core (rateOrDefault (rate), frames, kMinimumEchoMs),
      gateScratch ((size_t) std::max (frames, 1), 0.0f),
      echoTimeSamples ((int) std::floor (rateOrDefault (rate) * 0.01))
{
    echoTimeParameter.initialiseReal (kMinimumEchoMs, 4000.0f, kMinimumEchoMs, kMinimumEchoMs);
    feedbackParameter.initialiseReal (0.0f, 0.7f, 0.7f, 0.7f);
    addParameter (&echoTimeParameter);
    addParameter (&feedbackParameter);

    const float r = (float) rateOrDefault (rate);
    inputGate.setSampleRate (r, 1.0f / r);
    inputGate.setBufferSize (frames > 0 ? frames : 128);
    inputGate.getGain().setTarget (1.0f);
    inputGate.getGain().setValue (1.0f);

    core.getParameter (AbstractEchoCore::feedbackGainLeft)->setValue (0.7f);
    core.getParameter (AbstractEchoCore::feedbackGainRight)->setValue (0.7f);
}

// Drops fractions of a millisecond, so 500.9 ms counts as 500 ms, or 22050 samples at 44100 Hz.
// The core's delay and the state counter use the same truncated time, which keeps the switch
// aligned with the first repeat.
void ReleaseEcho::readEchoTime() noexcept
{
    float ms = kMinimumEchoMs, feedback = 0.7f;
    echoTimeParameter.getValue (&ms);
    feedbackParameter.getValue (&feedback);
    echoTimeMs = std::trunc (ms);
    echoTimeSamples = (int) std::floor (echoTimeMs * 0.001 * samplingRate);
    core.getParameter (AbstractEchoCore::delayTimeLeft)->setValue (echoTimeMs);
    core.getParameter (AbstractEchoCore::delayTimeRight)->setValue (echoTimeMs);
    core.getParameter (AbstractEchoCore::feedbackGainLeft)->setValue (feedback);
    core.getParameter (AbstractEchoCore::feedbackGainRight)->setValue (feedback);
}

// The release levels are held apart from dryLevel and wetLevel so that processCore can override
// the latter for one piece and restore them here afterwards.
void ReleaseEcho::updateDryWetLevels()
{
    dryLevel = releaseDry;
    wetLevel = releaseWet;
}

// Changes the gate and the levels but leaves the core's lines alone; clearing them here would lose
// the audio that the tail repeats.
void ReleaseEcho::enterState (int state) noexcept
{
    releaseState = state;
    releaseDry = state == feeding ? 1.0f : 0.0f;
    releaseWet = state == feeding ? 0.0f : 1.0f;
    if (state == feeding)
        inputGate.open();
    else
        inputGate.close();
    updateDryWetLevels();
}

void ReleaseEcho::runCore (float* left, float* right, int n) noexcept
{
    if (n < 1)
        return;
    // With the gate invalid the input is replaced by silence, yet the core still runs below, since
    // its echoes have to continue without new input.
    if (inputGate.getState() == SignalGate::State::invalid)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    else
    {
        for (int done = 0; done < n;)
        {
            // The gain scratch may be shorter than the run, so the gate works in pieces. The
            // buffer always holds at least one frame, which keeps this loop advancing.
            const int piece = std::min (n - done, (int) gateScratch.size());
            inputGate.getGain().applyGain<float> (left + done, right + done, gateScratch.data(), piece);
            done += piece;
        }
    }
    core.processEffect (left, right, n);
    for (int i = 0; i < n; ++i)
    {
        // Scales the core's output after it has been processed, so this gain stays outside the
        // feedback loop and does not build up from repeat to repeat.
        left[i] *= kRunGain;
        right[i] *= kRunGain;
    }
}

int ReleaseEcho::process (float* left, float* right, int n)
{
    if (getState() == on && releaseState == feeding && left != nullptr && right != nullptr && n > 1)
    {
        readEchoTime();
        // Frames left before the switch. With an echo time of 22050 samples and blocks of 512, the
        // 44th block starts at counter 22016, so it is cut into 34 and 478 frames. A switch on a
        // block edge needs no cut.
        const int d = echoTimeSamples - counter;
        if (d > 0 && d < n)
        {
            const int result = EffectBase::process (left, right, d);
            if (result != 0)
                return result;
            return EffectBase::process (left + d, right + d, n - d);
        }
    }
    return EffectBase::process (left, right, n);
}

int ReleaseEcho::processCore (float* left, float* right, int count)
{
    readEchoTime();
    if (levelsDeferred)
    {
        levelsDeferred = false;
        updateDryWetLevels();
    }
    if (count < 1)
        return 0;
    int done = 0;
    int lastRun = 0;
    // Each pass either finishes the block or moves the state on; the tail
    // turns back to feeding only when the echo time was lengthened past the
    // elapsed time, after which the feeding branch finishes the block.
    for (int pass = 0; pass < 4 && done < count; ++pass)
    {
        const int remaining = count - done;
        if (releaseState == feeding)
        {
            if (counter + remaining < echoTimeSamples)
            {
                runCore (left + done, right + done, remaining);
                lastRun = remaining;
                done = count;
                break;
            }
            // Zero or negative when the echo time was shortened below the time already elapsed;
            // the tail then starts at once, with no further feeding.
            const int d = echoTimeSamples - counter;
            if (d > 0)
            {
                runCore (left + done, right + done, d);
                counter = std::min (counter + d, counterCap());
                done += d;
            }
            enterState (tail);
            if (done >= count)
            {
                // This piece was all track: keep its levels.
                dryLevel = 1.0f;
                wetLevel = 0.0f;
                levelsDeferred = true;
                return 0;
            }
            continue;
        }
        // The exact opposite of the feeding test above, so after a change of state the other
        // branch accepts the same frames instead of switching back.
        if (counter + remaining >= echoTimeSamples)
        {
            runCore (left + done, right + done, remaining);
            lastRun = remaining;
            done = count;
            break;
        }
        enterState (feeding);
    }
    if (done < count)
    {
        // Not reached by the state rules above; the block still completes.
        runCore (left + done, right + done, count - done);
        lastRun = count - done;
    }
    // Frames fed before a switch were already counted there, so only the last run is added. The
    // cap of four seconds equals the longest echo time: a long tail cannot overflow the counter,
    // and a capped counter still satisfies the tail test.
    counter = std::min (counter + lastRun, counterCap());
    return 0;
}

int ReleaseEcho::onActivate()
{
    releaseState = feeding;
    releaseDry = releaseWet = 1.0f;
    updateDryWetLevels();
    core.reset();
    return 0;
}

// Restarts the feeding phase from zero. The gate gain is set directly to 1 because an earlier tail
// may have left it closed, and the core is reset so that old echoes do not return.
int ReleaseEcho::onTurnOn (float)
{
    readEchoTime();
    releaseState = feeding;
    releaseDry = 1.0f;
    releaseWet = 0.0f;
    updateDryWetLevels();
    counter = 0;
    inputGate.getGain().setTarget (1.0f);
    inputGate.getGain().setValue (1.0f);
    core.reset();
    return 0;
}

void ReleaseEcho::updateTransitionTable()
{
    using E = EffectInOutGain::Entry;
    constexpr int jump = 0, ramp = 1;
    // Only the turn-on row uses these; it ramps to the levels held at the time of this call, while
    // the other rows have fixed targets.
    const float d = dryLevel, w = wetLevel;
    const E table[5][3] = {
        { E { jump, 0.0f }, E { jump, 1.0f }, E { jump, 0.0f } },  // start
        { E { jump, 0.0f }, E { jump, 1.0f }, E { jump, 0.0f } },  // activate (dry: the caller's level)
        { E { ramp, 0.0f }, E { ramp, 1.0f }, E { ramp, 0.0f } },  // deactivate (dry: the caller's level)
        { E { ramp, 1.0f }, E { ramp, d }, E { ramp, w } },        // turn on
        { E { ramp, 0.0f }, E { ramp, 1.0f }, E { ramp, 0.0f } },  // turn off
    };
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < 3; ++i)
            transitions[g][i] = table[g][i];
}

int ReleaseEcho::onSamplingRateChanged (int newRate, int)
{
    echoTimeSamples = (int) std::floor (echoTimeMs * 0.001 * (newRate > 0 ? newRate : 44100));
    if (newRate >= 0)
    {
        const float r = (float) (newRate == 0 ? 44100 : newRate);
        inputGate.setSampleRate (r, 1.0f / r);
        core.setSampleRate (r, 1.0f / r);
    }
    releaseDry = releaseWet = 1.0f;
    return 0;
}

int ReleaseEcho::onBufferSizeChanged (int maxFrames)
{
    // A negative size is ignored and zero means 128, so the scratch never becomes empty.
    if (maxFrames < 0)
        return 0;
    const int frames = maxFrames == 0 ? 128 : maxFrames;
    inputGate.setBufferSize (frames);
    core.setBufferSize (frames);
    gateScratch.assign ((size_t) frames, 0.0f);
    return 0;
}

} // namespace vqxfrm
