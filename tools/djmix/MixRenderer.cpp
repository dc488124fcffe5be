/*
 * Renders two decks block by block, in one of two ways. The direct renderer calls the sync
 * manager, key sync and each deck itself and adds up the floats. The offline renderer builds an
 * audio graph of decks, sampler and mixer, connects it to an offline device and pulls interleaved
 * 16-bit frames from that device's output unit; there the two managers run as clients of the
 * graph's pre-render hook. In both, the sync manager is registered with the process-wide deck
 * repository and has to be unregistered before it is destroyed.
 */
#include "MixRenderer.h"

#include "MixKeySyncManager.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

namespace vqxfrm
{

namespace
{
// Both decks lead and follow through the manager.
void registerDecks (SyncManager& manager, DjPlayerUnit* const* decks, int count)
{
    // The unit is converted to each interface pointer by its own conversion operators, so the
    // manager holds plain pointers into the decks and must not use them once the decks are gone.
    for (int i = 0; i < count; ++i)
    {
        manager.addSyncMaster (static_cast<ISyncMaster*> (*decks[i]));
        manager.addSyncSlave (static_cast<ISyncSlave*> (*decks[i]));
    }
    DjPlayerRepository::getInstance().regSyncManager (&manager);
}
} // namespace

DirectMixRenderer::DirectMixRenderer (const DjPlayerConfig& config, int frames)
    : blockFrames (frames), keySync (std::make_unique<MixKeySyncManager>()), buffer (2, frames)
{
    for (int i = 0; i < kDecks; ++i)
    {
        decks.push_back (std::make_unique<DjPlayerUnit> (config));
        decks.back()->prepareToPlay (kRate, blockFrames);
        keySync->addDeck (*decks.back());
    }
    // Needs the decks to exist already, because it is built on the first deck's audio thread
    // callbacker.
    syncManager = std::make_unique<SyncManager> (decks.front()->getCore().getAudioThreadCallbacker());
    syncManager->prepareToPlay (kRate, blockFrames);
    DjPlayerUnit* const units[] = { decks[0].get(), decks[1].get() };
    registerDecks (*syncManager, units, kDecks);
}

void DirectMixRenderer::runSyncManager()
{
    // Works on the same buffer the decks render through; renderBlock refills or clears that buffer
    // before each deck, so nothing left in it here reaches the mix.
    syncManager->processBlock (buffer, midi);
}

DirectMixRenderer::~DirectMixRenderer()
{
    // Objects released from here on are deleted at once.
    SystemThreadIdentifier::clearAudioThreadId();
    // The repository holds a raw pointer, so it has to let go before the manager is deleted. The
    // manager in turn goes before the decks it was given.
    DjPlayerRepository::getInstance().unregisterSyncManager (syncManager.get());
    syncManager.reset();
    decks.clear();
}

bool DirectMixRenderer::renderBlock (float* left, float* right)
{
    std::fill (left, left + blockFrames, 0.0f);
    std::fill (right, right + blockFrames, 0.0f);
    // What the engine's pre-render hooks do before the decks render: the
    // sync manager first, then key sync.
    runSyncManager();
    keySync->step();
    for (std::size_t d = 0; d < decks.size(); ++d)
    {
        auto& deck = decks[d];
        // The buffer carries the deck's input in and its audio out. It still holds the previous
        // deck's output at this point, so it must be overwritten by the feed or cleared; otherwise
        // deck 0 would be heard as the input of deck 1.
        if (inputs[d])
            inputs[d] (buffer.getWritePointer (0), buffer.getWritePointer (1), blockFrames);
        else
            buffer.clear();
        deck->processBlock (buffer, midi);
        const float* l = buffer.getReadPointer (0);
        const float* r = buffer.getReadPointer (1);
        // Plain addition without scaling or clipping: two samples of 0.8 give 1.6, which the float
        // output keeps.
        for (int i = 0; i < blockFrames; ++i)
        {
            left[i] += l[i];
            right[i] += r[i];
        }
    }
    return true;
}

bool DirectMixRenderer::setDeckInput (int deck, InputFeed feed)
{
    if (deck < 0 || deck >= kDecks)
        return false;
    // An empty feed is accepted and takes the deck back to silent input, since renderBlock tests
    // the feed on each block.
    inputs[deck] = std::move (feed);
    return true;
}

//==============================================================================
// A graph node standing in for a capture device: plays what its feed writes.
class OfflineMixRenderer::InputFeedUnit : public IAudioProcessUnit
{
public:
    InputFeedUnit() : IAudioProcessUnit (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        setPlayConfigDetails (0, 2, kRate, 512);
    }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The buffer is cleared when there is no feed, so stale samples from elsewhere in the
        // graph are not passed on to the deck.
        if (feed && buffer.getNumChannels() >= 2)
            feed (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
        else
            buffer.clear();
    }

    MixRenderer::InputFeed feed;
};

//==============================================================================
// The decks into the mixer's deck inputs, the sampler into its sampler
// input, one mixer output pair to the device.
class OfflineMixRenderer::DeckGraph : public AudioGraphConnectedToDevice
{
public:
    // Builds every node first, then the connections, then the key sync client. The nodes own their
    // processors; the raw pointers kept beside them are for access and are valid as long as the
    // graph is.
    DeckGraph (const DjPlayerConfig& first, const DjPlayerConfig& second, MixOutput out)
        : outputPair (static_cast<int> (out))
    {
        setPlayConfigDetails (0, 2, kRate, 512);
        outputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        for (int i = 0; i < kDecks; ++i)
        {
            deckNodes[i] = addNode (std::make_unique<DjPlayerUnit> (i == 0 ? first : second));
            decks[i] = static_cast<DjPlayerUnit*> (deckNodes[i]->getProcessor());
            // Timecode decks hear their turntable through a feed node.
            if (decks[i]->getTotalNumInputChannels() >= 2)
            {
                auto unit = std::make_unique<InputFeedUnit>();
                // The pointer is taken before the unit moves into its node. It stays null for a
                // deck with fewer than two input channels, and connectNodes and setDeckInput rely
                // on that.
                inputs[i] = unit.get();
                inputNodes[i] = addNode (std::move (unit));
            }
        }
        // The DJ system's sampler, with room for a few clips per track so
        // that scripts can switch slots.
        MultiTrackPlayerConfig samplerConfig;
        samplerConfig.numSlots = kSamplerSlots;
        auto samplerUnit = std::make_unique<MultiTrackPlayerUnit> (samplerConfig, nullptr);
        samplerUnit->initialize();
        sampler = samplerUnit.get();
        samplerNode = addNode (std::move (samplerUnit));
        auto unit = createDjMixerUnit();
        mixer = unit.get();
        mixerNode = addNode (std::move (unit));
        // All node IDs must exist by now. Being called from a constructor, this virtual call runs
        // the version in this class.
        connectNodes();

        // Key sync before every block, as a client of the pre-render hook
        // (which owns it).
        auto manager = std::make_unique<MixKeySyncManager>();
        for (auto* deck : decks)
            manager->addDeck (*deck);
        keySync = manager.get();
        getPreRenderCaller()->addClient (manager.release(), -1);
    }

    ~DeckGraph() override
    {
        // The device is detached while all nodes are still alive, so no block can be requested
        // from a graph that is being taken apart.
        disconnectFromDevice();
        SystemThreadIdentifier::clearAudioThreadId();
    }

    void connectNodes() override
    {
        for (int i = 0; i < kDecks; ++i)
            for (int channel = 0; channel < 2; ++channel)
            {
                // Deck 1, channel 1 lands on mixer input 2 * 1 + 1 = 3.
                addConnection ({ { deckNodes[i]->nodeID, channel }, { mixerNode->nodeID, 2 * i + channel } });
                if (inputNodes[i] != nullptr)
                    addConnection ({ { inputNodes[i]->nodeID, channel }, { deckNodes[i]->nodeID, channel } });
            }
        // The mixer takes the sampler's master-out pairs 1 and 2, then its
        // cue pair.
        const IMultiTrackPlayer::ChannelPair samplerPairs[] = { sampler->getMasterOutChannelIndex (0),
                                                                 sampler->getMasterOutChannelIndex (1),
                                                                 sampler->getMonitorCueChannelIndex() };
        for (int pair = 0; pair < 3; ++pair)
        {
            // The sampler follows the four deck inputs: pairs 0, 1 and 2 start at inputs 4, 6 and
            // 8, so it fills inputs 4 to 9.
            const int input = 2 * kDecks + 2 * pair;
            addConnection ({ { samplerNode->nodeID, samplerPairs[pair].first }, { mixerNode->nodeID, input } });
            addConnection ({ { samplerNode->nodeID, samplerPairs[pair].second }, { mixerNode->nodeID, input + 1 } });
        }
        // The pair number is the enum value, so headphones (1) takes mixer outputs 2 and 3.
        // Reordering MixOutput would change what is heard.
        for (int channel = 0; channel < 2; ++channel)
            addConnection ({ { mixerNode->nodeID, 2 * outputPair + channel }, { outputNode->nodeID, channel } });
    }

    DjPlayerUnit* decks[kDecks] = { nullptr, nullptr };
    InputFeedUnit* inputs[kDecks] = { nullptr, nullptr };
    DjMixerUnit* mixer = nullptr;
    MultiTrackPlayerUnit* sampler = nullptr;
    MixKeySyncManager* keySync = nullptr;
    static constexpr int kSamplerSlots = 8;

private:
    Node::Ptr inputNodes[kDecks];
    const int outputPair;
    Node::Ptr outputNode;
    Node::Ptr deckNodes[kDecks];
    Node::Ptr samplerNode;
    Node::Ptr mixerNode;
};

OfflineMixRenderer::OfflineMixRenderer (const DjPlayerConfig& config, int frames, MixOutput out)
    : OfflineMixRenderer (config, config, frames, out)
{
}

OfflineMixRenderer::OfflineMixRenderer (const DjPlayerConfig& first, const DjPlayerConfig& second, int frames,
                                        MixOutput out)
    : blockFrames (frames),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>()),
      frames (static_cast<std::size_t> (frames) * 2)
{
    // The session's rate and block size are set and the offline backend is chosen before the graph
    // exists, so the device opened by connectToDevice further down finds them in place.
    session->setHardwareSampleRates ({ kRate });
    session->setFixedIOBufferFrames (blockFrames);
    platform::AudioPlatform::useOffline (session, units);

    graph = std::make_unique<DeckGraph> (first, second, out);
    for (int i = 0; i < kDecks; ++i)
        decks[i] = graph->decks[i];
    mixer = graph->mixer;
    sampler = graph->sampler;
    keySync = graph->keySync;

    // The sync manager runs first in the graph's pre-render hook, as the DJ
    // system runs it.
    auto manager = std::make_unique<SyncManager> (graph->getCallbacker());
    // The raw pointer is kept because ownership passes to the hook below; it is needed again to
    // unregister the manager.
    syncManager = manager.get();
    registerDecks (*syncManager, decks, kDecks);
    graph->getPreRenderCaller()->addClient (manager.release(), 0);

    // Connected last, so that the first block the device asks for already runs both managers.
    graph->connectToDevice();

    // The checks run in order and stop at the first failure. If the device or the graph is not
    // ready, output stays null and every later renderBlock returns false; the pre-roll comes last
    // because it needs that unit.
    if (graph->getDeviceManager() == nullptr || graph->getDeviceManager()->getCurrentAudioDevice() == nullptr)
        error = "no output device opened";
    else if (! graph->getFixedRateWrapper()->isPrepared())
        error = graph->getFixedRateWrapper()->getLastError();
    else if ((output = units->getCurrentUnit()) == nullptr)
        error = "the output unit was not created";
    else if (! preRoll())
        error = "the device does not render";
}

// A running engine has rendered blocks before any command reaches it: the
// sampler's tracks, for one, install their clip sources in their first
// block. One silent block is rendered and dropped so that commands at time
// 0 meet the engine in that state.
bool OfflineMixRenderer::preRoll()
{
    std::vector<float> left (static_cast<std::size_t> (blockFrames)), right (static_cast<std::size_t> (blockFrames));
    return renderBlock (left.data(), right.data());
}

bool OfflineMixRenderer::setDeckInput (int deck, InputFeed feed)
{
    // A deck built without input channels has no feed node, so it is refused here.
    if (graph == nullptr || deck < 0 || deck >= kDecks || graph->inputs[deck] == nullptr)
        return false;
    graph->inputs[deck]->feed = std::move (feed);
    return true;
}

OfflineMixRenderer::~OfflineMixRenderer()
{
    // Has to precede the graph's destruction, which deletes the hook's clients and leaves this
    // pointer dangling.
    DjPlayerRepository::getInstance().unregisterSyncManager (syncManager);
    graph.reset();
}

bool OfflineMixRenderer::renderBlock (float* left, float* right)
{
    // One pull fills the interleaved frames, two samples per frame: 512 frames need 1024 entries,
    // the size set in the constructor. On failure the caller's buffers are left as they were.
    if (output == nullptr
        || output->pull (static_cast<std::uint32_t> (blockFrames), frames.data()) != platform::kAudioNoError)
        return false;
    for (int i = 0; i < blockFrames; ++i)
    {
        // Dividing by 32768 maps the 16-bit range to -1.0 up to just below 1.0; a sample of 16384
        // becomes 0.5.
        left[i] = frames[static_cast<std::size_t> (2 * i)] / 32768.0f;
        right[i] = frames[static_cast<std::size_t> (2 * i + 1)] / 32768.0f;
    }
    return true;
}

} // namespace vqxfrm
