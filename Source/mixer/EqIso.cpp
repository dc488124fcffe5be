/*
 * Runs a stereo block in place through one of three tone controls and changes between them through
 * a fade. The control side only stores a wanted mode; process notices it, and a small state
 * machine, carried from block to block, fades out, swaps the active pointer and fades in. The
 * active control also answers the getters and the silence calls.
 */
#include "EqIso.h"

#include <algorithm>

namespace vqxfrm
{

EqIso::EqIso (double rate, int block)
{
    sampleRate = rate;
    blockSize = block;
    setSampleRate();
    setBlockSize();
    // Idle blocks bypass the ramp, so it must stand at full gain for the first fade-out to start
    // there.
    crossFade.setValue (1.0f);
}

int EqIso::setParameter (int index, float value)
{
    equalizer.setParameter (index, value);
    isolator.setParameter (index, value);
    modelEqualizer.setParameter (index, value);
    return kDone;
}

int EqIso::setSampleRate()
{
    crossFade.setSampleRate ((double) (float) sampleRate);
    int result = 0;
    for (AbstractMixerComponent* c : { (AbstractMixerComponent*) &equalizer, (AbstractMixerComponent*) &isolator,
                                       (AbstractMixerComponent*) &modelEqualizer })
    {
        c->sampleRate = sampleRate;
        result |= c->setSampleRate();
    }
    return result;
}

int EqIso::setBlockSize()
{
    int result = 0;
    for (AbstractMixerComponent* c : { (AbstractMixerComponent*) &equalizer, (AbstractMixerComponent*) &isolator,
                                       (AbstractMixerComponent*) &modelEqualizer })
    {
        c->blockSize = blockSize;
        result |= c->setBlockSize();
    }
    return result;
}

void EqIso::runActive (float* left, float* right, int n) noexcept
{
    if (n > 0)
        current()->processStereo (left, right, n);
}

// Runs between the two fades. The incoming control is restarted before its pointer is stored,
// since it has not processed audio while inactive; an unknown mode keeps the present control.
void EqIso::switchTo (int mode) noexcept
{
    if (mode == equalizerMode)
    {
        equalizer.reset();
        active.store (&equalizer, std::memory_order_relaxed);
    }
    else if (mode == modelEqualizerMode)
    {
        modelEqualizer.prepare();   // sized already: no allocation here
        active.store (&modelEqualizer, std::memory_order_relaxed);
    }
    else if (mode == isolatorMode || mode == isolatorModeAlt)
    {
        isolator.designFilters();
        active.store (&isolator, std::memory_order_relaxed);
    }
}

int EqIso::process (const MixerBlock& block)
{
    if (block.numChannels < 2)
        return kDone;
    float* left = block.channels[0];
    float* right = block.channels[1];
    const int n = block.numSamples;

    const int wanted = requestedMode.get();
    if (switchState == 0 && wanted != activeMode)
    {
        activeMode = wanted;
        switchState = 1;
        crossFade.setTarget (0.0f);
        switchRemaining = crossFade.getRemaining();
    }

    int pos = 0;
    // With a fade of 145 samples and a block of 512, samples 0 to 144 fade out, 145 to 289 fade in
    // and the last 222 run plain; in a block of 64, 81 samples of fade-out carry over.
    while (switchState != 0 && pos < n)
    {
        const int chunk = std::min (n - pos, switchRemaining);
        runActive (left + pos, right + pos, chunk);
        crossFade.process (left + pos, right + pos, left + pos, right + pos, chunk);
        switchRemaining -= chunk;
        pos += chunk;
        if (switchRemaining <= 0)
        {
            if (switchState == 1)
            {
                switchState = 2;
                switchTo (activeMode);
                crossFade.setTarget (1.0f);
                switchRemaining = crossFade.getRemaining();
            }
            else
                switchState = 0;
        }
    }
    runActive (left + pos, right + pos, n - pos);
    return kDone;
}

bool EqIso::restsOnSilence() const noexcept
{
    // Only process moves a switch along, so a pending one must count as not resting.
    return switchState == 0 && requestedMode.get() == activeMode && current()->restsOnSilence();
}

void EqIso::takeSilence (int n) noexcept
{
    if (n > 0)
        current()->takeSilence (n);
}

} // namespace vqxfrm
