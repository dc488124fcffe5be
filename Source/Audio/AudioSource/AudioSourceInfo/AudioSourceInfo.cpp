/*
 * Copies one track record into another, field by field, and supplies the neutral answers a record
 * gives when asked for information.
 */
#include "AudioSourceInfo.h"

namespace vqxfrm
{
namespace
{
// Leaves a slot alone when it already carries the same object, sparing the count changes of a take
// that would alter nothing.
template <typename Slot>
void takeIfDifferent (Slot& destination, const Slot& source) noexcept
{
    if (destination.get() != source.get())
        destination.takeFrom (source);
}
} // namespace

AudioSourceInfo::~AudioSourceInfo() = default;

juce::String AudioSourceInfo::getInfoText() const
{
    return {};
}

juce::var AudioSourceInfo::getInfoValue (const juce::String&, const juce::var& fallback) const
{
    return fallback;
}

// The fields are copied one after another without a lock, so nobody may read the destination
// meanwhile.
void AudioSourceInfo::copyFrom (const AudioSourceInfo& other)
{
    if (&other == this)
        return;

    sourceKind = other.sourceKind;
    libraryKey = other.libraryKey;
    location = other.location;
    sharedData = other.sharedData;
    auxiliaryFactor = other.auxiliaryFactor;

    takeIfDifferent (auxiliaryReference, other.auxiliaryReference);
    takeIfDifferent (beatGridData, other.beatGridData);
    takeIfDifferent (gainInfo, other.gainInfo);

    auxiliaryValue = other.auxiliaryValue;
    tempo = other.tempo;
    key = other.key;
}

} // namespace vqxfrm
