#pragma once

#include "AbstractMixerComponent.h"

namespace vqxfrm
{

// One block of channel pointers as an effect unit sees it at an insert
// point.
struct ChannelSet
{
    float* const* channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
};

// What the mixer needs of an effect unit attached at its insert points: the
// rate and block size it is told, the strip identity of the unit and of each
// of its effect layers, and processing at an insert position (the unit and
// its layers decide from the position whether they act). The effect units
// themselves implement it; the mixer never owns or deletes one.
//
// Threads: applySamplingRate and applyBufferSize from the insert point's
// prepare step or while the engine graph's callback lock is held; process
// on the audio thread.
class AbstractFxUnit
{
public:
    virtual ~AbstractFxUnit() = default;

    // Applies `samplingRate` to every layer and effect (and re-sizes the
    // layers' input rings).
    virtual void applySamplingRate() = 0;
    // Applies `bufferSize` likewise.
    virtual void applyBufferSize() = 0;

    // Runs the unit's pre-process check, every layer's process with the block
    // and the position in layer order, then the post-process step.
    virtual int process (int position, const ChannelSet& block) = 0;

    virtual int getNumEffectLayers() const = 0;
    virtual void setEffectLayerStripIdentity (int layer, int identity) = 0;

    double samplingRate = 44100.0;
    int bufferSize = 512;
    int stripIdentity = kUnassignedStrip;
};

} // namespace vqxfrm
