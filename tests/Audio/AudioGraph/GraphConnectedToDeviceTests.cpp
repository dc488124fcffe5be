// The graph connected to the device: device manager, player, wrapper, the
// render hooks and the selector, on the scripted session and offline unit.
//
// The process-wide device manager is made once per process and never again
// after its deletion, so the tests of this file share one system graph; the
// last test deletes it.

#include "GraphTestSupport.h"
#include "Source/Audio/AudioDevice/AudioSessionHolder.h"
#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/Audio/AudioGraph/ClientProcessorCaller.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "support/CheckLog.h"
#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace graphtest;
using vqxfrm::AudioGraphConnectedToDevice;
using vqxfrm::ClientProcessorCaller;
using vqxfrm::IAudioProcessUnit;

namespace
{
// A hook client that writes its name into a shared order record.
class TickClient : public IAudioProcessUnit
{
public:
    // `log` may be null, in which case only the ticks are counted. The empty bus layout matters,
    // because the caller refuses units that have channels.
    TickClient (char n, std::string* log) : IAudioProcessUnit (BusesProperties()), name (n), order (log) {}
    void prepareToPlay (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
    }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        ++ticks;
        // Appends only within the reserved capacity, so the string never grows, and so never
        // allocates, on the audio thread. Once it is full, further calls are counted but not
        // recorded.
        if (order != nullptr && order->size() < order->capacity())
            order->push_back (name);
    }
    char name;
    std::string* order;
    int ticks = 0;
    double preparedRate = 0.0;
    int preparedBlock = 0;
};

// A graph node that records its block in the same order record.
class GraphMarker : public SineNode
{
public:
    // Unlike TickClient, this one needs a record that is not null, since processBlock reads its
    // size without a check.
    explicit GraphMarker (std::string* log) : order (log) {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        SineNode::processBlock (buffer, midi);
        if (order->size() < order->capacity())
            order->push_back ('G');
    }
    std::string* order;
};

class SystemGraph : public AudioGraphConnectedToDevice
{
public:
    SystemGraph()
    {
        // Reserved before any block can run, because the recorders write only into existing
        // capacity. At three characters a block this is room for 1365 blocks.
        order.reserve (4096);
        // Set before the output node is added: a JUCE graph I/O node takes its channel count from
        // the graph it joins.
        setPlayConfigDetails (0, 2, 44100.0, 256);
        audioOutputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        auto node = addNode (std::make_unique<GraphMarker> (&order));
        // The node owns the processor; this pointer is borrowed, and the cast holds because the
        // line above made the object.
        marker = static_cast<GraphMarker*> (node->getProcessor());
        markerNode = node;
        // Called from the constructor, so this class's own version runs. It needs both nodes,
        // which is why it follows the two addNode calls.
        connectNodes();

        pre = new TickClient ('<', &order);
        post = new TickClient ('>', &order);
        // Position -1 appends. With one client in each caller, a block leaves exactly "<G>" in the
        // record.
        getPreRenderCaller()->addClient (pre, -1);
        getPostRenderCaller()->addClient (post, -1);
    }

    void connectNodes() override
    {
        for (int c = 0; c < 2; ++c)
            addConnection ({ { markerNode->nodeID, c }, { audioOutputNode->nodeID, c } });
    }

    std::string order;
    GraphMarker* marker = nullptr;
    Node::Ptr markerNode;
    TickClient* pre = nullptr;
    TickClient* post = nullptr;
};

struct Platform
{
    // The device runs at 48 kHz against the graph's 44.1 kHz, so the tests go through the rate
    // conversion. There is no destructor to undo useOffline; the last test does that.
    Platform()
    {
        session->setHardwareSampleRates ({ 48000.0 });
        session->setFixedIOBufferFrames (256);
        platform::AudioPlatform::useOffline (session, units);
    }
    std::shared_ptr<platform::ScriptedAudioSession> session = std::make_shared<platform::ScriptedAudioSession>();
    std::shared_ptr<platform::OfflineAudioUnitBackend> units = std::make_shared<platform::OfflineAudioUnitBackend>();
};

Platform& thePlatform()
{
    static Platform p;
    return p;
}

std::unique_ptr<SystemGraph>& systemGraph()
{
    // Returned by reference so that the last test can delete the graph through it. After that
    // getInstance() gives null, no new graph is built and callers get an empty pointer, so tests
    // that dereference the result have to run earlier.
    static std::unique_ptr<SystemGraph> graph;
    if (graph == nullptr && vqxfrm::SingletonAudioDeviceManager::getInstance() != nullptr)
    {
        // Installs the offline session and units before the graph is built, as building it already
        // opens a device.
        thePlatform();
        graph = std::make_unique<SystemGraph>();
    }
    return graph;
}

// Looked up on every call, not kept, so it gives whichever unit is current.
platform::OfflineAudioUnit& unit() { return *thePlatform().units->getCurrentUnit(); }

// Returns interleaved stereo: 20 blocks of 256 frames are 10240 samples. It allocates as it
// collects, so the allocation test pulls into a buffer of its own instead.
std::vector<std::int16_t> pullBlocks (int count, int frames = 256)
{
    std::vector<std::int16_t> all;
    for (int i = 0; i < count; ++i)
    {
        const auto block = unit().pull ((std::uint32_t) frames);
        all.insert (all.end(), block.begin(), block.end());
    }
    return all;
}

class DummyUnit : public IAudioProcessUnit
{
public:
    DummyUnit() : IAudioProcessUnit (BusesProperties()) {}
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

class StereoUnit : public IAudioProcessUnit
{
public:
    StereoUnit() : IAudioProcessUnit (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};
} // namespace

TEST (GraphConnectedToDevice, BuildingOpensTheDefaultDeviceOfTheOneDeviceType)
{
    auto& graph = *systemGraph();
    auto* manager = graph.getDeviceManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getAvailableDeviceTypes().size(), 1);
    EXPECT_EQ (manager->getAvailableDeviceTypes()[0]->getTypeName(), "iOS Audio");

    auto* device = manager->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "iOS Audio");
    // The session's rate, not the 44100 Hz that the graph was configured with.
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_TRUE (device->getActiveInputChannels().isZero());
    EXPECT_EQ (graph.getSelector()->getCurrentDevice(), device);
    EXPECT_EQ (graph.getSelector()->getCurrentDeviceType(), manager->getAvailableDeviceTypes()[0]);
}

TEST (GraphConnectedToDevice, ConnectedGraphRunsHooksAroundEveryBlock)
{
    auto& graph = *systemGraph();
    graph.connectToDevice();
    graph.connectToDevice(); // registers once
    ASSERT_TRUE (graph.getFixedRateWrapper()->isPrepared());
    // The hooks are prepared with the graph's rate and block size, not the device's: 44100 x 256 /
    // 48000 = 235.2, rounded up to 236.
    EXPECT_EQ (graph.pre->preparedRate, 44100.0);
    EXPECT_EQ (graph.pre->preparedBlock, graph.getFixedRateWrapper()->getGraphBlockSize());

    // Earlier tests may have rendered with the same graph, so the record is emptied and the block
    // counter is compared with its value from before.
    graph.order.clear();
    const int before = graph.marker->blocksRendered.load();
    pullBlocks (20);
    const int blocks = graph.marker->blocksRendered.load() - before;

    ASSERT_GT (blocks, 0);
    std::string expected;
    for (int i = 0; i < blocks; ++i)
        expected += "<G>";
    // An exact match: a missing, doubled or misplaced hook in any block changes the string. About
    // 20 repeats are expected, as 4704 / 236 = 19.9.
    EXPECT_EQ (graph.order, expected);

    // 20 device blocks of 256 frames at 48 kHz are about 4,704 graph frames.
    EXPECT_NEAR ((double) blocks * graph.getFixedRateWrapper()->getGraphBlockSize(), 20 * 256 * 44100.0 / 48000.0,
                 graph.getFixedRateWrapper()->getGraphBlockSize());
}

TEST (GraphConnectedToDevice, DisconnectedPlayerIsNotCalledUntilReconnected)
{
    auto& graph = *systemGraph();
    // Makes sure there is a connection to drop, whichever tests ran before.
    graph.connectToDevice();
    graph.disconnectFromDevice();
    EXPECT_FALSE (graph.isConnectedToDevice());
    EXPECT_FALSE (graph.getFixedRateWrapper()->isPrepared()); // told the device stopped

    const int ticks = graph.pre->ticks;
    const auto silent = pullBlocks (4);
    EXPECT_EQ (graph.pre->ticks, ticks);
    // The device keeps running without the player, so the blocks still arrive and hold zeros.
    for (auto s : silent)
        ASSERT_EQ (s, 0);

    graph.connectToDevice();
    EXPECT_TRUE (graph.getFixedRateWrapper()->isPrepared());
    pullBlocks (4);
    EXPECT_GT (graph.pre->ticks, ticks);
}

TEST (GraphConnectedToDevice, RenderPathThroughTheDeviceManagerDoesNotAllocate)
{
    auto& graph = *systemGraph();
    graph.connectToDevice();
    // Rendered before the counters are reset, because the framework's graph allocates in its first
    // block after a rebuild.
    pullBlocks (1);

    // Holds the largest size used below, 2048 stereo frames, so that pulling never has to create a
    // vector.
    std::vector<std::int16_t> block (2 * 2048);
    auto* offline = &unit();
    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audioThread;
    // Sizes below, at and above the device's 256 frames. The 40 blocks go through the list eight
    // times, 22608 frames in all.
    const int sizes[] = { 256, 64, 2048, 441, 17 };
    audioThread.renderBlocks (40, [&] (int i) { offline->pull ((std::uint32_t) sizes[i % 5], block.data()); });

    // The device manager and the graph's nodes take uncontended framework
    // locks; nothing allocates, frees, sleeps or writes.
    using Kind = testkit::RealtimeGuard::Kind;
    for (auto kind : { Kind::allocate, Kind::free, Kind::sleep, Kind::write })
        EXPECT_EQ (testkit::RealtimeGuard::violationCount (kind), 0u) << testkit::RealtimeGuard::describeViolations();
}

TEST (GraphConnectedToDevice, SessionStopAndStartReachTheGraph)
{
    auto& graph = *systemGraph();
    graph.connectToDevice();
    platform::NotificationCenter::defaultCenter().post ("RequestStopAudioSession");

    const int ticks = graph.pre->ticks;
    const auto silent = unit().pull (256);
    // Empty, not a block of zeros as after disconnectFromDevice: here the device itself has
    // stopped, while the graph stays registered with it.
    EXPECT_TRUE (silent.empty()); // the unit is stopped
    EXPECT_EQ (graph.pre->ticks, ticks);

    // There is no new connectToDevice here; the restarted session must reach the graph over the
    // existing connection.
    platform::NotificationCenter::defaultCenter().post ("RequestStartAudioSession");
    pullBlocks (2);
    EXPECT_GT (graph.pre->ticks, ticks);
}

TEST (GraphConnectedToDevice, SelectorTellsItsListenerOfDeviceChangesOnTheMessageThread)
{
    // The callback runs while this thread pumps messages, so plain members are enough to pass its
    // result back.
    struct Listener : public vqxfrm::AudioDeviceSelector::Listener
    {
        void audioDeviceChanged() override
        {
            ++calls;
            onMainThread = juce::MessageManager::existsAndIsCurrentThread();
        }
        int calls = 0;
        bool onMainThread = false;
    } listener;

    auto& graph = *systemGraph();
    graph.getSelector()->setListener (&listener);

    // A route change that the device reports makes the manager announce a
    // change of its device list.
    thePlatform().session->fireRouteChange (platform::routeChangeOverride);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return listener.calls > 0; }));
    EXPECT_TRUE (listener.onMainThread);
    // The listener is a local object and the selector lives on in the shared graph, so it must be
    // taken out before this test returns.
    graph.getSelector()->setListener (nullptr);
}

TEST (ClientProcessorCallerTest, ClientsGoFirstOrLastAndUnitsWithChannelsAreRefused)
{
    std::string order;
    // Needed for the recording itself, because TickClient drops letters that do not fit the
    // capacity.
    order.reserve (16);
    ClientProcessorCaller caller;
    // The order grows as a, ab, cab, cabd: -1 appends, 0 puts the client in front, and 5, past the
    // end of a list of three, also appends.
    caller.addClient (new TickClient ('a', &order), -1);
    caller.addClient (new TickClient ('b', &order), -1);
    caller.addClient (new TickClient ('c', &order), 0);
    caller.addClient (new TickClient ('d', &order), 5);

    testkit::CheckLog log;
    StereoUnit withChannels;
    caller.addClient (&withChannels, -1);
    // The refused unit is not kept, so the count stays at four and the caller holds no pointer to
    // this local object.
    EXPECT_EQ (caller.getNumClients(), 4);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::MidiBuffer midi;
    caller.processBlock (buffer, midi);
    EXPECT_EQ (order, "cabd");
    EXPECT_TRUE (log.contains ("ClientProcessorCaller - addClient"));
}

TEST (ClientProcessorCallerTest, DeadClientIsDroppedAtTheNextBlock)
{
    ClientProcessorCaller caller;
    // Raw storage lets the destructor run without giving the memory back, so the caller can still
    // read the place where the client was.
    alignas (DummyUnit) unsigned char storage[sizeof (DummyUnit)];
    auto* dying = new (storage) DummyUnit();
    auto* living = new TickClient ('x', nullptr);
    caller.addClient (dying, -1);
    caller.addClient (living, -1);

    dying->~DummyUnit(); // its liveness word is gone; the storage is still ours
    testkit::CheckLog log;
    juce::AudioBuffer<float> buffer (1, 16);
    juce::MidiBuffer midi;
    caller.processBlock (buffer, midi);

    // The dead client stood first, so dropping it must not make the same block skip the one behind
    // it, which has to tick once.
    EXPECT_EQ (caller.getNumClients(), 1);
    EXPECT_EQ (living->ticks, 1);
    EXPECT_TRUE (log.contains ("ClientProcessorCaller - processBlock"));
}

// Last: deletes the shared system graph.
TEST (GraphConnectedToDevice, DeviceManagerIsNotMadeAgainAfterTheGraphDeletedIt)
{
    // GoogleTest runs the tests of a suite in the order they are defined unless told to shuffle,
    // and the shared graph depends on that. Run alone, this call builds the graph first.
    auto& graph = systemGraph();
    ASSERT_NE (graph, nullptr);
    // Unregisters from the device before the objects that its callback would reach are deleted.
    graph->disconnectFromDevice();
    graph.reset();

    EXPECT_EQ (vqxfrm::SingletonAudioDeviceManager::getInstance(), nullptr);
    EXPECT_EQ (vqxfrm::AudioSessionHolder::getInstanceWithoutCreating()->getNumDevices(), 0);
    // Comes after the graph and its device are gone, so nothing is left running on the offline
    // session when it is removed.
    platform::AudioPlatform::useOffline (nullptr, nullptr);
}
