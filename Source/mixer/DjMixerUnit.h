#pragma once

#include "DjMixerConfig.h"
#include "IDjMixerControl.h"
#include "InputChannelGraph.h"
#include "OtherStrips.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The DJ mixer: one unit in the engine graph that takes every deck, the
// sampler and a spare cue pair on its inputs and renders the master mix, the
// headphone mix and a copy of the master before its volume, through a
// private graph of channel strips, the sampler strip, the master strip, the
// headphone bus and four output mutes.
//
// Inputs: deck d on 2d/2d+1; sampler unit s on six channels from 2D + 6s;
// the spare cue pair at 2D + 6S. Outputs with the internal mixer enabled:
// 0/1 master, 2/3 headphones, 4/5 master before the master volume (for the
// recorder). With it disabled every deck leaves on its own pair 2d/2d+1 and
// the sampler on 2D/2D+1, each through a limiter, and the strips are set
// neutral; the user's settings come back when it is enabled again.
//
// Threads: construction, prepareToPlay, releaseResources and the control
// and state operations on the message thread (the control operations store
// single words the audio thread picks up); processBlock on the audio thread,
// which only tries the private graph's callback lock (a block that meets it
// held is silent) and renders the graph's nodes itself (GraphNodeRenderer:
// no per-node lock, and a rewiring is planned on the message thread);
// timerCallback on the message thread.
class DjMixerUnit : public IAudioProcessUnit, public IDjMixerControl, public IDjMixerState, public juce::MultiTimer
{
public:
    class ModeListener
    {
    public:
        virtual ~ModeListener() = default;
        virtual void onMixerModeChanged() = 0;
    };

    static constexpr int kMeterTimer = 1;
    static constexpr int kMeterPeriodMs = 36;
    static constexpr int kEdgeTimer = 0;
    static constexpr int kEdgeGraceMs = 300;

    explicit DjMixerUnit (const DjMixerConfig& config);
    ~DjMixerUnit() override;

    const juce::String getName() const override { return "DjMixerUnit"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void timerCallback (int timerId) override;

    // Builds the strips, limiters and output mutes into the private graph,
    // and one channel record (the remembered settings) per deck.
    void initialiseGraphs();
    // Wires the private graph for the present mode.
    void connectGraph();

    // IDjMixerControl
    int setDigitalTrimEnabled (bool on) override;
    int setDigitalTrim (int channel, float x) override;
    int setDigitalTrimGain (float dB) override;
    int setSamplerVolume (float x) override;
    int setEqualizer (int channel, int band, float x) override;
    int setEqualizerMode (int mode) override;
    int setEffectUnit (AbstractFxUnit* unit, int channel, int row) override;
    // Takes a unit out of every insert point of the mixer (callers hold the
    // graph's callback lock, as for setEffectUnit).
    void detachEffectUnit (AbstractFxUnit* unit);
    int setMasterEffectUnit (AbstractFxUnit* unit, int row) override;
    int setSamplerEffectUnit (AbstractFxUnit* unit, int row) override;
    int setChannelFader (int channel, float x) override;
    int setChannelFaderCurve (int curve) override;
    int setCrossFader (float x) override;
    int setCrossFaderCurve (int type, int curve) override;
    int setCrossFaderAssign (int channel, int assign) override;
    int setHeadphoneCue (int channel, bool on) override;
    int setHeadphoneMasterCue (bool on) override;
    int setSamplerCue (bool on) override;
    int setRateHeadphoneCueMix (float x) override;
    int setHeadphoneCueLevel (float x) override;
    int unsupportedControl() override { return 2; }
    int setMasterVolume (float x) override;

    int setMixerEnabled (bool on);
    bool isMixerEnabled() const noexcept { return mixerEnabled; }
    void setMasterVolumeEnabled (bool on);
    bool isMasterVolumeEnabled();
    int setChannelMute (int channel, bool mute);
    int setOutputMute (bool on);

    // IDjMixerState
    float getDigitalTrim (int channel) override;
    float getEqualizer (int channel, int band) override;
    int getEqualizerMode() override;
    float getChannelFader (int channel) override;
    int getChannelFaderCurve() override;
    float getCrossFader() override;
    int getCrossFaderCurveType() override;
    int getCrossFaderCurve() override;
    int getCrossFaderAssign (int channel) override;
    float getChannelLevel (int index, bool left) override;
    float getMasterLevel (bool left) override;
    ILevelMeter* getChannelLevelMeter (int channel) override;
    ILevelMeter* getMasterLevelMeter() override;
    bool isHeadphoneCue (int channel) override;
    bool isHeadphoneMasterCue() override;
    bool isSamplerCue() override;
    float getRateHeadphoneCueMix() override;
    float getHeadphoneCueLevel() override;
    int unsupportedState() override { return 0; }
    float getMasterVolume() override;
    EnvelopeGeneratorArray* getChannelEnvelope (int channel) override;
    EnvelopeGeneratorArray* getMasterEnvelope() override;
    EnvelopeGeneratorArray* getSamplerEnvelope() override;

    bool isChannelOnAir (int channel);
    bool isChannelAudible (int channel);
    bool isSamplerOnAir();
    bool isChannelMuted (int channel);
    bool isCrossFaderAtEdge() const noexcept { return crossFaderEdge.load (std::memory_order_relaxed); }

    void addModeListener (ModeListener* listener);
    void removeModeListener (ModeListener* listener);

    const DjMixerConfig& getConfig() const noexcept { return config; }
    int getNumDeckChannels() const noexcept { return config.numDeckChannels; }
    InputChannelGraph* getChannelStrip (int channel) const;
    OutputChannelGraph* getOutputStrip() const noexcept { return outputStrip; }
    SamplerInputChannelGraph* getSamplerStrip() const noexcept { return samplerStrip; }
    // Every strip's skip of the blocks it rests through (MixerStripGraph::
    // setSkipsAtRest; on by default). Set it before rendering.
    void setStripsSkipAtRest (bool on) noexcept;
    // Blocks the strips skipped so far, summed (for tests and diagnostics).
    int getStripBlocksTakenAsSilence() const noexcept;
    juce::AudioProcessorGraph& getInnerGraph() noexcept { return *innerGraph; }

private:
    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;

    bool isDeck (int channel) const noexcept { return channel >= 0 && channel < config.numDeckChannels; }
    bool channelPasses (int channel, bool audibleTest);
    static void foldLevel (std::atomic<float>& held, float level) noexcept;
    NodePtr addLimiter (int identity, Limitter*& limiter);

    std::vector<ModeListener*> modeListeners;
    // The held levels, the edge flag, the fader thresholds and the mixer's
    // switch are written on the message thread and read by the audio
    // thread's audible test (the effects' tempo master check), so they are
    // single atomic words. One level per deck channel, made with the strips.
    std::vector<std::atomic<float>> channelLevelsLeft, channelLevelsRight;
    std::atomic<float> masterLevelLeft { kSilenceDb }, masterLevelRight { kSilenceDb };
    std::atomic<bool> crossFaderEdge { false };
    std::atomic<int> faderThresholdA { 6 }, faderThresholdB { 6 };
    int crossFaderEdgeMargin = 4;
    DjMixerConfig config;
    std::atomic<bool> mixerEnabled { true };
    bool digitalTrimEnabled = true;
    std::vector<InputChannelGraph*> channelStrips;
    OutputChannelGraph* outputStrip = nullptr;
    SamplerInputChannelGraph* samplerStrip = nullptr;
    HeadPhoneManger* headphoneBus = nullptr;
    std::vector<Limitter*> channelLimiters;
    Limitter* samplerLimiter = nullptr;
    NodePtr inputNode, outputNode, outputStripNode, samplerStripNode, headphoneNode, samplerLimiterNode;
    std::vector<NodePtr> channelStripNodes, channelLimiterNodes;
    std::array<NodePtr, 4> outputMuteNodes;
    std::unique_ptr<juce::AudioProcessorGraph> innerGraph;
    GraphNodeRenderer renderer;
    std::array<MuteModule*, 4> outputMutes {};
};

// Builds the mixer the way the DJ system does: the configuration (2 decks
// and 1 sampler unit: 14 inputs, 8 outputs), its private graph, strips and
// wiring, one channel record per deck, and the 36 ms meter timer.
std::unique_ptr<DjMixerUnit> createDjMixerUnit (const DjMixerConfig& config = {});

} // namespace vqxfrm
