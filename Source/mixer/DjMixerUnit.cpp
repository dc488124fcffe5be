/*
 * Runs the DJ mixer as a graph nested inside one node of the engine graph. Control calls set
 * parameters on the channel, sampler, master and headphone strips, while processBlock renders the
 * inner graph through a renderer that has to be rebuilt after each rewiring or change of block
 * size. connectGraph has two wirings: a full mix, or, with the mixer disabled, each deck and the
 * sampler on an output pair of its own. In the disabled state the users' channel settings wait in
 * config.channelRecords and the strips hold neutral values. A timer turns the strips' peaks into
 * falling meter levels, which the audibility test also reads.
 */
#include "DjMixerUnit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace vqxfrm
{

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using Update = juce::AudioProcessorGraph::UpdateKind;

namespace
{
constexpr int kDone = 0, kNotReady = 1, kBadArgument = 3;

// Two channels per deck, six per sampler unit and four more: two decks and one sampler give 2 * (2
// + 3) + 4 = 14.
int inputCount (const DjMixerConfig& c) { return 2 * (c.numDeckChannels + 3 * c.numSamplerUnits) + 4; }
// With the mixer disabled each deck needs its own output pair and the sampler one more, hence two
// channels per unit, but never fewer than eight: 2 + 1 units give 8, and 4 + 1 give 10.
int outputCount (const DjMixerConfig& c)
{
    const int sum = c.numDeckChannels + c.numSamplerUnits;
    return sum < 5 ? 8 : 2 * sum;
}
} // namespace

// Stays callable but answers nothing: it prints a notice to stderr and returns INT_MIN.
int IDjMixerState::deprecatedQuery()
{
    std::fputs ("THIS IS DEPRECATED FUNC\n", stderr);
    std::fflush (stderr);
    return INT_MIN;
}

// Works on its own copy of the configuration and corrects the counts first, since the channel
// layout and the level arrays are sized from them. The incoming channel records are dropped
// because initialiseGraphs appends one per deck, which keeps record and strip indices equal.
DjMixerUnit::DjMixerUnit (const DjMixerConfig& given) : config (given)
{
    config.numDeckChannels = std::max (0, config.numDeckChannels);
    config.numSamplerUnits = std::max (1, config.numSamplerUnits);
    config.channelRecords.clear();
    // Atomics can be neither copied nor moved, so each vector is built at its final size and never
    // grows.
    channelLevelsLeft = std::vector<std::atomic<float>> ((size_t) config.numDeckChannels);
    channelLevelsRight = std::vector<std::atomic<float>> ((size_t) config.numDeckChannels);
    for (auto* levels : { &channelLevelsLeft, &channelLevelsRight })
        for (auto& level : *levels)
            level.store (kSilenceDb, std::memory_order_relaxed);

    // The outer node and the inner graph get the same channel counts before the input and output
    // nodes are added, because those nodes take their channels from the graph they sit in.
    setPlayConfigDetails (inputCount (config), outputCount (config), 44100.0, 512);
    innerGraph = std::make_unique<juce::AudioProcessorGraph>();
    innerGraph->setPlayConfigDetails (inputCount (config), outputCount (config), 44100.0, 512);
    inputNode = innerGraph->addNode (std::make_unique<IO> (IO::audioInputNode), {}, Update::async);
    outputNode = innerGraph->addNode (std::make_unique<IO> (IO::audioOutputNode), {}, Update::async);
}

DjMixerUnit::~DjMixerUnit()
{
    // The timers stop first, since their callback reads strips that the inner graph owns. The
    // renderer was built from that graph, so it goes before it.
    stopTimer (kMeterTimer);
    stopTimer (kEdgeTimer);
    renderer.reset();
    innerGraph.reset();
}

// Creates a stereo limiter node for the given strip identity. The node's processor owns the
// limiter; the reference argument hands the caller a raw pointer that is valid as long as the node
// lives.
DjMixerUnit::NodePtr DjMixerUnit::addLimiter (int identity, Limitter*& limiter)
{
    auto component = std::make_unique<Limitter>();
    limiter = component.get();
    return innerGraph->addNode (std::make_unique<MixerComponentProcessor> (std::move (component), 2, 2, identity), {},
                                Update::async);
}

// Creates the strip, limiter and mute nodes without connecting them. It must run once, before
// connectGraph, which indexes the per-deck vectors filled here; a second run would append a second
// set of strips.
void DjMixerUnit::initialiseGraphs()
{
    auto sampler = std::make_unique<SamplerInputChannelGraph> (config.numSamplerUnits);
    samplerStrip = sampler.get();
    samplerStripNode = innerGraph->addNode (std::move (sampler), {}, Update::async);
    samplerLimiterNode = addLimiter (kSamplerStrip, samplerLimiter);

    auto master = std::make_unique<OutputChannelGraph>();
    outputStrip = master.get();
    outputStripNode = innerGraph->addNode (std::move (master), {}, Update::async);

    auto headphones = std::make_unique<HeadPhoneManger> (config.numDeckChannels);
    headphoneBus = headphones.get();
    headphoneNode = innerGraph->addNode (std::move (headphones), {}, Update::async);

    for (int d = 0; d < config.numDeckChannels; ++d)
    {
        auto strip = std::make_unique<InputChannelGraph> (d);
        channelStrips.push_back (strip.get());
        channelStripNodes.push_back (innerGraph->addNode (std::move (strip), {}, Update::async));
        Limitter* limiter = nullptr;
        channelLimiterNodes.push_back (addLimiter (d, limiter));
        channelLimiters.push_back (limiter);
        config.channelRecords.push_back ({});   // the user's settings, kept while the mixer is disabled
    }

    for (size_t m = 0; m < outputMutes.size(); ++m)
    {
        auto mute = std::make_unique<MuteModule>();
        outputMutes[m] = mute.get();
        outputMuteNodes[m] = innerGraph->addNode (
            std::make_unique<MixerComponentProcessor> (std::move (mute), 2, 2, kUnassignedStrip), {}, Update::async);
    }
}

// Rewires the inner graph from nothing for the current mixerEnabled state, then rebuilds the
// renderer from the result.
void DjMixerUnit::connectGraph()
{
    auto& g = *innerGraph;
    for (const auto& c : g.getConnections())
        g.removeConnection (c, Update::async);

    // Connects a stereo pair: channel a to b and a + 1 to b + 1.
    auto pair = [&g] (const NodePtr& from, int a, const NodePtr& to, int b)
    {
        if (from == nullptr || to == nullptr)
            return;
        g.addConnection ({ { from->nodeID, a }, { to->nodeID, b } }, Update::async);
        g.addConnection ({ { from->nodeID, a + 1 }, { to->nodeID, b + 1 } }, Update::async);
    };

    const int D = config.numDeckChannels, S = config.numSamplerUnits;
    if (mixerEnabled)
    {
        // Every deck strip feeds the same master strip input, where the graph sums them. A strip's
        // second output pair, channels 2/3, goes to the headphone bus instead.
        for (int d = 0; d < D; ++d)
        {
            pair (inputNode, 2 * d, channelStripNodes[(size_t) d], 0);
            pair (channelStripNodes[(size_t) d], 0, outputStripNode, 0);
        }
        for (int s = 0; s < S; ++s)
            for (int c = 0; c < 6; c += 2)
                pair (inputNode, 2 * D + 6 * s + c, samplerStripNode, 6 * s + c);
        pair (samplerStripNode, 0, outputStripNode, 0);
        // The headphone bus takes the master on inputs 0/1, deck d on 2 + 2d, and the samplers
        // together with the extra input pair on 2D + 2. With two decks and one sampler the decks
        // use 2/3 and 4/5, and mixer inputs 10/11 join the sampler on 6/7.
        for (int d = 0; d < D; ++d)
            pair (channelStripNodes[(size_t) d], 2, headphoneNode, 2 + 2 * d);
        pair (outputStripNode, 2, headphoneNode, 0);
        for (int s = 0; s < S; ++s)
            pair (samplerStripNode, 2, headphoneNode, 2 * D + 2);
        pair (inputNode, 2 * D + 6 * S, headphoneNode, 2 * D + 2);
        // Master and headphones reach outputs 0/1 and 2/3 through a mute module. The pair on 4/5,
        // which the engine routes to the recorder, goes round them, so muting the outputs does not
        // silence a recording.
        pair (outputStripNode, 0, outputMuteNodes[0], 0);
        pair (outputMuteNodes[0], 0, outputNode, 0);
        pair (headphoneNode, 0, outputMuteNodes[2], 0);
        pair (outputMuteNodes[2], 0, outputNode, 2);
        pair (outputStripNode, 2, outputNode, 4);
    }
    else
    {
        // Each deck passes its strip and limiter to its own output pair, so deck 1 leaves on 2/3
        // and, with two decks, the sampler on 4/5. The master strip and the headphone bus take no
        // part here.
        for (int d = 0; d < D; ++d)
        {
            pair (inputNode, 2 * d, channelStripNodes[(size_t) d], 0);
            pair (channelStripNodes[(size_t) d], 0, channelLimiterNodes[(size_t) d], 0);
            pair (channelLimiterNodes[(size_t) d], 0, outputNode, 2 * d);
        }
        // Only the first four of a sampler unit's six inputs are wired; the last pair, its cue
        // signal, has no headphone bus to go to.
        for (int s = 0; s < S; ++s)
            for (int c = 0; c < 4; c += 2)
                pair (inputNode, 2 * D + 6 * s + c, samplerStripNode, 6 * s + c);
        pair (samplerStripNode, 0, samplerLimiterNode, 0);
        pair (samplerLimiterNode, 0, outputNode, 2 * D);
    }
    // One plan for the whole rewiring, so the audio thread never renders a
    // half-wired graph.
    g.removeIllegalConnections (Update::sync);
    renderer.build (g, getBlockSize());
}

// The inner graph follows this node's channel counts, rate and block size. The renderer is rebuilt
// last because it depends on the prepared graph and on the block size.
void DjMixerUnit::prepareToPlay (double rate, int blockSize)
{
    setRateAndBufferSizeDetails (rate, blockSize);
    if (innerGraph->getTotalNumInputChannels() != getTotalNumInputChannels()
        || innerGraph->getTotalNumOutputChannels() != getTotalNumOutputChannels())
        innerGraph->setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), rate, blockSize);
    innerGraph->setRateAndBufferSizeDetails (rate, blockSize);
    innerGraph->prepareToPlay (rate, blockSize);
    renderer.build (*innerGraph, blockSize);
}

void DjMixerUnit::releaseResources()
{
    innerGraph->releaseResources();
}

void DjMixerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // The audio thread must not wait for a thread that holds the graph's lock. If the lock is
    // taken, this block is output as silence and rendering resumes with a later one.
    const juce::ScopedTryLock held (innerGraph->getCallbackLock());
    if (! held.isLocked())
    {
        buffer.clear();
        return;
    }
    renderer.render (buffer);
    midi.clear();
}

// ------------------------------------------------------------------ timers

void DjMixerUnit::foldLevel (std::atomic<float>& held, float level) noexcept
{
    // Only the message thread writes it: a load and a store suffice.
    const float was = held.load (std::memory_order_relaxed);
    // A higher level is taken at once, while a lower or equal one lets the held value fall by 2
    // per call. With -6 held and -20 coming in, successive calls give -8, -10, -12. Far below any
    // real level the value is set to kSilenceDb instead of falling further.
    if (level > was)
        held.store (level, std::memory_order_relaxed);
    else
        held.store (was > -1.7014117e38f ? was - 2.0f : kSilenceDb, std::memory_order_relaxed);
}

// Serves two timers: the edge timer fires once and ends the crossfader grace that setCrossFader
// began, while the meter timer repeats and folds the strips' peaks into the held levels.
void DjMixerUnit::timerCallback (int id)
{
    if (id == kEdgeTimer)
    {
        crossFaderEdge.store (false, std::memory_order_relaxed);
        stopTimer (kEdgeTimer);
        return;
    }
    if (id != kMeterTimer)
        return;

    if (outputStrip != nullptr)
    {
        foldLevel (masterLevelLeft, readPeakDb (outputStrip->levelMeter(), 0));
        foldLevel (masterLevelRight, readPeakDb (outputStrip->levelMeter(), 1));
        // Done from the timer, so the release happens on the message thread and not while a block
        // is rendered.
        outputStrip->meterSource().getDetector()->releaseConsumedTasks();
    }
    for (int i = 0; i < (int) channelStrips.size(); ++i)
    {
        foldLevel (channelLevelsLeft[(size_t) i], channelStrips[(size_t) i]->getPeakLevel (0));
        foldLevel (channelLevelsRight[(size_t) i], channelStrips[(size_t) i]->getPeakLevel (1));
        channelStrips[(size_t) i]->meterSource().getDetector()->releaseConsumedTasks();
    }
}

// ------------------------------------------------------------------ control

void DjMixerUnit::setStripsSkipAtRest (bool on) noexcept
{
    for (auto* strip : channelStrips)
        strip->setSkipsAtRest (on);
    // The casts to the common base let three different strip types share one list; a strip that
    // was not created is skipped.
    for (MixerStripGraph* strip : { (MixerStripGraph*) outputStrip, (MixerStripGraph*) samplerStrip,
                                    (MixerStripGraph*) headphoneBus })
        if (strip != nullptr)
            strip->setSkipsAtRest (on);
}

int DjMixerUnit::getStripBlocksTakenAsSilence() const noexcept
{
    int blocks = 0;
    for (auto* strip : channelStrips)
        blocks += strip->getBlocksTakenAsSilence();
    for (const MixerStripGraph* strip : { (const MixerStripGraph*) outputStrip, (const MixerStripGraph*) samplerStrip,
                                          (const MixerStripGraph*) headphoneBus })
        if (strip != nullptr)
            blocks += strip->getBlocksTakenAsSilence();
    return blocks;
}

InputChannelGraph* DjMixerUnit::getChannelStrip (int channel) const
{
    return channel >= 0 && channel < (int) channelStrips.size() ? channelStrips[(size_t) channel] : nullptr;
}

// Switching trim off sets the strips to 1.0 and keeps the user's values in the records; switching
// it on gives them back. A trim of 0.7 is therefore 0.7 again after off and on. With the mixer
// disabled the strips hold a neutral value, so nothing is read from them on the way off, and on
// the way on they get 0.5 while the records wait for setMixerEnabled.
int DjMixerUnit::setDigitalTrimEnabled (bool on)
{
    if (on == digitalTrimEnabled)
        return kDone;
    if (! on)
    {
        // Keep the user's trims to give back when trim is switched on again.
        if (mixerEnabled)
            for (size_t c = 0; c < channelStrips.size(); ++c)
                config.channelRecords[c].trim = channelStrips[c]->getDigitalTrim();
        digitalTrimEnabled = false;
        for (auto* strip : channelStrips)
            strip->setDigitalTrim (1.0f);
        return kDone;
    }
    digitalTrimEnabled = true;
    for (size_t c = 0; c < channelStrips.size(); ++c)
        channelStrips[c]->setDigitalTrim (mixerEnabled ? config.channelRecords[c].trim : 0.5f);
    return kDone;
}

int DjMixerUnit::setDigitalTrim (int channel, float x)
{
    if (! isDeck (channel))
        return kBadArgument;
    // The strip gets the value only while both mixer and trim are on; otherwise it is recorded and
    // applied when they return.
    if (mixerEnabled && digitalTrimEnabled)
        return channelStrips[(size_t) channel]->setDigitalTrim (x);
    config.channelRecords[(size_t) channel].trim = x;
    return kDone;
}

int DjMixerUnit::setDigitalTrimGain (float dB)
{
    for (auto* strip : channelStrips)
        strip->setDigitalTrimGain (dB);
    return kDone;
}

int DjMixerUnit::setSamplerVolume (float x)
{
    if (samplerStrip == nullptr)
        return kNotReady;
    return samplerStrip->volume().setParameter (0, quantiseStep (x, 1023));
}

int DjMixerUnit::setEqualizer (int channel, int band, float x)
{
    if (! isDeck (channel) || band < 0 || band > 2)
        return kBadArgument;
    if (mixerEnabled)
        return channelStrips[(size_t) channel]->setEqualizer (band, x);
    // With the mixer disabled the strip must stay neutral, so the value goes to the record that
    // setMixerEnabled restores.
    auto& s = config.channelRecords[(size_t) channel];
    (band == 0 ? s.band0 : band == 1 ? s.band1 : s.band2) = x;
    return kDone;
}

int DjMixerUnit::setEqualizerMode (int mode)
{
    if (! mixerEnabled)
    {
        for (auto& s : config.channelRecords)
            s.equalizerMode = mode;
        return kDone;
    }
    // The result is that of the last strip, and stays kBadArgument when there are none.
    // setChannelFaderCurve reports in the same way.
    int result = kBadArgument;
    for (auto* strip : channelStrips)
        result = strip->setEqualizerMode (mode);
    return result;
}

// Attaches the unit to all five insert points of the channel; the unit decides from the position
// it is handed at each one whether to act.
int DjMixerUnit::setEffectUnit (AbstractFxUnit* unit, int channel, int row)
{
    if (! isDeck (channel))
        return kBadArgument;
    for (int i = 0; i < 5; ++i)
        channelStrips[(size_t) channel]->insert (i).attachEffectUnit (unit, row);
    return kDone;
}

// Removes the unit from the deck, master and sampler inserts alike, so the caller need not know
// where it was attached. The mixer does not own units, so call this before one is destroyed.
void DjMixerUnit::detachEffectUnit (AbstractFxUnit* unit)
{
    for (auto* strip : channelStrips)
        for (int i = 0; i < 5; ++i)
            strip->insert (i).detachEffectUnit (unit);
    if (outputStrip != nullptr)
        outputStrip->insert().detachEffectUnit (unit);
    if (samplerStrip != nullptr)
        for (int i = 0; i < 5; ++i)
            samplerStrip->insert (i).detachEffectUnit (unit);
}

int DjMixerUnit::setMasterEffectUnit (AbstractFxUnit* unit, int row)
{
    if (outputStrip == nullptr)
        return kNotReady;
    outputStrip->insert().attachEffectUnit (unit, row);
    return kDone;
}

int DjMixerUnit::setSamplerEffectUnit (AbstractFxUnit* unit, int row)
{
    if (samplerStrip == nullptr)
        return kNotReady;
    for (int i = 0; i < 5; ++i)
        samplerStrip->insert (i).attachEffectUnit (unit, row);
    return kDone;
}

int DjMixerUnit::setChannelFader (int channel, float x)
{
    if (! isDeck (channel))
        return kBadArgument;
    if (mixerEnabled)
        return channelStrips[(size_t) channel]->setChannelFader (x);
    config.channelRecords[(size_t) channel].channelFader = x;
    return kDone;
}

int DjMixerUnit::setChannelFaderCurve (int curve)
{
    int result = kBadArgument;
    for (auto* strip : channelStrips)
        result = strip->setChannelFaderCurve (curve);
    // Lowest fader positions, on a 0 to 1023 scale, that channelPasses and isSamplerOnAir count as
    // open. A fader at 0.01 is step 10: closed with curve 0, whose limit is 23, but open with
    // curve 1 or 2.
    faderThresholdA = faderThresholdB = curve == 0 ? 23 : (curve == 1 ? 5 : 6);
    return result;
}

// Moves the crossfader on every strip and tracks arrivals at either end. A move to an end opens a
// grace period of kEdgeGraceMs, during which channelPasses does not count a channel as cut by the
// crossfader. Another move within that time closes it at once.
int DjMixerUnit::setCrossFader (float x)
{
    int result = kNotReady;
    for (auto* strip : channelStrips)
        result = strip->setCrossFader (x);
    if (crossFaderEdge.load (std::memory_order_relaxed))
    {
        crossFaderEdge.store (false, std::memory_order_relaxed);
        stopTimer (kEdgeTimer);
    }
    else
    {
        // The ends are the outer four steps on each side, 0 to 3 and 1020 to 1023; x = 0.003 gives
        // step 3 and counts, x = 0.5 does not.
        const int v = (int) (x * 1023.0f);
        if (v < 4 || v > 1019)
        {
            crossFaderEdge.store (true, std::memory_order_relaxed);
            startTimer (kEdgeTimer, kEdgeGraceMs);
        }
    }
    return result;
}

int DjMixerUnit::setCrossFaderCurve (int type, int curve)
{
    int result = kNotReady;
    for (auto* strip : channelStrips)
        result = strip->setCrossFaderCurve (type, curve);
    return result;
}

int DjMixerUnit::setCrossFaderAssign (int channel, int a)
{
    if (! isDeck (channel))
        return kBadArgument;
    if (mixerEnabled)
        return channelStrips[(size_t) channel]->setCrossFaderAssign (a);
    config.channelRecords[(size_t) channel].crossFaderAssign = a;
    return kDone;
}

int DjMixerUnit::setHeadphoneCue (int channel, bool on)
{
    if (! isDeck (channel))
        return kBadArgument;
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return kNotReady;
    headphoneBus->volume()->setCue (channel, on);
    return kDone;
}

int DjMixerUnit::setHeadphoneMasterCue (bool on)
{
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return kNotReady;
    headphoneBus->volume()->setMasterCue (on);
    return kDone;
}

int DjMixerUnit::setSamplerCue (bool on)
{
    if (samplerStrip == nullptr)
        return kNotReady;
    // The cue send is used as a switch, fully open or closed; isSamplerCue reads any value above 0
    // as on.
    samplerStrip->cueSend().setParameter (0, on ? 1023.0f : 0.0f);
    return kDone;
}

int DjMixerUnit::setRateHeadphoneCueMix (float x)
{
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return kNotReady;
    // The parameter has 255 steps, so a value read back can differ slightly from the one set: 0.5
    // becomes 127.5, is rounded to 128 and reads as about 0.502.
    return headphoneBus->volume()->setParameter (0, std::nearbyint (x * 255.0f));
}

int DjMixerUnit::setHeadphoneCueLevel (float x)
{
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return kNotReady;
    return headphoneBus->volume()->setParameter (1, std::nearbyint (x * 255.0f));
}

int DjMixerUnit::setMasterVolume (float x)
{
    if (outputStrip == nullptr)
        return kNotReady;
    return outputStrip->masterVolume().setParameter (0, std::clamp (quantiseStep (x, 1023), 0.0f, 1023.0f));
}

// Switches between the two wirings and moves the user's channel settings between strips and
// records. Asking for the state already in force returns kBadArgument and changes nothing.
int DjMixerUnit::setMixerEnabled (bool on)
{
    if (on == mixerEnabled)
        return kBadArgument;

    if (on)
    {
        mixerEnabled = true;
        for (size_t c = 0; c < channelStrips.size(); ++c)
        {
            auto* strip = channelStrips[c];
            const auto& s = config.channelRecords[c];
            // While trim is switched off the strips must stay at 1.0, so the stored trim is left
            // for setDigitalTrimEnabled to apply.
            if (digitalTrimEnabled)
                strip->setDigitalTrim (s.trim);
            strip->setEqualizerMode (s.equalizerMode);
            strip->setEqualizer (0, s.band0);
            strip->setEqualizer (1, s.band1);
            strip->setEqualizer (2, s.band2);
            strip->setCrossFaderAssign (s.crossFaderAssign);
            strip->setChannelFader (s.channelFader);
        }
    }
    else
    {
        // Every strip is saved before the second loop overwrites it with neutral values. With trim
        // switched off the strip holds 1.0 and not the user's setting, so the record is left as it
        // is.
        for (size_t c = 0; c < channelStrips.size(); ++c)
        {
            auto* strip = channelStrips[c];
            auto& s = config.channelRecords[c];
            if (digitalTrimEnabled)
                s.trim = strip->getDigitalTrim();
            s.equalizerMode = strip->getEqualizerMode();
            s.band0 = strip->getEqualizer (0);
            s.band1 = strip->getEqualizer (1);
            s.band2 = strip->getEqualizer (2);
            s.crossFaderAssign = strip->getCrossFaderAssign();
            s.channelFader = strip->getChannelFader();
        }
        mixerEnabled = false;
        for (auto* strip : channelStrips)
        {
            if (digitalTrimEnabled)
                strip->setDigitalTrim (0.5f);
            // Neutral means equalizer mode 1 with the bands at 0.5, crossfader assignment 2, which
            // channelPasses lets through at any position, and the fader fully open.
            strip->setEqualizerMode (1);
            for (int band = 0; band < 3; ++band)
                strip->setEqualizer (band, 0.5f);
            strip->setCrossFaderAssign (2);
            strip->setChannelFader (1.0f);
        }
    }
    // Listeners are told only after the new wiring and renderer are in place. The loop walks
    // modeListeners directly, so a listener must not add or remove listeners from its callback.
    connectGraph();
    for (auto* listener : modeListeners)
        listener->onMixerModeChanged();
    return kDone;
}

void DjMixerUnit::setMasterVolumeEnabled (bool on)
{
    if (outputStrip != nullptr)
        outputStrip->masterVolume().setEnabled (on);
}

bool DjMixerUnit::isMasterVolumeEnabled()
{
    return outputStrip != nullptr && outputStrip->masterVolume().isEnabled();
}

int DjMixerUnit::setChannelMute (int channel, bool mute)
{
    if (! isDeck (channel))
        return kBadArgument;
    return channelStrips[(size_t) channel]->setChannelMute (mute);
}

int DjMixerUnit::setOutputMute (bool on)
{
    // Muting takes effect only with the mixer enabled; with it disabled, either argument opens the
    // mute modules.
    for (auto* mute : outputMutes)
        if (mute != nullptr)
            mute->setParameter (0, on && mixerEnabled ? 1.0f : 0.0f);
    return kDone;
}

// ------------------------------------------------------------------ state

float DjMixerUnit::getDigitalTrim (int channel)
{
    // Reports what the strip holds now. While the mixer is disabled that is the neutral value, not
    // the user's setting waiting in the records; the equalizer, fader and assignment getters
    // behave alike.
    return isDeck (channel) ? channelStrips[(size_t) channel]->getDigitalTrim() : 0.0f;
}

float DjMixerUnit::getEqualizer (int channel, int band)
{
    return isDeck (channel) ? channelStrips[(size_t) channel]->getEqualizer (band) : 0.0f;
}

int DjMixerUnit::getEqualizerMode()
{
    // Mode, curves and crossfader position are set on all strips together, so the first one
    // answers for the mixer.
    return channelStrips.empty() ? 0 : channelStrips[0]->getEqualizerMode();
}

float DjMixerUnit::getChannelFader (int channel)
{
    return isDeck (channel) ? channelStrips[(size_t) channel]->getChannelFader() : 0.0f;
}

int DjMixerUnit::getChannelFaderCurve()
{
    return channelStrips.empty() ? 0 : channelStrips[0]->getChannelFaderCurve();
}

float DjMixerUnit::getCrossFader()
{
    return channelStrips.empty() ? 0.0f : channelStrips[0]->getCrossFader();
}

int DjMixerUnit::getCrossFaderCurveType()
{
    return channelStrips.empty() ? 0 : channelStrips[0]->getCrossFaderCurveType();
}

int DjMixerUnit::getCrossFaderCurve()
{
    return channelStrips.empty() ? 0 : channelStrips[0]->getCrossFaderCurve();
}

int DjMixerUnit::getCrossFaderAssign (int channel)
{
    return isDeck (channel) ? channelStrips[(size_t) channel]->getCrossFaderAssign() : 0;
}

float DjMixerUnit::getChannelLevel (int index, bool left)
{
    const auto& levels = left ? channelLevelsLeft : channelLevelsRight;
    // Returns the level held by the meter timer, not the latest block's peak. An index out of
    // range gives 0.0, not kSilenceDb.
    return index >= 0 && index < (int) levels.size() ? levels[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

float DjMixerUnit::getMasterLevel (bool left)
{
    return (left ? masterLevelLeft : masterLevelRight).load (std::memory_order_relaxed);
}

ILevelMeter* DjMixerUnit::getChannelLevelMeter (int channel)
{
    if (! isDeck (channel))
        return nullptr;
    auto& source = channelStrips[(size_t) channel]->meterSource();
    // Registers a meter for channels 0 and 1 with the strip's source, then looks it up by the
    // value addLevelMeter returned.
    return source.getLevelMeter (source.addLevelMeter ({ 0, 1 }));
}

ILevelMeter* DjMixerUnit::getMasterLevelMeter()
{
    if (outputStrip == nullptr)
        return nullptr;
    auto& source = outputStrip->meterSource();
    return source.getLevelMeter (source.addLevelMeter ({ 0, 1 }));
}

bool DjMixerUnit::isHeadphoneCue (int channel)
{
    return isDeck (channel) && headphoneBus != nullptr && headphoneBus->volume() != nullptr
        && headphoneBus->volume()->isCue (channel);
}

bool DjMixerUnit::isHeadphoneMasterCue()
{
    return headphoneBus != nullptr && headphoneBus->volume() != nullptr && headphoneBus->volume()->isMasterCue();
}

bool DjMixerUnit::isSamplerCue()
{
    return samplerStrip != nullptr && samplerStrip->cueSend().getParameter (0) > 0.0f;
}

float DjMixerUnit::getRateHeadphoneCueMix()
{
    // -1 lies outside the 0 to 1 range, so callers can tell a missing headphone bus from a mix of
    // 0.
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return -1.0f;
    return headphoneBus->volume()->getParameter (0) / 255.0f;
}

float DjMixerUnit::getHeadphoneCueLevel()
{
    if (headphoneBus == nullptr || headphoneBus->volume() == nullptr)
        return -1.0f;
    return headphoneBus->volume()->getParameter (1) / 255.0f;
}

float DjMixerUnit::getMasterVolume()
{
    return outputStrip == nullptr ? -1.0f : outputStrip->masterVolume().getParameter (0) / 1023.0f;
}

EnvelopeGeneratorArray* DjMixerUnit::getChannelEnvelope (int channel)
{
    return isDeck (channel) ? &channelStrips[(size_t) channel]->envelopes() : nullptr;
}

EnvelopeGeneratorArray* DjMixerUnit::getMasterEnvelope()
{
    return outputStrip == nullptr ? nullptr : &outputStrip->envelopes();
}

EnvelopeGeneratorArray* DjMixerUnit::getSamplerEnvelope()
{
    return samplerStrip == nullptr ? nullptr : &samplerStrip->envelopes();
}

// Decides whether a channel gets through master volume, crossfader, channel fader, equalizer and
// trim, giving up at the first stage that blocks it. With audible set, the crossfader and fader
// limits may differ and the measured level must be high enough as well. With the mixer disabled a
// deck has its own output, so it passes at once.
bool DjMixerUnit::channelPasses (int channel, bool audible)
{
    if (! isDeck (channel))
        return false;
    if (! mixerEnabled)
        return true;
    if (outputStrip == nullptr || outputStrip->masterVolume().getParameter (0) <= 22.0f)
        return false;

    auto* strip = channelStrips[(size_t) channel];
    const int c = (int) (strip->getCrossFader() * 1023.0f);
    const int a = strip->getCrossFaderAssign();
    bool through;
    // Assignment 0 is cut at the high end of the crossfader, 1 at the low end and 2 nowhere. In
    // the on-air test, step 1021 cuts a channel assigned to 0 but not one assigned to 1.
    if (audible)
        through = a == 2 || (a == 0 && c <= 1023 - crossFaderEdgeMargin) || (a == 1 && c >= crossFaderEdgeMargin);
    else
        through = a == 2 || (a == 0 && c < 1020) || (a == 1 && c > 3);
    if (! through && ! crossFaderEdge.load (std::memory_order_relaxed))
        return false;

    const int f = (int) (strip->getChannelFader() * 1023.0f);
    if (f < (audible ? faderThresholdB : faderThresholdA))
        return false;

    const int mode = channelStrips[0]->getEqualizerMode();
    // Only in modes 0 and 2 can the equalizer block a channel, and only when all three bands are
    // below step 3 of 255. Bands at 0.01 give step 2 and count as killed; one band at 0.5 is
    // enough to pass.
    if (mode == 0 || mode == 2)
    {
        bool allKilled = true;
        for (int band : { 2, 1, 0 })
            allKilled = allKilled && (int) (strip->getEqualizer (band) * 255.0f) < 3;
        if (allKilled)
            return false;
    }

    if ((int) (strip->getDigitalTrim() * 255.0f) <= 2)
        return false;
    if (! audible)
        return true;
    // Converting a float below the int range is undefined, so such levels become INT_MIN first.
    // Rounding goes down: -44.0 still passes the test, -44.3 becomes -45 and fails. One side loud
    // enough is sufficient.
    const auto heldDb = [] (float level) { return level <= -2147483648.0f ? INT_MIN : (int) std::floor (level); };
    return heldDb (getChannelLevel (channel, false)) >= -44 || heldDb (getChannelLevel (channel, true)) >= -44;
}

bool DjMixerUnit::isChannelOnAir (int channel) { return channelPasses (channel, false); }
bool DjMixerUnit::isChannelAudible (int channel) { return channelPasses (channel, true); }

bool DjMixerUnit::isSamplerOnAir()
{
    // The sampler volume is on the same 1023-step scale as the channel faders and shares their
    // limit, which changes with the fader curve.
    return samplerStrip != nullptr && (int) samplerStrip->volume().getParameter (0) >= faderThresholdA;
}

bool DjMixerUnit::isChannelMuted (int channel)
{
    return isDeck (channel) && channelStrips[(size_t) channel]->isChannelMuted();
}

// Null and repeated listeners are ignored, so each is called once per change. Only the pointer is
// kept: a listener must be removed before it is destroyed.
void DjMixerUnit::addModeListener (ModeListener* listener)
{
    if (listener != nullptr && std::find (modeListeners.begin(), modeListeners.end(), listener) == modeListeners.end())
        modeListeners.push_back (listener);
}

void DjMixerUnit::removeModeListener (ModeListener* listener)
{
    modeListeners.erase (std::remove (modeListeners.begin(), modeListeners.end(), listener), modeListeners.end());
}

// The way to get a working mixer: the constructor makes only the input and output nodes,
// initialiseGraphs adds the strips and connectGraph wires them. The meter timer starts last, when
// the strips it reads exist.
std::unique_ptr<DjMixerUnit> createDjMixerUnit (const DjMixerConfig& given)
{
    auto mixer = std::make_unique<DjMixerUnit> (given);
    mixer->initialiseGraphs();
    mixer->connectGraph();
    mixer->startTimer (DjMixerUnit::kMeterTimer, DjMixerUnit::kMeterPeriodMs);
    return mixer;
}

} // namespace vqxfrm
