/*
 * Wires one deck's signal chain as a graph of nodes and forwards control calls to the parts in it.
 * The constructor hands each part to the graph and keeps plain pointers, which are good for as
 * long as the nodes live. Positions from 0 to 1 are turned into whole steps on the way in and
 * divided back on the way out. For silent input the strip can be asked whether all its parts rest,
 * and then be told of the silent block instead of running it.
 */
#include "InputChannelGraph.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

// The peak is capped at 1 before the logarithm, so an overload reads 0 dB and a peak of 0.5 reads
// about -6 dB. A zero peak skips both the logarithm, which would be minus infinity, and the reset,
// which has nothing to clear.
float readPeakDb (LevelMeter& meter, int channel) noexcept
{
    const float m = std::min (meter.getPeak (channel), 1.0f);
    if (m > 0.0f)
    {
        meter.resetPeak (channel);
        return 20.0f * std::log10 (m);
    }
    return kSilenceDb;
}

InputChannelGraph::InputChannelGraph (int index) : MixerStripGraph (2, 6), deckIndex (index)
{
    const int id = index;
    NodePtr trimNode, muteNode, envNode, eqNode, meterNode, detectorNode, faderNode, assignNode, xfNode;
    std::array<NodePtr, 5> insertNodes;
    // Insert positions in signal order. Code that calls insert() passes the array index, not the
    // position: index 2 is position 6.
    const int positions[] = { 1, 2, 6, 3, 7 };

    trim = addComponent (std::make_unique<Trim>(), 2, 2, id, trimNode);
    mute = addComponent (std::make_unique<MuteModule>(), 2, 2, id, muteNode);
    envelopeArray = addComponent (std::make_unique<EnvelopeGeneratorArray> (stripRate(), stripBlockSize(), id), 2, 0, id,
                                  envNode);
    inserts[0] = addInsert (positions[0], id, insertNodes[0]);
    eqIso = addComponent (std::make_unique<EqIso> (stripRate(), stripBlockSize()), 2, 2, id, eqNode);
    inserts[1] = addInsert (positions[1], id, insertNodes[1]);
    inserts[2] = addInsert (positions[2], id, insertNodes[2]);
    levelMeter = addComponent (std::make_unique<LevelMeter>(), 2, 0, id, meterNode);

    auto detector = std::make_unique<PeakDetectorUnit>();
    detector->setPlayConfigDetails (2, 0, stripRate(), stripBlockSize());
    // Taken before the detector is moved into the graph, because the meter source still needs to
    // reach it afterwards.
    auto* detectorRaw = detector.get();
    detectorNode = addNode (std::move (detector));
    meters = std::make_unique<LevelMeterSourceUnit> (detectorRaw, false);

    fader = addComponent (std::make_unique<ChannelFader>(), 2, 2, id, faderNode);
    inserts[3] = addInsert (positions[3], id, insertNodes[3]);
    inserts[4] = addInsert (positions[4], id, insertNodes[4]);
    assign = addComponent (std::make_unique<CrossFaderAssign>(), 2, 6, id, assignNode);
    crossFader = addComponent (std::make_unique<CrossFaderVolumeControl>(), 6, 6, id, xfNode);

    connectPair (inputNode, trimNode);
    connectPair (trimNode, insertNodes[0]);
    connectPair (insertNodes[0], eqNode);
    connectPair (eqNode, insertNodes[1]);
    connectPair (insertNodes[1], insertNodes[2]);
    connectPair (insertNodes[2], muteNode);
    // The envelopes tap the signal right after the trim, so inserts, equaliser and mute do not
    // affect them.
    connectPair (trimNode, envNode);
    // The meter, the detector and the cue feed branch off after the mute and before the fader:
    // muting silences them, while the channel fader and crossfader leave them unchanged.
    connectPair (muteNode, meterNode);
    connectPair (muteNode, detectorNode);
    connectPair (muteNode, 0, outputNode, 2);
    connectPair (muteNode, faderNode);
    connectPair (faderNode, assignNode);
    // The pairs change places here: assignment outputs 2/3, 4/5 and 0/1 go to crossfader inputs
    // 0/1, 2/3 and 4/5. Both orders must be changed together, or a deck would follow the wrong
    // side.
    connectPair (assignNode, 2, xfNode, 0);
    connectPair (assignNode, 4, xfNode, 2);
    connectPair (assignNode, 0, xfNode, 4);
    // All three crossfader pairs meet at the one stereo input of the next insert.
    connectPair (xfNode, 0, insertNodes[3], 0);
    connectPair (xfNode, 2, insertNodes[3], 0);
    connectPair (xfNode, 4, insertNodes[3], 0);
    connectPair (insertNodes[3], insertNodes[4]);
    connectPair (insertNodes[4], outputNode);
    connectPair (insertNodes[4], 0, outputNode, 4);
}

InputChannelGraph::~InputChannelGraph()
{
    // The meter source gives its records back to the detector, which the
    // graph deletes after this body (with every other node).
    meters.reset();
}

// One busy part is enough to keep the whole strip running. The level meter and the peak detector
// have no say, as they feed no audio onward, yet takeSilence still tells them of the block.
bool InputChannelGraph::restsOnSilence() const noexcept
{
    if (! trim->restsOnSilence() || ! mute->restsOnSilence() || ! envelopeArray->restsOnSilence()
        || ! eqIso->restsOnSilence() || ! fader->restsOnSilence() || ! assign->restsOnSilence()
        || ! crossFader->restsOnSilence())
        return false;
    for (const auto* insert : inserts)
        if (! insert->restsOnSilence())
            return false;
    return true;
}

// The trim, mute, fader, assignment and crossfader are not told: restsOnSilence must have answered
// true first, so they have no ramp or change to carry forward.
void InputChannelGraph::takeSilence (float* const* zeros, int n) noexcept
{
    envelopeArray->takeSilence (n);
    inserts[0]->processSilence (zeros, n);
    eqIso->takeSilence (n);
    inserts[1]->processSilence (zeros, n);
    inserts[2]->processSilence (zeros, n);
    levelMeter->takeSilence (n);
    meters->getDetector()->analyseSilence (2, n);
    inserts[3]->processSilence (zeros, n);
    inserts[4]->processSilence (zeros, n);
}

// A position of 0.5 falls on 127.5 and is stored as step 128, so the getter answers 128 / 255,
// about 0.502.
int InputChannelGraph::setDigitalTrim (float x) { return trim->setParameter (0, quantiseStep (x, 255)); }
int InputChannelGraph::setDigitalTrimGain (float dB) { return trim->setParameter (1, dB); }
float InputChannelGraph::getDigitalTrim() { return trim->getParameter (0) / 255.0f; }

int InputChannelGraph::setEqualizer (int band, float x)
{
    if (band < 0 || band > 2)
        return AbstractMixerComponent::kBadArgument;
    eqIso->setParameter (band, quantiseStep (x, 255));
    return AbstractMixerComponent::kDone;
}

float InputChannelGraph::getEqualizer (int band)
{
    // A bad band answers a negative value, which no real position from 0 to 1 can be.
    if (band < 0 || band > 2)
        return -1.0f / 255.0f;
    return eqIso->getParameter (band) / 255.0f;
}

int InputChannelGraph::setEqualizerMode (int mode)
{
    eqIso->requestMode (mode);
    return AbstractMixerComponent::kDone;
}

// Answers the mode last asked for, which may not be in force yet.
int InputChannelGraph::getEqualizerMode() { return eqIso->getRequestedMode(); }
int InputChannelGraph::setChannelFader (float x) { return fader->setParameter (0, quantiseStep (x, 1023)); }
float InputChannelGraph::getChannelFader() { return fader->getParameter (0) / 1023.0f; }

int InputChannelGraph::setChannelFaderCurve (int curve)
{
    // Choosing the curve already in use does nothing, so repeated calls do not select it again.
    if (curve != fader->getCurve())
        fader->selectCurve (curve);
    return AbstractMixerComponent::kDone;
}

int InputChannelGraph::getChannelFaderCurve() { return fader->getCurve(); }
float InputChannelGraph::getPeakLevel (int channel) { return readPeakDb (*levelMeter, channel); }

int InputChannelGraph::setCrossFaderAssign (int a)
{
    assign->requestAssignment (a);
    return AbstractMixerComponent::kDone;
}

// Unlike the equaliser mode this is the assignment in force, so a read straight after a request
// can still give the old one.
int InputChannelGraph::getCrossFaderAssign() { return assign->getAssignmentInForce(); }
int InputChannelGraph::setChannelMute (bool on) { return mute->setParameter (0, on ? 1.0f : 0.0f); }
bool InputChannelGraph::isChannelMuted() { return mute->getParameter (0) >= 0.9999f; }

int InputChannelGraph::setCrossFader (float x) { return crossFader->setParameter (0, quantiseStep (x, 1023)); }
float InputChannelGraph::getCrossFader() { return crossFader->getParameter (0) / 1023.0f; }

int InputChannelGraph::setCrossFaderCurve (int type, int curve)
{
    // A change of either the type or the number selects the pair anew.
    if (type != crossFader->getCurveType() || curve != crossFader->getCurveNumber())
        crossFader->selectCurve (type, curve);
    return AbstractMixerComponent::kDone;
}

int InputChannelGraph::getCrossFaderCurveType() { return crossFader->getCurveType(); }
int InputChannelGraph::getCrossFaderCurve() { return crossFader->getCurveNumber(); }

} // namespace vqxfrm
