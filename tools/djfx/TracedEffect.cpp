/*
 * Stands in for an effect and logs its switches and beat times against a running frame count. Each
 * process call advances that count, which the switching calls read to stamp their events. Settings
 * written on the wrapper reach the inner effect only at activate and process.
 */
#include "TracedEffect.h"

namespace vqxfrm::djfx
{

TracedEffect::TracedEffect (EffectBase* innerEffect, RenderPosition& where, std::vector<FxEvent>& log)
    : EffectBase (innerEffect->getSamplingRate(), innerEffect->getBufferSize(), cutTail), inner (innerEffect),
      position (where), events (log)
{
    // Start from the inner effect's own values, or the first passFieldsOn would overwrite them
    // with the base class defaults.
    outputHighPassEnabled = inner->outputHighPassEnabled.load();
    outputHighPassCutoffHz = inner->outputHighPassCutoffHz;
    bpm = inner->bpm;
}

void TracedEffect::passFieldsOn() noexcept
{
    inner->bpm = bpm;
    inner->outputHighPassCutoffHz = outputHighPassCutoffHz;
    inner->outputHighPassEnabled = outputHighPassEnabled.load();
}

long long TracedEffect::now() const noexcept
{
    const long long start = position.blockStart.load (std::memory_order_relaxed);
    // Until process has run in a new block, processed still counts the previous one and is
    // ignored. With block 512 and 128 frames processed, a call gives 640; once blockStart is 1024,
    // it gives 1024.
    return start == block ? start + processed : start;
}

void TracedEffect::note (FxEvent::Kind kind, float timeMs, float offsetMs)
{
    if (events.size() < events.capacity())
        events.push_back ({ kind, now(), timeMs, offsetMs });
}

int TracedEffect::activate (bool delayedStart, float dry)
{
    passFieldsOn();
    return inner->activate (delayedStart, dry);
}

int TracedEffect::process (float* left, float* right, int n)
{
    const long long start = position.blockStart.load (std::memory_order_relaxed);
    if (start != block)
    {
        block = start;
        processed = 0;
    }
    passFieldsOn();
    const int result = inner->process (left, right, n);
    processed += n;
    return result;
}

int TracedEffect::setBeatTime (float timeMs, float offsetMs)
{
    // Kept because turnOn receives only an offset, yet its event reports the beat time too.
    lastTimeMs = timeMs;
    note (FxEvent::quantisePoint, timeMs, offsetMs);
    return inner->setBeatTime (timeMs, offsetMs);
}

int TracedEffect::turnOn (float offsetMs)
{
    // The quantise manager hands the beat time over just before: that call
    // belongs to the turn-on, not to a quantise point.
    if (! events.empty() && events.back().kind == FxEvent::quantisePoint && events.back().frame == now())
        events.pop_back();
    note (FxEvent::turnOn, lastTimeMs, offsetMs);
    return inner->turnOn (offsetMs);
}

int TracedEffect::turnOff()
{
    note (FxEvent::turnOff, 0.0f, 0.0f);
    return inner->turnOff();
}

} // namespace vqxfrm::djfx
