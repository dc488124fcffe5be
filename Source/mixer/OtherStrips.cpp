/*
 * Builds three strips by adding nodes and wiring them in the constructor: the sampler input, the
 * master output and the headphone mix. The sampler and master strips also say when silence may be
 * skipped, and then advance the parts that still have work to do on a silent block. Raw pointers
 * to components and inserts are kept for this, while the graph nodes own the objects.
 */
#include "OtherStrips.h"

namespace vqxfrm
{

SamplerInputChannelGraph::SamplerInputChannelGraph (int units) : MixerStripGraph (12 * std::max (1, units), 12), numUnits (std::max (1, units))
{
    const int id = kSamplerStrip;
    std::array<NodePtr, 5> insertNodes;
    const int positions[] = { 1, 2, 6, 3, 7 };
    NodePtr volumeNode, cueNode, outputFaderNode, envNode;

    for (int i = 0; i < 5; ++i)
        inserts[(size_t) i] = addInsert (positions[i], id, insertNodes[(size_t) i]);
    volumeFader = addComponent (std::make_unique<ChannelFader>(), 2, 2, id, volumeNode);
    cueSendFader = addComponent (std::make_unique<ChannelFader>(), 2, 2, id, cueNode);
    cueSendFader->setParameter (0, 0.0f);
    outputFader = addComponent (std::make_unique<ChannelFader>(), 2, 2, id, outputFaderNode);
    envelopeArray = addComponent (std::make_unique<EnvelopeGeneratorArray> (stripRate(), stripBlockSize(), kUnassignedStrip),
                                  2, 0, kUnassignedStrip, envNode);

    // Each unit feeds its first pair, starting at channel 6 * s, into the shared first insert,
    // where the graph sums them. With two units, channels 0/1 and 6/7 are read. Both sides of a
    // pair also add up in channel 0 of the envelope node.
    for (int s = 0; s < numUnits; ++s)
    {
        const int q = 6 * s;
        connect (inputNode, q, envNode, 0);
        connect (inputNode, q + 1, envNode, 0);
        connectPair (inputNode, q, insertNodes[0], 0);
        if (s > 0)
            continue;   // the chain after the inputs exists once
        connectPair (insertNodes[0], insertNodes[1]);
        connectPair (insertNodes[1], insertNodes[2]);
        // The cue send branches off before the volume fader, so outputs 2/3 do not follow that
        // fader or the two inserts after it.
        connectPair (insertNodes[2], cueNode);
        connectPair (cueNode, 0, outputNode, 2);
        connectPair (insertNodes[2], volumeNode);
        connectPair (volumeNode, insertNodes[3]);
        connectPair (insertNodes[3], insertNodes[4]);
        connectPair (insertNodes[4], outputFaderNode);
        connectPair (outputFaderNode, outputNode);
    }
}

bool SamplerInputChannelGraph::inputsAreSilent (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // Tests just the channels the constructor wires, so sound on an unread input does not prevent
    // the skip.
    for (int s = 0; s < numUnits; ++s)
        for (const int c : { 6 * s, 6 * s + 1 })
            if (c < buffer.getNumChannels() && ! channelIsSilent (buffer.getReadPointer (c), buffer.getNumSamples()))
                return false;
    return true;
}

bool SamplerInputChannelGraph::restsOnSilence() const noexcept
{
    if (! volumeFader->restsOnSilence() || ! cueSendFader->restsOnSilence() || ! outputFader->restsOnSilence()
        || ! envelopeArray->restsOnSilence())
        return false;
    for (const auto* insert : inserts)
        if (! insert->restsOnSilence())
            return false;
    return true;
}

void SamplerInputChannelGraph::takeSilence (float* const* zeros, int n) noexcept
{
    // Stands in for the render: the envelopes advance by n frames and the inserts run in chain
    // order. The faders are only asked whether they rest.
    envelopeArray->takeSilence (n);
    for (auto* insert : inserts)
        insert->processSilence (zeros, n);
}

OutputChannelGraph::OutputChannelGraph() : MixerStripGraph (2, 4)
{
    const int id = kMasterStrip;
    NodePtr envNode, insertNode, masterNode, meterNode, detectorNode, limiterNode;
    master = addComponent (std::make_unique<MasterVolume>(), 2, 2, id, masterNode);
    envelopeArray = addComponent (std::make_unique<EnvelopeGeneratorArray> (stripRate(), stripBlockSize(), id), 2, 0, id, envNode);
    masterInsert = addInsert (5, id, insertNode);
    limitter = addComponent (std::make_unique<Limitter>(), 2, 2, id, limiterNode);
    meter = addComponent (std::make_unique<LevelMeter>(), 2, 0, id, meterNode);

    auto detector = std::make_unique<PeakDetectorUnit>();
    // The detector is added directly rather than through addComponent, so its layout of two ins
    // and no outs, rate and block size are set here.
    detector->setPlayConfigDetails (2, 0, stripRate(), stripBlockSize());
    auto* detectorRaw = detector.get();
    detectorNode = addNode (std::move (detector));
    meters = std::make_unique<LevelMeterSourceUnit> (detectorRaw, false);

    connectPair (inputNode, envNode);
    connectPair (inputNode, insertNode);
    connectPair (insertNode, masterNode);
    // Outputs 2/3 are tapped after the insert but before master volume and limiter. The meter and
    // detector listen after the volume, ahead of the limiter.
    connectPair (insertNode, 0, outputNode, 2);
    connectPair (masterNode, meterNode);
    connectPair (masterNode, detectorNode);
    connectPair (masterNode, limiterNode);
    connectPair (limiterNode, outputNode);
}

OutputChannelGraph::~OutputChannelGraph()
{
    // The meter source was built on a raw pointer to the detector, so it goes while the base graph
    // still holds that node.
    meters.reset();
}

bool OutputChannelGraph::restsOnSilence() const noexcept
{
    // The level meter and detector are not asked, since they have no outputs; takeSilence below
    // updates them instead.
    return master->restsOnSilence() && limitter->restsOnSilence() && envelopeArray->restsOnSilence()
        && masterInsert->restsOnSilence();
}

void OutputChannelGraph::takeSilence (float* const* zeros, int n) noexcept
{
    envelopeArray->takeSilence (n);
    masterInsert->processSilence (zeros, n);
    meter->takeSilence (n);
    meters->getDetector()->analyseSilence (2, n);
}

HeadPhoneManger::HeadPhoneManger (int decks) : MixerStripGraph (2 * decks + 4, 2)
{
    NodePtr volumeNode;
    headphoneVolume = addComponent (std::make_unique<HeadPhoneVolume> (decks), 2 * decks + 2, 2, kUnassignedStrip, volumeNode);
    connectPair (inputNode, volumeNode);
    // For 4 decks there are 12 inputs: 0/1 and the deck pairs 2/3 to 8/9 enter the volume node on
    // the same channel numbers.
    for (int d = 0; d < decks; ++d)
        connectPair (inputNode, 2 + 2 * d, volumeNode, 2 + 2 * d);
    connectPair (volumeNode, outputNode);
    // The last pair, 10/11 with 4 decks, bypasses the volume node and is summed with its result at
    // the output.
    connectPair (inputNode, 2 * decks + 2, outputNode, 0);
}

} // namespace vqxfrm
