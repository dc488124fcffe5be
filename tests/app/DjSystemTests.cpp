/*
 * Checks the assembled DJ system through its rendering graph: the order of the hooks around a
 * render, the connections between the nodes, and what reaches the device. The helpers reduce the
 * graph to a set of plain tuples, so a whole wiring is compared in one step. The rigs here are
 * built with the master unrouted; a test that wants it calls setMasterChannels and then reConnect.
 * The last test needs no rig and renders deck nodes on their own.
 */
#include "EngineTestRig.h"

#include "Source/engine/MasterBPMChecker.h"
#include "Source/engine/TessaloomDjPlayerUnit.h"

#include "Source/Audio/AudioGraph/PoolMessageQueueEmitter.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/DJ/DjPlayer/Others/StreamingReporter.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

#include "support/Signals.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace
{
using Wire = std::tuple<juce::uint32, int, juce::uint32, int>;

// The set sorts the connections, so two wirings compare equal whatever order the graph lists them
// in.
std::set<Wire> wiresOf (juce::AudioProcessorGraph& graph)
{
    std::set<Wire> wires;
    for (const auto& c : graph.getConnections())
        wires.insert ({ c.source.nodeID.uid, c.source.channelIndex, c.destination.nodeID.uid, c.destination.channelIndex });
    return wires;
}

// Matches by address. A processor that is not in the graph gives 0, an id JUCE gives to no node,
// so a wire expected from it makes the comparison fail.
juce::uint32 nodeIdOf (juce::AudioProcessorGraph& graph, juce::AudioProcessor* processor)
{
    for (auto* node : graph.getNodes())
        if (node->getProcessor() == processor)
            return node->nodeID.uid;
    return 0;
}

juce::uint32 ioNodeId (juce::AudioProcessorGraph& graph, bool output)
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    // The graph's input and output nodes share one class, so the cast finds both and getType tells
    // them apart.
    for (auto* node : graph.getNodes())
        if (auto* io = dynamic_cast<IO*> (node->getProcessor());
            io != nullptr && io->getType() == (output ? IO::audioOutputNode : IO::audioInputNode))
            return node->nodeID.uid;
    return 0;
}

// Counts notifications and ignores their argument. It lives on the test's stack, so it has to be
// removed from the system before it goes out of scope.
class RoutingCounter : public vqxfrm::IRoutingChangeListener
{
public:
    void onRoutingChanged (bool) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (DjSystem, PreRenderHooksRunSyncManagerCheckerDecksThenEffectUnits)
{
    enginetest::EngineRig rig (256, false);
    auto& system = rig.system();
    auto* pre = system.getPreRenderCaller();
    // Fatal on a mismatch, because the getClient calls below rely on these four indices.
    ASSERT_EQ (pre->getNumClients(), 4);
    EXPECT_EQ (pre->getClient (0), system.getSyncManager());
    EXPECT_EQ (pre->getClient (1), system.getMasterBpmChecker());
    EXPECT_EQ (pre->getClient (2), system.getDeckNode (0)->getBpmManager());
    EXPECT_EQ (pre->getClient (3), system.getDeckNode (1)->getBpmManager());
    EXPECT_NE (system.getDeckNode (0)->getBpmManager(), nullptr);
    EXPECT_NE (dynamic_cast<vqxfrm::PoolMessageQueueEmitter*> (system.getPostRenderCaller()->getClient (0)), nullptr);
    // Then one streaming play reporter per deck.
    ASSERT_EQ (system.getPostRenderCaller()->getNumClients(), 3);
    EXPECT_NE (dynamic_cast<streaming::StreamingReporter*> (system.getPostRenderCaller()->getClient (1)), nullptr);
    EXPECT_NE (dynamic_cast<streaming::StreamingReporter*> (system.getPostRenderCaller()->getClient (2)), nullptr);

    // The engine's sync manager and the sampler's nested one are in the
    // process-wide list.
    const auto managers = vqxfrm::DjPlayerRepository::getInstance().getSyncManagers();
    // The exact count holds only while one system exists in the process, as the list is shared by
    // the whole process.
    EXPECT_EQ (managers.size(), 2u);
    EXPECT_NE (std::find (managers.begin(), managers.end(), system.getSyncManager()), managers.end());

    // The mixer as the system builds it.
    auto* mixer = system.getMixer();
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getTotalNumInputChannels(), 14);
    EXPECT_EQ (mixer->getTotalNumOutputChannels(), 8);
    EXPECT_EQ (system.getNumDecks(), 2);
    for (int deck = 0; deck < 2; ++deck)
    {
        EXPECT_FALSE (system.getDeck (deck)->getConfig().pitchShiftStretcher);
        EXPECT_FALSE (system.getDeck (deck)->getConfig().dvsSwitch);
        EXPECT_EQ (system.getDeck (deck)->getConfig().notificationCarrier, system.getCallbacker());
    }

    // Effect units built on the pre-render caller follow the decks' hooks.
    auto colour = std::make_unique<vqxfrm::DjMobileColorFxUnit> (system.getCallbacker(), pre, 0, mixer);
    // Construction order decides the hook order: colour lands at index 4 and beat at index 5.
    auto beat = std::make_unique<vqxfrm::DjMobileMultiFxUnit> (system.getCallbacker(), pre, 0);
    EXPECT_EQ (system.setEffectUnit (colour.get(), 0, 0), 1);
    EXPECT_EQ (system.setEffectUnit (beat.get(), 0, 2), 1);
    EXPECT_EQ (system.setEffectUnit (beat.get(), 7, 2), 1); // refused by the mixer, still 1
    // The four hooks from the start plus one per unit; the three setEffectUnit calls leave no
    // hooks of their own.
    ASSERT_EQ (pre->getNumClients(), 6);
    EXPECT_EQ (pre->getClient (4), colour->getBpmManager());
    EXPECT_EQ (pre->getClient (5), beat->getBpmManager());
    EXPECT_TRUE (rig.render (4));

    // Teardown: the nodes go before the effect units, the units before the
    // hooks that own their BPM managers.
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId(); // released here, at once
    system.releaseRendering();
    colour.reset();
    beat.reset();
}

// Before a device prepares it the graph has 32 channels each way; once
// prepared it has the device's, and a channel beyond them is not routed.
TEST (DjSystem, ConnectNodesMakesTheDefaultWiringTheSameEachTime)
{
    // The last argument leaves the device closed, so the graph keeps its wide layout and wires
    // such as input 3 or output 2 can exist.
    enginetest::EngineRig rig (256, false, false, false);
    auto& system = rig.system();
    auto& graph = static_cast<juce::AudioProcessorGraph&> (system);
    const auto in = ioNodeId (graph, false);
    const auto out = ioNodeId (graph, true);
    const auto deck0 = nodeIdOf (graph, system.getDeckNode (0));
    const auto deck1 = nodeIdOf (graph, system.getDeckNode (1));
    const auto mixer = nodeIdOf (graph, system.getMixer());
    const auto recorder = nodeIdOf (graph, system.getRecorder());
    const auto sampler = nodeIdOf (graph, system.getSampler());

    // Each deck takes a device input pair and feeds a mixer pair. The sampler's outputs are not in
    // mixer order: 2 to 5 go to inputs 4 to 7, while 0 and 1 go to 8 and 9. Mixer outputs 2/3 are
    // the headphones and 4/5 the recording; 0/1, the master, have no wire until its channels are
    // set.
    const std::set<Wire> defaults {
        { in, 0, deck0, 0 }, { in, 1, deck0, 1 }, { deck0, 0, mixer, 0 }, { deck0, 1, mixer, 1 },
        { in, 2, deck1, 0 }, { in, 3, deck1, 1 }, { deck1, 0, mixer, 2 }, { deck1, 1, mixer, 3 },
        { sampler, 2, mixer, 4 }, { sampler, 3, mixer, 5 }, { sampler, 4, mixer, 6 }, { sampler, 5, mixer, 7 },
        { sampler, 0, mixer, 8 }, { sampler, 1, mixer, 9 },
        { mixer, 2, out, 2 }, { mixer, 3, out, 3 },
        { mixer, 4, recorder, 0 }, { mixer, 5, recorder, 1 },
    };
    EXPECT_EQ (wiresOf (graph), defaults);
    // Four wires per deck, six from the sampler, two to the headphones and two to the recorder.
    EXPECT_EQ (defaults.size(), 18u);
    system.connectNodes();
    EXPECT_EQ (wiresOf (graph), defaults) << "a second connectNodes changes nothing";
    EXPECT_TRUE (system.isDeckConnected (0) && system.isDeckConnected (1));

    RoutingCounter counter;
    system.addRoutingChangeListener (&counter);
    system.reConnect();
    EXPECT_EQ (counter.calls, 0) << "nothing changed";

    // Setting the channels and reconnecting count as one change; the two master wires take the set
    // from 18 to 20.
    system.setMasterChannels (0, 1);
    system.reConnect();
    EXPECT_EQ (counter.calls, 1);
    auto routed = defaults;
    routed.insert ({ mixer, 0, out, 0 });
    routed.insert ({ mixer, 1, out, 1 });
    EXPECT_EQ (wiresOf (graph), routed);
    EXPECT_EQ (routed.size(), 20u);
    system.reConnect();
    EXPECT_EQ (counter.calls, 1) << "told once per change";
    EXPECT_EQ (wiresOf (graph), routed);

    // Unrouted headphones; the recorder on the device input.
    system.setHeadphoneChannels (-1, 32); // 32: beyond the graph's channels
    // The recorder's source moves from mixer outputs 4/5 to device inputs 0/1, so two wires are
    // replaced, not added.
    system.setRecordInput (false, 0, 1);
    system.reConnect();
    auto changed = routed;
    changed.erase ({ mixer, 2, out, 2 });
    changed.erase ({ mixer, 3, out, 3 });
    changed.erase ({ mixer, 4, recorder, 0 });
    changed.erase ({ mixer, 5, recorder, 1 });
    changed.insert ({ in, 0, recorder, 0 });
    changed.insert ({ in, 1, recorder, 1 });
    EXPECT_EQ (wiresOf (graph), changed);
    // The headphone and recorder changes were applied by one reConnect and are told once.
    EXPECT_EQ (counter.calls, 2);
    system.removeRoutingChangeListener (&counter);

    // On the stereo offline device (no input) only the master pair and the
    // units' own wiring remain.
    system.setHeadphoneChannels (2, 3);
    system.setRecordInput (true, 0, 1);
    system.connectToDevice();
    system.reConnect();
    const auto onDevice = wiresOf (graph);
    // A set counts each wire as 0 or 1, so a sum of 2 means both master wires are there.
    EXPECT_EQ (onDevice.count ({ mixer, 0, out, 0 }) + onDevice.count ({ mixer, 1, out, 1 }), 2u);
    EXPECT_EQ (onDevice.count ({ mixer, 2, out, 2 }), 0u);
    EXPECT_EQ (onDevice.count ({ in, 0, deck0, 0 }), 0u);
    EXPECT_EQ (onDevice.count ({ mixer, 4, recorder, 0 }), 1u);
}

TEST (DjSystem, TheMasterIsSilentUntilItsChannelsAreRouted)
{
    enginetest::EngineRig rig (256, false);
    ASSERT_NE (rig.output(), nullptr);
    const auto track = rig.writeTrack ("tone.wav", testkit::sine (1000.0, 44100.0, 44100 * 4, 0.5f));
    rig.loadDeck (0, track, 120.0);
    auto& deck = rig.system().getDeck (0)->getControl();
    ASSERT_EQ (deck.play (nullptr), 1);

    // The deck is already playing here: 40 blocks of 256 frames, about 232 ms, must stay silent
    // for want of a route alone.
    std::vector<float> silent;
    ASSERT_TRUE (rig.render (40, &silent));
    EXPECT_LT (testkit::peakDb (silent), -90.0);

    rig.system().setMasterChannels (0, 1);
    rig.system().reConnect();
    std::vector<float> left, right;
    ASSERT_TRUE (rig.render (80, &left, &right));
    for (const auto* channel : { &left, &right })
    {
        // The last 8192 of 20480 frames, so the first 12288 after the reroute, with any ramp in
        // them, are left out.
        const std::vector<float> tail (channel->end() - 8192, channel->end());
        EXPECT_NEAR (testkit::peakFrequency (tail, 44100.0), 1000.0, 10.0);
        EXPECT_GT (testkit::rmsDb (tail), -30.0);
    }
}

TEST (DeckNode, ThruPassesTheInputAndMuteSilencesEverything)
{
    struct Case
    {
        bool thru, muted;
        float expected;
    };
    // Input is heard only with thru on and mute off; mute wins over thru.
    const Case cases[] = { { false, false, 0.0f }, { true, false, 0.5f }, { true, true, 0.0f }, { false, true, 0.0f } };
    for (const auto& c : cases)
    {
        vqxfrm::DjPlayerConfig config;
        vqxfrm::TessaloomDjPlayerUnit node (std::make_unique<vqxfrm::DjPlayerUnit> (config), nullptr);
        node.prepareToPlay (44100.0, 256);
        EXPECT_EQ (node.getRampLength(), 145);
        node.setThru (c.thru);
        node.setMuted (c.muted);
        juce::MidiBuffer midi;
        // A block longer than prepared is rendered in pieces.
        juce::AudioBuffer<float> buffer (2, 600);
        for (int block = 0; block < 2; ++block)
        {
            // The buffer is processed in place, so it is refilled before each block. At 256
            // prepared frames, 600 need pieces of 256, 256 and 88.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());
            node.processBlock (buffer, midi);
        }
        // What is left in the buffer is the second block. Starting at 150 also skips a full ramp
        // of 145 frames.
        for (int i = 150; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), c.expected, 1e-6f) << "thru " << c.thru << " muted " << c.muted;
    }

    vqxfrm::DjPlayerConfig config;
    vqxfrm::TessaloomDjPlayerUnit node (std::make_unique<vqxfrm::DjPlayerUnit> (config), nullptr);
    node.prepareToPlay (48000.0, 256);
    // The ramp is a fixed time and not a fixed frame count: 145 frames at 44,100 Hz and 158 at
    // 48,000 Hz are both about 3.3 ms.
    EXPECT_EQ (node.getRampLength(), 158);
}
