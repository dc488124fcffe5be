/*
 * Mixes mono inputs, each tied to the left or right side, into one stereo pair, with a gain ramp
 * per input that heads for 1 while the input is routed here and for 0 while it is not. A block
 * takes its ramp targets once, then is mixed in pieces no longer than the mix buffer. Inputs are
 * summed into that buffer first, because the result is written over channels 0 and 1, which are
 * inputs themselves. settlesOnSilence may take the targets ahead of the mix; mixChannels or
 * passSilentBlock then ends the block, so that the next one reads the routing afresh.
 */
#include "ChannelRoutingGroup.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <limits>

namespace vqxfrm
{

namespace
{
// Needs rampTimeMs to be set and above zero, since the step divides by it. At 2 ms and 44100 Hz a
// full move from 0 to 1 lasts 88.2 samples, at about 0.01134 per sample. Current value and target
// stay as they are.
void setRampLength (f2dsp::SlewedGain& gain, double sampleRate) noexcept
{
    gain.samplesPerUnit = float (double (gain.rampTimeMs) * sampleRate * 0.001);
    gain.stepPerSample = 999.99994f / float (double (gain.rampTimeMs) * sampleRate);
}
} // namespace

ChannelRoutingGroup::ChannelRoutingGroup (int pair, bool withMasterGain) : pairIndex (pair)
{
    // Room for the highest count the index check lets in, so registering inputs never moves the
    // entries.
    entries.reserve (kMaxInputChannels);
    mix.setSize (2, kInitialBlockSize);
    mix.clear();
    mixIsClear = true;
    if (withMasterGain)
    {
        masterGain = std::make_unique<f2dsp::SlewedGain>();
        masterGain->rampTimeMs = kRampMs;
        setRampLength (*masterGain, 44100.0);
    }
    setPlayConfigDetails (0, 2, 44100.0, kInitialBlockSize);
}

ChannelRoutingGroup::~ChannelRoutingGroup() = default;

bool ChannelRoutingGroup::addInputChannel (IAudioInputChannel* input, int leftIndex, int rightIndex)
{
    bool allTaken = true;
    const int indices[2] = { leftIndex, rightIndex };
    for (int side = 0; side < 2; ++side)
    {
        const int index = indices[side];
        if (index < 0 || index >= kMaxInputChannels)
        {
            allTaken = false;
            continue;
        }

        Entry entry;
        entry.input = input;
        entry.mixChannel = side;
        entry.ramp.rampTimeMs = kRampMs;
        setRampLength (entry.ramp, 44100.0);

        // Entry k is mixed from channel k, but an index past the end lands in the next free place.
        // Inputs must therefore be registered in rising order without gaps: with 2 entries, index
        // 5 would become entry 2. An index already in use replaces its entry, and the ramp starts
        // anew.
        if (index < int (entries.size()))
            entries[std::size_t (index)] = entry;
        else
            entries.push_back (entry);
    }

    // The node's input count follows the entries. Until a sample rate is known 44100 stands in,
    // and the block size is kept at 256 or more.
    if (getTotalNumInputChannels() != int (entries.size()))
        setPlayConfigDetails (int (entries.size()), 2, getSampleRate() > 0.0 ? getSampleRate() : 44100.0,
                              std::max (getBlockSize(), kInitialBlockSize));
    return allTaken;
}

// A dead input is reported and counts as not routed, so takeTargets fades it out like any other
// input that leaves the pair.
bool ChannelRoutingGroup::isValidInputChannel (const IAudioInputChannel* input) const
{
    if (! ExistenceConfirmable::confirm (input))
    {
        VQX_CHECK_FAILED ("isValidInputChannel");
        return false;
    }
    return input->getMasterOutRouting() == pairIndex;
}

// Replaces the routing test with the track's cue switch. The pair index plays no part, so a track
// can be heard on its own pair and on the cue at once.
bool MonitorCue::isValidInputChannel (const IAudioInputChannel* input) const
{
    if (! ExistenceConfirmable::confirm (input))
    {
        CheckMessage::report ("Source/AudioWorkstation/MultiTrackPlayer/Unit/ChannelRoutingGroup",
                              "isValidInputChannel");
        return false;
    }
    return input->isCueMonitorEnabled();
}

void ChannelRoutingGroup::prepareToPlay (double sampleRate, int blockSize)
{
    // A rate of zero or less keeps the previous ramp length, as it would make the step infinite or
    // negative.
    if (masterGain != nullptr && sampleRate > 0.0)
        setRampLength (*masterGain, sampleRate);

    // The mix buffer is sized here, never in the render: a larger block is
    // mixed in pieces of this size.
    if (mix.getNumSamples() < blockSize)
    {
        mix.setSize (2, blockSize);
        mix.clear();
        mixIsClear = true;
    }
}

void ChannelRoutingGroup::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    mixChannels (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void ChannelRoutingGroup::mixChannels (float* const* channels, int numChannels, int numSamples)
{
    if (numChannels < 2)
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }

    // Routing is read once per block: every piece of the block mixes the
    // same inputs.
    if (! targetsTaken)
        takeTargets (std::min (int (entries.size()), numChannels));
    // Dropped once used, so targets taken by settlesOnSilence serve this block only.
    targetsTaken = false;

    const int capacity = mix.getNumSamples();
    // With a capacity of 256, a block of 600 samples is mixed as 256, 256 and 88.
    for (int done = 0; done < numSamples; done += capacity)
        mixRange (channels, numChannels, done, std::min (capacity, numSamples - done));
}

// Sets targets only. The ramps' current values move later in applyGainRamp, which turns a routing
// change into a fade instead of a click. An entry without an input gets target 0.
void ChannelRoutingGroup::takeTargets (int inputs) noexcept
{
    if (masterGain != nullptr)
        masterGain->target = masterTarget.load (std::memory_order_relaxed);
    for (int k = 0; k < inputs; ++k)
    {
        auto& entry = entries[std::size_t (k)];
        entry.ramp.target = (entry.input != nullptr && isValidInputChannel (entry.input)) ? 1.0f : 0.0f;
    }
}

// The targets count as taken whatever the answer, so a caller that gets false must still go on to
// mixChannels. The negated comparison of the master target also turns away NaN, which a plain
// "below zero" test would let through.
bool ChannelRoutingGroup::settlesOnSilence() noexcept
{
    takeTargets (int (entries.size()));
    targetsTaken = true;
    // A ramp at its target keeps it through the block (applyGainRamp), and
    // a target of 0 or 1 times +0.0 adds +0.0 to the cleared mix; a master
    // gain below zero or not finite would not give +0.0 back, and an entry
    // on no mix channel is reported by the mix, so neither counts as at rest.
    if (masterGain != nullptr
        && (masterGain->current != masterGain->target || ! (masterGain->target >= 0.0f)
            || masterGain->target > std::numeric_limits<float>::max()))
        return false;
    for (const auto& entry : entries)
        if (entry.ramp.current != entry.ramp.target || (entry.mixChannel != 0 && entry.mixChannel != 1))
            return false;
    return true;
}

void ChannelRoutingGroup::mixRange (float* const* channels, int numChannels, int offset, int count)
{
    if (! mixIsClear)
    {
        mix.clear (0, count);
        mixIsClear = true;
    }

    const int inputs = std::min (int (entries.size()), numChannels);
    for (int k = 0; k < inputs; ++k)
    {
        auto& entry = entries[std::size_t (k)];
        if (entry.mixChannel != 0 && entry.mixChannel != 1)
        {
            VQX_CHECK_FAILED ("processBlock");
            continue;
        }

        // An unrouted input at rest adds nothing, and leaves a clear mix clear.
        if (entry.ramp.target == 0.0f && entry.ramp.current == 0.0f)
            continue;

        // From here the buffer holds signal, so the pair is copied from it below and the next
        // piece clears it first.
        mixIsClear = false;
        f2dsp::ChannelPointers out;
        out.left = mix.getWritePointer (entry.mixChannel);
        f2dsp::ChannelPointers in;
        // An entry is mono, so only the left pointers are filled, whichever side it is mixed to.
        in.left = channels[k] + offset;
        f2dsp::applyGainRamp (entry.ramp, out, in, count, f2dsp::kGainRampAccumulate);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        float* const destination = channels[channel] + offset;
        if (masterGain == nullptr)
        {
            if (mixIsClear)
                juce::FloatVectorOperations::clear (destination, count);
            else
                juce::FloatVectorOperations::copy (destination, mix.getReadPointer (channel), count);
        }
    }

    // Runs even when nothing was mixed, so a volume change goes on ramping through silence. Both
    // sides share one ramp and so keep their balance.
    if (masterGain != nullptr)
    {
        f2dsp::ChannelPointers out;
        out.left = channels[0] + offset;
        out.right = channels[1] + offset;
        f2dsp::ChannelPointers in;
        in.left = mix.getWritePointer (0);
        in.right = mix.getWritePointer (1);
        f2dsp::applyGainRamp (*masterGain, out, in, count, f2dsp::kGainRampReplace);
    }
}

} // namespace vqxfrm
