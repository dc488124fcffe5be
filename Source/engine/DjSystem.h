#pragma once

#include "TessaloomDjPlayerUnit.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

class AbstractFxUnit;
class BPMManager;
class DjMixerUnit;
class DjPlayerConfig;
class DjPlayerUnit;
class GainAdjustableRecorderUnit;
class IDjPlayerControl;
class MasterBPMChecker;
class SyncManager;

// Told after the device routing of the DJ system changed.
class IRoutingChangeListener
{
public:
    virtual ~IRoutingChangeListener() = default;
    virtual void onRoutingChanged (bool changed) = 0;
};

// The engine's container of decks, mixers, recorders and preview players,
// with the device routing that connectNodes follows. The concrete system
// adds the sampler and builds the connections.
//
// Routing: a channel below 0, or at or beyond the graph's channel count
// (32 each way), is not routed. Until the master channels are set (and
// reConnect runs) the master reaches no device output.
//
// Threads: construction, the routing setters, connectNodes, reConnect,
// setEffectUnit and destruction on the message thread; rendering on the
// audio thread.
class DjSystem : public AudioGraphConnectedToDevice
{
public:
    static constexpr int kGraphChannels = 32;

    struct Routing
    {
        std::vector<int> deckInputLeft { 0, 2, 4, 6 };
        std::vector<int> deckInputRight { 1, 3, 5, 7 };
        std::vector<int> masterLeft { -1, -1 };
        std::vector<int> masterRight { -1, -1 };
        int headphoneLeft = 2;
        int headphoneRight = 3;
        int recordInputLeft = 0;
        int recordInputRight = 1;
        bool recordFromMixer = true;
    };

    DjSystem();
    ~DjSystem() override;

    // Builds one deck from a copy of `config` (a null callbacker becomes the
    // system's), its graph node and its BPM manager (a pre-render client).
    // Answers the deck's control face.
    IDjPlayerControl* createDjPlayer (const DjPlayerConfig& config);

    // Hands `unit` to every mixer for the channel's insert points in `row`,
    // under the graph's callback lock. Always 1.
    int setEffectUnit (AbstractFxUnit* unit, int channel, int row);
    // Takes `unit` out of every mixer under the same lock; call it before
    // deleting a unit the mixers still hold.
    void removeEffectUnit (AbstractFxUnit* unit);

    // connectNodes, then the routing-change notification when a setter
    // changed the routing since the last reConnect.
    void reConnect();

    // Routing setters: each marks the routing as changed.
    void setMasterChannels (int left, int right);
    void setHeadphoneChannels (int left, int right);
    void setRecordInput (bool fromMixer, int left, int right);
    const Routing& getRouting() const noexcept { return routing; }

    void addRoutingChangeListener (IRoutingChangeListener* listener);
    void removeRoutingChangeListener (IRoutingChangeListener* listener);
    // Calls every listener, dropping null entries.
    void notifyToRoutingChangeListeners (bool changed);

    // Adds a preview player to the graph and the preview list (the graph
    // owns it) and rebuilds the connections: its outputs go to the master
    // channels.
    void addPreviewPlayer (std::unique_ptr<IAudioProcessUnit> player);

    // Stops rendering for good: the players leave the device, the device is
    // closed and every node (decks, mixer, recorder, sampler, previews) is
    // deleted. Effect units handed to the mixer may be deleted after it; the
    // hooks and the callbacker go with the system.
    void releaseRendering();
    // The two halves of releaseRendering, for a caller that has work between
    // them (the UI side leaving the decks while they still exist): the
    // players leave the device and the device closes; then the nodes go.
    void stopDevice();
    void releaseNodes();

    int getNumDecks() const noexcept { return (int) deckControls.size(); }
    IDjPlayerControl* getDeckControl (int index) const noexcept;
    DjPlayerUnit* getDeck (int index) const noexcept;
    TessaloomDjPlayerUnit* getDeckNode (int index) const noexcept;
    DjMixerUnit* getMixer() const noexcept { return mixers.empty() ? nullptr : mixers.front(); }
    GainAdjustableRecorderUnit* getRecorder() const noexcept { return recorders.empty() ? nullptr : recorders.front(); }
    SyncManager* getSyncManager() const noexcept { return syncManager; }
    MasterBPMChecker* getMasterBpmChecker() const noexcept { return masterBpmChecker; }
    int getNumPreviewPlayers() const noexcept { return (int) previewPlayers.size(); }
    bool isDeckConnected (int index) const noexcept;

protected:
    Routing routing;
    bool routingChanged = false;
    bool recordInputEnabled = true;

    SyncManager* syncManager = nullptr; // owned by the pre-render caller
    MasterBPMChecker* masterBpmChecker = nullptr; // owned by the pre-render caller
    std::vector<IDjPlayerControl*> deckControls;
    std::vector<DjMixerUnit*> mixers;
    std::vector<GainAdjustableRecorderUnit*> recorders;
    std::vector<IAudioProcessUnit*> previewPlayers;
    std::vector<std::uint8_t> deckConnected;
    std::vector<TessaloomDjPlayerUnit*> deckNodes;
    std::vector<Node::Ptr> deckGraphNodes, mixerGraphNodes, recorderGraphNodes, samplerGraphNodes, previewGraphNodes;

private:
    std::vector<IRoutingChangeListener*> routingListeners;
};

} // namespace vqxfrm
