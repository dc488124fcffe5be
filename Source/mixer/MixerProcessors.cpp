/*
 * Wraps mixer components and effect units as processors that a graph can run. Preparing a node
 * passes the rate and block size on; each later block is worked on in place, by one component or
 * by the attached units in turn. The effect insert remembers the last rate and block size, so that
 * units attached later get the same settings, and while either is zero it leaves the audio
 * untouched.
 */
#include "MixerProcessors.h"

#include <algorithm>

namespace vqxfrm
{
IZqmAudioProcessor::BusesProperties IZqmAudioProcessor::busesFor (int ins, int outs)
{
    BusesProperties buses;
    // A count of zero adds no bus at all: 2 ins and 0 outs give a processor with just an input
    // bus.
    if (ins > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::discreteChannels (ins), true);
    if (outs > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::discreteChannels (outs), true);
    return buses;
}

IZqmAudioProcessor::IZqmAudioProcessor (int ins, int outs) : juce::AudioProcessor (busesFor (ins, outs)) {}

MixerComponentProcessor::MixerComponentProcessor (std::unique_ptr<AbstractMixerComponent> c, int ins, int outs, int id)
    : IZqmAudioProcessor (ins, outs), component (std::move (c)), identity (id)
{
    component->identity = id;
}

void MixerComponentProcessor::prepareToPlay (double rate, int block)
{
    // The fraction is cut off, so 44100.7 becomes 44100.0. The setters take no argument, so each
    // field is filled before its setter is called.
    component->sampleRate = (double) (int) rate;
    component->setSampleRate();
    component->blockSize = block;
    component->setBlockSize();
}

void MixerComponentProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processChannels (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void MixerComponentProcessor::processChannels (float* const* channels, int numChannels, int numSamples)
{
    const MixerBlock view { channels, std::min (64, numChannels), numSamples };
    component->process (view);
}

FxUnitProcessor::FxUnitProcessor (int pos, int id) : IZqmAudioProcessor (2, 2), position (pos), identity (id)
{
    for (auto& row : rows)
        row.reserve (8);
}

void FxUnitProcessor::configure (AbstractFxUnit& unit) const
{
    unit.samplingRate = storedRate;
    unit.applySamplingRate();
    unit.bufferSize = storedBlockSize;
    unit.applyBufferSize();
}

void FxUnitProcessor::attachEffectUnit (AbstractFxUnit* unit, int row)
{
    if (unit == nullptr)
        return;
    // Configuring comes before the unit joins a row, so its first block here already runs with the
    // insert's settings. A row outside 0 to 6 still gets the unit configured, but adds it to no
    // row.
    configure (*unit);
    unit->stripIdentity = identity;
    for (int layer = 0; layer < unit->getNumEffectLayers(); ++layer)
        unit->setEffectLayerStripIdentity (layer, identity);
    if (row >= 0 && row < kRows)
        rows[(size_t) row].push_back (unit);
}

void FxUnitProcessor::detachEffectUnit (AbstractFxUnit* unit)
{
    // Erases each occurrence, so a unit attached twice is gone after one call.
    for (auto& row : rows)
        row.erase (std::remove (row.begin(), row.end(), unit), row.end());
}

void FxUnitProcessor::prepareToPlay (double rate, int block)
{
    storedRate = rate;
    storedBlockSize = block;
    for (auto& row : rows)
        for (auto* unit : row)
            configure (*unit);
}

void FxUnitProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (storedRate == 0.0 || storedBlockSize == 0)
        return;
    for (auto& row : rows)
        for (auto* unit : row)
        {
            // A copy per unit: a unit may not pass its changes of the set on.
            ChannelSet block { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples() };
            // The units share the same samples, so each one works on the result of those before
            // it.
            unit->process (position, block);
        }
}

bool FxUnitProcessor::restsOnSilence() const noexcept
{
    if (storedRate == 0.0 || storedBlockSize == 0)
        return true;
    for (const auto& row : rows)
        for (const auto* unit : row)
            if (! unit->restsOnSilence (position))
                return false;
    return true;
}

void FxUnitProcessor::processSilence (float* const* zeros, int numSamples) noexcept
{
    if (storedRate == 0.0 || storedBlockSize == 0)
        return;
    for (auto& row : rows)
        for (auto* unit : row)
        {
            ChannelSet block { zeros, 2, numSamples };
            unit->processSilence (position, block);
        }
}

} // namespace vqxfrm
