/*
 * Holds the decks, mixers, recorders and preview players of an audio graph, and the device routing
 * between them. The graph nodes own the units; the lists keep plain pointers to them, valid until
 * releaseNodes. The routing setters only store values and raise a flag, and reConnect then
 * rebuilds the connections and tells the listeners. Teardown runs the other way round: the device
 * stops first, then the nodes go, then the hooks they point at.
 */
#include "DjSystem.h"

#include "MasterBPMChecker.h"

#include "Source/Audio/Sync/SyncManager.h"
#include "Source/DJ/DjEffector/Quantize/BPMManager.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"

#include <algorithm>

namespace vqxfrm
{

DjSystem::DjSystem()
{
    // The checker's constructor only stores this pointer, so it calls nothing on a system that is
    // still being built.
    masterBpmChecker = new MasterBPMChecker (this);
    // This comes before the input and output nodes are added, because JUCE's graph I/O processors
    // take their channel counts from the graph they join.
    setPlayConfigDetails (kGraphChannels, kGraphChannels, 44100.0, 256);

    audioInputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioInputNode));
    audioOutputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));

    // The pre-render caller owns the checker from here on.
    getPreRenderCaller()->addClient (masterBpmChecker, -1);
}

DjSystem::~DjSystem()
{
    // Running this in the destructor's body deletes the nodes while the base class still exists.
    // After an earlier explicit call it finds the lists already empty.
    releaseRendering();
}

void DjSystem::releaseRendering()
{
    // The device first, so no block renders while the nodes go; then the
    // nodes, which point at the hooks' BPM managers and at the callbacker.
    stopDevice();
    releaseNodes();
}

void DjSystem::stopDevice()
{
    disconnectFromDevice();
    if (auto* manager = getDeviceManager())
        manager->closeAudioDevice();
}

void DjSystem::releaseNodes()
{
    // The framework keeps the last rendering sequence (holding every node)
    // until a block swaps it out: drop the sequence, let one empty block
    // swap, then remove the nodes, which deletes them.
    releaseResources();
    {
        // The buffer is as wide as the larger side of the graph: with 32 channels each way it is
        // 32 channels of one sample.
        juce::AudioBuffer<float> none (std::max (1, std::max (getTotalNumInputChannels(), getTotalNumOutputChannels())), 1);
        juce::MidiBuffer midi;
        // The qualified name runs JUCE's own graph processing and bypasses any override in the
        // classes between.
        juce::AudioProcessorGraph::processBlock (none, midi);
    }
    clear();
    releaseResources();
    deckControls.clear();
    deckNodes.clear();
    mixers.clear();
    recorders.clear();
    previewPlayers.clear();
    // clear() drops only the graph's own references. These vectors hold counted references too, so
    // a node lives on until its entry here is gone.
    deckGraphNodes.clear();
    mixerGraphNodes.clear();
    recorderGraphNodes.clear();
    samplerGraphNodes.clear();
    previewGraphNodes.clear();
    audioInputNode = nullptr;
    audioOutputNode = nullptr;
}

IDjPlayerControl* DjSystem::createDjPlayer (const DjPlayerConfig& configIn)
{
    DjPlayerConfig config (configIn);
    if (config.notificationCarrier == nullptr)
        config.notificationCarrier = getCallbacker();

    // The unit's address survives the later moves of its owner, so the pointers taken here stay
    // valid once the node owns the deck.
    auto deck = std::make_unique<DjPlayerUnit> (config);
    auto* unit = deck.get();
    IDjPlayerControl* control = &unit->getControl();
    // A deck's number is its position in this list. deckNodes is filled in the same order, so one
    // index means the same deck in both, which MasterBPMChecker relies on.
    if (std::find (deckControls.begin(), deckControls.end(), control) == deckControls.end())
        deckControls.push_back (control);

    BPMManager* bpmManager = nullptr;
    if (getCallbacker() != nullptr)
    {
        bpmManager = new BPMManager (getCallbacker());
        // The deck's manager starts out following the deck's own clock. The cast goes through the
        // conversion operator that IAudioProcessUnit offers for its sync master.
        bpmManager->setMaster (static_cast<ISyncMaster*> (*static_cast<IAudioProcessUnit*> (unit)));
        bpmManager->setSource (BPMManager::clockSource);
        bpmManager->getClock().enableSync (true);
        getPreRenderCaller()->addClient (bpmManager, -1);
    }

    // The node takes over the deck but gets the BPM manager as a plain pointer, null when there is
    // no callbacker.
    auto node = std::make_unique<TessaloomDjPlayerUnit> (std::move (deck), bpmManager);
    auto* nodeUnit = node.get();
    if (std::find (deckNodes.begin(), deckNodes.end(), nodeUnit) == deckNodes.end())
        deckNodes.push_back (nodeUnit);
    auto graphNode = addNode (std::move (node));
    if (graphNode != nullptr)
        deckGraphNodes.push_back (graphNode);
    deckConnected.push_back (1);
    return control;
}

int DjSystem::setEffectUnit (AbstractFxUnit* unit, int channel, int row)
{
    const juce::ScopedLock lock (getCallbackLock());
    for (auto* mixer : mixers)
        mixer->setEffectUnit (unit, channel, row);
    return 1;
}

void DjSystem::removeEffectUnit (AbstractFxUnit* unit)
{
    const juce::ScopedLock lock (getCallbackLock());
    for (auto* mixer : mixers)
        mixer->detachEffectUnit (unit);
}

void DjSystem::reConnect()
{
    connectNodes();
    if (! routingChanged)
        return;
    // The flag is cleared before the listeners run, so a setter called by one of them raises it
    // again for the next reConnect.
    routingChanged = false;
    // Called on the message thread (construction and the routing screens);
    // the listeners are told at once.
    notifyToRoutingChangeListeners (true);
}

void DjSystem::setMasterChannels (int left, int right)
{
    // The second entry of each side stays unrouted: setMasterChannels (0, 1) stores { 0, -1 } and
    // { 1, -1 }.
    routing.masterLeft = { left, -1 };
    routing.masterRight = { right, -1 };
    routingChanged = true;
}

void DjSystem::setHeadphoneChannels (int left, int right)
{
    routing.headphoneLeft = left;
    routing.headphoneRight = right;
    routingChanged = true;
}

void DjSystem::setRecordInput (bool fromMixer, int left, int right)
{
    routing.recordFromMixer = fromMixer;
    routing.recordInputLeft = left;
    routing.recordInputRight = right;
    routingChanged = true;
}

void DjSystem::addRoutingChangeListener (IRoutingChangeListener* listener)
{
    if (listener != nullptr && std::find (routingListeners.begin(), routingListeners.end(), listener) == routingListeners.end())
        routingListeners.push_back (listener);
}

void DjSystem::removeRoutingChangeListener (IRoutingChangeListener* listener)
{
    routingListeners.erase (std::remove (routingListeners.begin(), routingListeners.end(), listener), routingListeners.end());
}

void DjSystem::notifyToRoutingChangeListeners (bool changed)
{
    routingListeners.erase (std::remove (routingListeners.begin(), routingListeners.end(), nullptr), routingListeners.end());
    // Iterating over a copy lets a listener add or remove listeners from its callback. One removed
    // during the round is still called in it, so it must outlive the round.
    const auto listeners = routingListeners;
    for (auto* listener : listeners)
        listener->onRoutingChanged (changed);
}

void DjSystem::addPreviewPlayer (std::unique_ptr<IAudioProcessUnit> player)
{
    if (player == nullptr)
        return;
    auto* unit = player.get();
    auto node = addNode (std::move (player));
    if (node == nullptr)
        return;
    previewPlayers.push_back (unit);
    previewGraphNodes.push_back (node);
    // This rebuilds the connections directly, so the routing listeners are not told about a new
    // preview player.
    connectNodes();
}

IDjPlayerControl* DjSystem::getDeckControl (int index) const noexcept
{
    return index >= 0 && index < (int) deckControls.size() ? deckControls[(size_t) index] : nullptr;
}

TessaloomDjPlayerUnit* DjSystem::getDeckNode (int index) const noexcept
{
    return index >= 0 && index < (int) deckNodes.size() ? deckNodes[(size_t) index] : nullptr;
}

DjPlayerUnit* DjSystem::getDeck (int index) const noexcept
{
    auto* node = getDeckNode (index);
    // The result is also null when the node holds a processor that is not a DjPlayerUnit.
    return node != nullptr ? dynamic_cast<DjPlayerUnit*> (node->getDeckProcessor()) : nullptr;
}

bool DjSystem::isDeckConnected (int index) const noexcept
{
    return index >= 0 && index < (int) deckConnected.size() && deckConnected[(size_t) index] != 0;
}

} // namespace vqxfrm
