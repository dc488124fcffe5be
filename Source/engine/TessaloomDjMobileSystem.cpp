/*
 * Builds the two-deck engine graph in the constructor and wires it in connectNodes. The
 * constructor adds the decks, mixer, recorder and sampler as graph nodes, keeps raw pointers to
 * them beside their node handles, connects the nodes, and then registers decks and sampler with
 * the sync manager as tempo masters and slaves. The order matters: connectNodes reads those lists
 * and the mixer's channel count, so it must run after they are filled. Audio goes from the device
 * inputs through decks and mixer to the device outputs, while the recorder takes either the mixer
 * or the device inputs.
 */
#include "TessaloomDjMobileSystem.h"

#include "MasterBPMChecker.h"

#include "Source/Audio/AudioGraph/PoolMessageQueueEmitter.h"
#include "Source/Audio/Sync/LocalSyncManager.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/DJ/DjPlayer/Others/StreamingReporter.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

namespace vqxfrm
{

TessaloomDjMobileSystem::TessaloomDjMobileSystem()
{
    // The post-render caller owns the emitter.
    getPostRenderCaller()->addClient (new PoolMessageQueueEmitter(), -1);

    DjPlayerConfig deckConfig;
    deckConfig.notificationCarrier = getCallbacker();
    deckConfig.pitchShiftStretcher = false;
    deckConfig.dvsSwitch = false;
    deckConfig.initialSyncSwitch = false;
    // The decks ask their analysis and prepared-data managers (the screens'
    // facade installs the library's) for what a load lacks. Hot-cue changes
    // reach the analysis files through the UI player, not the loader.
    deckConfig.registerWithManagers = true;
    deckConfig.requestAnalysedData = true;
    deckConfig.requestPreparedData = true;
    for (int i = 0; i < kNumDecks; ++i)
        createDjPlayer (deckConfig);
    // One play reporter per deck after every block; each keeps the registry
    // it is given here, on the building thread.
    for (auto* control : deckControls)
        getPostRenderCaller()->addClient (new streaming::StreamingReporter (control, &streaming::StreamingManager::getInstance()), -1);

    // The channel count must match the decks made above: connectNodes gives deck i the mixer
    // inputs 2i and 2i + 1, and the sampler's inputs start right after the last deck pair.
    DjMixerConfig mixerConfig;
    mixerConfig.callbacker = getCallbacker();
    mixerConfig.numDeckChannels = kNumDecks;
    mixerConfig.numSamplerUnits = 1;
    auto mixer = createDjMixerUnit (mixerConfig);
    // The raw pointer is taken before the move, because the move empties the unique_ptr. The graph
    // node owns the unit from then on and this list only points at it; the recorder and the
    // sampler below follow the same pattern.
    mixers.push_back (mixer.get());
    if (auto node = addNode (std::move (mixer)))
        mixerGraphNodes.push_back (node);

    auto recorder = std::make_unique<GainAdjustableRecorderUnit> (44100.0, 256);
    recorders.push_back (recorder.get());
    if (auto node = addNode (std::move (recorder)))
        recorderGraphNodes.push_back (node);

    MultiTrackPlayerConfig samplerConfig;
    samplerConfig.callbacker = getCallbacker();
    // The sampler takes ownership of this manager, so the raw pointer is saved first: it is needed
    // for the registration here and again in the destructor.
    auto localSync = std::make_unique<LocalSyncManager> (getCallbacker());
    samplerSyncManager = localSync.get();
    DjPlayerRepository::getInstance().regSyncManager (samplerSyncManager);
    auto sampler = std::make_unique<MultiTrackPlayerUnit> (samplerConfig, std::move (localSync));
    sampler->initialize();
    samplers.push_back (sampler.get());
    if (auto node = addNode (std::move (sampler)))
        samplerGraphNodes.push_back (node);

    // A virtual call inside a constructor resolves to this class's own connectNodes, never to an
    // override in a class derived from it.
    connectNodes();

    if (syncManager == nullptr)
    {
        syncManager = new SyncManager (getCallbacker());
        DjPlayerRepository::getInstance().regSyncManager (syncManager);
    }
    // First of the pre-render hooks: it records the audio thread and elects
    // the tempo master before anything else runs.
    getPreRenderCaller()->addClient (syncManager, 0);

    // Masters and slaves are registered with the device disconnected, and it is connected again at
    // the end only if it was connected on entry.
    const bool wasConnected = isConnectedToDevice();
    if (wasConnected)
        disconnectFromDevice();
    for (auto* control : deckControls)
    {
        if (control == nullptr)
            continue;
        // The conversion operators act as a query for the role: a null result means the unit
        // cannot be a master (or slave) and is left out. A deck node without a deck inside, for
        // example, converts to a null master.
        if (auto* master = static_cast<ISyncMaster*> (*control))
            syncManager->addSyncMaster (master);
        if (auto* slave = static_cast<ISyncSlave*> (*control))
            syncManager->addSyncSlave (slave);
    }
    for (auto* sampler : samplers)
    {
        if (auto* master = static_cast<ISyncMaster*> (*sampler))
            syncManager->addSyncMaster (master);
        if (auto* slave = static_cast<ISyncSlave*> (*sampler))
            syncManager->addSyncSlave (slave);
    }
    if (wasConnected)
        connectToDevice();
}

TessaloomDjMobileSystem::~TessaloomDjMobileSystem()
{
    // Releasing the nodes destroys the sampler, so the raw pointers in samplers are stale from
    // here on and the list is emptied straight after.
    releaseRendering(); // the sampler (and its nested manager) goes here
    samplers.clear();
    auto& repository = DjPlayerRepository::getInstance();
    repository.unregisterSyncManager (samplerSyncManager);
    repository.unregisterSyncManager (syncManager);
}

void TessaloomDjMobileSystem::connectNodes()
{
    // Every change is made first and the rendering sequence rebuilt once at
    // the end, so a running device never plays a half-wired graph.
    using Update = juce::AudioProcessorGraph::UpdateKind;
    // The connection list is fetched again on every pass, since each removal changes it.
    while (! getConnections().empty())
        removeConnection (getConnections().front(), Update::async);

    // A null node on either side makes this do nothing, so the wiring below can name nodes that
    // were never created, such as an absent mixer feeding the recorder.
    const auto connect = [this] (Node::Ptr from, int out, Node::Ptr to, int in) {
        if (from != nullptr && to != nullptr)
            addConnection ({ { from->nodeID, out }, { to->nodeID, in } }, Update::async);
    };
    // The graph has the channels the device gave it (32 each way before it
    // is prepared); a channel beyond them is not routed.
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    // A negative channel fails this test too, which is how -1 comes to mean "not routed".
    const auto inRange = [] (int channel, int count) { return channel >= 0 && channel < count; };
    const auto entryOr = [] (const std::vector<int>& list, size_t i, int fallback) {
        return i < list.size() ? list[i] : fallback;
    };

    Node::Ptr mixer = mixerGraphNodes.empty() ? nullptr : mixerGraphNodes.front();
    // m scales the mixer's output channel numbers. With 1, the master pair is 0/1, the headphone
    // pair 2/3 and the recording pair 4/5; with 0, every one of those expressions gives channel 0.
    const int m = mixers.empty() || mixers.front()->getConfig().mixerEnabled ? 1 : 0;

    for (size_t i = 0; i < deckControls.size() && mixer != nullptr; ++i)
    {
        if (i >= deckGraphNodes.size())
            break;
        auto deck = deckGraphNodes[i];
        if (! isConnected (deck->nodeID, mixer->nodeID))
        {
            // A deck with no entry in the routing lists falls back to device input 0 on both
            // sides.
            const int left = entryOr (routing.deckInputLeft, i, 0);
            if (inRange (left, inputs))
                connect (audioInputNode, left, deck, 0);
            const int right = entryOr (routing.deckInputRight, i, 0);
            if (inRange (right, inputs))
                connect (audioInputNode, right, deck, 1);
            connect (deck, 0, mixer, 2 * (int) i);
            connect (deck, 1, mixer, 2 * (int) i + 1);
        }
        if (deckConnected.size() <= i)
            deckConnected.resize (i + 1, 0);
        // Wiring a deck also unmutes it, so a mute set before a call to connectNodes does not
        // survive that call.
        deckConnected[i] = 1;
        if (i < deckNodes.size())
            deckNodes[i]->setMuted (false);
    }

    if (! samplers.empty() && ! samplerGraphNodes.empty() && mixer != nullptr)
    {
        auto* sampler = samplers.front();
        auto node = samplerGraphNodes.front();
        // The sampler's six inputs follow the deck pairs. With two decks, k is 2: the first
        // master-out pair goes to mixer inputs 4/5, the second to 6/7 and the cue pair to 8/9.
        // This layout must agree with DjMixerUnit::connectGraph.
        const int k = mixers.front()->getNumDeckChannels();
        const auto cue = sampler->getMonitorCueChannelIndex();
        const auto first = sampler->getMasterOutChannelIndex (0);
        const auto second = sampler->getMasterOutChannelIndex (1);
        connect (node, cue.first, mixer, 2 * k + 4);
        connect (node, cue.second, mixer, 2 * k + 5);
        connect (node, first.first, mixer, 2 * k);
        connect (node, first.second, mixer, 2 * k + 1);
        connect (node, second.first, mixer, 2 * k + 2);
        connect (node, second.second, mixer, 2 * k + 3);
    }

    // The fallbacks differ: with empty routing lists the left side goes to output 0, while the
    // right side gets -1 and stays unconnected.
    const int masterLeft = entryOr (routing.masterLeft, 0, 0);
    const int masterRight = entryOr (routing.masterRight, 0, -1);
    if (mixer != nullptr)
    {
        if (inRange (masterLeft, outputs))
            connect (mixer, 0, audioOutputNode, masterLeft);
        if (inRange (masterRight, outputs))
            connect (mixer, m, audioOutputNode, masterRight);
    }
    // Preview players bypass the mixer and join it at the same device outputs, where the graph
    // sums whatever arrives on one channel.
    for (auto& preview : previewGraphNodes)
    {
        if (inRange (masterLeft, outputs))
            connect (preview, 0, audioOutputNode, masterLeft);
        if (inRange (masterRight, outputs))
            connect (preview, m, audioOutputNode, masterRight);
    }

    if (mixer != nullptr)
    {
        if (inRange (routing.headphoneLeft, outputs))
            connect (mixer, 2 * m, audioOutputNode, routing.headphoneLeft);
        if (inRange (routing.headphoneRight, outputs))
            connect (mixer, m == 1 ? 3 : 0, audioOutputNode, routing.headphoneRight);
    }

    if (recordInputEnabled && ! recorderGraphNodes.empty())
    {
        auto recorder = recorderGraphNodes.front();
        // The recorder has one source at a time, either the mixer's recording pair or the chosen
        // device inputs.
        if (routing.recordFromMixer)
        {
            connect (mixer, 4 * m, recorder, 0);
            connect (mixer, m == 1 ? 5 : 0, recorder, 1);
        }
        else
        {
            if (inRange (routing.recordInputLeft, inputs))
                connect (audioInputNode, routing.recordInputLeft, recorder, 0);
            if (inRange (routing.recordInputRight, inputs))
                connect (audioInputNode, routing.recordInputRight, recorder, 1);
        }
    }
    // The one rebuild (at once on the message thread).
    removeIllegalConnections (Update::sync);
}

} // namespace vqxfrm
