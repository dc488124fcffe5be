/*
 * Builds the sampler as an inner graph: clip tracks feed a cue monitor and one routing group for
 * each master-out pair, and these feed the output node. After construction, initialize has to run
 * to create the nodes, their connections and the broadcaster. Control calls go to the clock, the
 * sync manager, the routing units or, partly as queued tasks, to the tracks. Each processBlock
 * handles a stopped clock, runs queued commands, may broadcast the master's record, renders or
 * skips the graph, and last decides whether the clock can stop.
 */
#include "MultiTrackPlayerUnit.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
using Update = juce::AudioProcessorGraph::UpdateKind;
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

// The unit's notification raised on the audio thread.
class onSyncStateChangedTask : public AudioThreadCallbackTask
{
public:
    using Broadcaster = StatBroadcaster<IMultiTrackPlayerStatListener, IMultiTrackPlayer, IMultiTrackPlayer>;
    explicit onSyncStateChangedTask (Broadcaster* b) noexcept : broadcaster (b) {}

    void execute() override
    {
        // The broadcaster can be destroyed between the post on the audio thread and this delivery,
        // so the pointer is confirmed before it is used.
        if (ExistenceConfirmable::confirm (broadcaster))
            broadcaster->notifyToListeners (&IMultiTrackPlayerStatListener::onClockSyncStateChanged);
    }

private:
    Broadcaster* broadcaster;
};
} // namespace

// Takes ownership of the manager, which the destructor deletes. The cue monitor adds one pair to
// the master-outs: with 2 master-out pairs outputPairs is 3 and the unit has 6 channels, while a
// zero or negative count still leaves the 2 cue channels.
MultiTrackPlayerUnit::MultiTrackPlayerUnit (const MultiTrackPlayerConfig& configIn,
                                            std::unique_ptr<LocalSyncManager> manager)
    : RecievableAudioRenderer (configIn.callbacker, kTaskArenaBytes, kMaxTaskBytes),
      localSyncManager (manager.release()),
      outputPairs (std::max (0, int (configIn.numMasterOutPairs)) + 1)
{
    // The tracks keep a reference to this member copy, so configIn need not outlive the
    // constructor. A field added to the configuration has to be copied here too, or the tracks
    // would see its default.
    config.numTracks = configIn.numTracks;
    config.numSlots = configIn.numSlots;
    config.numMasterOutPairs = configIn.numMasterOutPairs;
    config.masterOutGain = configIn.masterOutGain;
    config.monitorCueGain = configIn.monitorCueGain;
    config.driveLocalSyncManager = configIn.driveLocalSyncManager;
    config.keepSpeedWhenSyncOff = configIn.keepSpeedWhenSyncOff;
    config.syncNonLoopClips = configIn.syncNonLoopClips;
    config.clockAutoStop = configIn.clockAutoStop;
    config.launchGain = configIn.launchGain;
    config.emptySlotKeepsPlaying = configIn.emptySlotKeepsPlaying;
    config.immediateSyncedLoop = configIn.immediateSyncedLoop;
    config.stretchCoreFlag = configIn.stretchCoreFlag;
    config.levelMeters = configIn.levelMeters;
    // Read from the base class instead of configIn, so the unit and its tracks post to the same
    // callbacker.
    config.callbacker = getAudioThreadCallbacker();
    config.taskArenaBytes = configIn.taskArenaBytes;
    config.maxTaskBytes = configIn.maxTaskBytes;

    setPlayConfigDetails (0, 2 * outputPairs, kInitialSampleRate, kInitialBlockSize);
}

MultiTrackPlayerUnit::~MultiTrackPlayerUnit()
{
    // Comes first so that a mode change of the clock during the teardown no longer calls back into
    // this object.
    clock.removeListener (this);

    // Notifications still queued name the unit's and the tracks' broadcasters:
    // they are delivered now, while all of them are alive.
    if (auto* callbacker = getAudioThreadCallbacker();
        ExistenceConfirmable::confirm (callbacker) && juce::MessageManager::existsAndIsCurrentThread())
        callbacker->timerCallback();

    broadcaster.reset();
    // The manager forgets its members as it goes, so the tracks and the
    // clock destroyed after it find nothing to unregister from.
    delete localSyncManager.exchange (nullptr, std::memory_order_acq_rel);
    // The renderer was built from the graph, so it goes before the graph's nodes do. graph.clear()
    // then releases the processors; tracks, trackNodes, groups and monitorCue are bare pointers
    // into the graph and are just forgotten.
    renderer.reset();
    graph.clear();
    tracks.clear();
    trackNodes.clear();
    groups.clear();
    monitorCue = nullptr;
}

//==============================================================================
void MultiTrackPlayerUnit::initialize()
{
    // Gives the graph its output channel count before the output node is added, since a JUCE
    // output node takes its channels from the graph and the connections below need them. No track
    // or routing unit exists yet, so none is prepared here.
    prepareToPlay (kInitialSampleRate, kInitialBlockSize);

    auto refused = [] {
        VQX_CHECK_FAILED ("initialize");
    };
    auto connect = [this] (juce::AudioProcessorGraph::NodeID from, int a, juce::AudioProcessorGraph::NodeID to, int b) {
        return graph.addConnection ({ { from, a }, { to, b } }, Update::async);
    };

    const auto output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, Update::async);
    if (output == nullptr)
        return refused();

    auto cue = std::make_unique<MonitorCue> (config.monitorCueGain);
    monitorCue = cue.get();
    const auto cueNode = graph.addNode (std::move (cue), {}, Update::async);
    if (cueNode == nullptr || ! connect (cueNode->nodeID, 0, output->nodeID, 0)
        || ! connect (cueNode->nodeID, 1, output->nodeID, 1))
        return refused();

    std::vector<juce::AudioProcessorGraph::NodeID> groupNodes;
    for (int pair = 0; pair < config.numMasterOutPairs; ++pair)
    {
        // Kept only once the graph owns it: a refused node is deleted.
        auto group = std::make_unique<ChannelRoutingGroup> (pair, config.masterOutGain);
        auto* groupPointer = group.get();
        const auto node = graph.addNode (std::move (group), {}, Update::async);
        if (node == nullptr)
            return refused();
        groups.push_back (groupPointer);
        groupNodes.push_back (node->nodeID);
        if (! connect (node->nodeID, 0, output->nodeID, 2 * pair + 2)
            || ! connect (node->nodeID, 1, output->nodeID, 2 * pair + 3))
            return refused();
    }

    for (int t = 0; t < config.numTracks; ++t)
    {
        auto track = std::make_unique<ClipTrackPlayerUnit> (config, &clock, &quantizePolicy);
        auto* trackPointer = track.get();
        const auto node = graph.addNode (std::move (track), {}, Update::async);
        if (node == nullptr)
            return refused();
        tracks.push_back (trackPointer);
        trackNodes.push_back (node.get());
        // Each track is wired to the cue monitor and to every group on the same channels, 2t and
        // 2t + 1 (track 3 uses 6 and 7). The routing units ask the track where it wants to be
        // heard, so a change of routing needs no new connection. The channel numbers given here
        // must match those of the connections.
        monitorCue->addInputChannel (trackPointer, 2 * t, 2 * t + 1);
        if (! connect (node->nodeID, 0, cueNode->nodeID, 2 * t)
            || ! connect (node->nodeID, 1, cueNode->nodeID, 2 * t + 1))
            return refused();
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            groups[g]->addInputChannel (trackPointer, 2 * t, 2 * t + 1);
            if (! connect (node->nodeID, 0, groupNodes[g], 2 * t) || ! connect (node->nodeID, 1, groupNodes[g], 2 * t + 1))
                return refused();
        }
        if (auto* manager = getLocalSyncManager())
            manager->addSyncSlave (trackPointer);
    }

    if (auto* manager = getLocalSyncManager())
    {
        manager->addSyncMaster (&clock);
        manager->addFollower (&clock);
    }
    // Listening starts after the clock has joined the manager, so a mode change raised by the
    // joining itself is not passed on.
    clock.addListener (this);

    broadcaster = std::make_unique<UnitBroadcaster> (static_cast<IMultiTrackPlayer*> (this));

    // The nodes and connections above asked for deferred updates; this synchronous one lets the
    // graph settle its topology once, before the renderer is built from it.
    graph.removeIllegalConnections (Update::sync);
    // The second call reaches the nodes that now exist and rebuilds the renderer from the finished
    // graph; the first one saw an empty graph.
    prepareToPlay (getSampleRate(), getBlockSize());
}

//==============================================================================
LocalSyncManager* MultiTrackPlayerUnit::liveManager (const char* method, bool drop)
{
    // Having no manager is a normal state and gives null without a report, while a manager that
    // has been destroyed is reported under the caller's name.
    auto* manager = getLocalSyncManager();
    if (manager == nullptr)
        return nullptr;
    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED (method);
        // Clears the pointer only if it is still the one that was checked, so a value stored
        // meanwhile by another thread stays. enableSync and nominateAsSyncMaster ask for this; the
        // queries and conversions leave the pointer alone.
        if (drop)
            localSyncManager.compare_exchange_strong (manager, nullptr, std::memory_order_acq_rel);
        return nullptr;
    }
    return manager;
}

// Being const, this cannot call liveManager and repeats its check without dropping a dead pointer.
// Without a manager, sync reads as off.
bool MultiTrackPlayerUnit::isSyncEnabled() const
{
    auto* manager = getLocalSyncManager();
    if (manager == nullptr)
        return false;
    if (! ExistenceConfirmable::confirm (manager))
    {
        VQX_CHECK_FAILED ("isSyncEnabled");
        return false;
    }
    return manager->isSyncEnabled();
}

void MultiTrackPlayerUnit::enableSync (bool enable)
{
    if (auto* manager = liveManager ("enableSync", true))
        manager->enableSync (enable);
}

void MultiTrackPlayerUnit::nominateAsSyncMaster (bool nominate)
{
    if (auto* manager = liveManager ("nominateAsSyncMaster", true))
        manager->requestNomination (nominate, ISyncMaster::kNominationExclusive);
}

bool MultiTrackPlayerUnit::isNominatedAsMaster()
{
    auto* manager = liveManager ("isNominatedAsMaster", false);
    // Answers whether the manager is the current master, which is not the same as having asked for
    // nomination: a request made through nominateAsSyncMaster does not by itself make this true.
    return manager != nullptr && manager->ISyncMaster::isCurrentSyncMaster();
}

MultiTrackPlayerUnit::operator ISyncMaster*()
{
    auto* manager = liveManager ("operator vqxfrm::ISyncMaster *", false);
    return manager != nullptr ? static_cast<ISyncMaster*> (manager) : nullptr;
}

MultiTrackPlayerUnit::operator ISyncSlave*()
{
    auto* manager = liveManager ("operator vqxfrm::ISyncSlave *", false);
    return manager != nullptr ? static_cast<ISyncSlave*> (manager) : nullptr;
}

void MultiTrackPlayerUnit::loadClips()
{
    VQX_CHECK_FAILED ("loadClips");
}

void MultiTrackPlayerUnit::switchClipSlots (int slot, bool launchIfStopped)
{
    class doSwitchClipSlotsTask : public TaskOnAudioThread
    {
    public:
        doSwitchClipSlotsTask (MultiTrackPlayerUnit& u, int s, bool l) noexcept : unit (u), slot (s), launchIfStopped (l) {}
        void execute (const Float2*, Float2*, int) override { unit.doSwitchClipSlots (slot, launchIfStopped); }

    private:
        MultiTrackPlayerUnit& unit;
        int slot;
        bool launchIfStopped;
    };
    // When requestTask answers false the switch is reported as lost; it is not tried again.
    if (! requestTask<doSwitchClipSlotsTask> ([&] { doSwitchClipSlots (slot, launchIfStopped); }, *this, slot,
                                              launchIfStopped))
        AudioClipPlayer::reportLostCommand();
}

void MultiTrackPlayerUnit::doSwitchClipSlots (int slot, bool launchIfStopped)
{
    // A refusal does not end the loop: the remaining tracks are still asked to switch, and one
    // report covers however many refused.
    bool allAccepted = true;
    for (auto* track : tracks)
        if (! track->switchClipSlot (slot, launchIfStopped, 1.0f))
            allAccepted = false;
    if (! allAccepted)
        VQX_CHECK_FAILED ("doSwitchClipSlots");
}

void MultiTrackPlayerUnit::setMasterVolume (float volume)
{
    // Limits the volume to 0..kMaxMasterVolume before any unit sees it, so all units with a master
    // gain get the same target. Units without one are passed over and keep their level.
    volume = volume < 0.0f ? 0.0f : std::min (volume, kMaxMasterVolume);
    for (auto* group : groups)
    {
        if (! ExistenceConfirmable::confirm (group))
        {
            VQX_CHECK_FAILED ("setMasterVolume");
            continue;
        }
        if (group->hasMasterGain())
            group->setMasterGainTarget (volume);
    }
    if (ExistenceConfirmable::confirm (monitorCue) && monitorCue->hasMasterGain())
        monitorCue->setMasterGainTarget (volume);
}

float MultiTrackPlayerUnit::getMasterVolume()
{
    // The first group can speak for the others because setMasterVolume gives them one common
    // target. The cue monitor is asked next, and 1.0 is the answer when neither has a master gain.
    // The value is the target, which a gain still on its way may not have reached.
    if (! groups.empty() && ExistenceConfirmable::confirm (groups.front()) && groups.front()->hasMasterGain())
        return groups.front()->getMasterGainTarget();
    if (ExistenceConfirmable::confirm (monitorCue) && monitorCue->hasMasterGain())
        return monitorCue->getMasterGainTarget();
    return 1.0f;
}

bool MultiTrackPlayerUnit::isMasterVolumeOn()
{
    return getMasterVolume() >= kVolumeOnThreshold;
}

void MultiTrackPlayerUnit::setQuantizePolicy (const ClipQuantizePolicy& policy)
{
    // Stored before the tracks are told, so that when a track clears its beat phase on the audio
    // thread the new policy can already be read.
    quantizePolicy.store (policy);
    for (auto* track : tracks)
        if (ExistenceConfirmable::confirm (&track->getSynchronizer()))
            track->notifyQuantizePolicyChanged();
}

void MultiTrackPlayerUnit::getQuantizePolicy (ClipQuantizePolicy& policy)
{
    policy = quantizePolicy.load();
}

bool MultiTrackPlayerUnit::setBpm (double bpm)
{
    return clock.setBpm (bpm);
}

double MultiTrackPlayerUnit::getBpm()
{
    return clock.getBpm();
}

MultiTrackPlayerUnit::ChannelPair MultiTrackPlayerUnit::getMasterOutChannelIndex (int pair)
{
    // Pair 0 gives channels 2 and 3, pair 1 gives 4 and 5, because 0 and 1 belong to the cue
    // monitor. A pair out of range gives -1 for both, which callers must not use as a channel.
    if (pair < 0 || pair >= getNumMasterOuts())
    {
        VQX_CHECK_FAILED ("getMasterOutChannelIndex");
        return { -1, -1 };
    }
    return { 2 * pair + 2, 2 * pair + 3 };
}

ClipTrackPlayerUnit* MultiTrackPlayerUnit::getTrack (int index) const noexcept
{
    return index >= 0 && index < int (tracks.size()) ? tracks[std::size_t (index)] : nullptr;
}

IClipTrackPlayer* MultiTrackPlayerUnit::getClipTrackPlayer (int index)
{
    auto* track = getTrack (index);
    if (track == nullptr)
        return nullptr;
    if (! ExistenceConfirmable::confirm (track))
    {
        VQX_CHECK_FAILED ("getClipTrackPlayer");
        return nullptr;
    }
    return track;
}

int MultiTrackPlayerUnit::indexOfClipTrackPlayer (const IClipTrackPlayer* track)
{
    // The argument is compared by address and never dereferenced, so null or a foreign track gives
    // -1.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (static_cast<const IClipTrackPlayer*> (tracks[i]) == track)
            return int (i);
    return -1;
}

void MultiTrackPlayerUnit::addListener (IMultiTrackPlayerStatListener* listener, bool alsoToTracks)
{
    if (! ExistenceConfirmable::confirm (broadcaster.get()) || ! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addListener");
        return;
    }
    broadcaster->addListener (listener);
    if (! alsoToTracks)
        return;
    for (auto* track : tracks)
    {
        if (! ExistenceConfirmable::confirm (track))
        {
            VQX_CHECK_FAILED ("addListener");
            continue;
        }
        track->addListener (listener);
    }
}

void MultiTrackPlayerUnit::removeListener (IMultiTrackPlayerStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (broadcaster.get()))
    {
        VQX_CHECK_FAILED ("removeListener");
        return;
    }
    broadcaster->removeListener (listener);
    // The unit does not record whether addListener also registered the listener on the tracks, so
    // it is removed from all of them. This also ends a registration that was made directly on a
    // track.
    for (auto* track : tracks)
    {
        if (! ExistenceConfirmable::confirm (track))
        {
            VQX_CHECK_FAILED ("removeListener");
            continue;
        }
        track->removeListener (listener);
    }
}

void MultiTrackPlayerUnit::onSyncModeChanged (const FlexibleClockGenerator& changed)
{
    if (&changed != &clock)
    {
        VQX_CHECK_FAILED ("onSyncModeChanged");
        return;
    }
    auto* target = broadcaster.get();
    if (! ExistenceConfirmable::confirm (target))
        return;

    // Listeners are called on the message thread, so a change raised on the audio thread is posted
    // as a task. From other threads the notification goes out within this call.
    if (SystemThreadIdentifier::isAudioThread())
    {
        if (auto* callbacker = getAudioThreadCallbacker(); ExistenceConfirmable::confirm (callbacker))
            callbacker->post<onSyncStateChangedTask> (target);
        return;
    }
    target->notifyToListeners (&IMultiTrackPlayerStatListener::onClockSyncStateChanged);
}

//==============================================================================
void MultiTrackPlayerUnit::prepareToPlay (double sampleRate, int blockSize)
{
    const int outputs = 2 * outputPairs;
    // The channel layout is set again only when the counts differ; otherwise just the rate and
    // block size change. The inner graph below is handled the same way, so both keep the same
    // number of outputs.
    if (getTotalNumInputChannels() != 0 || getTotalNumOutputChannels() != outputs)
        setPlayConfigDetails (0, outputs, sampleRate, blockSize);
    else
        setRateAndBufferSizeDetails (sampleRate, blockSize);
    setOutputSampleRateAndBlockSize (int (sampleRate), blockSize);

    if (graph.getTotalNumInputChannels() != 0 || graph.getTotalNumOutputChannels() != outputs)
        graph.setPlayConfigDetails (0, outputs, sampleRate, blockSize);
    else
        graph.setRateAndBufferSizeDetails (sampleRate, blockSize);

    // The nodes are prepared here, since the unit renders them itself.
    blockSize = std::max (1, blockSize);
    // The nodes get a block size of at least 1: a caller's 0 reaches the unit and the graph
    // unchanged, but the tracks, the routing units and the renderer see 1.
    for (auto* track : tracks)
    {
        track->setRateAndBufferSizeDetails (sampleRate, blockSize);
        track->prepareToPlay (sampleRate, blockSize);
    }
    for (ChannelRoutingGroup* unit : groups)
    {
        unit->setRateAndBufferSizeDetails (sampleRate, blockSize);
        unit->prepareToPlay (sampleRate, blockSize);
    }
    if (monitorCue != nullptr)
    {
        monitorCue->setRateAndBufferSizeDetails (sampleRate, blockSize);
        monitorCue->prepareToPlay (sampleRate, blockSize);
    }
    renderer.build (graph, blockSize);
}

bool MultiTrackPlayerUnit::restsOnSilence (const juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    // The still path of the tracks covers a block as one piece, so a block the renderer would
    // split is rendered in full.
    if (! renderer.rendersInOnePiece (numSamples))
        return false;
    // A bypassed or suspended track is left to the renderer, because skipping would call its
    // passStillBlock as if it were processed normally. One track that does not rest is enough to
    // render the whole graph.
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if (trackNodes[t]->isBypassed() || tracks[t]->isSuspended() || ! tracks[t]->restsThroughBlock (numSamples))
            return false;
    // Silent inputs are not enough: the routing units must have settled too, or skipping would cut
    // off a change still under way in them.
    if (monitorCue != nullptr && (monitorCue->isSuspended() || ! monitorCue->settlesOnSilence()))
        return false;
    for (auto* group : groups)
        if (group->isSuspended() || ! group->settlesOnSilence())
            return false;
    return true;
}

bool MultiTrackPlayerUnit::canStopClock()
{
    if (! config.clockAutoStop)
        return false;

    ClipTrackState state;
    // Reused for each track in turn. It holds a counted reference to the clip, so the clip stays
    // alive while its play mode is read.
    ClipSlotState slot;
    for (auto* track : tracks)
    {
        track->getState (state, false);
        if (! state.playing || state.activeSlot < 0)
            continue;
        track->getSlotState (state.activeSlot, slot);
        // Tests just the loop bit: mode 3 (loop and stop on request) gives 1 and keeps the clock
        // running, mode 2 gives 0 and does not. The sync flag is not looked at, so a playing loop
        // holds the clock even if it does not follow the master.
        if (slot.clip.get() != nullptr && (slot.clip->playMode.load (std::memory_order_relaxed) & kClipPlayModeLoop) != 0)
            return false;
    }
    return true;
}

void MultiTrackPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // 1. The clock stopped for a reason of its own: every track stops.
    const bool stoppedNow = ! clock.isRunning();
    // Acts on a change since the last block, so the tracks are stopped once and not in every block
    // while the clock stands still. When the clock runs again this just resets the flag.
    if (stoppedNow != clockStopped)
    {
        clockStopped = stoppedNow;
        // Force is true, so clips whose play mode lacks the stop-on-request bit stop as well.
        if (stoppedNow)
            for (auto* track : tracks)
                track->doStopClip (true, false);
    }

    // 2. The unit's queued commands.
    render (nullptr, nullptr, numSamples);

    // 3. The local sync domain, when the sampler drives it itself: the
    // master's record is brought to the start of this block.
    if (auto* manager = getLocalSyncManager(); config.driveLocalSyncManager && manager != nullptr)
        manager->broadcastSyncMasterPlayHead (lastBlockSamples);
    // Kept for the next block, where the master's record has to move on by the length of the block
    // just played, not of the new one. After a block of 512 samples followed by one of 256, the
    // broadcast in the second uses 512.
    lastBlockSamples = numSamples;

    // 4. The inner graph.
    {
        const juce::ScopedNoDenormals noDenormals;
        // The audio thread does not wait for a thread that is changing the graph: if the lock is
        // taken, this block is silent and the inner graph is not processed.
        const juce::ScopedTryLock held (graph.getCallbackLock());
        if (! held.isLocked())
            buffer.clear();
        else if (skipAtRest.load (std::memory_order_relaxed) && restsOnSilence (buffer))
        {
            // What the render gives and does at rest: the cleared outputs,
            // and each track's still path in the graph's order.
            buffer.clear();
            // Silence still takes time. Each track's sample count since the master's record and
            // its meter have to end up as a full render would leave them, or later pieces would be
            // synchronised against an old position.
            for (auto* track : tracks)
                track->passStillBlock (numSamples);
            if (monitorCue != nullptr)
                monitorCue->passSilentBlock();
            for (auto* group : groups)
                group->passSilentBlock();
            // A separate load and store, not one atomic increment, which counts correctly as long
            // as this is the only place that writes the counter.
            blocksSkippedAtRest.store (blocksSkippedAtRest.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
        else
            renderer.render (buffer);
        // Runs on every path, so incoming MIDI is never passed on.
        midi.clear();
    }

    // 5. No looped clip plays any more: the clock stops.
    if (clock.isRunning() && canStopClock())
    {
        clock.stop();
        // Marks this stop as already handled. Otherwise the next block would take it for a stop
        // from elsewhere and force every track to stop, cutting off a clip without a loop that is
        // still playing.
        clockStopped = true;
    }
}

} // namespace vqxfrm
